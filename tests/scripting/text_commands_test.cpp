// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/text_commands.h"

#include <QList>
#include <gtest/gtest.h>

using namespace qo::scripting;

namespace {

// Records which steps ran and what each saw, in order.
class Recording : public TextCommands {
public:
    QList<QByteArray> calls;
    bool animated = false;

    void doMiscCommands(QByteArray &l) override { note("misc", l); l = "changed"; }
    void doScriptCommands(QByteArray &l) override { note("script", l); }
    void doSetPositionCommands(QByteArray &l) override { note("set", l); }
    void doGoCommands(QByteArray &l) override { note("go", l); }
    void showCommandHelp(QByteArray &l) override { note("help", l); }
    void doDebugCommands(QByteArray &l) override { note("debug", l); }
    void doStaffCommands(QByteArray &l) override { note("staff", l); }
    void doAvCommands(QByteArray &l) override { note("av", l); }

protected:
    void clearSprite(int slot) override { calls.append("clearSprite " + QByteArray::number(slot)); }
    void clearAllSprites() override { calls.append("clearAllSprites"); }
    void goNaked() override { calls.append("naked"); }
    void wearPropById(const QByteArray &id) override { calls.append("wear " + id); }
    bool hasAnimatedAv() override { return animated; }
    void addChatLine(const QByteArray &t) override { calls.append("chat " + t); }
    bool sendLine(QByteArrayView tag, QByteArrayView p) override
    {
        calls.append("send " + tag.toByteArray() + p.toByteArray());
        return true;
    }
    void scrollLogToEnd() override { calls.append("scroll"); }

private:
    void note(const char *step, const QByteArray &l) { calls.append(QByteArray(step) + " " + l); }
};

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

TEST(TextCommands, EveryStepRunsInOrderOnItsOwnCopy)
{
    Recording r;
    r.dispatch("'SETPROP 123");
    EXPECT_EQ(r.calls, (QList<QByteArray>{"misc 'SETPROP 123", "script 'SETPROP 123", "set 'SETPROP 123",
                                          "staff 'SETPROP 123", "av 'SETPROP 123", "naked", "wear 123"}));
}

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
    EXPECT_EQ(r.calls.mid(2, 2), (QList<QByteArray>{"help 'HELPX", "scroll"}));
    Recording none;
    none.dispatch("'xyz");
    for (const QByteArray &c : none.calls)
        EXPECT_FALSE(c.startsWith("chat") || c.startsWith("send")) << c.toStdString();
}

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
        EXPECT_EQ(r.calls.mid(r.calls.size() - c.tail.size()), c.tail) << c.line.toStdString();
    }
}

} // namespace
