// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's field map, its record transfers, navigators, kinds and range guards.
#include "tools/room_editor_fields.h"
#include "tools/room_editor_model.h"

#include "common/record_bytes.h"
#include "support/fakes/scripted_prompts.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace qo::tools {
namespace {

using connection::RoomRec;
using connection::SpotByte;

// Checks the table that ties each editor control to a place in the room record, then the model
// that carries values between record and controls. The field tests write through writeText and
// writeNumber and look at the raw bytes. The model tests follow a cycle: showRecord() fills the
// controls from model.room(), setText() stands for an edit, and fold() or a navigator's step()
// stores the controls. The element an edit lands in depends on the number shown for its list at
// that moment.
constexpr qsizetype spotBase(int spot)
{
    return connection::kSpotsOffset + qsizetype(spot - 1) * connection::kSpotRecSize;
}

// Control, element numbers, record offset, width in bytes (text: capacity), signed.
struct MapCase {
    const char *control;
    // index counts elements from 1. state matters to the rows for state fields and is left at 0 in
    // the others.
    int index, state;
    qsizetype offset;
    int width;
    bool isSigned;
};

// The sums show the layout. Elements count from 1, so item 3 of a list of two-byte words lies 4
// bytes in; states count from 0, so state 7 lies 14 bytes in. A text takes one byte more than its
// capacity because its length comes first: labels of 80 characters are 81 bytes apart, and URLs of
// 100 are 101 apart.
const MapCase kMap[] = {
    {"SRRoomName", 1, 0, 33, 48, false},
    {"SRRoomOwner", 1, 0, 82, 35, false},
    {"SRRoomOwnerPassword", 1, 0, 118, 12, false},
    {"SRRoomUserPassword", 1, 0, 131, 12, false},
    {"SRRoomEnterSound", 1, 0, 144, 35, false},
    {"SRRoomArrivalPropNumber", 1, 0, 180, 2, false},
    {"SRRoomImage1", 1, 0, 182, 35, false},
    {"SRRoomMovie", 1, 0, 211802, 35, false},
    {"SRRoomMovieX", 1, 0, 211838, 2, true},
    {"SRRoomMovieY", 1, 0, 211840, 2, true},
    {"SRNumberOfAVsUsed", 1, 0, 211842, 1, false},
    {"SRRoomLandingZoneZ", 1, 0, 228739, 1, false},
    {"SRRoomLandingZoneX", 1, 0, 228740, 2, true},
    {"SRRoomLandingZoneY", 1, 0, 228742, 2, true},
    {"SRRoomAccessLevel", 1, 0, 228744, 2, true},
    {"SRRoomMaxOccupants", 1, 0, 228746, 1, false},
    {"SRIsPrivateCheckBox", 1, 0, 228747 + 8, 1, false},
    {"SRHideNameCheckBox", 1, 0, 228747 + 11, 1, false},
    {"SRRoomScript", 1, 0, 228759, 35, false},
    {"RmSpotXEdit", 3, 0, spotBase(3) + 0, 2, true},
    {"RmSpotHeightEdit", 64, 0, spotBase(64) + 6, 2, true},
    {"RmSpotZEdit", 2, 0, spotBase(2) + 15, 1, false},
    {"RmSpotDefaultEdit", 2, 0, spotBase(2) + 8, 1, false},
    {"RmSpotURLTarget", 2, 0, spotBase(2) + 21, 1, false},
    {"SRSpotDontMoveCheckBox", 2, 0, spotBase(2) + 22, 1, false},
    {"RmSpotStateTarget", 5, 7, spotBase(5) + 23 + 14, 2, false},
    {"RmSpotStateDelay", 5, 53, spotBase(5) + 827 + 106, 2, false},
    {"RMSpotStateImage", 5, 1, spotBase(5) + 1431, 1, false},
    {"RMSpotStateImageX", 5, 2, spotBase(5) + 1836, 2, true},
    {"RmSpotStateImageZ", 5, 2, spotBase(5) + 2640, 2, true},
    {"SRLabelsEdit", 2, 0, 201242 + 81, 80, false},
    {"SRLabelsSEdit", 64, 0, 206426 + 64 * 7 + 63, 1, false},
    {"SRLabelsXEdit", 3, 0, 206938 + 4, 2, false},
    {"SRLabelsYEdit", 1, 0, 207066, 2, false},
    {"SRURLsEdit", 64, 0, 194778 + 63 * 101, 100, false},
    {"SRImageEdit", 2, 0, 207194 + 36, 35, false},
    {"SRMediaEdit", 2, 0, 209498 + 36, 35, false},
    {"WebURLEdit", 4, 0, 228802 + 3 * 129, 128, false},
    {"WebHEdit", 4, 0, 229318 + 24 + 6, 2, true},
};

TEST(RoomEditorFields, EachControlEditsItsFieldAtItsWidthAndSign)
{
    for (const MapCase &c : kMap) {
        SCOPED_TRACE(c.control);
        const EditorField *f = editorField(c.control);
        ASSERT_NE(f, nullptr);
        // A wrong offset ends the test here, because the checks below index the record with
        // c.offset while the writes go through the field's own offset.
        ASSERT_EQ(fieldOffset(*f, c.index, c.state), c.offset);
        RoomRec room;
        if (f->kind == FieldKind::Text) {
            EXPECT_EQ(f->width, c.width);
            // Five characters more than fit. The first byte must then hold the capacity as the
            // length, 48 for the room name, and the text must read back without the surplus.
            writeText(room, *f, c.index, QString(c.width + 5, u'x'));
            EXPECT_EQ(quint8(room.bytes()[c.offset]), c.width) << "cut to capacity";
            EXPECT_EQ(readField(room, *f, c.index, c.state), QString(c.width, u'x'));
            continue;
        }
        if (f->kind == FieldKind::Check) {
            // A check box field stores 1 for a nonzero number such as 7, not the number itself.
            writeNumber(room, *f, c.index, c.state, 7);
            EXPECT_EQ(quint8(room.bytes()[c.offset]), 1);
            continue;
        }
        // -1 fills the field's width and nothing beyond it; it shows signed or unsigned.
        writeNumber(room, *f, c.index, c.state, -1);
        for (int b = 0; b < c.width; ++b)
            EXPECT_EQ(quint8(room.bytes()[c.offset + b]), 0xFF);
        // The record starts zeroed, so zeros on both sides of the field show that the write did
        // not spill into its neighbours.
        EXPECT_EQ(room.bytes()[c.offset + c.width], '\0');
        EXPECT_EQ(room.bytes()[c.offset - 1], '\0');
        // Unsigned fields read back as the largest value of their width: (1 << 8) - 1 = 255 for
        // one byte, (1 << 16) - 1 = 65535 for two.
        const QString shown = c.isSigned ? QStringLiteral("-1") : QString::number((1 << (8 * c.width)) - 1);
        EXPECT_EQ(readField(room, *f, c.index, c.state), shown);
    }
}

TEST(RoomEditorFields, KindsBothWays)
{
    EXPECT_EQ(spotKinds().size(), 30u);
    EXPECT_EQ(kindCodeOfCaption(u"Global Switch (0/1)"), 120);
    EXPECT_EQ(kindIndexOfCode(33), 28); // "Talk In Monitor (local)"
    // List index and kind code are separate numberings: code 0 sits at index 13. An unlisted code
    // or caption gives nullopt, which cannot be mistaken for index 0 or code 0, both of them real.
    EXPECT_EQ(kindIndexOfCode(0), 13);
    EXPECT_EQ(kindIndexOfCode(5), std::nullopt);
    EXPECT_EQ(kindCodeOfCaption(u"Nothing"), std::nullopt);
}

TEST(RoomEditorFields, StrictIntegerReading)
{
    // Leading blanks, a sign and the prefixes $ and 0x are accepted; trailing characters, even a
    // single blank, and values outside 32 bits are refused. The lowest value is spelled
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    const struct {
        const char *text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12}, {" -7", -7}, {"+3", 3}, {"$1F", 31}, {"0x10", 16}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"2147483648", std::nullopt}, {"99999999999", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {"12abc", std::nullopt}, {"12 ", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(strictInteger(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(conversionError(QStringLiteral("ab")), QStringLiteral("'ab' is not a valid integer value"));
}

struct EditorFixture : ::testing::Test {
    test::ScriptedPrompts prompts;
    RoomEditorModel model{prompts};
};

using RoomEditorModelTest = EditorFixture;

TEST_F(RoomEditorModelTest, FoldThenShowKeepsEveryByte)
{
    // A random record shown and folded back changes nothing: carried bytes included.
    QByteArray bytes(RoomRec::kSize, '\0');
    auto *rng = QRandomGenerator::global();
    for (char &b : bytes)
        b = char(rng->bounded(256));
    // Text fields and the shown AV slot hold well-formed lengths; the shown kind is a known code,
    // the room kind in range, the boxes' bytes 0 or 1.
    RoomRec room = *RoomRec::fromBytes(bytes);
    for (const EditorField &f : editorFields()) {
        // Elements that are not shown need valid values too, since the whole record is compared:
        // one element for room fields, 4 for web spots, 64 for the remaining scopes.
        for (int i = 1; i <= (f.scope == FieldScope::Room ? 1 : f.scope == FieldScope::Web ? 4 : 64); ++i) {
            const qsizetype off = fieldOffset(f, i, 1);
            if (f.kind == FieldKind::Text)
                writeText(room, f, i, QStringLiteral("t%1").arg(i));
            else if (f.kind == FieldKind::Check)
                writeNumber(room, f, i, 1, rng->bounded(2));
            (void)off;
        }
    }
    // Repeating the digits gives IDs of different lengths, 1 for prop 1 and 333 for prop 3, so a
    // mix-up between grid rows would show.
    for (int prop = 1; prop <= 16; ++prop)
        room.setRoomAvPropId(1, prop, QByteArray::number(prop).repeated(prop));
    room.setSpotByte(1, SpotByte::Kind, 120);
    room.setRoomKind(2);
    model.room() = room;
    model.showRecord(7);
    EXPECT_EQ(model.text("SREditorRoomNumber"), QStringLiteral("7"));
    ASSERT_TRUE(model.fold());
    const QByteArray &after = model.room().bytes();
    // Comparing byte by byte names the first offset that differs, which leads straight to the
    // field at fault.
    for (qsizetype i = 0; i < RoomRec::kSize; ++i)
        ASSERT_EQ(after[i], room.bytes()[i]) << "offset " << i;
}

TEST_F(RoomEditorModelTest, FoldTruncatesToWidthAndStopsAtANonNumber)
{
    model.showRecord(1);
    // The field is one byte wide, so 300 is stored as 300 - 256 = 44. The fold reports no error
    // for this.
    model.setText("RmSpotZEdit", QStringLiteral("300"));
    model.setText("SRRoomLandingZoneX", QStringLiteral("-1"));
    model.setText("SRRoomName", QStringLiteral("Hall"));
    ASSERT_TRUE(model.fold());
    EXPECT_EQ(model.room().spotByte(1, SpotByte::Z), 44);
    EXPECT_EQ(model.room().landingX(), -1);

    // A non-number in the spot stops the fold there: the room fields before it are stored.
    model.setText("SRRoomName", QStringLiteral("Lobby"));
    model.setText("RmSpotTargetEdit", QStringLiteral("x1"));
    // A failed fold is not rolled back: it returns false with Lobby already in the record, so
    // false does not mean that nothing changed.
    EXPECT_FALSE(model.fold());
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("'x1' is not a valid integer value")});
    EXPECT_EQ(model.room().name(), "Lobby");
    // Empty numeric edits become "0" first.
    model.setText("RmSpotTargetEdit", QString());
    EXPECT_TRUE(model.fold());
    EXPECT_EQ(model.text("RmSpotTargetEdit"), QStringLiteral("0"));
}

TEST_F(RoomEditorModelTest, RangeGuardsRewriteOnEveryChange)
{
    // Numbers out of range are pulled to the nearest limit: 40 becomes 32 and -3 becomes 0. Text
    // that is not a number, such as 12x, stays as typed, and the room name has no guard, so its
    // 999 stays as well.
    const struct {
        const char *control, *typed, *kept;
    } cases[] = {
        {"SRNumberOfAVsUsed", "40", "32"},  {"SRNumberOfAVsUsed", "-3", "0"}, {"SRNumberOfAVsUsed", "12x", "12x"},
        {"SRRoomMaxOccupants", "25", "24"}, {"SRRoomArrivalPropNumber", "33", "32"},
        {"SRRoomLandingZoneZ", "256", "255"}, {"SRRoomName", "999", "999"},
    };
    // No fold or step is involved: setText() itself applies the guard, so the control holds the
    // limited value at once.
    for (const auto &c : cases) {
        model.setText(c.control, QString::fromLatin1(c.typed));
        EXPECT_EQ(model.text(c.control), QString::fromLatin1(c.kept)) << c.control << " " << c.typed;
    }
}

TEST_F(RoomEditorModelTest, SpotNavigatorStoresTheStateAlwaysAndTheSpotOnlyWhenItMoves)
{
    model.showRecord(1);
    // Spot 1 to 2: the spot and its state are stored, spot 2 shown with state 1.
    model.setText("RmSpotXEdit", QStringLiteral("11"));
    model.setKindIndex(*kindIndexOfCode(120));
    model.setText("RmSpotStateTarget", QStringLiteral("5"));
    ASSERT_TRUE(model.step(EditorList::Spot, +1));
    EXPECT_EQ(model.room().spotRect(1).x, 11);
    EXPECT_EQ(model.room().spotByte(1, SpotByte::Kind), 120);
    EXPECT_EQ(model.room().stateWord(1, 1, connection::StateWord::Target), 5);
    EXPECT_EQ(model.shown(EditorList::Spot), 2);

    // At 64: the state is stored and nothing else; spot 64 and its state number stay.
    model.setText(RoomEditorModel::numberLabel(EditorList::Spot), QStringLiteral("64"));
    model.setText(RoomEditorModel::numberLabel(EditorList::State), QStringLiteral("3"));
    model.setText("RmSpotXEdit", QStringLiteral("99"));
    model.setText("RmSpotStateDelay", QStringLiteral("8"));
    ASSERT_TRUE(model.step(EditorList::Spot, +1));
    EXPECT_EQ(model.room().stateWord(64, 3, connection::StateWord::Delay), 8);
    EXPECT_EQ(model.room().spotRect(64).x, 0);
    EXPECT_EQ(model.shown(EditorList::Spot), 64);
    EXPECT_EQ(model.shown(EditorList::State), 3);
}

TEST_F(RoomEditorModelTest, UnknownKindShowsNoEntryAndKeepsItsCode)
{
    // Code 5 has no list entry, so the index is -1 and cannot be turned back into a code. Storing
    // the spot must therefore leave the record's 5 alone. Spot 2 has a listed kind, so coming back
    // to spot 1 also has to clear a real selection.
    model.room().setSpotByte(1, SpotByte::Kind, 5);
    model.room().setSpotByte(2, SpotByte::Kind, 33);
    model.showRecord(1);
    EXPECT_EQ(model.kindIndex(), -1);
    ASSERT_TRUE(model.step(EditorList::Spot, +1));
    EXPECT_EQ(model.room().spotByte(1, SpotByte::Kind), 5);
    EXPECT_EQ(model.kindIndex(), *kindIndexOfCode(33));
    ASSERT_TRUE(model.step(EditorList::Spot, -1));
    EXPECT_EQ(model.kindIndex(), -1) << "not the last spot's entry";
}

TEST_F(RoomEditorModelTest, ListNavigatorsAtTheirLimits)
{
    model.room().setUrl(1, "one");
    // Slot 32 is filled before the record is shown, so that wrapping down from slot 1 has
    // something recognisable to display.
    model.room().setRoomAvPropId(32, 1, "ABCDEF");
    model.showRecord(1);
    // State 53: stored and shown again.
    model.setText(RoomEditorModel::numberLabel(EditorList::State), QStringLiteral("53"));
    model.setText("RmSpotStateValue", QStringLiteral("9"));
    // An empty numeric edit must not make the step fail as a non-number would.
    model.setText("RmSpotStateImageZ", QString());
    ASSERT_TRUE(model.step(EditorList::State, +1));
    EXPECT_EQ(model.shown(EditorList::State), 53);
    EXPECT_EQ(model.room().stateByte(1, 53, connection::StateByte::Value), 9);
    // URL wraps: 1 down to 64, 64 up to 1, each stored with the blank after "rm#" removed.
    model.setText("SRURLsEdit", QStringLiteral("RM#  7"));
    ASSERT_TRUE(model.step(EditorList::Url, -1));
    EXPECT_EQ(model.room().url(1), "RM#7");
    EXPECT_EQ(model.shown(EditorList::Url), 64);
    ASSERT_TRUE(model.step(EditorList::Url, +1));
    EXPECT_EQ(model.text("SRURLsEdit"), QStringLiteral("RM#7"));
    // The fold keeps the blank.
    model.setText("SRURLsEdit", QStringLiteral("rm# 12"));
    ASSERT_TRUE(model.fold());
    EXPECT_EQ(model.room().url(1), "rm# 12");
    // AV slot 1 down wraps to 32 and stores slot 1.
    model.setGridRow(0, QStringLiteral("0123456789ABCDEF"));
    ASSERT_TRUE(model.step(EditorList::AvSlot, -1));
    EXPECT_EQ(model.room().roomAvPropId(1, 1), "0123456789ABCDEF");
    EXPECT_EQ(model.gridRow(0), QStringLiteral("ABCDEF"));
    // Label, picture and web spot at a limit store nothing.
    model.setText("SRLabelsEdit", QStringLiteral("no"));
    model.setText("SRImageEdit", QStringLiteral("pic.png"));
    model.setText("WebURLEdit", QStringLiteral("http://x"));
    // These lists do not wrap as the URL and AV slot lists do. A step down from 1 goes nowhere,
    // yet returns true, because reaching a limit is not an error.
    ASSERT_TRUE(model.step(EditorList::Label, -1));
    ASSERT_TRUE(model.step(EditorList::Image, -1));
    ASSERT_TRUE(model.step(EditorList::Web, -1));
    EXPECT_EQ(model.room().labelText(1), "");
    EXPECT_EQ(model.room().imageName(1), "");
    EXPECT_EQ(model.room().webUrl(1), "");
    // Away from the limit they store.
    ASSERT_TRUE(model.step(EditorList::Web, +1));
    EXPECT_EQ(model.room().webUrl(1), "http://x");
    EXPECT_EQ(model.shown(EditorList::Web), 2);
}

} // namespace
} // namespace qo::tools
