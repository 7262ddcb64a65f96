// SPDX-License-Identifier: GPL-3.0-or-later
// The loopback HTTP server of the download tests.
#include "http_media_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace qo::test {

// Answers each loopback request with whatever was scripted for its path, all on the event loop of
// the creating thread. The constructor drains the pending connections, makes each socket a child
// of the server and routes its incoming bytes to the answering method, which gathers them until
// the request head is whole. It then records the path, looks up the answer, and writes it in one
// go or hands the body to a per-socket timer.
HttpMediaServer::HttpMediaServer()
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

bool HttpMediaServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

void HttpMediaServer::answer(QTcpSocket *s)
{
    // The request so far is kept on the socket until its head is complete.
    const QByteArray request = s->property("buf").toByteArray() + s->readAll();
    s->setProperty("buf", request);
    if (!request.contains("\r\n\r\n") || s->property("answered").toBool())
        return;
    // Set before the lookup, so bytes arriving after the head, also on a stalled connection,
    // neither record the path again nor send a second answer.
    s->setProperty("answered", true);
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray path = words.size() > 1 ? words[1] : QByteArray();
    requests.append(path);
    const auto it = m_answers.constFind(path);
    const Answer a = it == m_answers.constEnd() ? Answer{404, "not here", {}, false, -1} : *it;
    if (a.stall)
        return;
    QByteArray out = "HTTP/1.0 " + QByteArray::number(a.status) + " X\r\n";
    out += "Content-Length: " + QByteArray::number(a.claimedLength >= 0 ? a.claimedLength : a.body.size()) + "\r\n";
    if (!a.contentType.isEmpty())
        out += "Content-Type: " + a.contentType + "\r\n";
    if (!a.location.isEmpty())
        out += "Location: " + a.location + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (a.trickleMs <= 0) {
        s->write(out + a.body);
        if (!a.holdOpen)
            s->disconnectFromHost();
        return;
    }
    s->write(out);
    auto *timer = new QTimer(s); // goes with the socket when the client hangs up
    qsizetype next = 0;
    // The lambda owns copies of the body and of next, since the answer is a local that is gone
    // before the first timeout. An empty body closes at the first timeout without writing.
    connect(timer, &QTimer::timeout, s, [s, timer, body = a.body, next]() mutable {
        if (next < body.size())
            s->write(body.mid(next++, 1));
        if (next >= body.size()) {
            timer->stop();
            s->disconnectFromHost();
        }
    });
    timer->start(a.trickleMs);
}

} // namespace qo::test
