// SPDX-License-Identifier: GPL-3.0-or-later
// The thirteen steps of the command dispatch and the chat line's own commands.
#include "scripting/text_commands.h"

#include "common/numbers.h"

namespace qo::scripting {

namespace {

// Runs a typed command line through a fixed queue of steps, some of which may ask for a wait.
// dispatch builds the steps over one shared copy of the line, and CommandWaits runs them one by
// one. When a step leaves a hold behind, the remaining steps are put after the held action and the
// whole chain goes to the clock, which resumes it later. Without waits from outside, a clock that
// fires at once takes that place. The empty methods at the end are defaults for a derived class to
// replace.
QByteArray trimmedFrom(const QByteArray &line, qsizetype position1)
{
    return line.mid(position1 - 1).trimmed();
}

// A whole decimal number with nothing else around it (blanks trimmed by the caller).
bool decimalValue(const QByteArray &text, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    // Text such as "12x", or a number too big for an int, leaves the caller's value as it was.
    if (ok)
        *value = v;
    return ok;
}

} // namespace

// The first character is skipped unchecked; isCommandLine is the test for it. Only the line is
// upper-cased, so a keyword holding small letters would never match. As a prefix test, "GO" also
// matches "'GOLD".
bool matchesKeyword(QByteArrayView line, QByteArrayView keyword)
{
    if (line.size() < 1 + keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        char c = line[1 + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

bool isCommandLine(QByteArrayView line)
{
    return !line.isEmpty() && (line[0] == '\'' || line[0] == '`');
}

void CommandWaits::hold(int ms, Action then)
{
    if (m_pending) { // a second wait in the same step queues behind the first
        // By the time this runs, runSteps has cleared m_pending, so the call starts a hold of its
        // own. Holds of 200 ms and then 250 ms in one step fire at 200 and 450 ms.
        m_pending->chain.push_back([this, ms, then = std::move(then)]() mutable { hold(ms, std::move(then)); });
        return;
    }
    m_pending = Hold{ms, {}};
    m_pending->chain.push_back(std::move(then));
}

// With nothing held, next runs before this returns; an empty action is skipped here or, if queued,
// by runSteps.
void CommandWaits::andThen(Action next)
{
    if (m_pending)
        m_pending->chain.push_back(std::move(next));
    else if (next)
        next();
}

void CommandWaits::runSteps(std::deque<Action> steps, Action finished)
{
    while (!steps.empty()) {
        Action step = std::move(steps.front());
        steps.pop_front();
        if (step)
            step();
        if (!m_pending)
            continue;
        // The hold is taken out and cleared before the clock gets it. Were it still set when the
        // chain runs, a new hold would queue behind the old one instead of starting its own wait.
        Hold held = std::move(*m_pending);
        m_pending.reset();
        for (Action &rest : steps)
            held.chain.push_back(std::move(rest));
        auto fire = [this, chain = std::move(held.chain), finished]() mutable {
            runSteps(std::move(chain), std::move(finished));
        };
        // finished goes into both callbacks, and as the clock runs just one of them, it still runs
        // once. An empty finished is replaced by a function that does nothing, so that the clock
        // can call it. This object must outlive the wait, as fire captures it.
        m_clock.after(held.ms, std::move(fire), finished ? finished : Action([] {}));
        return;
    }
    if (finished)
        finished();
}

namespace {

// The clock of a dispatch without waits: what a command holds runs at once.
class ImmediateClock : public CommandClock {
public:
    // Because fire runs inside after, the rest of the line, finished included, is done before
    // dispatch returns.
    void after(int, std::function<void()> fire, std::function<void()>) override { fire(); }
};

} // namespace

// The members are built in the order they are declared, so the clock exists before the waits that
// refer to it, and the waits before m_waits is bound to them.
TextCommands::TextCommands(const CommandFamilies &families)
    : m_families(families), m_ownClock(std::make_unique<ImmediateClock>()),
      m_ownWaits(std::make_unique<CommandWaits>(*m_ownClock)), m_waits(*m_ownWaits)
{
}

TextCommands::TextCommands(const CommandFamilies &families, CommandWaits &waits)
    : m_families(families), m_waits(waits)
{
}

// Steps may run after this has returned, so the line is shared rather than referred to. This
// object and the families are captured by reference and must outlive any wait.
void TextCommands::dispatch(const QByteArray &typed, std::function<void()> finished)
{
    // Step 1 empties the line for every later step; each family gets its own copy.
    auto line = std::make_shared<QByteArray>(typed);
    auto run = [line](CommandFamily &family) {
        return [line, &family] {
            QByteArray c = *line;
            family.run(c);
        };
    };
    auto when = [line](QByteArrayView keyword, CommandWaits::Action step) {
        // The keyword is kept as a view, which holds only because the callers pass string
        // literals.
        return [line, keyword, step = std::move(step)] {
            if (matchesKeyword(*line, keyword))
                step();
        };
    };
    std::deque<CommandWaits::Action> steps;
    // 1.-2.
    steps.push_back([this, line] {
        // Once the line is empty no later keyword matches, though the families without a keyword
        // still run and are given an empty line.
        if (matchesKeyword(*line, "PREVIEW OFF")) {
            clearSprite(1);
            line->clear();
        }
        if (matchesKeyword(*line, "CLEARALLSPRITES"))
            clearAllSprites();
    });
    // 3.-10.
    steps.push_back(run(m_families.misc));
    steps.push_back(run(m_families.script));
    // "SET" is a prefix of "SETPROP", so a SETPROP line runs this family as well as the command in
    // ownCommands.
    steps.push_back(when("SET", run(m_families.setPosition)));
    steps.push_back(when("GO", run(m_families.go)));
    steps.push_back(when("HELP", [this, help = run(m_families.help)] {
        help();
        scrollLogToEnd();
    }));
    steps.push_back(when("DEBUG", run(m_families.debug)));
    steps.push_back(run(m_families.staff));
    steps.push_back(run(m_families.av));
    // 11.-13. the chat line's own
    steps.push_back([this, line] { ownCommands(*line); });
    m_waits.runSteps(std::move(steps), std::move(finished));
}

void TextCommands::ownCommands(const QByteArray &line)
{
    if (matchesKeyword(line, "SETPROP") && line.size() > 8) {
        const QByteArray id = trimmedFrom(line, 9);
        goNaked();
        wearPropById(id);
    }
    if (matchesKeyword(line, "ANIM1"))
        addChatLine(hasAnimatedAv() ? "ANIMATED AV." : "NON ANIMATED AV.");
    if (matchesKeyword(line, "SCALE")) {
        int value = 127;
        // Position 7 follows the quote and the five letters. "'SCALE 50" gives 50, and "'SCALE"
        // alone keeps 127 without a message. Text that is not a number brings the message, and 127
        // is then still shown and sent.
        if (line.size() > 6 && !decimalValue(trimmedFrom(line, 7), &value)) {
            addChatLine("Please Enter A Number Between 0 and 255.");
            value = 127;
        }
        addChatLine("Scale Set To: " + QByteArray::number(value));
        sendLine("[SCALE     ]", QByteArray::number(value));
    }
}

void TextCommands::clearSprite(int) {}
void TextCommands::clearAllSprites() {}
void TextCommands::goNaked() {}
void TextCommands::wearPropById(const QByteArray &) {}
bool TextCommands::hasAnimatedAv() { return false; }
void TextCommands::addChatLine(const QByteArray &) {}
bool TextCommands::sendLine(QByteArrayView, QByteArrayView) { return false; }
void TextCommands::scrollLogToEnd() {}

} // namespace qo::scripting
