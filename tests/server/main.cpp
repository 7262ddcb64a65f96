// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted test server as a program: serves on 127.0.0.1 and prints its port, for trying the
// client by hand ("qoc://127.0.0.1:<port>:8090/").
#include "test_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qo::test::TestServer server;
    // A trace of what clients send: the tag of each line, never the sign-on answer's cipher text.
    server.onReceived = [](const qo::test::TestServer::Received &r) {
        const QByteArray shown = r.line.startsWith('[') ? r.line.left(12) : QByteArray("(untagged line)");
        std::printf("client %d: %s\n", r.client, shown.constData());
        std::fflush(stdout);
    };
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    return app.exec();
}
