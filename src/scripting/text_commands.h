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

#include <deque>
#include <functional>
#include <memory>
#include <optional>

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

// Where a command line's waits run: `fire` after `ms`, or `dropped` in its place when the
// connection or the room in view changed meanwhile.
class CommandClock {
public:
    virtual ~CommandClock() = default;
    virtual void after(int ms, std::function<void()> fire, std::function<void()> dropped) = 0;
};

// A command that waits (a room change's 200 ms, SPOOF's 250 ms) holds everything after it: the
// later rows of its family, the later steps of the dispatch and, through the dispatch's
// completion, the next typed line.
class CommandWaits {
public:
    using Action = std::function<void()>;
    explicit CommandWaits(CommandClock &clock) : m_clock(clock) {}

    // From inside a command: after `ms`, `then` runs; what follows the command waits for it.
    void hold(int ms, Action then);
    // From inside a family, after a command held: `next` (the family's later rows) runs after the
    // held step and before the dispatch's later steps.
    void andThen(Action next);
    bool holding() const { return m_pending.has_value(); }

    // Runs `steps` in order. When a step holds, the rest wait for it. `finished` runs once at the
    // end, also when a wait was dropped (the rest of the line is dropped then).
    void runSteps(std::deque<Action> steps, Action finished);

private:
    struct Hold {
        int ms = 0;
        std::deque<Action> chain;
    };
    CommandClock &m_clock;
    std::optional<Hold> m_pending;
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
    // Without `waits` a command's wait does not wait: what it holds runs at once.
    explicit TextCommands(const CommandFamilies &families);
    TextCommands(const CommandFamilies &families, CommandWaits &waits);
    virtual ~TextCommands() = default;

    // Runs the dispatch for one command line; `finished` runs when its last step has run, after
    // any wait a command held.
    void dispatch(const QByteArray &line, std::function<void()> finished = {});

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
    void ownCommands(const QByteArray &line);

    CommandFamilies m_families;
    std::unique_ptr<CommandClock> m_ownClock;
    std::unique_ptr<CommandWaits> m_ownWaits;
    CommandWaits &m_waits;
};

} // namespace qo::scripting
