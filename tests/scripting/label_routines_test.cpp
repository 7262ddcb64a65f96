// SPDX-License-Identifier: GPL-3.0-or-later
// The label routines from a room script: the lines they send, what they store in this client's
// room record, where they redraw, and the labels outside 1..64 they leave alone.
#include "host_fixture.h"

#include <functional>

using namespace qo;
using connection::LabelByte;

namespace {

struct Case {
    const char *body;
    QByteArrayList sent;
    bool redraw;
    std::function<void(const connection::RoomRec &)> check = {};
};

} // namespace

using LabelRoutines = test::HostFixture;

TEST_F(LabelRoutines, SendStoreAndRedrawAsEachRowSays)
{
    const QByteArray longText = QByteArray("0123456789").repeated(10);
    const QByteArray setLong = "SetLabelText(2, '" + longText + "');";
    const Case cases[] = {
        // The first 80 characters stay here; the room gets the whole text.
        {setLong.constData(), {"[LABELTEXT=]2|" + longText}, true,
         [&](const connection::RoomRec &r) { EXPECT_EQ(r.labelText(2), longText.left(80)); }},
        {"SetLabelText(65, 'x'); SetLabelText(0, 'x'); SetLabelText(-3, 'x');", {}, false,
         [](const connection::RoomRec &r) { EXPECT_EQ(r.labelText(64), ""); }},
        {"SetLabelTextLocal(64, '12x');", {}, true, [](const connection::RoomRec &r) { EXPECT_EQ(r.labelText(64), "12x"); }},
        {"SetLabelTextLocal(65, 'x');", {}, false},
        {"SendData(GetLabelText(0) + '|' + GetLabelText(-3) + '|' + GetLabelText(65));",
         {"[SEND DATA ]Label #0 is out of range!|Label #-3 is out of range!|Label #65 is out of range!"}, false},
        {"SetLabelRGBAZSize(1, 255, 0, 0, 255, 10, 200); SetLabelRGBAZSize(1, 1, 2, 3, 4, 5, 0); "
         "SetLabelRGBAZSize(70, 1, 2, 3, 4, 5, 6);",
         {"[LABELRGBAS]1,255,0,0,255,10,127", "[LABELRGBAS]1,1,2,3,4,5,1"}, false},
        // Low bytes of the colours and Z; the size clamped, not cut.
        {"SetLabelRGBAZSizeLocal(3, 256, -1, 7, 300, 10, 200);", {}, true,
         [](const connection::RoomRec &r) {
             EXPECT_EQ(r.labelByte(3, LabelByte::R), 0);
             EXPECT_EQ(r.labelByte(3, LabelByte::G), 255);
             EXPECT_EQ(r.labelByte(3, LabelByte::B), 7);
             EXPECT_EQ(r.labelByte(3, LabelByte::A), 44);
             EXPECT_EQ(r.labelByte(3, LabelByte::Z), 10);
             EXPECT_EQ(r.labelByte(3, LabelByte::Size), 127);
         }},
        {"SetLabelRGBAZSizeLocal(4, 1, 1, 1, 1, 1, -9);", {}, true,
         [](const connection::RoomRec &r) { EXPECT_EQ(r.labelByte(4, LabelByte::Size), 1); }},
        // The one row that redraws for a label outside 1..64.
        {"SetLabelRGBAZSizeLocal(99, 1, 1, 1, 1, 1, 1);", {}, true},
        {"SetLabelXY(5, -3, 12);", {"[LABEL XY =]5|-3,12"}, true},
        {"SetLabelXY(0, 1, 2); SetLabelXYZ(65, 1, 2, 3); ShowLabel(0); HideLabel(65); SetLabelURL(-3, 1);", {}, false},
        {"SetLabelXYZ(5, 1, 2, 3);", {"[LABEL XYZ=]5|1,2,3"}, true},
        {"SetLabelXYZLocal(5, 70000, -1, 300);", {}, true,
         [](const connection::RoomRec &r) {
             EXPECT_EQ(std::uint16_t(r.labelX(5)), 70000 % 65536);
             EXPECT_EQ(std::uint16_t(r.labelY(5)), 65535);
             EXPECT_EQ(r.labelByte(5, LabelByte::Z), 44);
         }},
        {"SetLabelXYZLocal(0, 1, 2, 3);", {}, false},
        {"ShowLabel(7); HideLabel(7);", {"[SHOW LABEL]7", "[HIDE LABEL]7"}, true},
        {"ShowLabelLocal(7);", {}, true, [](const connection::RoomRec &r) { EXPECT_EQ(r.labelByte(7, LabelByte::Visible), 1); }},
        {"ShowLabelLocal(8); HideLabelLocal(8);", {}, true,
         [](const connection::RoomRec &r) { EXPECT_EQ(r.labelByte(8, LabelByte::Visible), 0); }},
        {"ShowLabelLocal(65); HideLabelLocal(0);", {}, false},
        // The link rows change no picture.
        {"SetLabelURL(4, 9);", {"[LABEL URL=]4|9"}, false},
        {"SetLabelURLLocal(4, 265);", {}, false, [](const connection::RoomRec &r) { EXPECT_EQ(r.labelByte(4, LabelByte::Url), 9); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        currentRoom = {};
        room.redraws = 0;
        ASSERT_TRUE(loadRoomScript(QByteArray("begin ") + c.body + " end."));
        host->runRoomScript(4, "1", "me", {});
        ASSERT_TRUE(idle());
        EXPECT_EQ(sender.taken(), c.sent);
        EXPECT_EQ(room.redraws > 0, c.redraw);
        if (c.check)
            c.check(currentRoom);
        EXPECT_TRUE(chat.lines.isEmpty()) << chat.lines.join('\n').constData();
    }
}

// A label line that cannot be written ends the run after what it stored here.
TEST_F(LabelRoutines, AnUnsentLineEndsTheRunWithTheWritersText)
{
    sender.connected = false;
    ASSERT_TRUE(loadRoomScript("begin\n SetLabelText(1, 'kept');\n SetLabelTextLocal(2, 'never');\nend."));
    host->runRoomScript(4, "1", "me", {});
    ASSERT_TRUE(idle());
    EXPECT_EQ(currentRoom.labelText(1), "kept");
    EXPECT_EQ(currentRoom.labelText(2), "");
    EXPECT_EQ(chat.lines, QByteArrayList{"[Room Script Runtime Error] : not connected in 0 at 2"});
}

// Labels are library list 2: a client script that names one fails at load.
TEST_F(LabelRoutines, AreForRoomScriptsOnly)
{
    host->runClientScript("begin SetLabelTextLocal(1, 'x'); end.", {}, {}, {});
    ASSERT_TRUE(idle());
    ASSERT_EQ(chat.lines.size(), 1);
    EXPECT_TRUE(chat.lines[0].startsWith("[Client Script Error] : Could not load data: ")) << chat.lines[0].constData();
    EXPECT_EQ(currentRoom.labelText(1), "");
}
