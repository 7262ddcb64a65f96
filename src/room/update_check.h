// SPDX-License-Identifier: GPL-3.0-or-later
// The update check: fetch "qoclientversion.txt" from the update server without blocking, compare
// its number with this client's version, and report in the chat log.
#pragma once

#include "common/chat_log.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace qo::room {

inline constexpr char kVersionFileName[] = "qoclientversion.txt";
inline constexpr qsizetype kMaxVersionFile = 64 * 1024;

// ParseWebVersion: the text trimmed, read as a decimal number with "." in any locale; empty, without
// ".", not a number, not finite or over 64 KiB gives 0.
double parseWebVersion(QByteArrayView text);
// The shown version: fixed notation with 12 decimals cut after the third ("1.050").
QByteArray shownVersion(double v);
// The address: base + "/" when it lacks one + the file name; invalid unless http or https.
QUrl versionFileUrl(const QString &base);

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(ChatLog *log, double clientVersion, QNetworkAccessManager *network, QObject *parent = nullptr);

    // Logs "Checking for upgrade." and starts the fetch; returns at once.
    void start(const QString &updateServer);
    // What the reply gives, also for tests: the body (empty after a failure).
    void finish(const QByteArray &body);

signals:
    // The web's version is newer than this client's: the main window offers its upgrade button.
    void upgradeAvailable();
    void done();

private:
    void onReply(QNetworkReply *reply);

    ChatLog *m_log;
    double m_clientVersion;
    QNetworkAccessManager *m_network;
};

} // namespace qo::room
