// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer tags' windows and downloads in the running client.
#include "app/transfer_window_control.h"

#include "app/client_parts.h"
#include "app/not_available.h"
#include "app/settings_panels_control.h"
#include "app/window_list_sink.h"
#include "common/text_codec.h"
#include "connection/session_state.h"
#include "room/download_completion.h"
#include "room/http_downloads.h"
#include "shell/client_core.h"
#include "shell/color_names.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/user_profile_form.h"
#include "tools/ui/setup_form.h"

#include <QLabel>
#include <QProgressBar>

namespace qo::app {

using connection::ListControl;

// Passes the transfer code's requests for the gauge, status label, profile window, prop downloads
// and room strip on to the client's parts. bind stores the main window's two widgets, and
// attachTransferWindows runs it after installTransfers has built the object; a request that comes
// sooner finds null and does nothing beyond a one-time report. The profile window is asked for
// again on each call, so its absence just ends the call. Profile texts go through the list sink,
// while caption, picture and chat colour go straight to the form.
void TransferWindowControl::bind(shell::ui::MainWindow &mainWindow)
{
    m_gauge = mainWindow.transferGauge();
    m_status = mainWindow.transferStatusDisplay();
}

QProgressBar *TransferWindowControl::gauge()
{
    // std::exchange runs only when the pointer is null and sets the flag as it reads it, so the
    // first failed access reports and later ones stay silent. Callers must still test the result.
    if (!m_gauge && !std::exchange(m_gaugeReported, true))
        notAvailable(m_parts, "the main window's transfer gauge ProgressBar1");
    return m_gauge;
}

QLabel *TransferWindowControl::status()
{
    if (!m_status && !std::exchange(m_statusReported, true))
        notAvailable(m_parts, "the main window's TransferStatusDisplay");
    return m_status;
}

void TransferWindowControl::setGauge(int progress, bool visible)
{
    if (QProgressBar *bar = gauge()) {
        // QProgressBar ignores a value outside a nonzero range, so the maximum has to be set
        // first: 150 against a maximum of 100 leaves the bar unchanged.
        bar->setValue(progress);
        bar->setVisible(visible);
    }
}

void TransferWindowControl::setGaugeMaximum(int maximum)
{
    if (QProgressBar *bar = gauge())
        bar->setMaximum(maximum);
}

void TransferWindowControl::setStatus(const QByteArray &text)
{
    if (QLabel *label = status())
        label->setText(text::fromWire(text));
}

// The settings window's profile record (Profile), as the last Save or the creation left it.
std::optional<connection::MyProfile> TransferWindowControl::myProfile()
{
    // The panels and the form can each be absent; both cases give nullopt, which callers can tell
    // from a record with empty fields.
    const tools::ui::SetupForm *setup = m_parts.settingsPanels ? m_parts.settingsPanels->setupForm() : nullptr;
    if (!setup)
        return std::nullopt;
    const tools::ProfileRecord &r = setup->profile();
    connection::MyProfile my;
    my.propId = r.propId;
    my.name = r.name;
    my.email = r.email;
    my.url = r.url;
    my.about = r.about;
    my.colour = r.colour;
    my.flag = r.reservedFlag != 0;
    my.number = r.reservedNumber;
    return my;
}

shell::ui::UserProfileForm *TransferWindowControl::profileWindow() const
{
    return m_parts.windows ? m_parts.windows->userProfileForm() : nullptr;
}

void TransferWindowControl::showProfileOf(const QByteArray &name)
{
    shell::ui::UserProfileForm *form = profileWindow();
    if (!form)
        return;
    form->setProfileUserName(name);
    form->setWindowTitle(text::fromWire("Profile for: " + name));
    // Name, caption and standby state are all set before show(), so the window does not open on
    // the previous user.
    form->showPropStandby();
    form->show();
}

void TransferWindowControl::setProfileTexts(const connection::ProfileTexts &texts)
{
    WindowListSink &sink = *m_parts.listSink;
    sink.setText(ListControl::ProfileName, texts.name);
    sink.setText(ListControl::ProfileEmail, texts.email);
    sink.setText(ListControl::ProfileURL, texts.url);
    // The loop below is bounded by texts.about, so that must not hold more entries than the five
    // targets here.
    constexpr ListControl about[] = {ListControl::ProfileAbout1, ListControl::ProfileAbout2, ListControl::ProfileAbout3,
                                     ListControl::ProfileAbout4, ListControl::ProfileAbout5};
    for (std::size_t i = 0; i < texts.about.size(); ++i)
        sink.setText(about[i], texts.about[i]);
}

// A record that cannot be read leaves the picture as it is.
void TransferWindowControl::showProfileProp(const QString &prpPath)
{
    shell::ui::UserProfileForm *form = profileWindow();
    if (!form)
        return;
    if (const std::optional<QImage> picture = room::loadPropPreview(prpPath))
        form->showPropPicture(*picture);
}

void TransferWindowControl::setProfileTextColour(const QByteArray &colour)
{
    if (shell::ui::UserProfileForm *form = profileWindow())
        form->setChatColour(shell::toQColor(shell::ColorValue(room::profileTextColor(colour))));
}

void TransferWindowControl::fetchPropPicture(const QByteArray &file)
{
    const connection::SessionState &s = m_parts.core->session();
    const auto url = room::mediaAddress(s.mediaBaseUrl, s.serverAddress, s.mediaPort, file);
    // Without a usable address no download starts; the user just gets a chat line naming the file.
    if (!url) {
        m_parts.chatLog.addChatLine("Error getting : " + file);
        return;
    }
    m_parts.downloads->get(*url, room::DownloadKind::PropPicture, file);
}

void TransferWindowControl::showRoomAvProp(int av, const avatars::PropRec &prop)
{
    m_parts.pictures.drawStripCell(av, prop);
}

} // namespace qo::app
