// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up bench's reference: a bare Qt Widgets window of the main window's size that ends at
// its first paint, printing its resident memory then, as the client does under QO_BENCH_FIRST_PAINT.
#include <QApplication>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        std::printf("first paint rss_kb=%ld\n", residentKb());
        std::fflush(stdout);
        ::_exit(0);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
