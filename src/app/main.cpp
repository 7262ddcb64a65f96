// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry of the client.
#include <QApplication>
#include <QMainWindow>

#include "common/app_dir.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QString error;
    if (!qo::paths::enterAppDir(&error)) {
        qCritical("%s", qPrintable(error));
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Qo"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
