// SPDX-License-Identifier: GPL-3.0-or-later
// The DEBUG family: a look at the client's state, most of it said to the room as ";" speech
// (receivers show such lines in the log without a balloon), and the switches of debug output.
//
// Rows in the order tested; every row that acts clears the handler's copy (DEBUGU after each user
// line), so the plain DEBUG at the end, the system report, runs only when no earlier row acted.
#pragma once

#include "platform/system_info.h"
#include "scripting/text_commands.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qo::shell {

struct CommandContext;

struct DisplayFacts {
    int width = 0, height = 0;
    int depth = 0; // bits per pixel times planes
    int dpi = 0;
};

// What the reports read beyond the client context.
class DebugEnvironment {
public:
    virtual ~DebugEnvironment() = default;
    // The settings window's RunInDebugMode box.
    virtual void setRunInDebugMode(bool on) = 0;
    virtual QString appDir() const = 0;            // with a trailing "/"
    virtual QString activePropSetFile() const = 0; // relative to appDir
    virtual double clientVersion() const = 0;
    virtual platform::KernelVersion kernel() const = 0;
    virtual DisplayFacts screen() const = 0;
    virtual platform::MemoryStatus memory() const = 0;
    virtual std::uint64_t startupAvailPhys() const = 0; // bytes free at start
    virtual QByteArray animStatusText() const = 0;      // the main tick's, such as "Anim[0]"
    virtual QByteArray qocHandler() const = 0;          // the registered open command of qoc:
    virtual int utcOffsetSeconds() const = 0;           // local time minus UTC
    // WebSpotsAllowed: EnableWebSpots or the connect window's TrustedServer.
    virtual bool webSpotsAllowed() const = 0;
};

// (UTC - local) in minutes, divided by 60 and truncated.
int timeZoneHours(int utcOffsetSeconds);
// "Props[" + a + "] Blobs[" + b + "] QORs[" + c + "]" for Cache/*.prp, *.blb, *.qor of `appDir`.
QByteArray countCacheFiles(const QString &appDir);
// The client version as its shortest decimal text, cut to 7 characters ("1" for 1.0).
QByteArray versionText(double version);

class DebugCommands : public scripting::CommandFamily {
public:
    DebugCommands(CommandContext &ctx, DebugEnvironment &env) : m_ctx(ctx), m_env(env) {}

    void run(QByteArray &line) override;

    // The four lines of the system report, without their "[ROOMSPEACH];".
    QList<QByteArray> systemReport() const;

private:
    void say(const QByteArray &text);
    void propsWorn();
    void propSet(const QByteArray &line);
    bool usersAt();
    void scripts();
    void dirServers();
    int propSetCount() const;

    CommandContext &m_ctx;
    DebugEnvironment &m_env;
};

} // namespace qo::shell
