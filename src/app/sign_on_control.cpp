// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-on's windows and services over the running client's parts.
#include "app/sign_on_control.h"

#include "app/client_parts.h"
#include "app/rooms.h"
#include "app/window_list_sink.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "connection/room_def_tags.h"
#include "connection/transfer_tags.h"
#include "platform/secret_store.h"
#include "room/media_cleanup.h"
#include "shell/client_core.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace qo::app {

namespace {

constexpr int kLagGaugeFallbackMaximum = 10000; // ms, before the main window exists

// The grids a server fills and a greeting empties, with the rows they keep (their header rows
// included).
struct ServerList {
    connection::ListGrid grid;
    int keptRows;
};

using connection::ListGrid;
constexpr ServerList kServerLists[] = {
    {ListGrid::SoundsList, 1}, {ListGrid::MidisList, 1}, {ListGrid::RoomList, 2},
    {ListGrid::RoomSearchList, 2}, {ListGrid::UserList, 2},
};

// The tour band's place out of view.
constexpr int kTourBandHidden = -25;

} // namespace

shell::ui::MainWindow *SignOnControl::mainWindow() const
{
    return m_parts.windows ? m_parts.windows->mainWindow() : nullptr;
}

void SignOnControl::showServerCaption(const QByteArray &serverName)
{
    if (shell::ui::MainWindow *f = mainWindow())
        f->setWindowTitle(text::fromWire(m_parts.shell.captionPrefix + serverName));
}

void SignOnControl::clearServerLists()
{
    connection::ListSink *sink = m_parts.listSink.get();
    if (!sink)
        return;
    // The rows below the header go; the last kept row comes back empty.
    for (const ServerList &l : kServerLists) {
        sink->setRowCount(l.grid, l.keptRows - 1);
        sink->setRowCount(l.grid, l.keptRows);
    }
}

void SignOnControl::showStatus(const QByteArray &users, const QByteArray &transferStatus)
{
    shell::ui::MainWindow *f = mainWindow();
    if (!f)
        return;
    f->statusDisplay()->setText(text::fromWire(users));
    f->transferStatusDisplay()->setText(text::fromWire(transferStatus));
}

int SignOnControl::lagMinimum() const
{
    const shell::ui::MainWindow *f = mainWindow();
    return f ? f->lagometer()->minimum() : 0;
}

int SignOnControl::lagMaximum() const
{
    const shell::ui::MainWindow *f = mainWindow();
    return f ? f->lagometer()->maximum() : kLagGaugeFallbackMaximum;
}

void SignOnControl::showLag(int ms, std::uint32_t colourBgr)
{
    shell::ui::MainWindow *f = mainWindow();
    if (!f)
        return;
    QProgressBar *gauge = f->lagometer();
    QPalette palette = gauge->palette();
    palette.setColor(QPalette::Highlight,
                     QColor(int(colourBgr & 0xFF), int((colourBgr >> 8) & 0xFF), int((colourBgr >> 16) & 0xFF)));
    gauge->setPalette(palette);
    gauge->setValue(ms);
}

void SignOnControl::appendPlainLogLine(const QByteArray &text)
{
    m_parts.chatLog.addPlainLine(text);
}

void SignOnControl::dropPendingDownloads()
{
    if (m_parts.transfers)
        m_parts.transfers->clearTransfers();
    if (m_parts.lists)
        m_parts.lists->dropPartialLists();
}

void SignOnControl::prepareMediaFolder(const QByteArray &serverName)
{
    // AppDir is the current folder throughout; "Media" is found whatever its case.
    const QString appDir = paths::resolveAppDir();
    const QString media = paths::findNoCase(appDir, QString::fromLatin1(names::kMediaDir));
    QDir().mkpath(media);
    const QByteArray folder = connection::mediaFolderName(serverName);
    if (const auto path = paths::pathInFolder(media, QByteArrayView(folder)))
        QDir().mkpath(*path);
    room::deleteEmptyMediaFiles(folder, &m_parts.chatLog, appDir);
}

void SignOnControl::storeUserName(const QByteArray &name)
{
    m_parts.shell.configRec.setUserName(name);
}

void SignOnControl::savedSignOn(const QByteArray &host, std::function<void(connection::SavedSignOn)> answer)
{
    ClientParts &p = m_parts;
    // The favourite of that host, its password as the secret store answers.
    if (const auto list = p.favourites && p.secrets ? p.favourites->list() : std::nullopt) {
        for (const shell::ServerFavorite &f : *list) {
            if (f.server().toLower() != host)
                continue;
            f.password(*p.secrets, [name = f.userName(), answer = std::move(answer)](QByteArray password) {
                answer(connection::SavedSignOn{name, std::move(password)});
            });
            return;
        }
    }
    // No favourite: the name chosen last signs on, without a password. Before any sign-on that is
    // the saved configuration's, which the first start's prompt fills.
    connection::SavedSignOn none;
    if (p.core->session().signOnName.isEmpty())
        none.name = p.shell.configRec.userName();
    answer(std::move(none));
}

void SignOnControl::endTour()
{
    // The tour's place in its list belongs to the list tags, which start the next tour afresh.
    if (m_parts.listSink)
        m_parts.listSink->setTop(connection::ListControl::TourToolBand, kTourBandHidden);
}

} // namespace qo::app
