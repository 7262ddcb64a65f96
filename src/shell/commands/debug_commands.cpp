// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/debug_commands.h"

#include "avatars/prop_set_file.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "shell/commands/command_context.h"
#include "shell/commands/command_send.h"
#include "shell/startup_logs.h"

#include <QDir>
#include <QFileInfo>

namespace qo::shell {

namespace {

using scripting::matchesKeyword;

// Answers the DEBUG words with facts from the client context and the DebugEnvironment. run() tests
// one row after another on the same buffer, and a row that acts empties it so that the shorter
// words further down no longer match. Texts for the room go through say(), which puts them on the
// speech tag; the prop count of the AV, the user count and a missing prop set go to the user's own
// chat log instead. The small functions at the top format or count and send nothing, and
// systemReport() likewise only builds its lines, which run() then says.
constexpr char kSpeech[] = "[ROOMSPEACH]";
// Left in the buffer after the system report: the line keeps a length but holds no keyword.
constexpr char kTenBlanks[] = "          ";

// Hidden and system files count too, folders do not. A missing folder lists nothing and so gives
// 0.
int countFiles(const QDir &dir, const QString &pattern)
{
    return int(dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System).size());
}

// "#,###", with a sign for a negative value.
QByteArray grouped(std::int64_t value)
{
    // The sign is taken off first because the grouping works on unsigned values: -1234567 becomes
    // "-" and then "1,234,567".
    if (value < 0)
        return "-" + groupedThousands(std::uint64_t(-value));
    return groupedThousands(std::uint64_t(value));
}

// Plain joining is enough because appDir ends in "/".
bool existsIn(const QString &appDir, const char *name)
{
    return QFileInfo::exists(appDir + QString::fromLatin1(name));
}

} // namespace

int timeZoneHours(int utcOffsetSeconds)
{
    // The sign is turned round, so zones west of UTC come out positive: UTC-5 is -18000 seconds, a
    // bias of 300 minutes and a result of 5. Both divisions cut toward zero, which drops half
    // hours: UTC+5:30 is 19800 seconds, a bias of -330 and a result of -5.
    const int biasMinutes = -utcOffsetSeconds / 60;
    return biasMinutes / 60;
}

QByteArray countCacheFiles(const QString &appDir)
{
    const QDir cache(appDir + QString::fromLatin1(names::kCacheDir));
    return "Props[" + QByteArray::number(countFiles(cache, QStringLiteral("*.prp"))) + "] Blobs["
           + QByteArray::number(countFiles(cache, QStringLiteral("*.blb"))) + "] QORs["
           + QByteArray::number(countFiles(cache, QStringLiteral("*.qor"))) + "]";
}

QByteArray versionText(double version)
{
    // Fifteen significant digits hide the binary rounding of a double, so 1.1 stays "1.1". The cut
    // to 7 characters does not round: 1.2345678 gives "1.23456".
    return QByteArray::number(version, 'g', 15).left(7);
}

void DebugCommands::say(const QByteArray &text)
{
    // The result is not passed on, so a report of several lines goes on after a failed write, and
    // each failed line gets its own notice in the log.
    sendCommandLine(m_ctx.client, kSpeech, ";" + text);
}

int DebugCommands::propSetCount() const
{
    // A new PropSetFile is made for each call, so the count follows the set that is active at that
    // moment.
    return avatars::PropSetFile(m_env.appDir() + m_env.activePropSetFile()).count();
}

void DebugCommands::run(QByteArray &line)
{
    connection::ClientContext &ctx = m_ctx.client;
    if (matchesKeyword(line, "DEBUG SERVER")) {
        // Only the request goes out here, with an empty payload; nothing is said to the room.
        sendCommandLine(ctx, "[DEBUG     ]", {});
        line.clear();
    }
    if (matchesKeyword(line, "DEBUG PROPS")) {
        propsWorn();
        line.clear();
    }
    if (matchesKeyword(line, "DEBUG ON")) {
        m_env.setRunInDebugMode(true);
        line.clear();
    }
    if (matchesKeyword(line, "DEBUG OFF")) {
        m_env.setRunInDebugMode(false);
        line.clear();
    }
    if (matchesKeyword(line, "DEBUG1")) {
        ctx.local.presenceDebug = true;
        line.clear();
    }
    if (matchesKeyword(line, "DEBUG0")) {
        ctx.local.presenceDebug = false;
        line.clear();
    }
    if (matchesKeyword(line, "DEBUGP")) {
        propSet(line);
        line.clear();
    }
    // The line is cleared only if at least one user was listed. With an empty room list it stays
    // as typed, and the rows below are still tested.
    if (matchesKeyword(line, "DEBUGU") && usersAt())
        line.clear();
    if (matchesKeyword(line, "DEBUG#")) {
        // Slots count from 0, so a last index of 4 means 5 users, and -1 gives 0.
        ctx.chat.addChatLine(QByteArray::number(ctx.users.lastUserIndex() + 1) + " users in the room.");
        line.clear();
    }
    if (matchesKeyword(line, "DEBUGS")) {
        scripts();
        line.clear();
    }
    if (matchesKeyword(line, "DEBUGD")) {
        dirServers();
        line.clear();
    }
    if (matchesKeyword(line, "DEBUG")) {
        for (const QByteArray &text : systemReport())
            say(text);
        line = kTenBlanks;
    }
}

// Tiles are props with a grid position (a large AV); frames have none.
void DebugCommands::propsWorn()
{
    connection::RoomUsers &users = m_ctx.client.users;
    // Without a slot of my own this is null, and the line is still written with three zeros.
    const connection::RoomUserRec *me = users.at(users.myUserIndex());
    int tiles = 0, frames = 0, total = 0;
    if (me) {
        total = me->av.frameCount;
        // Each prop raises exactly one of the two counters, so they add up to the total: 9 props
        // of which 4 have a grid position give 4 tiled and 5 animated.
        for (int i = 0; i < total; ++i)
            (me->av.props[std::size_t(i)].gridPos() != 0 ? tiles : frames) += 1;
    }
    m_ctx.client.chat.addChatLine("Tiled Props = " + QByteArray::number(tiles) + " Animated Props= "
                                  + QByteArray::number(frames) + " Total Props= " + QByteArray::number(total));
}

// A missing set is said here only: there is nothing to tell the room.
void DebugCommands::propSet(const QByteArray &)
{
    const QByteArray name = text::toWire(m_env.activePropSetFile());
    if (!QFileInfo::exists(m_env.appDir() + m_env.activePropSetFile())) {
        m_ctx.client.chat.addChatLine("Props: " + name + " not found.");
        return;
    }
    say("Props: " + name + " Found, " + QByteArray::number(propSetCount()) + " props.");
}

bool DebugCommands::usersAt()
{
    connection::RoomUsers &users = m_ctx.client.users;
    // One speech line for each slot, such as "3=ANNA @ 120,45" for slot 3 at x 120 and y 45.
    for (int i = 0; i <= users.lastUserIndex(); ++i) {
        const connection::RoomUserRec &u = users[i];
        say(QByteArray::number(i) + "=" + u.name.toUpper() + " @ " + QByteArray::number(u.x) + ","
            + QByteArray::number(u.y));
    }
    return users.lastUserIndex() >= 0;
}

void DebugCommands::scripts()
{
    const QDir dir(m_env.appDir() + QString::fromLatin1(names::kScriptsDir));
    // Sorted by name without regard to case, one speech line for each file. With no scripts
    // nothing is said, though run() still clears the line.
    const QStringList files = dir.entryList({QStringLiteral("*.pas")}, QDir::Files | QDir::Hidden | QDir::System,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files)
        say(text::toWire(file));
}

void DebugCommands::dirServers()
{
    const SettingsStore &s = m_ctx.client.settings;
    say("Dir Server 1: " + s.text(Setting::DirServerEdit));
    say("Dir Server 2: " + s.text(Setting::DirServerEdit2));
    say("Dir Server 3: " + s.text(Setting::DirServerEdit3));
    // The first piece is made a QByteArray so that the + signs join text; two plain literals
    // cannot be added.
    const QByteArray on = QByteArray(s.checked(Setting::ShowServer1) ? "Dir 1 on, " : "Dir 1 off, ")
                          + (s.checked(Setting::ShowServer2) ? "Dir 2 on, " : "Dir 2 off, ")
                          + (s.checked(Setting::ShowServer3) ? "Dir 3 on. " : "Dir 3 off.");
    say(on);
}

QList<QByteArray> DebugCommands::systemReport() const
{
    const QString appDir = m_env.appDir();
    const platform::KernelVersion kernel = m_env.kernel();
    const DisplayFacts screen = m_env.screen();
    // The screen part reads like "1024x768-32bit-96dpi, ". The last three words tell only whether
    // the files exist, not whether they can be read.
    QByteArray first = "Qo " + versionText(m_env.clientVersion()) + ", Win " + QByteArray::number(kernel.major) + "."
                       + QByteArray::number(kernel.minor) + ", " + QByteArray::number(screen.width) + "x"
                       + QByteArray::number(screen.height) + "-" + QByteArray::number(screen.depth) + "bit-"
                       + QByteArray::number(screen.dpi) + "dpi, "
                       + (existsIn(appDir, names::kFavouritesFile) ? " Cfg," : " NoCfg,")
                       + (existsIn(appDir, names::kSettingsFile) ? " Ini," : " NoIni,")
                       + (existsIn(appDir, names::kSkinFile) ? " Skin" : " NoSkin");
    if (m_env.webSpotsAllowed())
        first += ", Web Spots.";
    const QByteArray second =
        "Props[" + QByteArray::number(propSetCount() + 1) + "] Cache: " + countCacheFiles(appDir);
    const platform::MemoryStatus mem = m_env.memory();
    // The drop in the machine's free memory since the start, in millions of bytes plus 4, not a
    // measure of the process itself. With 2,000,000,000 bytes free then and 1,900,000,000 now it
    // is 100 + 4 = 104. The casts to signed come before the subtraction, so more free memory than
    // at the start gives a negative number instead of a huge one.
    const std::int64_t used = (std::int64_t(m_env.startupAvailPhys()) - std::int64_t(mem.availPhys)) / 1000000 + 4;
    // These two figures are shifted by 20 bits, so they are in units of 1,048,576 bytes, unlike
    // the one before: 1,073,741,824 bytes show as "1,024".
    const QByteArray third = "RAM Qo[" + grouped(used) + "m]" + " Avail/Phys[" + grouped(std::int64_t(mem.availPhys >> 20))
                             + "/" + grouped(std::int64_t(mem.totalPhys >> 20)) + "m "
                             + QByteArray::number(mem.memoryLoad) + "%" + "] TZ["
                             + QByteArray::number(timeZoneHours(m_env.utcOffsetSeconds())) + "hrs] "
                             + m_env.animStatusText();
    const QByteArray fourth = "Qo Dir: [" + text::toWire(appDir) + "] " + "qoc: [" + m_env.qocHandler() + "]";
    return {first, second, third, fourth};
}

} // namespace qo::shell
