// SPDX-License-Identifier: GPL-3.0-or-later
// The set list commands: opening a set switches the AV macros (the leaving set's kept, a missing
// macro file created, a short one refused), a new set and save-as with their questions and the
// bytes of the files they write, and saving the selected prop as a ".prp" file.
#include "avatars/prop_matrix.h"
#include "avatars/prop_set_commands.h"
#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/settings_store.h"
#include "support/fakes/recording_sender.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qo;
using namespace qo::avatars;

namespace {

PropRec named(const QByteArray &id)
{
    PropRec p;
    p.setId(id);
    p.setPixel(2, 2, {9, 9, 9, 255});
    return p;
}

AvMacros macrosNaming(const QByteArray &first)
{
    AvMacros m = blankAvMacros();
    for (AvMacroRec &r : m)
        r.setPropId(1, first);
    return m;
}

struct Thumbs : AvMacroThumbs {
    QByteArrayList ids;
    void showAvMacroThumb(int n, const PropRec &prop) override { ids << QByteArray::number(n) + ":" + prop.id(); }
};

struct Fixture {
    test::TempAppDir dir;
    QString active = QStringLiteral("A.vps");
    SettingsStore settings;
    test::RecordingChatLog chat;
    test::ScriptedPrompts prompts;
    Thumbs thumbs;
    AvMacros macros = macrosNaming("INA");
    PropMatrix sets{active, settings, chat};
    PropSetCommands commands{sets, macros, settings, prompts, chat, thumbs};

    Fixture()
    {
        PropSetFile(dir.file("A.vps")).create(named("INA"));
        PropSetFile b(dir.file("B.vps"));
        b.create(named("INB"));
        b.append(named("B2"));
        PropSetFile(dir.file("Default Prop Set.vps")).create(named("D"));
        sets.open();
    }
    AvMacros macroFile(const char *name)
    {
        QString error;
        auto m = readAvMacroFile(dir.file(QString::fromLatin1(name)), &error);
        EXPECT_TRUE(m) << error.toStdString();
        return m.value_or(AvMacros{});
    }
};

} // namespace

TEST(PropSetCommands, OpeningASetKeepsTheLeavingMacrosAndCreatesTheMissingFile)
{
    Fixture f;
    f.commands.openSet(QStringLiteral("B.vps"));
    EXPECT_EQ(f.active, QStringLiteral("B.vps"));
    EXPECT_EQ(f.sets.last, 1);
    EXPECT_EQ(f.sets.top, 0);
    EXPECT_EQ(f.macroFile("A.mav"), macrosNaming("INA"));
    EXPECT_EQ(f.macroFile("B.mav"), macrosNaming("INA")); // made from the macros just left
    // Each macro's first prop is looked for in the cache, then the new set: INA is in neither.
    EXPECT_EQ(f.chat.lines.size(), 10);
    EXPECT_EQ(f.chat.lines[0], QByteArray("Error: AV Macro #1: one or more props are missing from cache and Prop Set."));
    EXPECT_EQ(f.thumbs.ids.size(), 10);
    EXPECT_EQ(f.thumbs.ids[9], QByteArray("10:"));

    // Back to A with B's own macros loaded from its file.
    ASSERT_TRUE(writeAvMacroFile(f.dir.file("B.mav"), macrosNaming("B2"), nullptr));
    f.macros = macrosNaming("B2");
    f.thumbs.ids.clear();
    f.commands.openSet(QStringLiteral("A.vps"));
    EXPECT_EQ(f.macros, macrosNaming("INA"));
    EXPECT_EQ(f.thumbs.ids[0], QByteArray("1:INA"));
}

TEST(PropSetCommands, RowsWithoutTheExtensionShortMacroFilesAndMacrosLeftOff)
{
    Fixture f;
    // The empty last row opens nothing but still keeps the current macros.
    f.commands.openSet(QString());
    EXPECT_EQ(f.active, QStringLiteral("A.vps"));
    EXPECT_EQ(f.macroFile("A.mav"), macrosNaming("INA"));

    // A macro file under 5,320 bytes: a chat line naming it and its size; the macros stay.
    f.dir.write(QStringLiteral("B.mav"), QByteArray(100, 'x'));
    f.commands.openSet(QStringLiteral("B.vps"));
    EXPECT_EQ(f.macros, macrosNaming("INA"));
    ASSERT_FALSE(f.chat.lines.isEmpty());
    EXPECT_TRUE(f.chat.lines[0].contains("B.mav")) << f.chat.lines[0].constData();
    EXPECT_TRUE(f.chat.lines[0].contains("100")) << f.chat.lines[0].constData();

    // Load AV Macros off: the current macros stay and reach the next set's file at the next switch.
    f.settings.setChecked(Setting::LoadAVMacros, false);
    ASSERT_TRUE(writeAvMacroFile(f.dir.file("A.mav"), macrosNaming("OTHER"), nullptr));
    f.commands.openSet(QStringLiteral("A.vps"));
    EXPECT_EQ(f.macros, macrosNaming("INA"));
}

TEST(PropSetCommands, SaveAsCopiesTheSetAndItsMacrosUnlessTheNameIsTheSame)
{
    Fixture f;
    f.prompts.paths = {f.dir.file("a.VPS")};
    f.commands.saveSetAs();
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Destination prop set is the same as the source prop set."});
    EXPECT_EQ(f.active, QStringLiteral("A.vps"));
    ASSERT_TRUE(writeAvMacroFile(f.dir.file("A.mav"), macrosNaming("SAVED"), nullptr));
    f.chat.lines.clear();
    f.prompts.paths = {f.dir.file("Copy.vps")};
    f.commands.saveSetAs();
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"Saving A.vps as Copy.vps"});
    EXPECT_EQ(f.active, QStringLiteral("Copy.vps"));
    EXPECT_EQ(f.dir.read(QStringLiteral("Copy.vps")), f.dir.read(QStringLiteral("A.vps")));
    EXPECT_EQ(f.macroFile("Copy.mav"), macrosNaming("SAVED"));
    EXPECT_EQ(f.macros, macrosNaming("INA")); // memory is written only at the next switch
}

TEST(PropSetCommands, ANewSetChangesNothingUntilItIsWrittenAndKeepsTheOldMacros)
{
    Fixture f;
    f.prompts.yesNo = {false};
    f.commands.newSet(); // cancelled in the dialog
    EXPECT_EQ(f.prompts.messages, QStringList{"Ok, Save the new prop set"});
    EXPECT_EQ(f.active, QStringLiteral("A.vps"));
    EXPECT_EQ(f.macros, macrosNaming("INA"));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("A.mav")));

    // A name without ".vps" gets it; the old set's macros are kept before the blank ones.
    f.prompts.yesNo = {false};
    f.prompts.paths = {f.dir.file("Fresh")};
    f.commands.newSet();
    EXPECT_EQ(f.active, QStringLiteral("Fresh.vps"));
    PropSetFile fresh(f.dir.file("Fresh.vps"));
    ASSERT_EQ(fresh.count(), 1);
    EXPECT_EQ(*fresh.read(0), newSetBlankProp());
    EXPECT_EQ(f.macros, blankAvMacros());
    EXPECT_EQ(f.macroFile("Fresh.mav"), blankAvMacros());
    EXPECT_EQ(f.macroFile("A.mav"), macrosNaming("INA"));
    EXPECT_EQ(f.sets.last, 0);

    // An existing name the extension made is asked about; No writes nothing.
    f.prompts.yesNo = {false, false};
    f.prompts.paths = {f.dir.file("B")};
    f.commands.newSet();
    EXPECT_EQ(PropSetFile(f.dir.file("B.vps")).count(), 2);
    EXPECT_EQ(f.active, QStringLiteral("Fresh.vps"));
    EXPECT_TRUE(f.prompts.asked.contains("The prop set you have selected already exists, Overwrite?"));
}

TEST(PropSetCommands, SavePropAddsTheExtensionUnlessPresentAndAsksBeforeOverwriting)
{
    Fixture f;
    struct Case {
        const char *chosen, *written;
    };
    for (const Case &c : {Case{"hat", "hat.PRP"}, Case{"cap.prp", "cap.prp"}, Case{"Top.Prp", "Top.Prp"}}) {
        f.prompts.paths = {f.dir.file(QString::fromLatin1(c.chosen))};
        f.commands.saveProp();
        auto rec = readPropFile(f.dir.file(QString::fromLatin1(c.written)), nullptr);
        ASSERT_TRUE(rec) << c.written;
        EXPECT_EQ(*rec, named("INA"));
    }
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("cap.prp.PRP")));
    // hat.PRP exists now: "hat" again asks, and No keeps the file.
    f.dir.write(QStringLiteral("hat.PRP"), "old");
    f.prompts.yesNo = {false};
    f.prompts.paths = {f.dir.file("hat")};
    f.commands.saveProp();
    EXPECT_EQ(f.prompts.asked.last(), QStringLiteral("The file you have selected already exists, Overwrite?"));
    EXPECT_EQ(f.dir.read(QStringLiteral("hat.PRP")), QByteArray("old"));
    // No selected prop: nothing is asked.
    f.sets.selCell = 30;
    const qsizetype asked = f.prompts.asked.size();
    f.commands.saveProp();
    EXPECT_EQ(f.prompts.asked.size(), asked);
}
