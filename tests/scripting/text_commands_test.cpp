// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/text_commands.h"

#include <QList>
#include <gtest/gtest.h>

using namespace qo::scripting;

namespace {

// A family that notes the copy it saw; the misc family changes its copy, which no later step sees.
class NotingFamily : public CommandFamily {
public:
    // The list is held by reference and shared by all families, which is what gives one common
    // order of calls. It must outlive them.
    NotingFamily(QList<QByteArray> &calls, const char *name) : m_calls(calls), m_name(name) {}
    void run(QByteArray &l) override
    {
        // The line is noted before it is changed, so the entry shows what the family was given and
        // not what it left behind.
        m_calls.append(m_name + " " + l);
        if (m_name == "misc")
            l = "changed";
    }

private:
    QList<QByteArray> &m_calls;
    QByteArray m_name;
};

// The list is declared before the families because members are built in that order and each family
// takes a reference to it.
struct Families {
    QList<QByteArray> calls;
    NotingFamily misc{calls, "misc"}, script{calls, "script"}, set{calls, "set"}, go{calls, "go"},
        help{calls, "help"}, debug{calls, "debug"}, staff{calls, "staff"}, av{calls, "av"};
};

// Records which steps ran and what each saw, in order.
class Recording : private Families, public TextCommands {
public:
    // Families is the first base, so the families are already built when they are handed to
    // TextCommands here.
    Recording() : TextCommands({misc, script, set, go, help, debug, staff, av}) {}
    using Families::calls;
    bool animated = false;

protected:
    void clearSprite(int slot) override { calls.append("clearSprite " + QByteArray::number(slot)); }
    void clearAllSprites() override { calls.append("clearAllSprites"); }
    void goNaked() override { calls.append("naked"); }
    void wearPropById(const QByteArray &id) override { calls.append("wear " + id); }
    bool hasAnimatedAv() override { return animated; }
    void addChatLine(const QByteArray &t) override { calls.append("chat " + t); }
    bool sendLine(QByteArrayView tag, QByteArrayView p) override
    {
        // Tag and text are joined without a separator, so the expected strings show the blanks
        // inside the tag exactly.
        calls.append("send " + tag.toByteArray() + p.toByteArray());
        return true;
    }
    void scrollLogToEnd() override { calls.append("scroll"); }
};

// The first character is skipped whatever quote it is, and case is ignored. A line shorter than
// the keyword does not match, and the blank in "TM " is part of the keyword, so 'tmx fails.
TEST(TextCommands, KeywordsArePrefixesFromPositionTwo)
{
    EXPECT_TRUE(matchesKeyword("'helpme", "HELP"));
    EXPECT_TRUE(matchesKeyword("`Help", "HELP"));
    EXPECT_FALSE(matchesKeyword("'hel", "HELP"));
    EXPECT_FALSE(matchesKeyword("'tmx", "TM "));
    EXPECT_TRUE(matchesKeyword("'tm x", "TM "));
    EXPECT_TRUE(isCommandLine("`x"));
    EXPECT_FALSE(isCommandLine("/x")); // the chat line turns "/" into "'" first
}

// The set family runs because SETPROP begins with SET; go, help and debug have no matching keyword
// and are left out. The misc family overwrites its copy, yet script still sees the full line. The
// avatar is stripped before the prop is put on.
TEST(TextCommands, EveryStepRunsInOrderOnItsOwnCopy)
{
    Recording r;
    r.dispatch("'SETPROP 123");
    EXPECT_EQ(r.calls, (QList<QByteArray>{"misc 'SETPROP 123", "script 'SETPROP 123", "set 'SETPROP 123",
                                          "staff 'SETPROP 123", "av 'SETPROP 123", "naked", "wear 123"}));
}

// Slot 1 is cleared before any family runs. With the line now empty, set no longer matches, while
// misc, script, staff and av run regardless of the text.
TEST(TextCommands, PreviewOffEmptiesTheLineForLaterSteps)
{
    Recording r;
    r.dispatch("'preview off");
    EXPECT_EQ(r.calls, (QList<QByteArray>{"clearSprite 1", "misc ", "script ", "staff ", "av "}));
}

TEST(TextCommands, HelpScrollsAndUnknownLinesShowNothing)
{
    Recording r;
    r.dispatch("'HELPX");
    // The first two entries are misc and script, which run for every line.
    EXPECT_EQ(r.calls.mid(2, 2), (QList<QByteArray>{"help 'HELPX", "scroll"}));
    Recording none;
    none.dispatch("'xyz");
    for (const QByteArray &c : none.calls)
        EXPECT_FALSE(c.startsWith("chat") || c.startsWith("send")) << c.toStdString();
}

// Without a number the scale is 127. Text that is no number brings the hint first and then goes on
// with 127, so a line is still sent.
TEST(TextCommands, OwnCommandsScaleAndAnim)
{
    struct Case { QByteArray line; QList<QByteArray> tail; };
    const Case cases[] = {
        {"'SCALE", {"chat Scale Set To: 127", "send [SCALE     ]127"}},
        {"'scale 200", {"chat Scale Set To: 200", "send [SCALE     ]200"}},
        {"'scale big", {"chat Please Enter A Number Between 0 and 255.", "chat Scale Set To: 127",
                        "send [SCALE     ]127"}},
        {"'ANIM1", {"chat NON ANIMATED AV."}},
    };
    for (const Case &c : cases) {
        Recording r;
        r.dispatch(c.line);
        // Only the end of the list is compared, because the families that ran before these
        // commands are noted there too.
        EXPECT_EQ(r.calls.mid(r.calls.size() - c.tail.size()), c.tail) << c.line.toStdString();
    }
}

} // namespace
