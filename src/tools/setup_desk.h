// SPDX-License-Identifier: GPL-3.0-or-later
// What the installer and the uninstaller ask of the desktop: the screen, message boxes, opening a
// file or address, starting a program, the trash, timers and the end of the process. The windows
// give the real one; tests give a fake that records and answers.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace qo::tools {

enum class BoxStyle { Error, Confirmation, Information };
enum class BoxButtons { Ok, YesNo, OkNo };
enum class BoxAnswer { Ok, Yes, No, Closed };

class SetupDesk {
public:
    virtual ~SetupDesk() = default;

    virtual QSize screenSize() const = 0;
    // A modal box; the answer the user gave.
    virtual BoxAnswer ask(BoxStyle style, BoxButtons buttons, const QString &text) = 0;
    // Opens a file or a web address with the user's viewer.
    virtual void open(const QUrl &url) = 0;
    // Starts `program` detached in `folder`; `qoHome` non-empty sets QO_HOME for it.
    virtual bool start(const QString &program, const QStringList &arguments, const QString &folder,
                       const QString &qoHome) = 0;
    // Moves a file or folder to the user's trash; false with `error` set when it could not.
    virtual bool moveToTrash(const QString &path, QString *error) = 0;
    // Runs `then` once after `ms` on the main loop.
    virtual void after(int ms, std::function<void()> then) = 0;
    // Ends the process (the event loop returns).
    virtual void endProcess() = 0;
};

} // namespace qo::tools
