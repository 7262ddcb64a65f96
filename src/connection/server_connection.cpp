// SPDX-License-Identifier: GPL-3.0-or-later
// Connect call, sign-on handshake, reader loop and disconnect clean-up.
#include "connection/server_connection.h"

#include "common/app_dir.h"
#include "connection/cipher_defaults.h"
#include "connection/sign_on_defaults.h"
#include "connection/sign_on_ident.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace qo::connection {

namespace {

constexpr int kReaderPassMs = 20;
constexpr char kGracefulClose[] = "Connection Closed Gracefully.";

QByteArray toBytes(std::string_view v)
{
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}

} // namespace

ConnectionSettings::ConnectionSettings()
    : connectTimeoutMs(kDefaultConnectTimeoutMs),
      challengeTimeoutMs(kDefaultChallengeTimeoutMs),
      settleMs(kSignOnSettleMs),
      replyPassphrase(toBytes(kDefaultSignOnReplyPassphrase)),
      answerPassphrase(toBytes(kDefaultSignOnAnswerPassphrase))
{
}

// What one connector thread uses: it outlives the connection when the thread is still running.
struct ServerConnection::Attempt {
    std::atomic<bool> abort{false};
    std::shared_ptr<LineSocket> socket = std::make_shared<LineSocket>();
    SignOnData data;
    std::uint32_t generation = 0;
};

// The connector threads' way back to the main thread, and their count for the bounded wait at the
// end. `context` is cleared, under the mutex, before the connection's context goes.
struct ServerConnection::Connectors {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    QObject *context = nullptr;
};

struct ServerConnection::HandOff {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    void finish()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
    }
};

ServerConnection::ServerConnection(SessionState &session, ChatLog &chat, LineDispatcher &dispatcher,
                                   PropUploader &props, RoomUsers &users, RoomLocalState &local, RoomView &view,
                                   ConnectionSettings settings)
    : m_session(session), m_chat(chat), m_dispatcher(dispatcher), m_props(props), m_users(users), m_local(local),
      m_view(view),
      m_settings(std::make_shared<const ConnectionSettings>(std::move(settings))),
      m_context(std::make_unique<QObject>()), m_connectors(std::make_shared<Connectors>())
{
    m_connectors->context = m_context.get();
}

ServerConnection::~ServerConnection()
{
    shutdown();
    // The reader ends within one pass: its reads are cut into slices and the socket is shut.
    if (m_reader.joinable())
        m_reader.join();
    {
        // A connector in the name lookup may take longer than the wait: it is left to end on its
        // own, and what it posts no longer finds a context.
        std::unique_lock lock(m_connectors->mutex);
        m_connectors->idle.wait_for(lock, std::chrono::milliseconds(std::max(m_settings->threadWaitMs, 0)),
                                    [this] { return m_connectors->running == 0; });
        m_connectors->context = nullptr;
    }
    // Drops calls still queued for the main thread, which would reach a dead object.
    m_context.reset();
}

void ServerConnection::chat(QByteArrayView text)
{
    m_chat.addChatLine(text);
}

std::shared_ptr<LineSocket> ServerConnection::socket() const
{
    std::lock_guard lock(m_mutex);
    return m_socket;
}

void ServerConnection::postToMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(fn), Qt::QueuedConnection);
}

bool ServerConnection::isOpen() const
{
    auto s = socket();
    return s && !s->isShutDown();
}

bool ServerConnection::sendLine(QByteArrayView tag, QByteArrayView payload, QString *error)
{
    auto s = socket();
    if (!s || s->isShutDown()) {
        if (error)
            *error = QStringLiteral("Not Connected");
        return false;
    }
    return s->writer().sendLine(tag, payload, error);
}

bool ServerConnection::mustWaitForRoom(qsizetype bytes)
{
    auto s = socket();
    return s && !s->isShutDown() && s->writer().mustWaitForRoom(bytes);
}

void ServerConnection::startReader()
{
    if (m_reader.joinable() || m_stop.load())
        return;
    m_reader = std::thread([this] { readerLoop(); });
}

void ServerConnection::connectToServer(SignOnData data, std::function<void(bool, const QString &)> done)
{
    // A new request aborts the running attempt and does not wait for it: its thread ends within
    // one wait slice, or after its name lookup, and its outcome is dropped by the generation.
    if (m_attempt) {
        m_attempt->abort = true;
        m_attempt->socket->shutdown();
    }
    auto attempt = std::make_shared<Attempt>();
    attempt->data = std::move(data);
    attempt->generation = ++m_session.connectGeneration;
    m_attempt = attempt;
    m_attemptDone = std::move(done);
    {
        std::lock_guard lock(m_mutex);
        m_socket = attempt->socket;
    }
    {
        std::lock_guard lock(m_connectors->mutex);
        ++m_connectors->running;
    }
    // The thread holds no pointer into this object that it follows: `self` is used only by the
    // call it posts, which runs on the main thread while the context (and so the object) lives.
    std::thread([self = this, attempt, settings = m_settings, connectors = m_connectors] {
        QString error;
        const bool ok = signOn(*attempt, *settings, &error);
        if (!ok)
            attempt->socket->shutdown();
        {
            std::lock_guard lock(connectors->mutex);
            if (connectors->context) {
                QMetaObject::invokeMethod(
                    connectors->context, [self, attempt, ok, error] { self->finishAttempt(attempt, ok, error); },
                    Qt::QueuedConnection);
            }
            --connectors->running;
        }
        connectors->idle.notify_all();
    }).detach();
}

bool ServerConnection::signOn(Attempt &attempt, const ConnectionSettings &settings, QString *error)
{
    LineSocket &s = *attempt.socket;
    const std::vector<SocketAddress> addresses =
        settings.resolve ? settings.resolve(attempt.data.host, attempt.data.port, error)
                         : resolveHost(attempt.data.host, attempt.data.port, error);
    if (addresses.empty())
        return false;
    s.setSendBufferBytes(settings.sendBufferBytes);
    if (!s.open(addresses, settings.connectTimeoutMs, attempt.abort, error))
        return false;
    // The version line first.
    if (!s.writer().sendLine({}, toBytes(kSignOnVersionLine), error))
        return false;
    // The challenge, within its time-out.
    QByteArray reply;
    const auto r = s.readLine(&reply, settings.challengeTimeoutMs, attempt.abort, error);
    if (r == LineSocket::Read::Timeout) {
        *error = attempt.abort ? QStringLiteral("Connect aborted")
                               : QStringLiteral("Timed out waiting for the server's sign-on reply.");
        return false;
    }
    if (r == LineSocket::Read::Closed) {
        *error = QString::fromLatin1(kGracefulClose);
        return false;
    }
    if (r == LineSocket::Read::Error)
        return false;
    // The answer: the challenge decrypted, the identification, name and password enciphered.
    StringCipher replyCipher(settings.tables);
    replyCipher.generateKey(settings.replyPassphrase);
    const std::optional<QByteArray> challenge = replyCipher.decryptString(reply, error);
    if (!challenge)
        return false;
    StringCipher answerCipher(settings.tables);
    answerCipher.generateKey(settings.answerPassphrase);
    const QByteArray plain =
        signOnPlain(*challenge, attempt.data.ident, attempt.data.userName, attempt.data.password);
    if (!s.writer().sendLine({}, answerCipher.encryptString(plain), error))
        return false;
    // The settle time, off the main thread.
    for (int waited = 0; waited < settings.settleMs && !attempt.abort; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (attempt.abort) {
        *error = QStringLiteral("Connect aborted");
        return false;
    }
    return true;
}

void ServerConnection::finishAttempt(const std::shared_ptr<Attempt> &attempt, bool ok, const QString &error)
{
    if (m_attempt != attempt || attempt->generation != m_session.connectGeneration)
        return; // a newer connect replaced it
    m_attempt.reset();
    auto done = std::exchange(m_attemptDone, nullptr);
    if (ok) {
        m_session.connected = true;
        m_linkUp = true;
    }
    else {
        std::lock_guard lock(m_mutex);
        if (m_socket == attempt->socket)
            m_socket.reset();
    }
    if (done)
        done(ok, error);
}

void ServerConnection::disconnect()
{
    std::shared_ptr<LineSocket> s;
    {
        std::lock_guard lock(m_mutex);
        s = std::exchange(m_socket, nullptr);
    }
    if (m_attempt) {
        m_attempt->abort = true;
        m_attempt.reset();
        m_attemptDone = nullptr;
    }
    if (s)
        s->shutdown();
    // The clean-up runs once per signed-on connection, also when the peer closed it first.
    if (std::exchange(m_linkUp, false))
        onDisconnected();
}

void ServerConnection::onDisconnected()
{
    // The room empties at once; the lost line and the countdown follow.
    clearRoomUsers(m_users, m_local, m_view);
    if (!m_session.shuttingDown) {
        chat("You have been disconnected from the server.");
        // A loss on a connection opened by an attempt above 3 starts no countdown.
        if (!m_session.disconnectExpected && m_session.reconnectAttempts <= 3)
            m_session.reconnectCountdown = 30;
    }
    m_session.sessionUp = false;
    // The flags settle after the settle time, a timer; no tick pings meanwhile.
    m_session.linkClosing = true;
    const std::uint32_t generation = m_session.connectGeneration;
    QTimer::singleShot(m_settings->settleMs, m_context.get(), [this, generation] {
        m_session.linkClosing = false;
        if (generation != m_session.connectGeneration)
            return; // a new connection started meanwhile and owns the flags
        m_session.postConnectPending = false;
        m_session.connected = false;
        m_view.clearViewImages();
        m_session.pingCountdown = 100;
    });
}

bool ServerConnection::handOff(std::function<void(std::shared_ptr<void>)> work)
{
    auto h = std::make_shared<HandOff>();
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return false;
        m_pending = h;
    }
    std::shared_ptr<void> token(nullptr, [h](void *) { h->finish(); });
    postToMain([work = std::move(work), token = std::move(token)]() mutable { work(std::move(token)); });
    std::unique_lock lock(h->mutex);
    h->cv.wait(lock, [&] { return h->done || m_stop.load(); });
    {
        std::lock_guard guard(m_mutex);
        if (m_pending == h)
            m_pending.reset();
    }
    return !m_stop.load();
}

void ServerConnection::readerLoop()
{
    while (!m_stop.load()) {
        std::shared_ptr<LineSocket> s = socket();
        if (!s || s->isShutDown() || !m_session.sessionUp.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kReaderPassMs));
            continue;
        }
        // Every line already received is handed over at once; the pass waits its 20 ms only when
        // none is waiting.
        QByteArrayView line;
        QString error;
        const auto r = s->readLine(&line, kReaderPassMs, m_stop, &error);
        if (r == LineSocket::Read::Timeout)
            continue;
        if (r == LineSocket::Read::Line) {
            if (line.isEmpty())
                continue;
            // The line stays a view into the socket's buffer: handOff returns once the line is
            // handled, and the buffer is read again only after that. When it returns early on
            // stop, the loop ends and the captured socket keeps the buffer alive meanwhile.
            handOff([this, s, line](std::shared_ptr<void> token) {
                m_dispatcher.processServerLine(line, std::move(token));
            });
            followPropRequest(line);
            continue;
        }
        // Read error or end of stream (the graceful close). The socket is read no more either way.
        const QString text = r == LineSocket::Read::Closed ? QString::fromLatin1(kGracefulClose) : error;
        handOff([this, s, text](std::shared_ptr<void>) {
            const bool expected = m_session.disconnectExpected.load();
            if (!text.contains(QLatin1String("Connection Closed Gracefully")) && !expected)
                chat(QByteArray("Main Read Routine Error: ") + text.toLocal8Bit());
            if (!expected) {
                m_session.sessionUp = false;
                if (socket() == s)
                    disconnect();
            }
        });
        s->shutdown();
    }
}

void ServerConnection::followPropRequest(QByteArrayView line)
{
    const IncomingLine decoded = decodeIncomingLine(line);
    if (!(decoded.tag == QByteArrayView("[SNDTHEPROP]")) || decoded.payload.isEmpty())
        return;
    if (decoded.payload == QByteArrayView(m_lastPropRequest))
        return;
    const QByteArray id = decoded.payload.toByteArray();
    m_lastPropRequest = id;
    // The identifier names a cache file: refuse names that could leave the folder.
    const bool safe = paths::isSafeName(QString::fromLatin1(id));
    handOff([this, id, safe](std::shared_ptr<void>) {
        if (!safe)
            chat("Prop request refused: the prop ID is not a valid file name.");
        else
            m_props.writeRequestedProp(id);
    });
    if (safe && !m_stop.load())
        m_props.uploadProp(id);
}

void ServerConnection::shutdown()
{
    m_stop = true;
    if (m_attempt)
        m_attempt->abort = true;
    std::shared_ptr<LineSocket> s;
    std::shared_ptr<HandOff> pending;
    {
        std::lock_guard lock(m_mutex);
        s = m_socket;
        pending = m_pending;
    }
    if (s)
        s->shutdown();
    if (pending)
        pending->finish();
}

} // namespace qo::connection
