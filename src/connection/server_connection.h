// SPDX-License-Identifier: GPL-3.0-or-later
// The server connection: the connect call with its sign-on handshake, the reader thread that hands
// every line to the dispatcher on the main thread, and the disconnect clean-up.
//
// Threads: the name lookup and the handshake run on a connector thread, so a slow or silent server
// never blocks the window; the reader thread lives from startReader() to the end. Both hand their
// results to the main thread through this object's context. The reader waits for each line's
// handling to end (handler timers included, through the line's hand-off token); there is no queue.
// The main thread never waits on the reader: shutdown() releases a pending hand-off and returns.
// Nor on a connector: one that a newer connect replaced (it may sit in getaddrinfo, which nothing
// interrupts) ends on its own and its outcome is dropped; connector threads own everything they
// use, so the destructor waits for them at most threadWaitMs and then leaves them behind.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/line_dispatcher.h"
#include "connection/line_socket.h"
#include "connection/prop_uploader.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/session_state.h"
#include "connection/string_cipher.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qo::connection {

// How long the end of the connection waits for its threads, as the shutdown's own wait does.
inline constexpr int kConnectionThreadWaitMs = 700;

// Settings of the connect call; the defaults are those of sign_on_defaults.h and cipher_defaults.h.
struct ConnectionSettings {
    int connectTimeoutMs;
    int challengeTimeoutMs;
    int settleMs;
    int threadWaitMs = kConnectionThreadWaitMs;
    QByteArray replyPassphrase;  // Babylon5: decrypts the challenge
    QByteArray answerPassphrase; // Babylon4: encrypts the answer
    CipherTables tables;
    // Test seam: > 0 fixes the socket's send buffer (SO_SNDBUF) at this many bytes in place of
    // the system's self-tuning one, so a server that stops reading fills it within a few lines.
    int sendBufferBytes = 0;
    // Test seam: the name lookup of the connector thread; resolveHost (getaddrinfo) by default.
    HostResolver resolve = resolveHost;
    ConnectionSettings();
};

// What one sign-on sends; never logged.
struct SignOnData {
    QByteArray host;
    int port = 0;
    QByteArray userName;
    QByteArray password;
    QByteArray ident; // SignOnIdent, 44 characters
};

class ServerConnection : public LineSender {
public:
    // Every line read goes to `dispatcher` on the main thread, the reader waiting until its
    // handling ends; "[SNDTHEPROP]" requests also go to `props`. When a signed-on connection ends,
    // the room's users (`users`, `local`, `view`) are cleared at once and the room view is made
    // black after the settle time.
    ServerConnection(SessionState &session, ChatLog &chat, LineDispatcher &dispatcher, PropUploader &props,
                     RoomUsers &users, RoomLocalState &local, RoomView &view, ConnectionSettings settings = {});
    ~ServerConnection() override;

    // Starts the reader thread (once; later calls do nothing).
    void startReader();

    // The connect call: opens the connection and signs on, off the main thread, and returns at
    // once. `done` runs on the main thread with the outcome (not when a newer connect replaced
    // this one). A running attempt is aborted first and not waited for.
    void connectToServer(SignOnData data, std::function<void(bool ok, const QString &error)> done);
    bool connecting() const { return m_attempt != nullptr; }

    bool isOpen() const;
    // Closes the connection; when one was open, the disconnect clean-up follows. Main thread.
    void disconnect();

    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr) override;
    bool mustWaitForRoom(qsizetype bytes) override;

    // Stops the reader, aborts a running connect, closes the connection and releases a pending
    // hand-off. Never waits.
    void shutdown();

    QObject *context() const { return m_context.get(); }

private:
    struct Attempt;
    struct Connectors;
    struct HandOff;

    void readerLoop();
    bool handOff(std::function<void(std::shared_ptr<void>)> work);
    void postToMain(std::function<void()> fn);
    static bool signOn(Attempt &attempt, const ConnectionSettings &settings, QString *error);
    void finishAttempt(const std::shared_ptr<Attempt> &attempt, bool ok, const QString &error);
    void onDisconnected();
    void followPropRequest(QByteArrayView line);
    std::shared_ptr<LineSocket> socket() const;
    void chat(QByteArrayView text);

    SessionState &m_session;
    ChatLog &m_chat;
    LineDispatcher &m_dispatcher;
    PropUploader &m_props;
    RoomUsers &m_users;
    RoomLocalState &m_local;
    RoomView &m_view;
    std::shared_ptr<const ConnectionSettings> m_settings; // shared with the connector threads
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<Connectors> m_connectors;

    mutable std::mutex m_mutex;           // guards m_socket, m_pending
    std::shared_ptr<LineSocket> m_socket; // the open (or opening) connection
    std::shared_ptr<HandOff> m_pending;

    std::shared_ptr<Attempt> m_attempt;   // main thread
    std::function<void(bool, const QString &)> m_attemptDone; // main thread: the running attempt's
    bool m_linkUp = false;                // main thread: a signed-on connection awaits its clean-up
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    QByteArray m_lastPropRequest;         // reader thread
};

} // namespace qo::connection
