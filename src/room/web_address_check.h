// SPDX-License-Identifier: GPL-3.0-or-later
// The check every web spot address passes before a browser may load it, sub-requests and
// redirects included: http or https only, and never this machine or the local network. A room's
// author chooses the address, so without the check a room could make the browser reach services
// on the user's own machine or network.
//
// Refused: "file:", "localhost" or "127.0.0.1" anywhere in the text (any case); a scheme other
// than http and https; "localhost" and names under it; literal addresses in every spelling a
// browser accepts (127.1, 2130706433, 0x7f.0.0.1, 0177.0.0.1, [::1], [::ffff:127.0.0.1]) and host
// names whose addresses are loopback, unspecified, link-local or private. Private addresses are
// allowed for the connected chat server's own host only.
#pragma once

#include "room/web_request_check.h"

#include <QByteArrayView>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qo::room {

class HostResolver {
public:
    using Done = std::function<void(const QList<QHostAddress> &addresses)>;
    virtual ~HostResolver() = default;
    // Starts a look-up of a host name and never waits for it: `done` runs on this thread with the
    // name's addresses, empty when it does not resolve (a fake may run it before returning).
    virtual void lookup(const QString &host, Done done) = 0;
};

// QHostInfo's asynchronous look-up. Answers that arrive after the resolver is gone are dropped.
class SystemHostResolver : public HostResolver {
public:
    ~SystemHostResolver() override; // look-ups still running are called off
    void lookup(const QString &host, Done done) override;

private:
    QObject m_context;
    QSet<int> m_pending; // look-up ids
};

// The address's own text test: "file:", "localhost" or "127.0.0.1" in any letter case.
bool isLocalAddressText(QByteArrayView address);

// An IPv4 host in the forms inet_aton accepts: one to four parts, each decimal, octal (leading 0)
// or hexadecimal (0x); the last part fills the remaining bytes.
std::optional<std::uint32_t> parseIpv4Host(const QString &host);

// Loopback, unspecified, link-local, private (RFC 1918, shared 100.64/10, IPv6 unique local),
// multicast or broadcast, IPv4-mapped IPv6 looked through.
enum class AddressClass { Public, Private, Local };
AddressClass classifyAddress(const QHostAddress &address);

class WebAddressCheck final : public WebRequestCheck {
public:
    explicit WebAddressCheck(HostResolver &resolver) : m_resolver(resolver) {}

    // The connected chat server's host (its name or address); private addresses of it pass.
    void setServerHost(const QString &host) { m_serverHost = host.toLower(); }

    // At once, without waiting: Pending while the host name's addresses are not known yet, and
    // the look-up of that name has then begun (one per name at a time). Names that resolved are
    // remembered for the run; a name that failed is looked up again next time.
    WebVerdict verdict(const QUrl &url);
    WebVerdict verdict(QByteArrayView address) override; // the text test first, then the parsed URL
    // The verdict once it is known; `done` runs at once when no look-up is needed, else when the
    // look-up ends. A refusal is only `done(false)`: nothing is reported.
    void check(QByteArrayView address, std::function<void(bool allowed)> done) override;

private:
    bool hostAllowed(const QString &host, const QList<QHostAddress> &addresses) const;
    static QString hostOf(const QUrl &url);
    void startLookup(const QString &host);

    HostResolver &m_resolver;
    QString m_serverHost;
    QHash<QString, QList<QHostAddress>> m_known;                  // names that resolved
    QHash<QString, std::vector<std::function<void()>>> m_waiting; // names being looked up
};

} // namespace qo::room
