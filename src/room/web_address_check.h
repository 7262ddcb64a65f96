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

#include <QByteArrayView>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace qo::room {

class HostResolver {
public:
    virtual ~HostResolver() = default;
    // The addresses of a host name; empty when it does not resolve. May block.
    virtual QList<QHostAddress> resolve(const QString &host) = 0;
};

// QHostInfo, with the answers of this run kept so repeated checks of one page do not wait again.
class SystemHostResolver : public HostResolver {
public:
    QList<QHostAddress> resolve(const QString &host) override;

private:
    QHash<QString, QList<QHostAddress>> m_cache;
};

// The Part's own text test: "file:", "localhost" or "127.0.0.1" in any letter case.
bool isLocalAddressText(QByteArrayView address);

// An IPv4 host in the forms inet_aton accepts: one to four parts, each decimal, octal (leading 0)
// or hexadecimal (0x); the last part fills the remaining bytes.
std::optional<std::uint32_t> parseIpv4Host(const QString &host);

// Loopback, unspecified, link-local, private (RFC 1918, shared 100.64/10, IPv6 unique local),
// multicast or broadcast, IPv4-mapped IPv6 looked through.
enum class AddressClass { Public, Private, Local };
AddressClass classifyAddress(const QHostAddress &address);

class WebAddressCheck {
public:
    explicit WebAddressCheck(HostResolver &resolver) : m_resolver(resolver) {}

    // The connected chat server's host (its name or address); private addresses of it pass.
    void setServerHost(const QString &host) { m_serverHost = host.toLower(); }

    bool allowed(const QUrl &url);
    bool allowed(QByteArrayView address); // the text test first, then the parsed URL

private:
    bool hostAllowed(const QString &host, const QList<QHostAddress> &addresses) const;

    HostResolver &m_resolver;
    QString m_serverHost;
};

} // namespace qo::room
