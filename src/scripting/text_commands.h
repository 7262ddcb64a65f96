// SPDX-License-Identifier: GPL-3.0-or-later
// The text-box command dispatch: a command line (first character "'" or "`") runs all thirteen
// steps in order, each on its own copy of the line. Keywords are compared from position 2,
// upper-cased, as prefixes; a trailing blank in a keyword counts. A line that matches nothing does
// nothing, and no command line is ever spoken.
//
// The command families are virtual members of TextCommands with empty bodies here; the Parts that
// own them override them. The chat line's own commands (PREVIEW OFF, CLEARALLSPRITES, SETPROP,
// ANIM1, SCALE) are built here over the few primitives they need.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::scripting {

// True when the characters from position 2 of `line`, upper-cased, begin with `keyword` (written
// in capitals).
bool matchesKeyword(QByteArrayView line, QByteArrayView keyword);

// A first character "'" or "`".
bool isCommandLine(QByteArrayView line);

class TextCommands {
public:
    virtual ~TextCommands() = default;

    // Runs the dispatch for one command line.
    void dispatch(const QByteArray &line);

    // The command families, each given its own copy of the line; it may change that copy.
    virtual void doMiscCommands(QByteArray &line);        // always
    virtual void doScriptCommands(QByteArray &line);      // always
    virtual void doSetPositionCommands(QByteArray &line); // "SET"
    virtual void doGoCommands(QByteArray &line);          // "GO"
    virtual void showCommandHelp(QByteArray &line);       // "HELP"
    virtual void doDebugCommands(QByteArray &line);       // "DEBUG"
    virtual void doStaffCommands(QByteArray &line);       // always
    virtual void doAvCommands(QByteArray &line);          // always

protected:
    // What the chat line's own commands use; each does nothing by default.
    virtual void clearSprite(int slot);          // sends "[CLEARBLOB#]" + slot
    virtual void clearAllSprites();
    virtual void goNaked();                      // the props window's get-naked operation
    virtual void wearPropById(const QByteArray &id);
    virtual bool hasAnimatedAv();                // my slot's AV animates
    virtual void addChatLine(const QByteArray &text);
    virtual bool sendLine(QByteArrayView tag, QByteArrayView payload);
    virtual void scrollLogToEnd();               // unless LogScrollHeld
};

} // namespace qo::scripting
