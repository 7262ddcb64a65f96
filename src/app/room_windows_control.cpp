// SPDX-License-Identifier: GPL-3.0-or-later
// The room family's windows over the client's windows.
#include "app/room_windows_control.h"

#include "app/client_parts.h"
#include "app/link_router.h"
#include "connection/transfer_tags.h"
#include "room/own_av.h"
#include "room/ui/movie_widget.h"
#include "scripting/script_host.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/user_profile_form.h"
#include "tools/ui/log_form.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QToolButton>
#include <QUrl>

namespace qo::app {

// Answers the room family's requests by looking up the window or part concerned in m_parts at each
// call, so windows may come and go between calls. Where a window or form is missing, setters do
// nothing and getters give an empty or false answer. The script host and the link router are used
// without a check, so both must be made before roomBuilt and changeServer are called.
QByteArray RoomWindowsControl::captionPrefix() const
{
    return m_parts.shell.captionPrefix;
}

void RoomWindowsControl::setCaption(const QString &caption)
{
    // With no main window the caption is dropped, not kept: a window made later does not get it
    // from here.
    if (shell::ui::MainWindow *main = m_parts.windows ? m_parts.windows->mainWindow() : nullptr)
        main->setWindowTitle(caption);
}

void RoomWindowsControl::showViewAvsButton(bool shown)
{
    shell::ui::MainWindow *main = m_parts.windows ? m_parts.windows->mainWindow() : nullptr;
    if (QToolButton *button = main ? main->viewAvsButton() : nullptr) {
        button->setVisible(shown);
        button->setEnabled(shown);
    }
}

void RoomWindowsControl::setSoundsPanelHeight(int pixels)
{
    if (m_parts.logForm)
        m_parts.logForm->setSoundsPanelHeight(pixels);
}

void RoomWindowsControl::resetSelectedRoomAv()
{
    if (m_parts.ownAv)
        m_parts.ownAv->roomAvIndex = 0;
}

void RoomWindowsControl::roomBuilt()
{
    m_parts.scripts->roomBuilt();
}

QByteArray RoomWindowsControl::profilePropId() const
{
    return m_parts.transfers ? m_parts.transfers->profilePropId() : QByteArray();
}

void RoomWindowsControl::showPropPreview(const QImage &picture)
{
    if (shell::ui::UserProfileForm *form = m_parts.windows ? m_parts.windows->userProfileForm() : nullptr)
        form->showPropPicture(picture);
}

bool RoomWindowsControl::roomEditorShowing() const
{
    // The editor is looked up by its window name; one that was made but is hidden counts as not
    // showing.
    const QWidget *editor = m_parts.windows ? m_parts.windows->window("RoomEditorForm") : nullptr;
    return editor && editor->isVisible();
}

QObject *RoomWindowsControl::movieSurface()
{
    return m_parts.movieImage.data();
}

// Out of view (left -1800) is hidden as well; in view, the movie sits over the room picture.
void RoomWindowsControl::placeMovie(const QRect &rect)
{
    QWidget *movie = m_parts.movieImage.data();
    if (!movie)
        return;
    movie->setGeometry(rect);
    // The comparison is strict: a left of -1800 hides the movie, -1799 still shows it. The
    // geometry is set in both cases.
    const bool shown = rect.left() > -1800;
    movie->setVisible(shown);
    // Raised at each placement in view, because a sibling widget raised since the last one would
    // cover it.
    if (shown)
        movie->raise();
}

bool RoomWindowsControl::trustedServer() const
{
    shell::ui::ConnectForm *connect = m_parts.windows ? m_parts.windows->connectForm() : nullptr;
    const QCheckBox *box = connect ? connect->trustedServer() : nullptr;
    // A missing connect window or box answers false, the same as an unticked box.
    return box && box->isChecked();
}

void RoomWindowsControl::openExternal(const QByteArray &url)
{
    QDesktopServices::openUrl(QUrl::fromEncoded(url));
}

void RoomWindowsControl::openToolWindow(room::ToolWindow window)
{
    // The enum value becomes the name that the window lookup takes; a null result opens nothing.
    if (QWidget *w = m_parts.windows ? m_parts.windows->window(room::toolWindowName(window)) : nullptr)
        w->show();
}

void RoomWindowsControl::changeServer(QByteArrayView link)
{
    m_parts.links->dispatchUrl(link);
}

} // namespace qo::app
