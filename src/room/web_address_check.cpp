// SPDX-License-Identifier: GPL-3.0-or-later
// The web spot address check: literal address spellings, host classes and the resolver step.
#include "room/web_address_check.h"

#include "common/text_codec.h"

#include <QHostInfo>

#include <memory>

namespace qo::room {

// The callbacks use this object's members, so look-ups must not outlive it. A look-up called off
// here does not run its `done`.
SystemHostResolver::~SystemHostResolver()
{
    for (const int id : std::as_const(m_pending))
        QHostInfo::abortHostLookup(id);
}

void SystemHostResolver::lookup(const QString &host, Done done)
{
    // The callback needs its own look-up id, but lookupHost returns that id only after the
    // callback has been built. The shared number is therefore filled in afterwards and read when
    // the answer comes.
    auto id = std::make_shared<int>(-1);
    *id = QHostInfo::lookupHost(host, &m_context, [this, id, done = std::move(done)](const QHostInfo &info) {
        m_pending.remove(*id);
        done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{});
    });
    m_pending.insert(*id);
}

bool isLocalAddressText(QByteArrayView address)
{
    // The whole text is searched, path and query included: "?q=localhost" makes an address local
    // even when its host is public.
    const QByteArray lower = address.toByteArray().toLower();
    return lower.contains("file:") || lower.contains("localhost") || lower.contains("127.0.0.1");
}

// Nothing is returned for text that is not such a number form, and verdict then treats the host as
// a name. "127.1" has the parts 127 and 1 and gives 0x7F000001, the same as 127.0.0.1.
std::optional<std::uint32_t> parseIpv4Host(const QString &host)
{
    QString h = host;
    if (h.endsWith('.'))
        h.chop(1); // a browser takes "127.0.0.1." as the same address
    const QStringList parts = h.split('.');
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    std::uint64_t values[4] = {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        // Also catches an empty host, which splits into one empty part.
        if (p.isEmpty())
            return std::nullopt;
        bool ok = false;
        std::uint64_t v = 0;
        if (p.startsWith("0x", Qt::CaseInsensitive)) {
            ok = p.size() == 2; // "0x" alone is 0
            // The prefix picks the base: "0x7f" and "0177" are both 127. "08" fails because 8 is
            // not an octal digit.
            if (!ok)
                v = p.mid(2).toULongLong(&ok, 16);
        } else if (p.size() > 1 && p.startsWith('0'))
            v = p.mid(1).toULongLong(&ok, 8);
        else
            v = p.toULongLong(&ok, 10);
        // The number parser may accept a sign, which is not part of an address.
        if (!ok || p.contains('+') || p.contains('-'))
            return std::nullopt;
        values[i] = v;
    }
    const qsizetype n = parts.size();
    // Each part but the last stands for exactly one byte.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (values[i] > 255)
            return std::nullopt;
    }
    // The last part covers the bytes left over: four when it stands alone, then three, two and
    // one. In "127.0.1" it may go up to 0xFFFF.
    const std::uint64_t lastLimit = n == 1 ? 0xFFFFFFFFull : n == 2 ? 0xFFFFFFull : n == 3 ? 0xFFFFull : 0xFFull;
    if (values[n - 1] > lastLimit)
        return std::nullopt;
    std::uint32_t out = 0;
    // The leading parts go in from the top byte down, at shifts 24, 16 and 8; the last part is
    // already in place at the low end.
    for (qsizetype i = 0; i + 1 < n; ++i)
        out |= static_cast<std::uint32_t>(values[i]) << (24 - 8 * i);
    return out | static_cast<std::uint32_t>(values[n - 1]);
}

namespace {

AddressClass classifyIpv4(std::uint32_t a)
{
    auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    if (in(0x00000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) || in(0xE0000000, 4) || a == 0xFFFFFFFF)
        return AddressClass::Local; // this network, loopback, link-local, multicast, broadcast
    if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10))
        return AddressClass::Private;
    return AddressClass::Public;
}

} // namespace

AddressClass classifyAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const std::uint32_t v4 = address.toIPv4Address(&isV4); // IPv4-mapped IPv6 included
    if (isV4)
        return classifyIpv4(v4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return AddressClass::Local; // not an address we can judge
    const Q_IPV6ADDR b = address.toIPv6Address();
    bool zeroHigh = true;
    for (int i = 0; i < 12; ++i)
        zeroHigh = zeroHigh && b[i] == 0;
    if (zeroHigh) // ::, ::1 and the old IPv4-compatible form ::a.b.c.d
        return classifyIpv4((std::uint32_t(b[12]) << 24) | (std::uint32_t(b[13]) << 16) | (std::uint32_t(b[14]) << 8) | b[15]);
    if (address.isLoopback() || address.isLinkLocal() || address.isMulticast() || address.isSiteLocal())
        return AddressClass::Local;
    if (address.isUniqueLocalUnicast())
        return AddressClass::Private;
    return AddressClass::Public;
}

// Every address of the name must pass, since a browser may connect to whichever it likes: one
// public and one loopback address together are refused.
bool WebAddressCheck::hostAllowed(const QString &host, const QList<QHostAddress> &addresses) const
{
    if (addresses.isEmpty())
        return false;
    const bool serverHost = !m_serverHost.isEmpty() && host == m_serverHost;
    for (const QHostAddress &a : addresses) {
        const AddressClass c = classifyAddress(a);
        // The server's host is excused for Private only; a Local address is refused even for it.
        if (c == AddressClass::Local || (c == AddressClass::Private && !serverHost))
            return false;
    }
    return true;
}

// Gives one spelling per host, in lower case, encoded and without the final dot. It is the key of
// both tables, so verdict, startLookup and check must all use it.
QString WebAddressCheck::hostOf(const QUrl &url)
{
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.endsWith('.'))
        host.chop(1);
    return host;
}

// Goes from cheap to costly: scheme, local names, literal addresses, remembered names, and only
// then a look-up. Literals never reach the resolver.
WebVerdict WebAddressCheck::verdict(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https"))
        return WebVerdict::Refused;
    const QString host = hostOf(url);
    if (host.isEmpty() || host == "localhost" || host.endsWith(".localhost"))
        return WebVerdict::Refused;
    auto judge = [&](const QList<QHostAddress> &addresses) {
        return hostAllowed(host, addresses) ? WebVerdict::Allowed : WebVerdict::Refused;
    };
    QHostAddress literal;
    if (literal.setAddress(host))
        return judge({literal});
    if (const auto v4 = parseIpv4Host(host))
        return judge({QHostAddress(*v4)});
    if (!m_known.contains(host))
        startLookup(host);
    // A resolver that answers at once has filled the table by now.
    const auto it = m_known.constFind(host);
    if (it != m_known.constEnd())
        return judge(*it);
    // A look-up that failed at once has left neither table an entry, so the name is refused rather
    // than left pending.
    return m_waiting.contains(host) ? WebVerdict::Pending : WebVerdict::Refused;
}

WebVerdict WebAddressCheck::verdict(QByteArrayView address)
{
    // Must look at the raw text, because parsing may change how it is written.
    if (isLocalAddressText(address))
        return WebVerdict::Refused;
    return verdict(QUrl(text::fromWire(address)));
}

void WebAddressCheck::startLookup(const QString &host)
{
    // A name already being looked up is not asked for again; later checks join its list of
    // waiters.
    if (m_waiting.contains(host))
        return;
    // The entry must exist before the resolver is called. An answer given at once removes it
    // again; inserted afterwards, it would stay and keep the name pending for good.
    m_waiting.insert(host, {});
    m_resolver.lookup(host, [this, host](const QList<QHostAddress> &addresses) {
        // Only successes are stored, which is what lets a failed name be tried again. This comes
        // before the waiters run, as they read the table.
        if (!addresses.isEmpty())
            m_known.insert(host, addresses);
        // Taken out first: a waiter may start the next look-up of the same name.
        std::vector<std::function<void()>> waiters = m_waiting.take(host);
        for (const auto &w : waiters)
            w();
    });
}

void WebAddressCheck::check(QByteArrayView address, std::function<void(bool allowed)> done)
{
    const WebVerdict v = verdict(address);
    if (v != WebVerdict::Pending) {
        done(v == WebVerdict::Allowed);
        return;
    }
    const QString host = hostOf(QUrl(text::fromWire(address)));
    // Pending means the name has an entry in the waiting table, so this joins the running look-up
    // and `done` is called when it ends.
    m_waiting[host].push_back([this, host, done = std::move(done)] {
        // The name's answer is in the table now, or it failed: no second look-up for this check.
        const auto it = m_known.constFind(host);
        // The addresses are judged only now, so the server host set at this moment counts.
        done(it != m_known.constEnd() && hostAllowed(host, *it));
    });
}

} // namespace qo::room
