// SPDX-License-Identifier: GPL-3.0-or-later
// The update check (see update_check.h).
#include <QtGlobal>
#include "room/update_check.h"

#include "common/text_codec.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cmath>

namespace qo::room {

// Every failure gives 0, so finish needs no separate error path: 0 goes through the same
// comparison as a real version and, for a client version above 0, reads as no upgrade.
double parseWebVersion(QByteArrayView text)
{
    // The raw size counts, before trimming, so trailing blanks can push a text over the limit.
    if (text.size() > kMaxVersionFile)
        return 0;
    const QByteArray t = text.toByteArray().trimmed();
    // A whole number is refused too: "2" gives 0, while "2.0" is read as 2.
    if (t.isEmpty() || !t.contains('.'))
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok); // C locale: "." always
    if (!ok || !std::isfinite(v))
        return 0;
    return v;
}

QByteArray shownVersion(double v)
{
    if (!std::isfinite(v))
        return "Float Convert Error";
    // Twelve decimals first round away the binary error, then the cut drops digits without
    // rounding. 1.001 is stored slightly low, yet prints as "1.001000000000" and shows as "1.001";
    // 1.0999 shows as "1.099", not "1.100".
    const QByteArray s = QByteArray::number(v, 'f', 12);
    const qsizetype dot = s.indexOf('.');
    return dot < 0 ? s : s.left(dot + 4);
}

QUrl versionFileUrl(const QString &base)
{
    QString b = base.trimmed();
    if (!b.endsWith(u'/'))
        b += u'/';
    QUrl url(b + QString::fromLatin1(kVersionFileName));
    // A base without a scheme has an empty one here, so it ends as an invalid URL, which start
    // reports.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

UpdateCheck::UpdateCheck(ChatLog *log, double clientVersion, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_log(log), m_clientVersion(clientVersion), m_network(network)
{
}

void UpdateCheck::start(const QString &updateServer)
{
    if (m_log)
        m_log->addChatLine("Checking for upgrade.");
    const QUrl url = versionFileUrl(updateServer);
    if (!url.isValid() || !m_network) {
        if (m_log)
            m_log->addChatLine("Error checking for upgrade: not an http or https address");
        // Here upgradeAvailable or done is emitted before start returns, so receivers must be
        // connected before the call.
        finish({});
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    // With this object as context, a reply that ends after its destruction calls nothing.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReply(reply); });
}

void UpdateCheck::onReply(QNetworkReply *reply)
{
    // Deletion waits for the event loop, so the reply can still be read below on either path.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        if (m_log)
            m_log->addChatLine("Error checking for upgrade: " + text::toWire(reply->errorString()));
        finish({});
        return;
    }
    // The extra byte makes an oversized file fail the size test in parseWebVersion; reading just
    // the limit would pass its beginning off as the whole text.
    finish(reply->read(kMaxVersionFile + 1));
}

void UpdateCheck::finish(const QByteArray &body)
{
    const double v = parseWebVersion(body);
    const QByteArray shown = shownVersion(v);
    // Equal versions are no upgrade. After a failed fetch v is 0, so the log shows "0.000" as the
    // version on the web.
    if (m_clientVersion >= v) {
        if (m_log)
            m_log->addChatLine("Version on web = " + shown + " which is not an upgrade.");
    } else {
        emit upgradeAvailable();
        if (m_log)
            m_log->addChatLine("An upgrade is available, " + shown + " click UPGRADE below to upgrade.");
    }
    // A refused address, a failed fetch and a parsed body all end here.
    emit done();
}

} // namespace qo::room
