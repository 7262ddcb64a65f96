// SPDX-License-Identifier: GPL-3.0-or-later
// The caption file's three key families.
#include "shell/caption_file.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace qo::shell;

namespace {

// Stores what the reader sets under the control's full name. A later set of the same control
// replaces the earlier one, so a wrongly accepted duplicate key would show as a wrong text.
struct FakeTarget : CaptionTarget {
    QHash<QByteArray, QByteArray> captions;
    QHash<QByteArray, QByteArray> hints;
    // The task each of the eight buttons shows: task 1 is on buttons 1, 3 and 5, task 10 on button
    // 7.
    std::array<int, 8> tasks{1, 2, 1, 4, 1, 6, 10, 8};
    void setCaption(const QByteArray &c, const QByteArray &t) override { captions[c] = t; }
    void setHint(const QByteArray &c, const QByteArray &t) override { hints[c] = t; }
    // Buttons are numbered from 1 and the array from 0, so n must be 1 to 8.
    int taskButtonTask(int n) const override { return tasks[static_cast<std::size_t>(n - 1)]; }
};

} // namespace

TEST(CaptionFile, HintKeysAnyCaseMenuKeysExact)
{
    FakeTarget t;
    // "badgehint" counts despite its case, but "MENUEDIT" and "MENUHelp " with a blank before the
    // sign do not. Blanks around a line are dropped, and only the first "=" splits it, so Help
    // gets "a=b".
    const HintTexts hints = readCaptions({"COPHINT=Sign in", "badgehint=Badge!", "MENUEdit=Bearbeiten",
                                          "MENUEDIT=ignored", "MENUHelp =ignored", "MENUHelp=a=b",
                                          "  MENUSaveLog=Keep  ", "PROPSFIRST=Start", "DELETEROOMHINT=Weg"},
                                         t);
    EXPECT_EQ(t.hints.value("LogForm.ToolBandCop"), "Sign in");
    EXPECT_EQ(t.hints.value("LogForm.ToolBandB"), "Badge!");
    EXPECT_EQ(t.captions.value("LogForm.EditSpeedButton"), "Bearbeiten");
    EXPECT_EQ(t.captions.value("LogForm.HelpSpeedButton"), "a=b");
    EXPECT_EQ(t.captions.value("LogForm.SaveLogSpeedButton"), "Keep");
    EXPECT_EQ(t.hints.value("PropsForm.FirstProp1"), "Start");
    EXPECT_EQ(t.hints.value("PropsForm.FirstProp2"), "Start");
    // The returned table's keys keep their "="; a lookup without it finds nothing.
    EXPECT_EQ(hints.value("DELETEROOMHINT="), "Weg");
    // Edit, Help and SaveLog only: no ignored key made a caption of its own.
    EXPECT_EQ(t.captions.size(), 3);
}

TEST(CaptionFile, TaskKeysRelabelTheButtonsShowingTheTask)
{
    FakeTarget t;
    // A task key relabels every button whose current task matches. The MIDI key also sets that
    // list's own button, whatever the task buttons show.
    readCaptions({"MENUDirectory=Verzeichnis", "MENUMIDIsList=Midis"}, t);
    EXPECT_EQ(t.captions.value("LogForm.TaskSpeedButton1"), "Verzeichnis");
    EXPECT_EQ(t.captions.value("LogForm.TaskSpeedButton3"), "Verzeichnis");
    EXPECT_EQ(t.captions.value("LogForm.TaskSpeedButton5"), "Verzeichnis");
    EXPECT_FALSE(t.captions.contains("LogForm.TaskSpeedButton2"));
    EXPECT_EQ(t.captions.value("LogForm.TaskSpeedButton7"), "Midis");
    EXPECT_EQ(t.captions.value("LogForm.MidisSpeedButton"), "Midis");
}

TEST(CaptionFile, FileWithoutHintsClearsTheNineHints)
{
    FakeTarget t;
    // The old hint is one of the nine that get cleared; if it were not, the count below would be
    // 10.
    t.hints["Form1.MicroBlob"] = "Quick Blobs.";
    readCaptions({"MENUBRB=Back soon"}, t);
    EXPECT_EQ(t.hints.size(), 9);
    for (auto it = t.hints.cbegin(); it != t.hints.cend(); ++it)
        EXPECT_TRUE(it.value().isEmpty()) << it.key().constData();
}
