// SPDX-License-Identifier: GPL-3.0-or-later
// The room definition lines byte for byte, their refusals, the identifier and the paced upload.
#include "tools/room_definition_lines.h"
#include "tools/room_upload.h"

#include "connection/transfer_display.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_sender.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace qo::tools {
namespace {

using connection::RoomRec;

// Checks how a room record becomes tagged text lines and how those lines are uploaded.
// definitionLines yields 71 lines, each marked to be sent or not, and definitionRefusal names the
// first text found that would break a line. RoomUpload takes a record, sends the marked lines on a
// timer and ends with a closing line. Manual timers and recording fakes let the tests step through
// the pacing and read each line and status.
QByteArray times(QByteArrayView s, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Keeps the order of the lines, so index 0 is the head and index 1 the first part or spot that
// differs from its template.
std::vector<DefinitionLine> sentLines(const RoomRec &room)
{
    std::vector<DefinitionLine> out;
    for (const DefinitionLine &l : definitionLines(room))
        if (l.send)
            out.push_back(l);
    return out;
}

TEST(RoomDefinitionLines, AnEmptyRoomSendsOnlyItsHead)
{
    RoomRec room;
    room.setUid("U1");
    room.setName("Hall|A");
    room.setLandingX(-1);
    room.setFlag(connection::RoomFlag::Lockable, true);
    room.setOwnerPassword("op");
    const auto lines = definitionLines(room);
    ASSERT_EQ(lines.size(), 71u);
    // Index 0 is the head, 1 to 6 are the parts and 7 to 70 the 64 spots, which makes 71. A spot's
    // tag number is the spot plus 10, so spot 1 is 011 and spot 64 is 074.
    EXPECT_EQ(lines[7].tag, "[RMULBIT011]");
    EXPECT_EQ(lines[70].tag, "[RMULBIT074]");
    const auto sent = sentLines(room);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tag, "[RMUL START]");
    // The name comes last, so the bar inside it cannot be taken for a field border. Lockable is
    // the ninth of the twelve flag letters.
    EXPECT_EQ(sent[0].payload, "U1||0||0|0|-1|0|0|0|0|" + times("|0|0|0|0|", 4) + "NNNNNNNNYNNN" + "||op|||Hall|A");
}

TEST(RoomDefinitionLines, PartsAndSpotsAreSentWhenTheyDifferFromTheirTemplates)
{
    // The props of 32 room AVs with 16 each make 512 fields, split over two lines of 256; the AV
    // count ends the first and the arrival AV the second.
    const QByteArray emptyAvs = times("|", 256);
    struct Case {
        const char *what;
        void (*fill)(RoomRec &);
        const char *tag;
        QByteArray body;
    };
    // A spot line has 15 fields for the spot and 10 for each of its 201 states, 2025 in all, hence
    // the 2024 zeros after a single changed first field.
    const Case cases[] = {
        {"AV count 1", [](RoomRec &r) { r.setAvCount(1); }, "[RMULBIT001]", emptyAvs + "1"},
        {"arrival AV 3", [](RoomRec &r) { r.setArrivalAv(3); }, "[RMULBIT002]", emptyAvs + "3"},
        {"a visible empty label", [](RoomRec &r) { r.setLabelByte(1, connection::LabelByte::Visible, 1); },
         "[RMULBIT004]", "|Y|0|0|0|0|0|0|0|0|0|" + times("|N|0|0|0|0|0|0|0|0|0|", 63)},
        {"spot 7 that does not move", [](RoomRec &r) { r.setSpotByte(7, connection::SpotByte::DontMove, 1); },
         "[RMULBIT017]", "Y|" + times("0|", 2024)},
        {"a spot at x -20", [](RoomRec &r) { r.setSpotRect(2, {-20, 0, 0, 0}); }, "[RMULBIT012]",
         "N|-20|" + times("0|", 2023)},
        {"picture 64", [](RoomRec &r) { r.setImageName(64, "p.png"); }, "[RMULBIT005]", times("|", 63) + "p.png|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RoomRec room;
        room.setUid("ID");
        c.fill(room);
        const auto sent = sentLines(room);
        // Exactly two lines: the head goes out in any case, and one changed field marks only the
        // line that holds it.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].tag, c.tag);
        EXPECT_EQ(sent[1].payload, "ID|" + c.body);
    }
}

TEST(RoomDefinitionLines, AFullRoomsLinesMatchTheirGoldenDigest)
{
    // Every field set from its position: the 71 lines' digest pins the layout byte for byte.
    RoomRec room;
    room.setUid("00ABCDEF271226083000123");
    room.setNumber(65535);
    room.setName("Full");
    room.setAccessLevel(-5);
    room.setAvCount(32);
    room.setArrivalAv(32);
    for (int i = 1; i <= 64; ++i) {
        room.setUrl(i, "u" + QByteArray::number(i));
        room.setLabelText(i, "l" + QByteArray::number(i));
        // Label positions are written unsigned, so -1 for label 1 appears as 65535 below, while a
        // spot's -2 keeps its sign.
        room.setLabelX(i, std::int16_t(-i));
        room.setImageName(i, "i" + QByteArray::number(i));
        room.setMediaName(i, "m" + QByteArray::number(i));
        room.setSpotWord(i, std::uint16_t(60000 + i));
        room.setSpotRect(i, {std::int16_t(-i), std::int16_t(i), 3, 4});
        for (int s = 0; s <= 200; ++s) {
            // The largest delay is 200 * 300 = 60000, which still fits in 16 unsigned bits.
            room.setStateWord(i, s, connection::StateWord::Delay, std::uint16_t(s * 300));
            room.setStateCoord(i, s, connection::StateCoord::ImageZ, std::int16_t(-s));
        }
    }
    for (int av = 1; av <= 32; ++av)
        for (int p = 1; p <= 16; ++p)
            room.setRoomAvPropId(av, p, QByteArray::number(av * 100 + p));
    const auto lines = definitionLines(room);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int sent = 0;
    for (const DefinitionLine &l : lines) {
        EXPECT_TRUE(l.send);
        sent += l.send;
        // Tags, payloads and line ends are hashed in order, so a moved line changes the digest as
        // surely as a changed field. A deliberate change of layout needs a new expected value.
        hash.addData(l.tag + l.payload + "\r\n");
    }
    EXPECT_EQ(sent, 71);
    EXPECT_TRUE(lines[4].payload.startsWith("00ABCDEF271226083000123|l1|N|0|65535|0|0|0|0|0|0|0|l2|"));
    EXPECT_TRUE(lines[8].payload.startsWith("00ABCDEF271226083000123|N|-2|2|3|4|0|0|0|0|0|0|0|0|0|60002|0|0|0|0|"
                                            "0|0|0|0|0|0|0|0|0|300|0|0|0|0|0|-1|"));
    EXPECT_EQ(hash.result().toHex().left(16), QByteArray("5c468f3d0877f107")) << "golden digest";
}

TEST(RoomDefinitionLines, TextsThatWouldBreakTheLinesAreRefusedByFieldAndElement)
{
    struct Case {
        void (*fill)(RoomRec &);
        const char *named;
    };
    // The text with a zero byte is built with its length, since a plain literal would end at that
    // byte.
    const Case cases[] = {
        {[](RoomRec &r) { r.setOwner("a|b"); }, "the Owner"},
        {[](RoomRec &r) { r.setName("a\rb"); }, "the Name"},
        {[](RoomRec &r) { r.setUrl(5, "x|y"); }, "URL 5"},
        {[](RoomRec &r) { r.setLabelText(9, QByteArray("a\0b", 3)); }, "the text of label 9"},
        {[](RoomRec &r) { r.setRoomAvPropId(3, 2, "A\nB"); }, "prop 2 of room AV 3"},
        {[](RoomRec &r) { r.setWebUrl(4, "h|"); }, "the URL of web spot 4"},
    };
    for (const Case &c : cases) {
        RoomRec room;
        c.fill(room);
        const auto refused = definitionRefusal(room);
        ASSERT_TRUE(refused.has_value()) << c.named;
        EXPECT_TRUE(refused->contains(QString::fromLatin1(c.named))) << refused->toStdString();
    }
    RoomRec fine;
    // A bar is allowed in the name, though not in the owner or a URL; a line break is refused in
    // the name as well.
    fine.setName("Bar | Grill");
    EXPECT_EQ(definitionRefusal(fine), std::nullopt);
}

QDateTime fixedTime()
{
    return QDateTime(QDate(2026, 12, 27), QTime(8, 30, 0, 123));
}

class RecordingDisplay : public connection::TransferDisplay {
public:
    void setGauge(int progress, bool visible) override
    {
        gauge = progress;
        shown = visible;
    }
    void setGaugeMaximum(int) override {}
    void setStatus(const QByteArray &text) override { status = text; }
    // Stays -1 until setGauge is called; only the latest value is kept.
    int gauge = -1;
    bool shown = false;
    QByteArray status;
};

TEST(RoomUpload, IdentifiersAreTheSerialAndTheTimeAndTwoInARowDiffer)
{
    // The serial in capitals, then day, month and two-digit year, the time, and the milliseconds:
    // 8 + 6 + 6 + 3 = 23 characters.
    EXPECT_EQ(makeRoomUid("00abcdef", fixedTime()), "00ABCDEF271226083000123");
    test::RecordingSender sender;
    test::ManualTimers timers;
    RecordingDisplay display;
    RoomUpload upload(sender, timers, display);
    // The clock stands still, so both identifiers are made in the same millisecond and must differ
    // by other means.
    upload.setClock(&fixedTime);
    const QByteArray a = upload.nextUid("00ABCDEF"), b = upload.nextUid("00ABCDEF");
    EXPECT_EQ(a.size(), 23);
    EXPECT_NE(a, b);
}

TEST(RoomUpload, LinesGoOutTwentyMillisecondsApartFromOneSnapshot)
{
    test::RecordingSender sender;
    test::ManualTimers timers;
    RecordingDisplay display;
    RoomUpload upload(sender, timers, display);
    RoomRec room;
    room.setUid("UID1");
    room.setUrl(1, "a");
    room.setSpotByte(3, connection::SpotByte::DontMove, 1);
    ASSERT_TRUE(upload.start(room));
    EXPECT_TRUE(upload.running());
    EXPECT_FALSE(upload.start(room)) << "one run at a time";
    // The first line goes out inside start itself, before any timer fires.
    ASSERT_EQ(sender.lines.size(), 1);
    EXPECT_TRUE(sender.lines[0].startsWith("[RMUL START]UID1|"));
    EXPECT_EQ(display.status, "Room Def UL: 1 of 71");
    timers.advance(19);
    EXPECT_EQ(sender.lines.size(), 1);
    timers.advance(1);
    ASSERT_EQ(sender.lines.size(), 2);
    EXPECT_TRUE(sender.lines[1].startsWith("[RMULBIT003]UID1|a|"));
    timers.advance(20);
    ASSERT_EQ(sender.lines.size(), 3);
    EXPECT_TRUE(sender.lines[2].startsWith("[RMULBIT013]UID1|Y|"));
    EXPECT_EQ(display.status, "Room Def UL: 5 of 71"); // line 1, one part, spots 1 to 3
    // The gauge runs in thousandths with integer division: 5000 / 71 gives 70.
    EXPECT_EQ(display.gauge, 5 * 1000 / 71);
    timers.advance(20);
    ASSERT_EQ(sender.lines.size(), 4);
    EXPECT_EQ(sender.lines[3], "[RMULBITEND]UID1");
    // The unsent spots take no time of their own but are counted: 1 head, 1 part and 64 spots make
    // 66. The five unsent parts are not counted.
    EXPECT_EQ(display.status, "Room Def UL: 66 of 71");
    EXPECT_FALSE(display.shown);
    EXPECT_FALSE(upload.running());
}

TEST(RoomUpload, AFailedWriteStopsWithoutTheClosingLine)
{
    test::RecordingSender sender;
    test::ManualTimers timers;
    RecordingDisplay display;
    RoomUpload upload(sender, timers, display);
    RoomRec room;
    room.setUid("UID2");
    room.setUrl(1, "a");
    ASSERT_TRUE(upload.start(room));
    // The first line is already out, so the failure hits the next write, when the pending timer
    // fires.
    sender.connected = false;
    timers.runAll();
    EXPECT_EQ(sender.lines.size(), 1);
    EXPECT_FALSE(upload.running());
    EXPECT_TRUE(display.shown) << "the gauge stays until the next transfer";
    // With the sender working again, a timer left behind by the stopped run would show up as an
    // extra line.
    sender.connected = true;
    timers.runAll();
    EXPECT_EQ(sender.lines.size(), 1) << "no [RMULBITEND]";
}

} // namespace
} // namespace qo::tools
