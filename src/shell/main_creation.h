// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's creation: the refusal checks, the shell's initial state, the start-up log
// header and step lines, the data files and folders, the own configuration and the AV macros, in
// their fixed order. Window and platform work goes through CreationHost.
#pragma once

#include "platform/system_info.h"
#include "shell/shell_state.h"
#include "shell/startup_logs.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qo::shell {

struct ScreenFacts {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int dpi = 96;
};

class CreationHost {
public:
    virtual ~CreationHost() = default;
    virtual ScreenFacts screen() const = 0;
    // Test seams: the platform's own readings unless a test gives others.
    virtual platform::KernelVersion kernel() const { return platform::kernelVersion(); }
    virtual platform::MemoryStatus memory() const { return platform::readMemoryStatus(); }
    // The command the desktop runs for qoc links, for the start-up log's header.
    virtual QString qocHandler() const = 0;
    // Listens for hand-offs; false when the socket could not be opened.
    virtual bool openMessageMap() = 0;
    virtual void setTimerEnabled(bool on) = 0;
    // The staff challenge the client holds until a server sends one: ten random capitals.
    virtual void setAuthChallenge(const QByteArray &challenge) = 0;
    // Steps whose work other parts of the client own; each may throw std::runtime_error.
    virtual void upgradeDefaultAvAndReadme() = 0;
    virtual void generateCipherKeys() = 0;
    virtual void cacheDefaultAv() = 0;
};

enum class CreationOutcome {
    Ready,
    Refused, // too old a system or too small a desktop: the start-up log says why, the start ends
    Failed,  // a file or folder step failed: `error` says which
};

struct CreationResult {
    CreationOutcome outcome = CreationOutcome::Ready;
    QString error;
};

// The kernel major below which the client refuses to start (the version check's stand-in).
inline constexpr int kMinimumKernelMajor = 3;

// The default buddy of a new "friends.dat".
inline constexpr char kDefaultBuddyName[] = "Qo Guide";

CreationResult runMainCreation(ShellState &state, StartupLog &log, CreationHost &host);

// The desktop check's reading of "Qo.ini": RESW=, RESH= (upper-cased key) and "SETRES=ON"
// (exact, after trimming).
struct DisplayRequest {
    int width = 1024;
    int height = 768;
    bool allowed = false;
};
DisplayRequest readDisplayRequest(const QList<QByteArray> &iniLines);

QList<QByteArray> smallDesktopRefusal(int width, int height);
QList<QByteArray> oldSystemRefusal();

} // namespace qo::shell
