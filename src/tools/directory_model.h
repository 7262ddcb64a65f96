// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's server directory: the load of up to three directories, the servers and
// found tables, a server's details with its picture and description, and the auto-connect of the
// first load. Everything runs on the main thread as one chain of download completions and timers;
// nothing waits on a download.
//
// Files in AppDir: "qodir1.tmp".."qodir3.tmp" (each directory's text, written only for a complete
// 2xx answer), "qodir.tmp" (their lines merged), "QoDirOld.txt" (the previous "qodir.tmp").
// A server's picture and description go to Media/<ChatFolderName>/<last URL segment>.
#pragma once

#include "room/http_downloads.h"
#include "tools/server_directory.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <vector>

namespace qo::connection {
struct ClientContext;
}
namespace qo::shell {
class UrlDispatcher;
}

namespace qo::tools {

inline constexpr qint64 kDirectorySizeCap = 4LL * 1024 * 1024;  // a directory or a picture, bytes
inline constexpr qint64 kDescriptionSizeCap = 256LL * 1024;      // a description, bytes
inline constexpr int kDirPictureMaxSide = 4096;                  // pixels
inline constexpr int kDirLeftOffScreen = -900;                   // DirFoundServers while loading
inline constexpr int kDirLeftShown = 2;

// What the directory shows; the connect window implements it.
class DirectoryWindow {
public:
    virtual ~DirectoryWindow() = default;
    // Found list at Left −900 and Refresh disabled while loading; back at Left 2 after.
    virtual void setLoading(bool loading) = 0;
    // The found table, its labels and the selection of row 0 changed.
    virtual void showFound() = 0;
    // The selected server into the connection edits, "Web Spots" unchecked.
    virtual void showServerFields(const QByteArray &chatName, const QByteArray &server, const QByteArray &port,
                                  const QByteArray &mediaPort) = 0;
    virtual void showPicture(const QImage &picture) = 0; // a null image clears it
    virtual void showDescription(const QString &text) = 0; // plain text; empty clears it
    virtual void addDescriptionLine(const QString &line) = 0;
};

// What the directory reaches beyond its window.
class DirectoryPeers {
public:
    virtual ~DirectoryPeers() = default;
    // The program was started with a command-line argument (a link).
    virtual bool startedWithArgument() const = 0;
    // Hides the connect window and puts the focus into the chat input line.
    virtual void leaveForChat() = 0;
};

class DirectoryModel final : public QObject, private room::DownloadDone {
public:
    DirectoryModel(connection::ClientContext &ctx, DirectoryWindow &window, DirectoryPeers &peers,
                   shell::UrlDispatcher &links);
    ~DirectoryModel() override;

    // RefreshDirectoryClick: starts a load; nothing while one runs.
    void refresh();
    bool loading() const { return m_loading; }

    // The filter over the servers table (Enter in the find edit, the three check boxes).
    void runFilter(const DirFilter &filter);
    // The column titles' sorts; the found list's row 0 is selected after.
    void sortBy(DirSort by);
    // DirFoundServersClick for a found row: the connection edits, picture and description.
    void selectServer(int row);
    // DirFoundServersDblClick: connect to the found row's address.
    void connectTo(int row);

    const std::vector<DirRow> &servers() const { return m_servers; }
    const std::vector<DirRow> &found() const { return m_found; }
    // The found list's row as spot animation and the favourites see it; empty past the end.
    DirRow foundRow(int row) const;
    const DirFilter &filter() const { return m_filter; }
    QByteArray chatsText() const { return m_chatsText; }
    QByteArray usersText() const { return m_usersText; }
    // The downloads, so tests can shorten their time-out.
    room::HttpDownloads &downloads() { return m_downloads; }

private:
    void done(const room::CompletedDownload &download) override;
    void status(const QByteArray &text);
    void chat(QByteArrayView text);
    void fetchDirectory(int k);
    void directoryDone(int k, const QString &error);
    void parseAll();
    void finishLoad();
    void autoConnect();
    void showDownloaded(const QString &path);
    void labels();

    connection::ClientContext &m_ctx;
    DirectoryWindow &m_window;
    DirectoryPeers &m_peers;
    shell::UrlDispatcher &m_links;
    room::HttpDownloads m_downloads;
    std::vector<DirRow> m_servers; // DirServers
    std::vector<DirRow> m_found{DirRow{}}; // DirFoundServers, never without a row
    DirFilter m_filter;
    QByteArray m_chatsText, m_usersText;
    bool m_loading = false;
    bool m_autoConnectPending = true; // the first completed load consumes it
    int m_directory = 0;              // the directory being fetched, 1..3
    QString m_wantPicture, m_wantDescription; // the latest selection's files; others are stale
};

} // namespace qo::tools
