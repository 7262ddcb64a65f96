// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted test server's loop: sign-on checks, greeting or refusal, room 0 presence and relays.
#include "test_server.h"

#include "connection/cipher_defaults.h"
#include "connection/field_length.h"
#include "connection/sign_on_defaults.h"
#include "connection/wire_line.h"

#include <QRandomGenerator>
#include <QTime>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qo::test {

using namespace qo::connection;

namespace {

QByteArray bytesOf(std::string_view v)
{
    return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
}

// Empty text fails too, so a true result means at least one digit was checked.
bool isUpperHex(QByteArrayView text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return !text.isEmpty();
}

QByteArray timeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toLatin1();
}

} // namespace

// Entries are added on accept and stay in m_clients until the server is destroyed; a finished
// connection is only flagged closed. Loops over m_clients therefore have to test closed before
// using one.
struct TestServer::Client {
    int id = 0;
    int fd = -1;
    LineBuffer input;
    enum class State { Version, Answer, SignedOn } state = State::Version;
    QByteArray challenge;
    QByteArray name;
    QByteArray ident;
    bool inRoom = false;
    bool closed = false;
    int linesUntilDrop = -1; // -1: no drop pending
    bool dropWithReset = false;
    bool mute = false; // sent its challenge, answered no more
    bool paused = false; // not read until resumeReading()
};

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options)
{
    setOptions(std::move(options));
}

void TestServer::setOptions(Options options)
{
    // The move leaves the parameter unspecified, so both keys below are derived from m_options.
    m_options = std::move(options);
    m_reply.generateKey(m_options.replyPassphrase.isEmpty() ? bytesOf(kDefaultSignOnReplyPassphrase)
                                                            : m_options.replyPassphrase);
    m_answer.generateKey(m_options.answerPassphrase.isEmpty() ? bytesOf(kDefaultSignOnAnswerPassphrase)
                                                              : m_options.answerPassphrase);
}

// The thread has to be joined before the sockets are closed, because run() polls and reads them.
// run() sees m_stop within one poll timeout. A client that was reset has fd -1 and is skipped.
TestServer::~TestServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (auto &c : m_clients) {
        if (c->fd >= 0)
            ::close(c->fd);
    }
    if (m_listen >= 0)
        ::close(m_listen);
}

bool TestServer::start(QString *error)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m_options.receiveBufferBytes > 0)
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &m_options.receiveBufferBytes, sizeof m_options.receiveBufferBytes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // A failed socket() is caught here too. On failure no thread is started, and a listening
    // socket that was opened is left for the destructor to close.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(m_listen, 16) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The bind asked for port 0, so the number the system chose has to be read back. It is stored
    // before the thread starts, which lets port() read it without the lock.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

// Adds no line end; sendFramed() appends it. For sender "Alice" the result is "[SERVER]", the
// length character for 5, "Alice", then tag and payload.
QByteArray TestServer::frame(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload)
{
    QByteArray line = "[SERVER]";
    line.append(fieldLengthChar(static_cast<int>(sender.size())));
    line.append(sender);
    line.append(tag);
    line.append(payload);
    return line;
}

// Each round builds the poll set under m_mutex, waits without it so that test calls can get in,
// then takes it again to handle what arrived. The handlers called from here rely on the lock being
// held and do not take it themselves.
void TestServer::run()
{
    while (!m_stop) {
        std::vector<pollfd> fds;
        {
            std::lock_guard lock(m_mutex);
            // The listening socket goes in first, so fds[0] is the listener and clients start at
            // index 1.
            fds.push_back({m_listen, POLLIN, 0});
            for (auto &c : m_clients) {
                // A paused client must be left out: its unread bytes would make every poll return
                // at once.
                if (!c->closed && !c->paused)
                    fds.push_back({c->fd, POLLIN, 0});
            }
        }
        // The 20 ms limit bounds how long a stop request, or a client resumed by another thread,
        // waits to be noticed.
        const int n = ::poll(fds.data(), fds.size(), 20);
        if (n <= 0)
            continue;
        std::lock_guard lock(m_mutex);
        if (fds[0].revents & POLLIN)
            acceptClient();
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            for (auto &c : m_clients) {
                // The lock was released during the poll, so a client may have been closed since;
                // it is looked up again by descriptor and tested before reading.
                if (c->fd == fds[i].fd && !c->closed)
                    readClient(*c);
            }
        }
        // Wakes waitFor() once the round's lines are in m_received.
        m_cv.notify_all();
    }
}

void TestServer::acceptClient()
{
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Nothing is sent on connect; the client speaks first, with its version line. Holding clients
    // by pointer keeps a Client's address fixed when the vector grows.
    auto c = std::make_unique<Client>();
    c->id = m_nextId++;
    c->fd = fd;
    m_clients.push_back(std::move(c));
}

void TestServer::readClient(Client &c)
{
    char buf[8192];
    // One read per round is enough: poll reports the socket again while bytes remain.
    const ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
    // Zero means the peer closed its side and a negative result is an error; both count as
    // leaving, and the other signed-on clients are told.
    if (got <= 0) {
        closeClient(c, true);
        return;
    }
    c.input.append(QByteArrayView(buf, got));
    takeLines(c);
}

// The whole lines in the client's input; the rest waits for more.
void TestServer::takeLines(Client &c)
{
    QByteArray line;
    while (!c.paused) {
        const auto r = c.input.next(&line);
        if (r == LineBuffer::Result::NeedMore)
            break;
        if (r == LineBuffer::Result::TooLong) {
            closeClient(c, true);
            return;
        }
        // Recorded before handling, and also when the server is silent, so tests can await lines
        // that get no answer. The sign-on answer itself is stored with an empty name, as the name
        // is set later.
        m_received.append({c.id, c.name, line});
        // The callback runs with m_mutex held, so it must not call methods that lock it, such as
        // received(). Lines drained by resumeReading() reach it on that caller's thread.
        if (onReceived)
            onReceived(m_received.last());
        if (!m_silent && !c.mute)
            handleLine(c, line);
        // Handling may have ended the connection, for instance on "[BYE       ]"; lines still
        // buffered are then dropped.
        if (c.closed)
            return;
        // Tested after handling, so the matching line is still answered and the pause begins with
        // the one after it.
        if (!m_stopReadingAfter.isEmpty() && line.startsWith(m_stopReadingAfter))
            c.paused = true;
    }
}

void TestServer::sendTo(Client &c, const QByteArray &bytes)
{
    if (c.closed)
        return;
    // A pending drop cuts the bytes after the last line it lets through.
    qsizetype size = bytes.size();
    bool drop = false;
    // Counts line feeds to find the cut. With one line left and "A\r\nB\r\n" to send, the feed at
    // index 2 gives a cut of 3: "A\r\n" goes out, then the connection drops. With two lines left,
    // both go out first. A count already at 0 sends nothing and drops at once.
    if (c.linesUntilDrop >= 0) {
        qsizetype cut = 0;
        while (c.linesUntilDrop > 0) {
            const qsizetype lf = bytes.indexOf('\n', cut);
            if (lf < 0)
                break;
            cut = lf + 1;
            --c.linesUntilDrop;
        }
        if (c.linesUntilDrop == 0) {
            size = cut;
            drop = true;
        }
    }
    qsizetype done = 0;
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed peer into an error return instead of a SIGPIPE that would end the test process.
    while (done < size) {
        const ssize_t n = ::send(c.fd, bytes.constData() + done, static_cast<size_t>(size - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
    if (drop) {
        c.linesUntilDrop = -1;
        if (c.dropWithReset)
            resetClient(c);
        else
            closeClient(c, false);
    }
}

void TestServer::sendFramed(Client &c, const QByteArray &sender, const QByteArray &tag, const QByteArray &payload)
{
    sendTo(c, frame(sender, tag, payload) + "\r\n");
}

void TestServer::handleLine(Client &c, const QByteArray &line)
{
    switch (c.state) {
    case Client::State::Version: {
        // The version line must match exactly; otherwise the connection ends without a reply.
        if (line != bytesOf(kSignOnVersionLine)) {
            closeClient(c, false);
            return;
        }
        QByteArray challenge;
        // Sixteen random letters from A to Z. They remain the expected start of the answer even
        // when rawChallenge is sent in place of their cipher text.
        for (int i = 0; i < 16; ++i)
            challenge.append(static_cast<char>('A' + QRandomGenerator::global()->bounded(26)));
        c.challenge = challenge;
        // The banner follows the challenge in the same write, so the client finds it in the input
        // buffer its handshake read left behind.
        QByteArray out = (m_options.rawChallenge.isEmpty() ? m_reply.encryptString(challenge) : m_options.rawChallenge) + "\r\n";
        if (m_options.banner)
            out += "CONNECTED TO " + m_options.serverName + "\r\n";
        sendTo(c, out);
        c.state = Client::State::Answer;
        // Set after the send, so the challenge itself still goes out.
        c.mute = m_silentAfterChallenge;
        return;
    }
    case Client::State::Answer:
        handleAnswer(c, line);
        return;
    case Client::State::SignedOn:
        handleTagged(c, line);
        return;
    }
}

// The deciphered answer is read front to back: the challenge, the fixed-length identification
// block, a length character, the name, and the password as whatever remains. Each length is
// checked before the next slice, since QByteArrayView::sliced() must stay within range.
void TestServer::handleAnswer(Client &c, const QByteArray &line)
{
    SignOnCheck check;
    // Keeps the reason for lastSignOn() and closes without sending a refusal line.
    auto fail = [&](const char *why) {
        check.reason = why;
        m_lastCheck = check;
        closeClient(c, false);
    };
    const std::optional<QByteArray> plain = m_answer.decryptString(line);
    if (!plain)
        return fail("answer is not cipher text");
    if (!plain->startsWith(c.challenge))
        return fail("challenge differs");
    QByteArrayView rest = QByteArrayView(*plain).sliced(c.challenge.size());
    if (rest.size() < kSignOnIdentLength + 1)
        return fail("answer too short");
    check.ident = rest.first(kSignOnIdentLength).toByteArray();
    if (!isUpperHex(check.ident.sliced(36, 8)))
        return fail("identification block does not end in 8 upper-case hex digits");
    rest = rest.sliced(kSignOnIdentLength);
    const int n = decodeFieldLength(rest[0]);
    rest = rest.sliced(1);
    // With n = 5 and "Alicesecret" left, the name is "Alice" and the password "secret". An empty
    // password is allowed here, an empty name is not.
    if (n == 0 || n > rest.size())
        return fail("name length character does not fit");
    check.name = rest.first(n).toByteArray();
    check.password = rest.sliced(n).toByteArray();
    // ok means the answer was well formed. It is set and counted before the password and scripted
    // refusals are looked at, so signOns() includes refused sign-ons.
    check.ok = true;
    m_lastCheck = check;
    ++m_signOns;

    // Checked ahead of the scripted refusal, so a wrong password leaves that refusal waiting for
    // the next answer. Refused clients stay in the Answer state and may answer again to the same
    // challenge. The attempt number is shared by all clients.
    if (!m_password.isEmpty() && check.password != m_password) {
        sendFramed(c, " ", "[BADPASSWRD]", QByteArray::number(++m_badAttempts));
        return;
    }
    // The exchange clears the refusal as it reads it, which makes it good for one sign-on.
    switch (std::exchange(m_refusal, Refusal::None)) {
    case Refusal::ServerFull:
        sendFramed(c, " ", "[SERVERFULL]", {});
        return;
    case Refusal::BadPassword:
        sendFramed(c, " ", "[BADPASSWRD]", QByteArray::number(++m_badAttempts));
        return;
    case Refusal::NameIsUsed:
        sendFramed(c, " ", "[NAMEISUSED]", check.name);
        return;
    case Refusal::NewUser:
        sendFramed(c, " ", "[NEW USER  ]", {});
        return;
    case Refusal::None:
        break;
    }
    c.name = m_options.greetingPrefix + check.name;
    c.ident = check.ident;
    c.state = Client::State::SignedOn;
    // The greeting carries no "[SERVER]" header, so it goes through sendTo() rather than
    // sendFramed().
    QByteArray welcome = "[WELCOME TO]";
    welcome.append(fieldLengthChar(static_cast<int>(c.name.size())));
    welcome.append(c.name);
    welcome.append(m_options.serverName);
    sendTo(c, welcome + "\r\n");
}

// Needs the identification block stored at sign-on, so call it for signed-on clients only. Alice
// with hex digits 0012ABCD gives "IDAlice||0012ABCD|||" followed by the trimmed first 16
// characters of the block.
QByteArray TestServer::identifiersOf(const Client &c) const
{
    return "ID" + c.name + "||" + c.ident.sliced(36, 8) + "|||" + c.ident.left(16).trimmed();
}

void TestServer::handleTagged(Client &c, const QByteArray &line)
{
    // Tags are 12 characters, brackets and padding included, so the spaces in the literals below
    // matter. A line whose tag matches no branch gets no reply.
    const QByteArray tag = line.left(12);
    const QByteArray payload = line.mid(12);
    // Reaches every other open, signed-on client, whether or not it has entered the room; callers
    // that care test inRoom themselves.
    auto others = [&](auto fn) {
        for (auto &o : m_clients) {
            if (o.get() != &c && !o->closed && o->state == Client::State::SignedOn)
                fn(*o);
        }
    };
    // The newcomer first gets the users already present, scripted ones ahead of real ones, then
    // its own "[LOGGED IN ]"; the others hear of it last.
    if (tag == "[ARRIVEROOM]" && payload == "0") {
        for (const auto &[name, ids] : m_scriptedUsers)
            sendFramed(c, name, "[USERINROOM]", "0," + ids);
        others([&](Client &o) {
            if (o.inRoom)
                sendFramed(c, o.name, "[USERINROOM]", "0," + identifiersOf(o));
        });
        c.inRoom = true;
        sendFramed(c, c.name, "[LOGGED IN ]", "0," + identifiersOf(c));
        others([&](Client &o) { sendFramed(o, c.name, "[LOGGED IN ]", "0," + identifiersOf(c)); });
    } else if (tag == "[ROOMSPEACH]" || tag == "[PING      ]") {
        // Speech and pings are echoed to their sender as well; moves, in the next branch, are not.
        sendFramed(c, c.name, tag, payload);
        others([&](Client &o) { sendFramed(o, c.name, tag, payload); });
    } else if (tag == "[MOVE TO XY]") {
        others([&](Client &o) { sendFramed(o, c.name, tag, payload); });
    } else if (tag == "[WHISPER TO]" || tag == "[WHISPERTOO]") {
        // The payload starts with a length-coded recipient name, compared with the greeted name,
        // prefix included. Both whisper tags arrive as "[WHISPER TO]"; an unknown name reaches
        // nobody.
        const CodedField field = splitLengthCodedField(payload);
        others([&](Client &o) {
            if (o.name == field.field)
                sendFramed(o, c.name, "[WHISPER TO]", field.rest.toByteArray());
        });
    } else if (tag == "[LEFT ROOM ]") {
        c.inRoom = false;
        others([&](Client &o) { sendFramed(o, c.name, "[LEFT ROOM ]", timeText()); });
    } else if (tag == "[BYE       ]") {
        closeClient(c, true);
    } else if (tag == "[EMPOWERUP ]" || tag == "[REPOWERUP ]") {
        // The text must be the challenge, one badge digit, then name and password joined by a
        // comma. With challenge "XYZ", "XYZ3Bob,pw" gives badge 3 and is compared as "Bob,pw".
        // Without a challenge sent earlier the check fails, and the size test keeps at() within
        // range.
        const std::optional<QByteArray> plain = m_answer.decryptString(payload);
        bool ok = plain && !m_authChallenge.isEmpty() && plain->startsWith(m_authChallenge)
                  && plain->size() > m_authChallenge.size();
        char badge = '0';
        if (ok) {
            badge = plain->at(m_authChallenge.size());
            const QByteArray rest = plain->mid(m_authChallenge.size() + 1);
            ok = badge >= '0' && badge <= '9' && rest == m_staffName + "," + m_staffPassword;
        }
        if (tag == "[REPOWERUP ]") {
            // Every room learns the badge again; a bad text changes nothing.
            if (ok) {
                ++m_goodRepowers;
                sendFramed(c, c.name, "[REPOWER UP]", QByteArray(1, badge));
                others([&](Client &o) { sendFramed(o, c.name, "[REPOWER UP]", QByteArray(1, badge)); });
            }
            return;
        }
        // The powers answer comes from the empowered user, to every client, with the badge.
        m_lastEmpower = ok ? "[EMPOWERED ]" : "[NEMPOWERED]";
        const QByteArray shown = ok ? QByteArray(1, badge) : QByteArray();
        sendFramed(c, c.name, m_lastEmpower, shown);
        others([&](Client &o) { sendFramed(o, c.name, m_lastEmpower, shown); });
    }
}

// Only shuts the socket down; the descriptor stays open until the destructor, so the system cannot
// give its number to a new connection. Setting closed first makes repeated calls harmless and
// stops further sends to this client.
void TestServer::closeClient(Client &c, bool announce)
{
    if (c.closed)
        return;
    c.closed = true;
    ::shutdown(c.fd, SHUT_RDWR);
    if (announce && c.state == Client::State::SignedOn) {
        for (auto &o : m_clients) {
            if (o.get() != &c && !o->closed && o->state == Client::State::SignedOn)
                sendFramed(*o, c.name, "[SIGNED OFF]", timeText());
        }
    }
}

void TestServer::setPassword(const QByteArray &password)
{
    std::lock_guard lock(m_mutex);
    m_password = password;
}

void TestServer::scriptRefusal(Refusal refusal)
{
    std::lock_guard lock(m_mutex);
    m_refusal = refusal;
}

void TestServer::addScriptedUser(const QByteArray &name, const QByteArray &identifiers)
{
    std::lock_guard lock(m_mutex);
    m_scriptedUsers.emplace_back(name, identifiers);
}

void TestServer::setStaff(const QByteArray &name, const QByteArray &password)
{
    std::lock_guard lock(m_mutex);
    m_staffName = name;
    m_staffPassword = password;
}

void TestServer::sendAuthChallenge(const QByteArray &challenge)
{
    std::lock_guard lock(m_mutex);
    // Kept until the next challenge replaces it, so several clients, or several tries, can be
    // checked against the same one.
    m_authChallenge = challenge;
    for (auto &c : m_clients) {
        if (!c->closed && c->state == Client::State::SignedOn)
            sendFramed(*c, " ", "[AUTHPASSWD]", challenge);
    }
}

void TestServer::inject(const QByteArray &sender, const QByteArray &tag, const QByteArray &payload, const QByteArray &to)
{
    std::lock_guard lock(m_mutex);
    for (auto &c : m_clients) {
        if (!c->closed && c->state == Client::State::SignedOn && (to.isEmpty() || c->name == to))
            sendFramed(*c, sender, tag, payload);
    }
}

// Unlike inject(), this also reaches clients that have not signed on yet. Line feeds in the bytes
// count towards a pending drop.
void TestServer::injectRaw(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    for (auto &c : m_clients)
        sendTo(*c, bytes);
}

void TestServer::setSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    // Lines read while silent are recorded but not answered later.
    m_silent = silent;
}

void TestServer::stopReadingAfter(const QByteArray &linePrefix)
{
    std::lock_guard lock(m_mutex);
    m_stopReadingAfter = linePrefix;
}

void TestServer::resumeReading()
{
    std::lock_guard lock(m_mutex);
    // Cleared before draining, or a buffered line with the same prefix would pause the client
    // again.
    m_stopReadingAfter.clear();
    for (auto &c : m_clients) {
        if (c->paused && !c->closed) {
            c->paused = false;
            // Lines already taken off the socket sit in the client's input, where poll cannot see
            // them, so they have to be handled here.
            takeLines(*c);
        }
    }
    m_cv.notify_all();
}

void TestServer::setSilentAfterChallenge(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silentAfterChallenge = silent;
}

void TestServer::dropAll(bool reset)
{
    std::lock_guard lock(m_mutex);
    for (auto &c : m_clients) {
        if (c->closed)
            continue;
        if (reset)
            resetClient(*c);
        else
            closeClient(*c, false);
    }
}

// A linger time of zero makes close() discard unsent data and send a reset. The descriptor is
// released at once, so fd becomes -1 to keep the destructor from closing it again. Other clients
// are not told.
void TestServer::resetClient(Client &c)
{
    linger l{1, 0}; // close with a reset
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    c.closed = true;
    ::close(c.fd);
    c.fd = -1;
}

// Applies to clients connected now; later ones start with no drop pending. The count is used up in
// sendTo(), so 0 drops the client at the next send, before any byte of it.
void TestServer::dropAfterLines(int lines, bool reset)
{
    std::lock_guard lock(m_mutex);
    for (auto &c : m_clients) {
        if (c->closed)
            continue;
        c->linesUntilDrop = lines;
        c->dropWithReset = reset;
    }
}

// Searches everything received since the start, so a line that came before the call satisfies it
// at once. The match function runs under m_mutex and must not call locking methods. On timeout the
// list is checked one last time.
bool TestServer::waitFor(const std::function<bool(const Received &)> &match, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Received &r : m_received) {
            if (match(r))
                return true;
        }
        return false;
    });
}

bool TestServer::waitForTag(const QByteArray &tagPrefix, int timeoutMs)
{
    return waitFor([&](const Received &r) { return r.line.startsWith(tagPrefix); }, timeoutMs);
}

QList<TestServer::Received> TestServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int TestServer::signOns() const
{
    std::lock_guard lock(m_mutex);
    return m_signOns;
}

TestServer::SignOnCheck TestServer::lastSignOn() const
{
    std::lock_guard lock(m_mutex);
    return m_lastCheck;
}

QByteArray TestServer::lastEmpowerResult() const
{
    std::lock_guard lock(m_mutex);
    return m_lastEmpower;
}

int TestServer::goodRepowers() const
{
    std::lock_guard lock(m_mutex);
    return m_goodRepowers;
}

} // namespace qo::test
