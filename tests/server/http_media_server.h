// SPDX-License-Identifier: GPL-3.0-or-later
// A small HTTP/1.0 server on loopback for download tests: serves scripted answers by path on the
// thread that created it (the test's event loop), and records every request path. A trickling
// answer stops when the client hangs up.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

namespace qo::test {

class HttpMediaServer : public QTcpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;    // a Location header for redirects
        bool stall = false;     // accept, then never answer
        qint64 claimedLength = -1; // Content-Length sent; -1: the body's own length
        int trickleMs = 0;      // > 0: the body one byte every this many ms after the head
        QByteArray contentType{}; // a Content-Type header when set
        bool holdOpen = false;  // the connection stays open after the body (with a larger
                                // claimedLength: a body that never ends)
    };

    HttpMediaServer();
    bool start(); // loopback, any free port
    int port() const { return serverPort(); }

    // `path` is the encoded request path, "/Room1.JPG" or "/%5BPROP%5Dab.png".
    void serve(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    void serve(const QByteArray &path, const QByteArray &body) { serve(path, Answer{200, body, {}, false, -1}); }
    QList<QByteArray> requests; // request paths in arrival order

private:
    void answer(QTcpSocket *socket);
    QHash<QByteArray, Answer> m_answers;
};

} // namespace qo::test
