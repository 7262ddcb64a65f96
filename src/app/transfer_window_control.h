// SPDX-License-Identifier: GPL-3.0-or-later
// What the transfer tags ask of the windows and the other subsystems, over the running client's
// parts: the main window's transfer gauge and status label, the profile window (its texts through
// the list sink's typed targets, its caption, prop picture and chat colour through its own
// accessors), the prop picture downloads and the room AV strip.
#pragma once

#include "connection/profiles.h"
#include "connection/prop_pictures.h"
#include "connection/transfer_display.h"

#include <QPointer>

class QLabel;
class QProgressBar;

namespace qo::shell::ui {
class MainWindow;
class UserProfileForm;
}

namespace qo::app {

struct ClientParts;

class TransferWindowControl final : public connection::TransferDisplay,
                                    public connection::Profiles,
                                    public connection::PropPictures {
public:
    explicit TransferWindowControl(ClientParts &parts) : m_parts(parts) {}

    // The gauge (ProgressBar1) and the status label (TransferStatusDisplay), looked up once.
    void bind(shell::ui::MainWindow &mainWindow);

    void setGauge(int progress, bool visible) override;
    void setGaugeMaximum(int maximum) override;
    void setStatus(const QByteArray &text) override;

    std::optional<connection::MyProfile> myProfile() override;
    void showProfileOf(const QByteArray &name) override;
    void setProfileTexts(const connection::ProfileTexts &texts) override;
    void showProfileProp(const QString &prpPath) override;
    void setProfileTextColour(const QByteArray &colour) override;

    void fetchPropPicture(const QByteArray &file) override;
    void showRoomAvProp(int av, const avatars::PropRec &prop) override;

private:
    shell::ui::UserProfileForm *profileWindow() const; // nullptr before the windows exist
    QProgressBar *gauge();
    QLabel *status();

    ClientParts &m_parts;
    QPointer<QProgressBar> m_gauge;
    QPointer<QLabel> m_status;
    bool m_gaugeReported = false, m_statusReported = false;
};

} // namespace qo::app
