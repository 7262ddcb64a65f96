// SPDX-License-Identifier: GPL-3.0-or-later
// Label routines: texts, colours and size, positions, visibility and links of the room's 64
// labels, sent to the room or set in this client's copy of the room record.
#include "connection/room_record.h"
#include "scripting/routine_adapter.h"
#include "scripting/script_writes.h"

namespace qo::scripting {

namespace {

using connection::LabelByte;
using connection::RoomRec;

// Applies to this client's copy only; the line sent to the room carries the text uncut.
constexpr int kLabelTextLength = 80; // string[80]
// Both the sent and the stored size go through this range, so 0 becomes 1 and 300 becomes 127 on
// either route.
constexpr int kMinLabelSize = 1, kMaxLabelSize = 127;

QByteArray num(qint64 v) { return QByteArray::number(v); }
// Label numbers start at 1, so 0 and negative numbers fail here too.
bool validLabel(int l) { return l >= 1 && l <= connection::kRoomTableSize; }
// Wraps instead of clamping: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
std::uint8_t lowByte(int v) { return std::uint8_t(v & 0xFF); }
int labelSize(int size) { return std::clamp(size, kMinLabelSize, kMaxLabelSize); }

void redraw(const ScriptEnv &e) { e.services().roomView().requestRedraw(); }

// The local label of a valid number, or nothing (also without a room).
RoomRec *roomFor(const ScriptEnv &e, int l)
{
    // A bad number and a missing room both give null, so the local routines need a single test for
    // both.
    return validLabel(l) ? e.services().currentRoom : nullptr;
}

void storeText(RoomRec &room, int l, const QByteArray &text)
{
    // first() must not be asked for more bytes than there are, hence the min: 100 bytes are cut to
    // 80, 5 bytes stay 5.
    room.setLabelText(l, QByteArrayView(text).first(std::min<qsizetype>(text.size(), kLabelTextLength)));
}

// A send to the room: nothing for a label outside 1..64, else the line and the redraw.
void sendLabel(const ScriptEnv &e, int l, QByteArrayView tag, const QByteArray &payload, bool withRedraw)
{
    // Tested before anything else, so a bad number causes neither a redraw nor a line.
    if (!validLabel(l))
        return;
    // Requested ahead of the send, so an exception from the send cannot skip it.
    if (withRedraw)
        redraw(e);
    sendOrRaise(e.services(), tag, payload);
}

void rSetLabelText(const ScriptEnv &e, int l, QByteArray text)
{
    // The local copy is updated first. Without a current room this step is skipped, but the line
    // below is still sent.
    if (RoomRec *room = roomFor(e, l))
        storeText(*room, l, text);
    // Label 3 with the text "Hi" goes out as "3|Hi".
    sendLabel(e, l, "[LABELTEXT=]", num(l) + '|' + text, true); // the whole text goes to the room
}

void rSetLabelTextLocal(const ScriptEnv &e, int l, QByteArray text)
{
    // The redraw sits inside the test: when nothing was stored there is nothing new to show.
    if (RoomRec *room = roomFor(e, l)) {
        storeText(*room, l, text);
        redraw(e);
    }
}

QByteArray rGetLabelText(const ScriptEnv &e, int l)
{
    // The range error comes back as the function's result, not as a raised error, so the calling
    // script runs on with this text.
    if (!validLabel(l))
        return "Label #" + num(l) + " is out of range!";
    const RoomRec *room = e.services().currentRoom;
    // No room gives an empty text, the same result as a label whose text is empty.
    return room ? room->labelText(l) : QByteArray();
}

void rSetLabelRgbazSize(const ScriptEnv &e, int l, int r, int g, int b, int a, int z, int size)
{
    // Only the size is limited; colours, alpha and Z go out as given. For label 2 the values
    // 255,0,0,128,5,200 become "2,255,0,0,128,5,127". The local record is not touched here.
    sendLabel(e, l, "[LABELRGBAS]",
              num(l) + ',' + num(r) + ',' + num(g) + ',' + num(b) + ',' + num(a) + ',' + num(z) + ',' +
                  num(labelSize(size)),
              false);
}

// The one label routine that redraws for a number outside 1..64 too.
void rSetLabelRgbazSizeLocal(const ScriptEnv &e, int l, int r, int g, int b, int a, int z, int size)
{
    if (RoomRec *room = roomFor(e, l)) {
        // The five values up to Z wrap to their low byte, while the size is clamped, so a colour
        // of 256 turns into 0 but a size of 256 into 127.
        room->setLabelByte(l, LabelByte::R, lowByte(r));
        room->setLabelByte(l, LabelByte::G, lowByte(g));
        room->setLabelByte(l, LabelByte::B, lowByte(b));
        room->setLabelByte(l, LabelByte::A, lowByte(a));
        room->setLabelByte(l, LabelByte::Z, lowByte(z));
        room->setLabelByte(l, LabelByte::Size, std::uint8_t(labelSize(size)));
    }
    redraw(e);
}

void rSetLabelXy(const ScriptEnv &e, int l, int x, int y)
{
    // Label 5 at 10,20 is sent as "5|10,20"; negative coordinates pass unchanged.
    sendLabel(e, l, "[LABEL XY =]", num(l) + '|' + num(x) + ',' + num(y), true);
}

void rSetLabelXyz(const ScriptEnv &e, int l, int x, int y, int z)
{
    sendLabel(e, l, "[LABEL XYZ=]", num(l) + '|' + num(x) + ',' + num(y) + ',' + num(z), true);
}

// X and Y keep their low 16 bits, Z its low byte.
void rSetLabelXyzLocal(const ScriptEnv &e, int l, int x, int y, int z)
{
    if (RoomRec *room = roomFor(e, l)) {
        // The step through uint16 keeps the low 16 bits and the signed cast then reads them again:
        // 40000 is stored as -25536, while -5 stays -5.
        room->setLabelX(l, std::int16_t(std::uint16_t(x)));
        room->setLabelY(l, std::int16_t(std::uint16_t(y)));
        room->setLabelByte(l, LabelByte::Z, lowByte(z));
        redraw(e);
    }
}

// Sends only; the Visible byte of the local record is written by setVisible, not by this pair.
void rShowLabel(const ScriptEnv &e, int l) { sendLabel(e, l, "[SHOW LABEL]", num(l), true); }
void rHideLabel(const ScriptEnv &e, int l) { sendLabel(e, l, "[HIDE LABEL]", num(l), true); }

// Common body of the two local visibility routines; the redraw follows only a stored change.
void setVisible(const ScriptEnv &e, int l, bool on)
{
    if (RoomRec *room = roomFor(e, l)) {
        room->setLabelByte(l, LabelByte::Visible, on ? 1 : 0);
        redraw(e);
    }
}

void rShowLabelLocal(const ScriptEnv &e, int l) { setVisible(e, l, true); }
void rHideLabelLocal(const ScriptEnv &e, int l) { setVisible(e, l, false); }

// The two link routines change no picture: no redraw.
void rSetLabelUrl(const ScriptEnv &e, int l, int url) { sendLabel(e, l, "[LABEL URL=]", num(l) + '|' + num(url), false); }

void rSetLabelUrlLocal(const ScriptEnv &e, int l, int url)
{
    // The local record holds one byte for the link, so 300 is stored as 44, whereas rSetLabelUrl
    // sends the full number.
    if (RoomRec *room = roomFor(e, l))
        room->setLabelByte(l, LabelByte::Url, lowByte(url));
}

constexpr auto L2 = Library::List2;

// Each row pairs the declaration a script sees with its handler, so the order and types of the
// parameters must agree on both sides. The handlers use the room record and the room view, which
// belong to the main thread, hence onMain throughout.
constexpr RoutineRow kRows[] = {
    onMain<&rSetLabelText>("Procedure SetLabelText(L : Integer; S : String)", L2),
    onMain<&rSetLabelTextLocal>("Procedure SetLabelTextLocal(L : Integer; S : String)", L2),
    onMain<&rGetLabelText>("Function GetLabelText(L : Integer) : String", L2),
    onMain<&rSetLabelRgbazSize>("Procedure SetLabelRGBAZSize(L,R,G,B,A,Z,Size : Integer)", L2),
    onMain<&rSetLabelRgbazSizeLocal>("Procedure SetLabelRGBAZSizeLocal(L,R,G,B,A,Z,Size : Integer)", L2),
    onMain<&rSetLabelXy>("Procedure SetLabelXY(L,X,Y : Integer)", L2),
    onMain<&rSetLabelXyz>("Procedure SetLabelXYZ(L,X,Y ,Z: Integer)", L2),
    onMain<&rSetLabelXyzLocal>("Procedure SetLabelXYZLocal(L,X,Y,Z : Integer)", L2),
    onMain<&rShowLabel>("Procedure ShowLabel(L : Integer)", L2),
    onMain<&rHideLabel>("Procedure HideLabel(L : Integer)", L2),
    onMain<&rShowLabelLocal>("Procedure ShowLabelLocal(L : Integer)", L2),
    onMain<&rHideLabelLocal>("Procedure HideLabelLocal(L : Integer)", L2),
    onMain<&rSetLabelUrl>("Procedure SetLabelURL(L,URL : Integer)", L2),
    onMain<&rSetLabelUrlLocal>("Procedure SetLabelURLLocal(L,URL : Integer)", L2),
};

} // namespace

// The table has static storage, so the returned span stays valid for the whole run of the program.
std::span<const RoutineRow> labelRoutines() { return kRows; }

} // namespace qo::scripting
