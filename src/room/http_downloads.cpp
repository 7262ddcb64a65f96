// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP downloads: target table, media address and the strict, capped, asynchronous fetch.
#include "room/http_downloads.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_def_tags.h"
#include "connection/session_state.h"
#include "room/media_body_check.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace qo::room {

namespace {
// A network manager's connections per host; a further request to the host waits for one of them.
constexpr int kDownloadsPerManager = 6;
} // namespace

QByteArray urlFileName(QByteArrayView url)
{
    const qsizetype slash = url.lastIndexOf('/');
    return (slash < 0 ? url : url.sliced(slash + 1)).toByteArray();
}

DownloadKind kindOfName(QByteArrayView name)
{
    // The length is tested first because first(6) needs at least six bytes. "[prop]12" is
    // upper-cased to "[PROP]" and counts as a prop picture, while "[PROP" falls through to Media.
    return name.size() >= 6 && name.first(6).toByteArray().toUpper() == "[PROP]" ? DownloadKind::PropPicture
                                                                                   : DownloadKind::Media;
}

std::optional<QString> downloadTarget(DownloadKind kind, QByteArrayView name, const QString &appDir,
                                      QByteArrayView serverName)
{
    const QString base = appDir.isEmpty() ? QDir::currentPath() : appDir;
    // The name is checked before any path is built from it, and for every kind: an installer with
    // a refused name gets no target either, though its file name is fixed.
    if (!paths::isSafeName(text::fromWire(name)))
        return std::nullopt;
    switch (kind) {
    case DownloadKind::Installer:
        return base + '/' + kInstallerFile;
    case DownloadKind::PropPicture:
        return paths::pathInFolder(base + '/' + names::kCacheDir, name);
    case DownloadKind::Media:
        break;
    }
    const QString folder = base + '/' + names::kMediaDir + '/'
        + text::fromWire(connection::mediaFolderName(serverName));
    return paths::pathInFolder(folder, name);
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

std::optional<QUrl> mediaAddress(QByteArrayView mediaBaseUrl, QByteArrayView serverAddress, int mediaPort,
                                 QByteArrayView name)
{
    QByteArray base = mediaBaseUrl.isEmpty() ? "http://" + serverAddress.toByteArray() : mediaBaseUrl.toByteArray();
    // Every byte outside the unreserved set is escaped, "/" and "?" included: the name stays one
    // segment and cannot become a query or another path.
    QUrl url = QUrl::fromEncoded(base + '/' + name.toByteArray().toPercentEncoding(), QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    if (url.port() < 0 && mediaPort > 0 && mediaPort <= 65535)
        url.setPort(mediaPort);
    return url;
}

// The state of one download from start() to finish(). The m_running table and the reply's handlers
// share it, so it outlives its removal from the table while finish() still reads it.
struct HttpDownloads::Running {
    Completed result;
    std::unique_ptr<files::AtomicWriter> file; // the target stays whole until the commit
    qint64 received = 0;
    // Set before abort() is called, because abort() emits finished at once and finish() reads this
    // text there.
    QString failure; // set when the download was cut short on our side
    bool brokeOff = false; // cut short for taking too long: a second try may go better
    QNetworkAccessManager *manager = nullptr;
    qint64 sizeCap = 0;
    bool fetched = false;      // through fetch(): its own target, no re-request
    bool reportErrors = true;
    QUrl at;                   // the address after the redirects so far
    bool checkBody = false;    // a media name: the body must be of its kind (media_body_check.h)
    QByteArray head;           // the body's first kMediaHeadBytes
};

HttpDownloads::HttpDownloads(connection::ClientContext &ctx, DownloadDone &done, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_done(done)
{
}

HttpDownloads::~HttpDownloads()
{
    // Disconnecting comes before abort(): otherwise the finished signal would run finish(), which
    // takes entries out of m_running during this loop and calls m_done.
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
}

QNetworkAccessManager *HttpDownloads::managerWithRoom()
{
    // First fit over the managers: with 13 downloads in flight the loads are 6, 6 and 1. The load
    // counts downloads to all hosts together, so it never exceeds the limit for a single host.
    for (QNetworkAccessManager *net : m_managers) {
        if (m_managerLoad.value(net) < kDownloadsPerManager)
            return net;
    }
    m_managers.push_back(new QNetworkAccessManager(this));
    return m_managers.back();
}

void HttpDownloads::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

void HttpDownloads::requestMedia(const QByteArray &file)
{
    const connection::SessionState &s = m_ctx.session;
    const auto url = mediaAddress(s.mediaBaseUrl, s.serverAddress, s.mediaPort, file);
    if (!url) {
        chat("Error getting : " + file);
        return;
    }
    get(*url, kindOfName(file), file);
}

void HttpDownloads::rerequest(const QByteArray &name)
{
    // Works out the same target as get() will, so the existence test looks at the very file the
    // new download would write.
    const auto target = downloadTarget(kindOfName(name), name, QString(), m_ctx.session.serverName);
    if (!target || QFileInfo::exists(*target))
        return;
    chat("Re Requesting : " + name);
    requestMedia(name);
}

bool HttpDownloads::get(const QUrl &url, DownloadKind kind, QByteArray name)
{
    if (!isWebAddress(url)) {
        chat("Refused download address: " + url.toEncoded());
        return false;
    }
    if (name.isEmpty())
        name = QByteArray::fromPercentEncoding(urlFileName(url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment)));
    const auto target = downloadTarget(kind, name, QString(), m_ctx.session.serverName);
    if (!target) {
        chat("Refused download file name: " + name);
        return false;
    }
    auto run = std::make_shared<Running>();
    run->result = Completed{name, *target, kind, url, false, {}};
    // Copied at the start: a later setSizeCap() applies to later downloads only.
    run->sizeCap = m_sizeCap;
    run->checkBody = kind != DownloadKind::Installer;
    return start(url, std::move(run));
}

bool HttpDownloads::fetch(const QUrl &url, const QString &target, qint64 sizeCap, const QByteArray &name,
                          bool reportErrors)
{
    if (!isWebAddress(url)) {
        if (reportErrors)
            chat("Refused download address: " + url.toEncoded());
        return false;
    }
    // The target is used as given, without downloadTarget(). The kind below is Media only for want
    // of another; `fetched` keeps the name out of the re-request queue, and checkBody stays false.
    auto run = std::make_shared<Running>();
    run->result = Completed{name, target, DownloadKind::Media, url, false, {}};
    run->sizeCap = sizeCap;
    run->fetched = true;
    run->reportErrors = reportErrors;
    return start(url, std::move(run));
}

// The load, m_running and m_targets change only after the file has opened, so a false return
// leaves them as they were, and m_done is not called for it.
bool HttpDownloads::start(const QUrl &url, std::shared_ptr<Running> run)
{
    const QString target = run->result.path;
    if (m_targets.contains(target))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    run->at = url;
    run->file = std::make_unique<files::AtomicWriter>(target);
    // A file that cannot be created is skipped silently, as a second writer of it would be.
    if (!run->file->open())
        return false;

    QNetworkRequest request(url);
    // Under this policy the reply waits at each redirect until redirectAllowed is emitted, which
    // lets the handler below judge every hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkAccessManager *net = managerWithRoom();
    QNetworkReply *reply = net->get(request);
    run->manager = net;
    ++m_managerLoad[net];
    m_running.insert(reply, run);
    m_targets.append(target);

    // At least one second, so a setting of zero or less does not end the download at once.
    const int limit = std::max(1, m_ctx.settings.number(Setting::DownloadTimeLimit)); // seconds
    // The reply is the timer's context object, so the timer does nothing once the reply has been
    // deleted.
    QTimer::singleShot(std::chrono::seconds(limit), reply, [reply, run, limit] {
        run->failure = QStringLiteral("not complete after %1 seconds").arg(limit);
        run->brokeOff = true;
        reply->abort();
    });

    connect(reply, &QNetworkReply::redirected, this, [reply, run](const QUrl &to) {
        const QUrl next = run->at.resolved(to);
        const bool downgrade = run->fetched && run->at.scheme().toLower() == "https" && next.scheme().toLower() != "https";
        if (isWebAddress(next) && !downgrade) {
            run->at = next;
            emit reply->redirectAllowed();
        } else {
            run->failure = QStringLiteral("redirect to a refused address");
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, run] {
        const QByteArray chunk = reply->readAll();
        run->received += chunk.size();
        // Once the head is full the minimum is 0 and nothing more is appended.
        run->head += chunk.first(std::min(chunk.size(), kMediaHeadBytes - run->head.size()));
        // Tested before the write, so the chunk that crosses the cap never reaches the file. A
        // body of exactly the cap passes.
        if (run->received > run->sizeCap) {
            run->failure = QStringLiteral("larger than %1 bytes").arg(run->sizeCap);
            reply->abort();
            return;
        }
        if (!run->file->write(chunk)) {
            run->failure = run->file->errorString();
            reply->abort();
        }
    });
    // An aborted reply emits finished too, so every ending, good or bad, goes through finish().
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    return true;
}

void HttpDownloads::finish(QNetworkReply *reply)
{
    const auto run = m_running.take(reply);
    reply->deleteLater();
    if (!run)
        return;
    // Target and load are released before m_done is called, so the completion may start the same
    // target again.
    m_targets.removeOne(run->result.path);
    --m_managerLoad[run->manager];
    if (run->failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
        // Takes what is still buffered in the reply, under the same cap as the chunks before it.
        const QByteArray rest = reply->readAll();
        run->received += rest.size();
        if (run->received > run->sizeCap)
            run->failure = QStringLiteral("larger than %1 bytes").arg(run->sizeCap);
        else
            run->file->write(rest);
        run->head += rest.first(std::min(rest.size(), kMediaHeadBytes - run->head.size()));
    }

    QString error = run->failure;
    // Only a failure below HTTP (no connection, a time-out, the connection lost) or a body cut off
    // before its announced length may go better on a second try.
    bool brokeOff = run->brokeOff;
    // Our own failure text goes first, since after an abort the reply only reports that it was
    // cancelled. Each later test likewise runs only while no error is known, so the first cause is
    // the one reported.
    if (error.isEmpty() && reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
        // For example, host not found (3) is worth a second try, while content not found (203) is
        // not.
        brokeOff = reply->error() < QNetworkReply::ProxyConnectionRefusedError; // the network layer's codes
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (error.isEmpty() && (status < 200 || status > 299))
        error = QStringLiteral("HTTP status %1").arg(status);
    // A server may leave the length out; the comparison is then skipped. With 1000 announced and
    // 400 received the download counts as broken off.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (error.isEmpty() && length.isValid() && length.toLongLong() != run->received) {
        error = QStringLiteral("cut off after %1 of %2 bytes").arg(run->received).arg(length.toLongLong());
        brokeOff = true;
    }
    if (error.isEmpty() && run->received == 0)
        error = QStringLiteral("empty answer");
    // The server answered, with something else than the file (its error page): not asked again.
    if (error.isEmpty() && run->checkBody) {
        if (auto refused = refusedMediaBody(run->result.name, reply->rawHeader("Content-Type"), run->head, run->received))
            error = *refused;
    }
    // The commit comes last, so the old file is replaced only after every test has passed. A
    // failed commit is an error without a second try.
    if (error.isEmpty() && !run->file->commit())
        error = run->file->errorString();

    Completed done = run->result;
    if (error.isEmpty()) {
        done.ok = true;
        m_rerequested.remove(done.name); // a later failure of it earns its own second try
    } else {
        run->file->cancel();
        done.error = error;
        const QByteArray what = done.kind == DownloadKind::Installer ? done.url.toEncoded() : done.name;
        if (run->reportErrors)
            chat("Error getting : " + what + " = [" + text::toWire(error) + "]");
        if (brokeOff && done.kind != DownloadKind::Installer && !run->fetched)
            queueRerequest(done.name);
    }
    run->file.reset();
    m_done.done(done);
    // Asked after m_done, which may have started another download; the signal then waits for that
    // one.
    if (m_running.isEmpty())
        emit finishedAll();
}

void HttpDownloads::queueRerequest(const QByteArray &name)
{
    // A name goes round once: it fails and is queued, the tick takes it and marks it, and a second
    // failure stops here. Success in finish() removes the mark.
    if (name.isEmpty() || m_rerequested.contains(name)
        || std::find(m_rerequests.begin(), m_rerequests.end(), name) != m_rerequests.end())
        return;
    m_rerequests.push_back(name);
}

std::optional<QByteArray> HttpDownloads::takeRerequest()
{
    if (m_rerequests.empty())
        return std::nullopt;
    QByteArray name = std::move(m_rerequests.front());
    m_rerequests.pop_front();
    // Marked when taken rather than when the retry ends, so that the retry's own failure already
    // finds the mark.
    m_rerequested.insert(name);
    return name;
}

} // namespace qo::room
