// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's export and import, clear, clone, label clipboard and room AV actions.
#include "tools/room_editor_actions.h"
#include "tools/room_editor_fields.h"

#include "support/fakes/scripted_prompts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qo::tools {
namespace {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateWord;

// Runs RoomEditorActions on a real RoomEditorModel, with scripted answers in place of dialogs and
// a temporary folder for the files. A typical test writes into the record that model.room()
// returns, calls showRecord() to bring it into the controls, runs an action and then checks the
// record, the controls or the file. Answers go into prompts.yesNo and prompts.paths before the
// action that asks for them.
struct ActionsFixture : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedPrompts prompts;
    RoomEditorModel model{prompts};
    // Declared last because its initializer uses the model, the prompts and the folder, and
    // members are built in declaration order.
    RoomEditorActions actions{model, prompts, dir.path()};

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

using RoomEditorActionsTest = ActionsFixture;

TEST_F(RoomEditorActionsTest, ExportThenImportGivesEveryByteBack)
{
    // A record the controls show whole: random bytes with well-formed shown texts and AV slot 1.
    QByteArray bytes(RoomRec::kSize, '\0');
    // Random filler also reaches bytes that no control shows, so a byte lost or shifted on the way
    // breaks the comparisons below.
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    RoomRec room = *RoomRec::fromBytes(bytes);
    // A random length byte could exceed its text's capacity and a random check byte could be
    // something other than 0 or 1. The controls could not give such values back unchanged, so the
    // shown elements get valid ones.
    for (const EditorField &f : editorFields())
        if (f.kind == FieldKind::Text)
            writeText(room, f, 1, QStringLiteral("t"));
        else if (f.kind == FieldKind::Check)
            writeNumber(room, f, 1, 0, 1);
    for (int p = 1; p <= 16; ++p)
        room.setRoomAvPropId(1, p, "ID");
    room.setSpotByte(1, SpotByte::Kind, 11);
    room.setRoomKind(1);
    model.room() = room;
    model.showRecord(9);

    prompts.paths = {path("room")};
    ASSERT_TRUE(actions.exportRoom());
    QFile out(path("room.qor"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "the suffix added";
    EXPECT_EQ(out.readAll(), room.bytes());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("room.qor")).constData(), &st), 0);
    // 0777 masks off the file type bits. The file carries the room's password fields, and its mode
    // must give read and write to the owner and nothing to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Over an existing file only after Yes.
    prompts.paths = {path("room.qor")};
    prompts.yesNo = {false};
    EXPECT_FALSE(actions.exportRoom());
    EXPECT_EQ(prompts.asked.last(), QStringLiteral("The file you have selected already exists, Overwrite?"));

    // The record is emptied first, so the equality below can come from the file alone. Showing it
    // as 3 tells the kept number apart from the 9 in use at export.
    model.room() = RoomRec();
    model.showRecord(3);
    prompts.yesNo = {true};
    prompts.paths = {path("room.qor")};
    ASSERT_TRUE(actions.importRoom());
    EXPECT_EQ(model.room(), room);
    EXPECT_EQ(model.text("SREditorRoomNumber"), QStringLiteral("3")) << "the shown room number stays";
    EXPECT_EQ(model.text("SRRoomName"), QStringLiteral("t"));
}

TEST_F(RoomEditorActionsTest, ImportReadsOneRecordAndAShortFileChangesNothing)
{
    RoomRec room;
    room.setName("Long");
    // One file is a byte too long and the other a byte too short: the first loads with its extra
    // byte ignored, the second must leave the record as it was.
    write("long.qor", room.bytes() + "X");
    write("short.qor", room.bytes().left(RoomRec::kSize - 1));
    model.room().setName("Before");
    model.showRecord(1);

    // No path is set here: a No has to end the import before a file is needed.
    prompts.yesNo = {false};
    EXPECT_FALSE(actions.importRoom());
    EXPECT_TRUE(prompts.asked.last().startsWith(QStringLiteral("This will replace the room")))
        << "asked before the dialog";

    prompts.yesNo = {true};
    prompts.paths = {path("short.qor")};
    EXPECT_FALSE(actions.importRoom());
    EXPECT_EQ(model.room().name(), "Before");
    ASSERT_EQ(prompts.messages.size(), 1);

    prompts.yesNo = {true};
    prompts.paths = {path("long.qor")};
    ASSERT_TRUE(actions.importRoom());
    EXPECT_EQ(model.room().name(), "Long");
}

TEST_F(RoomEditorActionsTest, ARecordWithoutPasswordsKeepsThePasswordEdits)
{
    write("package.qor", RoomRec().bytes());
    // The passwords are typed after showRecord(), so they exist in the controls and not in the
    // record. An import that brings none must leave them there instead of blanking them.
    model.showRecord(1);
    model.setText("SRRoomUserPassword", QStringLiteral("u1"));
    model.setText("SRRoomOwnerPassword", QStringLiteral("o1"));
    prompts.yesNo = {true};
    prompts.paths = {path("package.qor")};
    ASSERT_TRUE(actions.importRoom());
    EXPECT_EQ(model.text("SRRoomUserPassword"), QStringLiteral("u1"));
    EXPECT_EQ(model.text("SRRoomOwnerPassword"), QStringLiteral("o1"));
}

TEST_F(RoomEditorActionsTest, ClearSpotKeepsStateZeroAndEmptiesItsPictureAndMedia)
{
    RoomRec &r = model.room();
    r.setSpotRect(5, {1, 2, 3, 4});
    r.setSpotByte(5, SpotByte::Kind, 120);
    // State 0 survives a clear while the later states do not: the 7 stays and the 8 in state 9
    // becomes 0.
    r.setStateWord(5, 0, StateWord::Target, 7);
    r.setStateWord(5, 9, StateWord::Target, 8);
    r.setImageName(5, "five.png");
    r.setMediaName(5, "five.wav");
    r.setSpotWord(5, 3);
    model.showRecord(1);
    // clearSpot works on the spot named in this label, so the number decides which record part is
    // emptied.
    model.setText(RoomEditorModel::numberLabel(EditorList::Spot), QStringLiteral("5"));
    actions.clearSpot();
    EXPECT_EQ(r.spotRect(5).w, 0);
    EXPECT_EQ(r.spotByte(5, SpotByte::Kind), 0);
    EXPECT_EQ(r.stateWord(5, 0, StateWord::Target), 7);
    EXPECT_EQ(r.stateWord(5, 9, StateWord::Target), 0);
    EXPECT_EQ(r.imageName(5), "");
    EXPECT_EQ(r.mediaName(5), "");
    EXPECT_EQ(r.spotWord(5), 0);
    EXPECT_EQ(model.kindIndex(), *kindIndexOfCode(0));
}

TEST_F(RoomEditorActionsTest, CloneShiftsTargetsInTheirWidths)
{
    RoomRec &r = model.room();
    // The sums wrap at the width of each field. The spot's own target is one byte: 250 + 10 = 260,
    // kept as 4. A state's target is a 16-bit word: 65530 + 10 = 65540, also kept as 4.
    r.setSpotByte(3, SpotByte::Target, 250);
    r.setSpotRect(3, {9, 9, 9, 9});
    r.setStateWord(3, 0, StateWord::Target, 5);
    r.setStateWord(3, 1, StateWord::Target, 65530);
    // State 200 lies past 53, where the state navigator stops, yet a clone must carry and shift it
    // too: 2 + 10 = 12.
    r.setStateWord(3, 200, StateWord::Target, 2);
    model.showRecord(4);
    model.setText("CloneSource", QStringLiteral("3"));
    // The leading digits count and the rest is dropped, so this names spot 12. strictInteger would
    // refuse the same text.
    model.setText("CloneTarget", QStringLiteral("12abc"));
    model.setText("CloneShift", QStringLiteral("10"));
    actions.cloneSpot(true);
    EXPECT_EQ(r.spotRect(12).x, 9);
    EXPECT_EQ(r.spotByte(12, SpotByte::Target), 4);
    EXPECT_EQ(r.stateWord(12, 0, StateWord::Target), 5) << "state 0 unshifted";
    EXPECT_EQ(r.stateWord(12, 1, StateWord::Target), 4);
    EXPECT_EQ(r.stateWord(12, 200, StateWord::Target), 12);
    EXPECT_EQ(model.text("SREditorRoomNumber"), QStringLiteral("4"));
    // Equal source and target copy nothing.
    model.setText("CloneTarget", QStringLiteral("3"));
    actions.cloneSpot(true);
    // The shift is still 10, so a copy onto itself would have turned 250 into 4.
    EXPECT_EQ(r.spotByte(3, SpotByte::Target), 250);
}

TEST_F(RoomEditorActionsTest, LabelPasteBeforeACopyEmptiesTheLabel)
{
    model.setText("SRLabelsEdit", QStringLiteral("hi"));
    model.setChecked("SRLabelIsVisibleCheckBox", true);
    // Text and check box travel together, and a clipboard that was never filled acts as an empty
    // text with the box off.
    actions.pasteLabel();
    EXPECT_EQ(model.text("SRLabelsEdit"), QString());
    EXPECT_FALSE(model.checked("SRLabelIsVisibleCheckBox"));
    model.setText("SRLabelsEdit", QStringLiteral("copied"));
    model.setChecked("SRLabelIsVisibleCheckBox", true);
    actions.copyLabel();
    model.setText("SRLabelsEdit", QString());
    model.setChecked("SRLabelIsVisibleCheckBox", false);
    actions.pasteLabel();
    EXPECT_EQ(model.text("SRLabelsEdit"), QStringLiteral("copied"));
    EXPECT_TRUE(model.checked("SRLabelIsVisibleCheckBox"));
}

TEST_F(RoomEditorActionsTest, RoomAvGridAndSlots)
{
    RoomRec &r = model.room();
    // Each slot carries its own number in position 1, so removing slot 30 can be followed: 31
    // moves into 30, 32 into 31, and 32 is left empty.
    for (int av = 1; av <= 32; ++av)
        r.setRoomAvPropId(av, 1, "slot" + QByteArray::number(av));
    model.showRecord(1);
    model.setText(RoomEditorModel::numberLabel(EditorList::AvSlot), QStringLiteral("30"));
    actions.removeAv();
    EXPECT_EQ(r.roomAvPropId(30, 1), "slot31");
    EXPECT_EQ(r.roomAvPropId(31, 1), "slot32");
    EXPECT_EQ(r.roomAvPropId(32, 1), "");
    // Grid rows count from 0 and positions from 1, so row 0 is position 1 of the shown slot 30,
    // refreshed after the removal.
    EXPECT_EQ(model.gridRow(0), QStringLiteral("slot31"));

    actions.wearingIntoGrid({"A", "B", "C"});
    EXPECT_EQ(model.gridRow(2), QStringLiteral("C"));
    EXPECT_EQ(model.gridRow(3), QString());
    // Row 1 holds B at this point: pasting with nothing copied empties the row and does not leave
    // it alone.
    actions.pasteRow(1); // before any copy
    EXPECT_EQ(model.gridRow(1), QString());
    actions.copyRow(0);
    actions.pasteRow(5);
    EXPECT_EQ(model.gridRow(5), QStringLiteral("A"));
    actions.deleteRow(0);
    EXPECT_EQ(model.gridRow(0), QString());

    // The AV count and the arrival AV are room settings apart from the slots, so clearing the
    // slots must not reset them.
    r.setAvCount(3);
    r.setArrivalAv(2);
    actions.clearAvs();
    EXPECT_EQ(r.roomAvPropId(1, 1), "");
    EXPECT_EQ(model.gridRow(5), QString());
    EXPECT_EQ(r.avCount(), 3);
    EXPECT_EQ(r.arrivalAv(), 2);
}

} // namespace
} // namespace qo::tools
