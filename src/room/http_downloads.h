// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP downloads of room media, prop pictures and the client installer: where each lands, the
// server's media address of a file, and the asynchronous fetch itself (QNetworkAccessManager on
// the main thread in place of one thread per file).
//
// A download writes to a temporary file that is committed only for a complete 2xx answer within
// the size cap whose body, for a picture, sound or movie name, starts as one (media_body_check.h);
// anything else leaves the old file untouched and logs "Error getting : ". A download that broke
// off before the server's whole answer (no connection, a time-out, a cut-off body) queues its
// name for one re-request by the main tick; a server that answered (a 404, any status outside
// 2xx, an empty or oversized body, a body of another kind) is not asked again. Each download carries its
// own kind and target, so an installer fetch never redirects the media downloads running beside
// it.
//
// Two time-outs end a download: a silence of kDownloadTimeoutMs, and the DownloadTimeLimit setting
// on the whole, so a server that sends a byte now and then cannot hold one open for ever. Downloads
// never queue behind each other: a network manager opens at most six connections to a host and
// queues the rest, so each manager carries at most six downloads and another is made when all are
// full. The network work runs on the managers' own threads; nothing here waits for it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace qo::connection {
struct ClientContext;
}

namespace qo::room {

enum class DownloadKind { Media, PropPicture, Installer };

inline constexpr qint64 kDownloadSizeCap = 100LL * 1024 * 1024; // bytes
inline constexpr int kDownloadTimeoutMs = 30000;                // no byte for this long ends it
inline constexpr char kInstallerFile[] = "setupqo.exe";

// UrlFileName: the text after the last "/" (the whole text when there is none).
QByteArray urlFileName(QByteArrayView url);

// The kind a file name asks for: names beginning with "[PROP]" (any case) are prop pictures.
DownloadKind kindOfName(QByteArrayView name);

// Where a download lands: setupqo.exe in AppDir for the installer, Cache/<name> for prop pictures,
// Media/<MediaFolderName(server)>/<name> otherwise; the name found there without regard to case
// when a file of it exists. Nothing when the validator refuses the name.
std::optional<QString> downloadTarget(DownloadKind kind, QByteArrayView name, const QString &appDir,
                                      QByteArrayView serverName);

// The media address of a file: MediaBaseURL + "/" + name, or "http://" + ServerAddress + "/" + name
// when the base is empty. The name is one path segment of its Windows-1252 bytes, percent-encoded;
// MediaPort applies when the address names no port. Nothing unless the result is http or https.
std::optional<QUrl> mediaAddress(QByteArrayView mediaBaseUrl, QByteArrayView serverAddress, int mediaPort,
                                 QByteArrayView name);

// True for http and https addresses with a host.
bool isWebAddress(const QUrl &url);

struct CompletedDownload {
    QByteArray name;   // the raw file name, as the server spelt it
    QString path;      // the target file
    DownloadKind kind = DownloadKind::Media;
    QUrl url;
    bool ok = false;   // a complete 2xx answer was committed
    QString error;     // why not, when not
};

// HttpGetDone: what a finished download, failed or not, is handed to on the main thread.
class DownloadDone {
public:
    virtual ~DownloadDone() = default;
    virtual void done(const CompletedDownload &download) = 0;
};

// Room media asked for by name from the server's media address; the completion puts them to use.
class MediaRequests {
public:
    virtual ~MediaRequests() = default;
    virtual void requestMedia(const QByteArray &file) = 0;
};

class HttpDownloads : public QObject, public MediaRequests {
    Q_OBJECT
public:
    using Completed = CompletedDownload;

    // Targets lie under the current directory (AppDir); the media folder is the connected
    // server's.
    HttpDownloads(connection::ClientContext &ctx, DownloadDone &done, QObject *parent = nullptr);
    ~HttpDownloads() override;

    // Starts a download of `url` whose file is `name` (UrlFileName of the address when empty).
    // False when the address or the name is refused (a chat line says so) or when a download of
    // the same target is already in flight (that one's completion serves both).
    bool get(const QUrl &url, DownloadKind kind, QByteArray name = {});
    // A download of `url` into `target`, a path the caller has made from validated names, under
    // its own size cap; a redirect from https to http is refused too. With `reportErrors` a
    // failure writes "Error getting : " + name; without it the caller reports the completion's
    // error. Such a download is never re-requested. False as for get.
    bool fetch(const QUrl &url, const QString &target, qint64 sizeCap, const QByteArray &name, bool reportErrors);
    // A room medium from the session's media address; a name no address can be made of gives
    // "Error getting : " + name.
    void requestMedia(const QByteArray &file) override;
    // The main tick's re-request of a name taken from the queue: while its target file is still
    // missing, "Re Requesting : " + name and the download once more.
    void rerequest(const QByteArray &name);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setSizeCap(qint64 bytes) { m_sizeCap = bytes; }
    int inFlight() const { return static_cast<int>(m_running.size()); }

    // The re-request queue (RerequestFile, LastRerequestedFile): a name that failed is queued
    // once, unless it is queued already or was re-requested already and has not arrived since
    // (so each failing name is asked for at most once more, however many fail together); the main
    // tick takes one name per tick.
    void queueRerequest(const QByteArray &name);
    std::optional<QByteArray> takeRerequest();
    const std::deque<QByteArray> &rerequests() const { return m_rerequests; }

signals:
    void finishedAll();

private:
    struct Running;
    bool start(const QUrl &url, std::shared_ptr<Running> run);
    void finish(QNetworkReply *reply);
    // A manager with room for one more download without queueing it.
    QNetworkAccessManager *managerWithRoom();
    void chat(QByteArrayView text);

    connection::ClientContext &m_ctx;
    DownloadDone &m_done;
    std::vector<QNetworkAccessManager *> m_managers; // children; kept for reuse
    QHash<QNetworkAccessManager *, int> m_managerLoad; // downloads in flight on each
    QHash<QNetworkReply *, std::shared_ptr<Running>> m_running;
    QStringList m_targets; // targets in flight
    std::deque<QByteArray> m_rerequests;
    QSet<QByteArray> m_rerequested; // taken by the tick and not arrived since
    int m_timeoutMs = kDownloadTimeoutMs;
    qint64 m_sizeCap = kDownloadSizeCap;
};

} // namespace qo::room
