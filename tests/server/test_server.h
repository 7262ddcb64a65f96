// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted test server: speaks the server side of the sign-on and a little of the room
// protocol on 127.0.0.1, on a port the system picks, for end-to-end tests. One thread serves every
// client; tests script refusals, inject lines, add users, await lines and cut connections.
#pragma once

#include "connection/sign_on_ident.h"
#include "connection/string_cipher.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qo::test {

class TestServer {
public:
    enum class Refusal { None, ServerFull, BadPassword, NameIsUsed, NewUser };

    struct Options {
        QByteArray serverName = "Loopback Test Server";
        bool banner = true;             // "CONNECTED TO" follows the challenge in the same write
        QByteArray rawChallenge;        // sent as it is instead of the enciphered challenge
        QByteArray replyPassphrase;     // empty: the defaults
        QByteArray answerPassphrase;
        // The greeting names the client this prefix followed by its sign-on name ("Lady " greets
        // Alice as "Lady Alice"), and the server knows it by that name from then on.
        QByteArray greetingPrefix;
        // > 0: SO_RCVBUF of the listening socket, which the accepted connections take from the
        // handshake on (the window they offer), so the lines a client sends to a server that does
        // not read them soon fill the client's own send buffer.
        int receiveBufferBytes = 0;
    };

    // A line a client sent, as the server read it.
    struct Received {
        int client = 0;
        QByteArray name;  // the client's signed-on name, empty before
        QByteArray line;  // without CR LF
    };

    // What the last sign-on answer held, and whether it passed the checks.
    struct SignOnCheck {
        bool ok = false;
        QByteArray reason; // why it failed
        QByteArray ident;
        QByteArray name;
        QByteArray password;
    };

    TestServer();
    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Listens on 127.0.0.1 port 0 and starts serving.
    bool start(QString *error = nullptr);
    // Replaces the options given at construction; before start() only.
    void setOptions(Options options);
    int port() const { return m_port; }

    // The password a sign-on must carry; empty accepts any.
    void setPassword(const QByteArray &password);
    // The answer to the next sign-on instead of the greeting (one use).
    void scriptRefusal(Refusal refusal);
    // A user the server reports as present in room 0.
    void addScriptedUser(const QByteArray &name, const QByteArray &identifiers);
    // Staff account for "[EMPOWERUP ]".
    void setStaff(const QByteArray &name, const QByteArray &password);
    // Sends "[AUTHPASSWD]" + challenge to every signed-on client.
    void sendAuthChallenge(const QByteArray &challenge);

    // Sends a framed line from `sender` (" " is the system) to every signed-on client, or to the
    // one named `to`.
    void inject(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload,
                const QByteArray &to = {});
    // Sends raw bytes to every client (CR LF not added).
    void injectRaw(const QByteArray &bytes);

    // Stops answering anything (the challenge included) until set back.
    void setSilent(bool silent);
    // Each client that connects from now on is sent its challenge and then nothing more: its
    // answer and every later line go unanswered.
    void setSilentAfterChallenge(bool silent);
    // Each client stops being read once a line beginning with `linePrefix` was read from it: the
    // lines after it stay in its socket buffers, unread and unanswered, until resumeReading().
    void stopReadingAfter(const QByteArray &linePrefix);
    void resumeReading();
    // Closes every client connection; with `reset` as a TCP reset.
    void dropAll(bool reset = false);
    // Closes each connected client once it has been sent `lines` more lines (the bytes after the
    // last of them are not sent); with `reset` as a TCP reset.
    void dropAfterLines(int lines, bool reset = false);

    // Waits until a received line satisfies `match`; true when one did.
    bool waitFor(const std::function<bool(const Received &)> &match, int timeoutMs);
    bool waitForTag(const QByteArray &tagPrefix, int timeoutMs); // a line beginning with it
    QList<Received> received() const;
    int signOns() const;
    SignOnCheck lastSignOn() const;
    QByteArray lastEmpowerResult() const; // "[EMPOWERED ]" or "[NEMPOWERED]" after a check
    int goodRepowers() const;             // "[REPOWERUP ]" lines whose staff text passed the check

    // Called on the server thread for each line read (tests and the program's trace).
    std::function<void(const Received &)> onReceived;

    // Framing of a server line: the 8-character header, length character, sender, tag, payload.
    static QByteArray frame(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload);

private:
    struct Client;
    void run();
    void acceptClient();
    void readClient(Client &c);
    void takeLines(Client &c);
    void handleLine(Client &c, const QByteArray &line);
    void handleAnswer(Client &c, const QByteArray &line);
    void handleTagged(Client &c, const QByteArray &line);
    void sendTo(Client &c, const QByteArray &bytes);
    void sendFramed(Client &c, const QByteArray &sender, const QByteArray &tag, const QByteArray &payload);
    void closeClient(Client &c, bool announce);
    void resetClient(Client &c);
    QByteArray identifiersOf(const Client &c) const;

    Options m_options;
    connection::StringCipher m_reply;  // Babylon5
    connection::StringCipher m_answer; // Babylon4
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::unique_ptr<Client>> m_clients;
    int m_nextId = 1;
    QByteArray m_password;
    Refusal m_refusal = Refusal::None;
    int m_badAttempts = 0;
    std::vector<std::pair<QByteArray, QByteArray>> m_scriptedUsers;
    QByteArray m_staffName, m_staffPassword, m_authChallenge;
    bool m_silent = false;
    bool m_silentAfterChallenge = false;
    QByteArray m_stopReadingAfter;
    QList<Received> m_received;
    int m_signOns = 0;
    SignOnCheck m_lastCheck;
    QByteArray m_lastEmpower;
    int m_goodRepowers = 0;
};

} // namespace qo::test
