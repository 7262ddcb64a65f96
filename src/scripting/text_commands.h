// SPDX-License-Identifier: GPL-3.0-or-later
// The text-box command dispatch: a command line (first character "'" or "`") runs all thirteen
// steps in order, each on its own copy of the line. Keywords are compared from position 2,
// upper-cased, as prefixes; a trailing blank in a keyword counts. A line that matches nothing does
// nothing, and no command line is ever spoken.
//
// The eight command families are objects of their own, handed in by the composition root. The chat
// line's own commands (PREVIEW OFF, CLEARALLSPRITES, SETPROP, ANIM1, SCALE) are built here over the
// few primitives they need.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::scripting {

// True when the characters from position 2 of `line`, upper-cased, begin with `keyword` (written
// in capitals).
bool matchesKeyword(QByteArrayView line, QByteArrayView keyword);

// A first character "'" or "`".
bool isCommandLine(QByteArrayView line);

// One family of commands. It is given its own copy of the command line and may change that copy.
class CommandFamily {
public:
    virtual ~CommandFamily() = default;
    virtual void run(QByteArray &line) = 0;
};

// The families in the order the dispatch runs them, with the keyword each waits for.
struct CommandFamilies {
    CommandFamily &misc;        // always
    CommandFamily &script;      // always
    CommandFamily &setPosition; // "SET"
    CommandFamily &go;          // "GO"
    CommandFamily &help;        // "HELP"
    CommandFamily &debug;       // "DEBUG"
    CommandFamily &staff;       // always
    CommandFamily &av;          // always
};

class TextCommands {
public:
    explicit TextCommands(const CommandFamilies &families) : m_families(families) {}
    virtual ~TextCommands() = default;

    // Runs the dispatch for one command line.
    void dispatch(const QByteArray &line);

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

private:
    CommandFamilies m_families;
};

} // namespace qo::scripting
