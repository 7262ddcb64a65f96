// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui/qt_setup_desk.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace qo::tools::ui {

// Answers the setup code's desktop requests with Qt calls. The methods do not depend on each
// other; the only state is the window that message boxes take as parent. Without a primary screen
// the size is an invalid QSize, which callers must expect.
QSize QtSetupDesk::screenSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

BoxAnswer QtSetupDesk::ask(BoxStyle style, BoxButtons buttons, const QString &text)
{
    QMessageBox box(m_window);
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    box.setIcon(style == BoxStyle::Error          ? QMessageBox::Critical
                : style == BoxStyle::Confirmation ? QMessageBox::Question
                                                  : QMessageBox::Information);
    switch (buttons) {
    case BoxButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case BoxButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case BoxButtons::OkNo: box.setStandardButtons(QMessageBox::Ok | QMessageBox::No); break;
    }
    // Any result other than the three buttons counts as Closed, so callers can tell it from a No.
    switch (box.exec()) {
    case QMessageBox::Ok: return BoxAnswer::Ok;
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    default: return BoxAnswer::Closed;
    }
}

void QtSetupDesk::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

bool QtSetupDesk::start(const QString &program, const QStringList &arguments, const QString &folder,
                        const QString &qoHome)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    if (!qoHome.isEmpty()) {
        // setProcessEnvironment() replaces the whole environment, so the variable is added to a
        // copy of the current one; otherwise the program would lose PATH and the rest.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QO_HOME"), qoHome);
        process.setProcessEnvironment(env);
    }
    // The detached program outlives this local QProcess; the result tells only whether it started.
    return process.startDetached();
}

bool QtSetupDesk::moveToTrash(const QString &path, QString *error)
{
    QFile f(path);
    if (f.moveToTrash())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

void QtSetupDesk::after(int ms, std::function<void()> then)
{
    // Returns at once; the function runs later, from the event loop.
    QTimer::singleShot(ms, std::move(then));
}

void QtSetupDesk::endProcess()
{
    // Only asks the event loop to end, so code after this call still runs.
    QCoreApplication::exit(0);
}

} // namespace qo::tools::ui
