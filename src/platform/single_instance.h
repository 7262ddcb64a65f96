// SPDX-License-Identifier: GPL-3.0-or-later
// Single-instance hand-off: a second start passes its link to the running client over a user-only
// local socket and ends.
//
// Wire form, both ways one connection: the sender writes the text (Windows-1252, at most 4,095
// bytes) and one NUL; the client answers with one byte, 1 when it took the text. A peer of another
// user, a text without its NUL within 2 s, or a text over the limit is dropped without an answer.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace qo::platform {

inline constexpr int kHandOffMaxText = 4095;
inline constexpr int kHandOffSendTimeoutMs = 10000;
inline constexpr int kHandOffPeerTimeoutMs = 2000;

// The socket of the client that uses `appDir`: $XDG_RUNTIME_DIR (user-only by the base-directory
// rules) + "/qo-" + the first 16 hex digits of SHA-256 of the folder + ".sock". Empty when
// XDG_RUNTIME_DIR is unset or not a folder of this user with mode 0700: then there is no hand-off.
QString instanceSocketPath(const QString &appDir);

enum class HandOff {
    NoInstance, // nobody listens: the start goes on as a client
    Delivered,  // the running client answered 1
    NoAnswer,   // connected, but no answer 1 within the timeout
    TooLong,    // the text does not fit; nothing was sent
};

// Plain POSIX socket calls, usable before any Qt application object exists.
HandOff sendToRunningInstance(const QString &socketPath, const QByteArray &text,
                              int timeoutMs = kHandOffSendTimeoutMs);

// The running client's side: listens on the socket and emits each accepted text on the thread
// that owns the object (the main thread).
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    // Listens on `socketPath`. A socket file nobody answers on is stale and is taken over; one with
    // a live client is left alone (false).
    bool listen(const QString &socketPath);
    bool isListening() const;
    void close();

signals:
    void textReceived(const QByteArray &text);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QString m_path;
};

} // namespace qo::platform
