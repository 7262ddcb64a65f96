// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/misc_commands.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_change.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "room/user_menu_commands.h"
#include "avatars/prop_record.h"

#include <algorithm>
#include <cstdint>

namespace qo::shell {

using scripting::matchesKeyword;

namespace {

// The text from 1-based position `p` to the end; empty past the end.
QByteArray restFrom(const QByteArray &line, qsizetype p)
{
    // Positions count the leading "'" as 1, so in "'PAGE hi" the text after the blank starts at
    // position 7. `p` must be at least 1; nothing here checks that, and the callers pass fixed
    // positions past the keyword.
    return p - 1 < line.size() ? line.mid(p - 1) : QByteArray();
}

// The character at 1-based position `p`, or 0.
char at(const QByteArray &line, qsizetype p)
{
    // Both ends are tested, so the callers can look past the end of a short line and compare the 0
    // with ' ' without a length check of their own.
    return p >= 1 && p <= line.size() ? line[p - 1] : 0;
}

// Put in place of a handled line. It has no leading "'" and keyword, so the rows still to come
// pass over it, including those that run after a wait.
const QByteArray kTenBlanks(10, ' ');

// One row for both the sum and the sentence: the typed text goes before `from`, the result between
// `from` and `to`. The lambdas capture nothing, which is what lets them be stored as plain
// function pointers.
struct Conversion {
    const char *keyword;
    std::int64_t (*result)(std::int64_t);
    const char *from;
    const char *to;
};

// Multiplying comes before dividing because the division is on integers and drops the fraction
// toward zero. FTOC with 100 gives 68 * 5 = 340, then 340 / 9 = 37; with 0 it gives -160 / 9 =
// -17. Dividing first would turn 5 / 9 into 0.
const Conversion kConversions[] = {
    {"FTOC", [](std::int64_t v) { return (v - 32) * 5 / 9; }, " Fahrenheit is ", " Celsius."},
    {"CTOF", [](std::int64_t v) { return v * 9 / 5 + 32; }, " Celsius is ", " Fahrenheit."},
    {"FTOK", [](std::int64_t v) { return (v - 32) * 5 / 9 + 273; }, " Fahrenheit is ", " Kelvin."},
    {"KTOF", [](std::int64_t v) { return (v - 273) * 9 / 5 + 32; }, " Kelvin is ", " Fahrenheit."},
    {"KTOC", [](std::int64_t v) { return v - 273; }, " Kelvin is ", " Celsius."},
    {"CTOK", [](std::int64_t v) { return v + 273; }, " Celsius is ", " Kelvin."},
};

// Selects the identity list, the flag in the user's record and the ListFlag together; the three
// lambdas in listRows must agree on it.
enum class ListKind { Ignore, PropGag, Shun };

// `addFrom` and `removeFrom` are 1-based positions of the name: the quote, the keyword, one blank,
// then the name. IGNORE has six letters, so its name starts at 1 + 6 + 1 + 1 = 9. A changed
// keyword needs its position changed too.
struct ListRow {
    const char *add;
    qsizetype addFrom;
    const char *remove;
    qsizetype removeFrom;
    ListKind kind;
    const char *added;
    const char *fullBefore;
    const char *fullAfter;
    const char *removed;
};

const ListRow kListRows[] = {
    {"IGNORE", 9, "UNIGNORE", 11, ListKind::Ignore, "You are ignoring ", "You have Ignored too many users, ",
     " can not be ignored.", "You are no longer ignoring "},
    {"PGAG", 7, "UNPGAG", 9, ListKind::PropGag, "You have propgagged ", "You have propgagged too many users, ",
     " can not be propgagged.", "You have unpropgagged "},
    {"SHUN", 7, "UNSHUN", 9, ListKind::Shun, "Thou hast Shunned ", "Thou hast Shunned too many users, ",
     " can not be Shunned.", "Thou hast UnShunned "},
};

} // namespace

// Works byte by byte and keeps the length, so only an empty name comes back empty, and a character
// of several bytes turns into several underscores. "a b|c" becomes "a_b_c".
QByteArray sanitizeUserName(QByteArray name)
{
    for (char &c : name) {
        // Plain char may be signed; the cast puts bytes above 127 at 128 to 255, so they fall
        // under the upper limit as meant.
        const auto b = static_cast<unsigned char>(c);
        if (b < 33 || b > 126 || c == '[' || c == '\\' || c == ']' || c == '|')
            c = '_';
    }
    return name;
}

// The references are kept, and rows put off through `waits` hold `this`, so the four objects and
// this one must outlive any wait still pending.
MiscCommands::MiscCommands(CommandContext &context, MiscCommandHost &host, connection::RoomChange &change,
                           scripting::CommandWaits &waits)
    : m_context(context), m_host(host), m_change(change), m_waits(waits)
{
}

void MiscCommands::chat(const QByteArray &text)
{
    m_context.client.chat.addChatLine(text);
}

// A failed send ends as a chat line with the tag and the error; the callers get no result and
// carry on with their next row.
void MiscCommands::send(QByteArrayView tag, QByteArrayView payload)
{
    QString error;
    if (!m_context.client.sender.sendLine(tag, payload, &error))
        chat("Error sending " + tag.toByteArray() + ": " + text::toWire(error));
}

void MiscCommands::run(QByteArray &line)
{
    // The first three groups work on the caller's line itself, so their rewrites and blanks are
    // seen by the caller. They run at once; roomRows may start a wait, which is why the rest goes
    // through thenRun.
    installRows(line);
    conversionRows(line);
    roomRows(line);
    thenRun(line, &MiscCommands::stateRows);
}

void MiscCommands::thenRun(const QByteArray &line, void (MiscCommands::*rows)(QByteArray &))
{
    // The line is captured by value because the caller's may be gone when the wait ends. The
    // second copy is needed because the rows rewrite their argument and the captured one is const
    // inside the lambda.
    m_waits.andThen([this, line, rows] {
        QByteArray copy = line;
        (this->*rows)(copy);
    });
}

void MiscCommands::installRows(QByteArray &line)
{
    if (matchesKeyword(line, "REGISTER"))
        m_host.registerDesktop();
    if (matchesKeyword(line, "CLEARDLS") || matchesKeyword(line, "CLEAR DLS"))
        m_host.clearDownloads();
    if (matchesKeyword(line, "INITIALPATH"))
        chat("Initial Path= " + m_host.appDir());
    if (matchesKeyword(line, "WEBSPOTS ON")) {
        m_host.setTrustedServer(true);
        chat("Web Spots Temporarily Enabled.");
    }
    if (matchesKeyword(line, "WEBSPOTS OFF")) {
        m_host.setTrustedServer(false);
        chat("Web Spots Temporarily Disabled.");
        m_host.hideWebSpots();
    }
    // Position 11 is the blank after TEXTMACRO and is kept: "'TEXTMACRO wave" becomes "'TM wave",
    // which the TM row below needs, as its keyword ends in a blank. The spelling with a blank
    // inside is one longer, hence 12.
    if (matchesKeyword(line, "TEXTMACRO"))
        line = "'TM" + restFrom(line, 11);
    if (matchesKeyword(line, "TEXT MACRO"))
        line = "'TM" + restFrom(line, 12);
    // The macro is tried only when the keyword matches. If it plays, the line is emptied and no
    // later row sees it; if there is no such macro, the line goes on unchanged.
    if (matchesKeyword(line, "TM ") && m_host.playTextMacro(restFrom(line, 5)))
        line.clear();
    if (matchesKeyword(line, "TTSON") || matchesKeyword(line, "TTS ON"))
        m_host.setChecked(Setting::EnableTextToSpeech, true);
    if (matchesKeyword(line, "TTSOFF") || matchesKeyword(line, "TTS OFF"))
        m_host.setChecked(Setting::EnableTextToSpeech, false);
    if (matchesKeyword(line, "ID#"))
        chat("ID: " + m_host.hardwareId());
    if (matchesKeyword(line, "VER"))
        send("[SERVER VER]");
    // Must stay before DIM, which is the beginning of this keyword too. Blanking the line
    // afterwards keeps the DIM row from also acting on it.
    if (matchesKeyword(line, "DIMROOM")) {
        const int n = std::clamp(leadingDigits(restFrom(line, 9).trimmed()), 0, 255);
        send("[DIM ROOM  ]", QByteArray::number(n));
        line = " ";
    }
    if (matchesKeyword(line, "DIM")) {
        const int n = std::clamp(leadingDigits(restFrom(line, 5).trimmed()), 0, 255);
        // The number is a brightness while the host takes the opacity of a black overlay, so it is
        // turned round: 'DIM 200 gives alpha 55, 'DIM 0 gives 255, fully black. DIMROOM above
        // sends its number as typed, within 0 to 255.
        m_host.dimRoom(255 - n);
        line = " ";
    }
    if (matchesKeyword(line, "PROFILE"))
        send("[SNDPROFILE]", restFrom(line, 10));
    if (matchesKeyword(line, "MYNAME")) {
        chat("My Name: " + m_context.client.session.myName + " - My User Number: "
             + QByteArray::number(m_context.client.users.myUserIndex()));
    }
}

void MiscCommands::conversionRows(const QByteArray &line)
{
    // The keywords all have four letters and differ, so at most one row matches a line.
    for (const Conversion &c : kConversions) {
        if (!matchesKeyword(line, c.keyword))
            continue;
        // The text keeps the blank after the keyword; the arithmetic is on 64 bits.
        const QByteArray t = line.size() > 5 ? restFrom(line, 6) : QByteArray();
        const std::int64_t v = leadingDigits(t);
        chat(t + c.from + QByteArray::number(qint64(c.result(v))) + c.to);
    }
}

void MiscCommands::roomRows(QByteArray &line)
{
    connection::ClientContext &ctx = m_context.client;
    if (matchesKeyword(line, "WOFF") || matchesKeyword(line, "WHISPER OFF") || matchesKeyword(line, "WHISPEROFF")) {
        chat("You are no longer whispering.");
        connection::WhisperList &w = ctx.local.whispers;
        // The names are blanked as well as the count set to 0, so no old name stays behind in a
        // slot.
        for (QByteArray &name : w.names)
            name.clear();
        w.count = 0;
        m_host.whisperingOff();
    }
    if (matchesKeyword(line, "POPUP")) {
        // Without a record of my own in the user list there is no position to open the menu at,
        // and the command does nothing.
        if (const connection::RoomUserRec *me = ctx.users.at(ctx.users.myUserIndex()))
            m_host.openOwnAvMenu(me->x + 75, me->y + 75);
    }
    // ROOM, but neither ROOM# nor the staff's ROOMGAG and ROOMCOUNTER.
    if (matchesKeyword(line, "ROOM") && !matchesKeyword(line, "ROOM#") && !matchesKeyword(line, "ROOMGAG")
        && !matchesKeyword(line, "ROOMCOUNTER")) {
        // The blank after the keyword is optional. "'ROOM x" has seven characters and gives "x"
        // from position 7; "'ROOMxy" also has seven, but position 6 is no blank, so the name "xy"
        // starts there. Anything shorter, such as "'ROOMx", gets the usage line.
        if (line.size() >= 7)
            changeRoom("[GOTORMNAME]", restFrom(line, at(line, 6) == ' ' ? 7 : 6));
        else
            chat("USAGE: 'ROOM <Room Name>");
        line = kTenBlanks;
    }
    // Must come before the ROOM# row, which then takes the rewritten line and enters room 0.
    if (matchesKeyword(line, "GATE"))
        line = "'ROOM# 0";
    if (matchesKeyword(line, "ROOM#")) {
        // The payload gets a leading blank however the number was typed: "'ROOM# 5" and "'ROOM#12"
        // send " 5" and " 12". "'ROOM#5" has only seven characters and gets the usage line.
        if (line.size() >= 8)
            changeRoom("[ENTER ROOM]", ' ' + restFrom(line, at(line, 7) == ' ' ? 8 : 7));
        else
            chat("USAGE: 'ROOM# <Room Number>");
        line = kTenBlanks;
    }
    // The length test keeps out longer words that begin the same way, such as POPUP above. The
    // room left and the room entered are the same one here.
    if (matchesKeyword(line, "POP") && line.size() == 4)
        changeRoom("[ENTER ROOM]", QByteArray::number(ctx.users.myRoomNumber));
}

void MiscCommands::changeRoom(QByteArrayView tag, const QByteArray &payload)
{
    connection::ClientContext &ctx = m_context.client;
    m_change.prepare(connection::RoomChange::LeaveEvent::RoomThenMe);
    QString error;
    // If the leave can not be sent, nothing further happens: finishLeave is skipped, no wait
    // starts and the entering line is not sent.
    if (!m_change.sendLeft(&error)) {
        chat("Error changing rooms: " + text::toWire(error));
        return;
    }
    m_change.finishLeave();
    // The wait starts after the reset, so the reset does not count as a change of room.
    m_waits.hold(200, [this, &ctx, tag = tag.toByteArray(), payload] {
        ctx.session.roomScriptReady = false;
        QString error;
        if (!ctx.sender.sendLine(tag, payload, &error))
            chat("Error changing rooms: " + text::toWire(error));
    });
}

void MiscCommands::stateRows(QByteArray &line)
{
    // Only the bare word counts; a longer word beginning with DIR is left alone.
    if (matchesKeyword(line, "DIR") && line.size() == 4) {
        m_host.reloadDirectory();
        line = kTenBlanks;
    }
    // Tested before UPGRADE, and the line is emptied, because otherwise the next row would match
    // the same line and start the download.
    if (matchesKeyword(line, "UPGRADE OFF")) {
        line.clear();
        m_host.clearUpgradeOffer();
    }
    if (matchesKeyword(line, "UPGRADE"))
        m_host.downloadUpgrade();
    using Tutorial = MiscCommandHost::Tutorial;
    if (matchesKeyword(line, "TUTORIALS")) {
        chat("** Going to: " + m_host.siteName() + " tutorials");
        m_host.openTutorial(Tutorial::General);
    }
    // Matches with or without a final S, since only the beginning of the line is compared; the
    // rewritten line is then taken by the next row.
    if (matchesKeyword(line, "AV TUTORIAL"))
        line = "'AVTUTORIALS";
    if (matchesKeyword(line, "AVTUTORIALS")) {
        chat("** Going to: " + m_host.siteName() + " prop tutorials");
        m_host.openTutorial(Tutorial::Props);
    }
    if (matchesKeyword(line, "SCRIPT TUTORIALS"))
        line = "'SCRIPTTUTORIALS";
    if (matchesKeyword(line, "SCRIPTTUTORIALS")) {
        chat("** Going to: " + m_host.siteName() + " script tutorials");
        m_host.openTutorial(Tutorial::Scripts);
    }
    if (matchesKeyword(line, "STARTVID"))
        m_host.playRoomVideo();
    if (matchesKeyword(line, "STOPVID"))
        m_host.stopVideo();
    if (matchesKeyword(line, "STOPWAV")) {
        m_host.stopWav();
        chat("Wav Stopped.");
    }
    if (matchesKeyword(line, "STOPMIDI")) {
        m_host.stopMidi();
        chat("Midi Stopped.");
    }
    listRows(line);
    if (matchesKeyword(line, "PAGE")) {
        const QByteArray text = restFrom(line, 7);
        if (text.isEmpty()) {
            chat("USAGE: 'PAGE <text>");
        } else {
            chat("Page sent.");
            send("[PAGE      ]", text);
        }
    }
    if (matchesKeyword(line, "RANDMP3"))
        m_host.sendRandomMp3(line.size() > 9 ? restFrom(line, 10) : QByteArray());
    if (matchesKeyword(line, "FINDMP3"))
        m_host.findMp3(restFrom(line, 10));
    if (matchesKeyword(line, "BRB")) {
        send("[BRB       ]");
        chat("** You are brbing.");
    }
    if (matchesKeyword(line, "UNBRB") || matchesKeyword(line, "BACK")) {
        send("[UNBRB     ]");
        chat("** You are no longer brbing.");
    }
    if (matchesKeyword(line, "HIDE")) {
        send("[HIDE      ]");
        chat("** You are hiding.");
    }
    if (matchesKeyword(line, "UNHIDE")) {
        send("[UNHIDE    ]");
        chat("** You are no longer hiding.");
    }
    if (matchesKeyword(line, "COPYWEB")) {
        QByteArray link = m_host.lastLogLink();
        // Only the part up to the first blank is the link. The shortened text is stored back, so a
        // second COPYWEB finds it already cut. Text that starts with a blank is cut to nothing,
        // and the clipboard is then left as it was.
        if (const qsizetype blank = link.indexOf(' '); blank >= 0) {
            link.truncate(blank);
            m_host.setLastLogLink(link);
        }
        if (!link.isEmpty())
            m_host.copyText(link);
    }
    if (matchesKeyword(line, "LOCK"))
        send("[LOCK ROOM ]");
    if (matchesKeyword(line, "UNLOCK"))
        send("[UNLOCKROOM]");
    if (matchesKeyword(line, "MOUSEPOS"))
        chat("X= " + QByteArray::number(m_host.roomMouseX()) + " Y= " + QByteArray::number(m_host.roomMouseY()));
    if (matchesKeyword(line, "SPOOF")) {
        QByteArray padded = line;
        // A line too short to hold any text is padded, so the speech is blanks and not empty:
        // "'SPOOF" grows from six to nine characters, and position 8 gives two blanks.
        if (padded.size() < 8)
            padded += "   ";
        // The payload is the mouse position between two "@", then the text: 'SPOOF hi with the
        // mouse at 120, 80 sends "@120,80@hi".
        send("[ROOMSPEACH]", '@' + QByteArray::number(m_host.roomMouseX()) + ','
                                 + QByteArray::number(m_host.roomMouseY()) + '@' + restFrom(padded, 8));
        // The held action is empty; the call is there for its delay, which puts off nameRows and
        // whatever else is queued.
        m_waits.hold(250, [] {});
    }
    m_waits.andThen([this, line] { nameRows(line); });
}

void MiscCommands::listRows(const QByteArray &line)
{
    connection::ClientContext &ctx = m_context.client;
    // Returns a reference, as flagOf does, so that the changes reach the client's own list and
    // record. Shun is handled after the switch, which gives every path a return.
    auto listOf = [&ctx](ListKind kind) -> connection::IdentityList & {
        switch (kind) {
        case ListKind::Ignore: return ctx.local.ignoreList;
        case ListKind::PropGag: return ctx.local.propGagList;
        case ListKind::Shun: break;
        }
        return ctx.local.shunList;
    };
    auto flagOf = [](connection::RoomUserRec &u, ListKind kind) -> std::uint8_t & {
        switch (kind) {
        case ListKind::Ignore: return u.ignored;
        case ListKind::PropGag: return u.propGagged;
        case ListKind::Shun: break;
        }
        return u.shunned;
    };
    auto listFlagOf = [](ListKind kind) {
        switch (kind) {
        case ListKind::Ignore: return room::ListFlag::Ignored;
        case ListKind::PropGag: return room::ListFlag::PropGagged;
        case ListKind::Shun: break;
        }
        return room::ListFlag::Shunned;
    };
    auto userNamed = [&ctx](const QByteArray &name) -> connection::RoomUserRec * {
        // An empty name stops here, so it can not be looked up and match a record without a name.
        if (name.isEmpty())
            return nullptr;
        return ctx.users.at(connection::findUserByName(ctx.users, name));
    };
    for (const ListRow &row : kListRows) {
        if (!matchesKeyword(line, row.add))
            continue;
        connection::RoomUserRec *u = userNamed(restFrom(line, row.addFrom));
        if (!u)
            continue;
        connection::IdentityList &list = listOf(row.kind);
        // The full list is tested before the flag is set, so a refused user is not left flagged
        // without an entry.
        if (list.count >= connection::kListEntries) {
            chat(row.fullBefore + u->name + row.fullAfter);
            continue;
        }
        flagOf(*u, row.kind) = 1;
        // The entry is made of the three identity numbers and not of the name, so it does not
        // depend on what the user is called.
        list.add(u->userId, u->ident2, u->ident3);
        chat(row.added + u->name);
    }
    for (const ListRow &row : kListRows) {
        if (!matchesKeyword(line, row.remove))
            continue;
        connection::RoomUserRec *u = userNamed(restFrom(line, row.removeFrom));
        connection::IdentityList &list = listOf(row.kind);
        // An unknown name or an empty list ends the row without a chat line.
        if (!u || list.count <= 0)
            continue;
        // Every matching entry goes, so the user is not left on the list after "no longer".
        room::removeFromIdentityList(list, *u, listFlagOf(row.kind), row.removed, ctx.chat);
    }
}

void MiscCommands::nameRows(const QByteArray &line)
{
    // The blank at the end of both keywords is part of the match: it keeps SETNAMEY, a command of
    // another family, from being taken for a name change to "Y".
    const bool save = matchesKeyword(line, "SAVENAME ");
    const bool set = matchesKeyword(line, "SETNAME ");
    for (const bool saving : {true, false}) {
        if ((saving && !save) || (!saving && !set))
            continue;
        // A name that cleans to nothing leaves the saved one alone.
        const QByteArray name = sanitizeUserName(restFrom(line, saving ? 11 : 10));
        if (name.isEmpty())
            continue;
        m_host.setUserName(name, saving);
        connection::ClientContext &ctx = m_context.client;
        // Stays 0 when my own record is not found. The server gets it before the name, so a name
        // Bob with anchor 12 is sent as "12,Bob".
        int nameY = 0;
        if (const connection::RoomUserRec *me = ctx.users.at(ctx.users.myUserIndex()))
            nameY = me->av.props[0].anchor(avatars::Anchor::NameY);
        send("[NAMECHANGE]", QByteArray::number(nameY) + ',' + name);
    }
    if (matchesKeyword(line, "CLEAR"))
        m_host.clearDrawing();
}

} // namespace qo::shell
