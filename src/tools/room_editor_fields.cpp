// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's field map and kind table.
#include "tools/room_editor_fields.h"

#include "common/record_bytes.h"
#include "common/text_codec.h"

#include <cstdint>
#include <limits>

namespace qo::tools {

namespace {

using FS = FieldScope;
using FK = FieldKind;

// Connects the names of the room editor's controls to places in the raw room record. A caller
// takes a row from the field table and passes it with an element index, and where needed a state,
// to the read and write functions, which all find their byte through fieldOffset(). An offset of
// -1 means no such element: reads then give an empty text and writes do nothing. A second table
// pairs spot kind captions with the codes kept in the record, and strictInteger() turns typed text
// into numbers without accepting leftovers.
constexpr qsizetype kFlags = 228747;
// The 64 label texts from 201242, 81 bytes apart, end here. Eight arrays of 64 bytes follow and
// end at 206938, where the X coordinates begin.
constexpr qsizetype kLabelBytes = 206426;
// The four web URLs from 228802, 129 bytes apart, end here. X, Y, W and H follow as arrays of four
// 16-bit values, hence the steps of 8 in the table.
constexpr qsizetype kWebCoords = 229318;

// Record layout: connection/room_record.h.
constexpr EditorField kFields[] = {
    {"SRRoomName", FS::Room, 33, 0, FK::Text, 48},
    {"SRRoomOwner", FS::Room, 82, 0, FK::Text, 35},
    {"SRRoomOwnerPassword", FS::Room, 118, 0, FK::Text, 12},
    {"SRRoomUserPassword", FS::Room, 131, 0, FK::Text, 12},
    {"SRRoomEnterSound", FS::Room, 144, 0, FK::Text, 35},
    {"SRRoomArrivalPropNumber", FS::Room, 180, 0, FK::Unsigned16, 2},
    {"SRRoomImage1", FS::Room, 182, 0, FK::Text, 35},
    {"SRRoomMovie", FS::Room, 211802, 0, FK::Text, 35},
    {"SRRoomMovieX", FS::Room, 211838, 0, FK::Signed16, 2},
    {"SRRoomMovieY", FS::Room, 211840, 0, FK::Signed16, 2},
    {"SRNumberOfAVsUsed", FS::Room, 211842, 0, FK::Byte, 1},
    {"SRRoomLandingZoneZ", FS::Room, 228739, 0, FK::Byte, 1},
    {"SRRoomLandingZoneX", FS::Room, 228740, 0, FK::Signed16, 2},
    {"SRRoomLandingZoneY", FS::Room, 228742, 0, FK::Signed16, 2},
    {"SRRoomAccessLevel", FS::Room, 228744, 0, FK::Signed16, 2},
    {"SRRoomMaxOccupants", FS::Room, 228746, 0, FK::Byte, 1},
    // The flag bytes in record order; byte 7 has no box and is carried.
    {"SRIsGateCheckBox", FS::Room, kFlags + 0, 0, FK::Check, 1},
    {"SRIsJailCheckBox", FS::Room, kFlags + 1, 0, FK::Check, 1},
    {"SRIsPropRoom", FS::Room, kFlags + 2, 0, FK::Check, 1},
    {"SRIsHiddenCheckBox", FS::Room, kFlags + 3, 0, FK::Check, 1},
    {"SRIsStaffCheckBox", FS::Room, kFlags + 4, 0, FK::Check, 1},
    {"SRIsOwnerCheckBox", FS::Room, kFlags + 5, 0, FK::Check, 1},
    {"SRIsMemberCheckBox", FS::Room, kFlags + 6, 0, FK::Check, 1},
    {"SRIsPrivateCheckBox", FS::Room, kFlags + 8, 0, FK::Check, 1},
    {"SRForceSmallCheckBox", FS::Room, kFlags + 9, 0, FK::Check, 1},
    {"SRMovieOnCheckBox", FS::Room, kFlags + 10, 0, FK::Check, 1},
    {"SRHideNameCheckBox", FS::Room, kFlags + 11, 0, FK::Check, 1},
    {"SRRoomScript", FS::Room, 228759, 0, FK::Text, 35},
    {"RoomKindComboBox", FS::Room, 229352, 0, FK::Byte, 1},
    // Spot fields, within the spot record.
    {"RmSpotXEdit", FS::Spot, 0, 0, FK::Signed16, 2},
    {"RmSpotYEdit", FS::Spot, 2, 0, FK::Signed16, 2},
    {"RmSpotWidthEdit", FS::Spot, 4, 0, FK::Signed16, 2},
    {"RmSpotHeightEdit", FS::Spot, 6, 0, FK::Signed16, 2},
    {"RmSpotDefaultEdit", FS::Spot, 8, 0, FK::Byte, 1},
    {"RmSpotTargetEdit", FS::Spot, 10, 0, FK::Byte, 1},
    {"SpotKindComboBox", FS::Spot, 11, 0, FK::Byte, 1},
    {"RMSpotClickAVNumber", FS::Spot, 12, 0, FK::Byte, 1},
    {"RmSpotTargetValueEdit", FS::Spot, 14, 0, FK::Byte, 1},
    {"RmSpotZEdit", FS::Spot, 15, 0, FK::Byte, 1},
    {"RmSpotURLTarget", FS::Spot, 21, 0, FK::Byte, 1},
    {"SRSpotDontMoveCheckBox", FS::Spot, 22, 0, FK::Check, 1},
    // The shown state's entry of each state array.
    {"RmSpotStateTarget", FS::State, 23, 2, FK::Unsigned16, 2},
    {"RmSpotStateURLNumber", FS::State, 425, 1, FK::Byte, 1},
    {"RmSpotStateValue", FS::State, 626, 1, FK::Byte, 1},
    {"RmSpotStateDelay", FS::State, 827, 2, FK::Unsigned16, 2},
    {"RMSpotStateMedia", FS::State, 1229, 1, FK::Byte, 1},
    {"RMSpotStateImage", FS::State, 1430, 1, FK::Byte, 1},
    {"RmSpotStateAVNumber", FS::State, 1631, 1, FK::Byte, 1},
    {"RMSpotStateImageX", FS::State, 1832, 2, FK::Signed16, 2},
    {"RMSpotStateImageY", FS::State, 2234, 2, FK::Signed16, 2},
    {"RmSpotStateImageZ", FS::State, 2636, 2, FK::Signed16, 2},
    // The shown label: its text, then eight byte arrays of 64 and the two coordinate arrays.
    {"SRLabelsEdit", FS::Label, 201242, 81, FK::Text, 80},
    {"SRLabelIsVisibleCheckBox", FS::Label, kLabelBytes + 64 * 0, 1, FK::Check, 1},
    {"SRLabelsURLNumber", FS::Label, kLabelBytes + 64 * 1, 1, FK::Byte, 1},
    {"SRLabelsREdit", FS::Label, kLabelBytes + 64 * 2, 1, FK::Byte, 1},
    {"SRLabelsGEdit", FS::Label, kLabelBytes + 64 * 3, 1, FK::Byte, 1},
    {"SRLabelsBEdit", FS::Label, kLabelBytes + 64 * 4, 1, FK::Byte, 1},
    {"SRLabelsAEdit", FS::Label, kLabelBytes + 64 * 5, 1, FK::Byte, 1},
    {"SRLabelsZEdit", FS::Label, kLabelBytes + 64 * 6, 1, FK::Byte, 1},
    {"SRLabelsSEdit", FS::Label, kLabelBytes + 64 * 7, 1, FK::Byte, 1},
    {"SRLabelsXEdit", FS::Label, 206938, 2, FK::Unsigned16, 2},
    {"SRLabelsYEdit", FS::Label, 207066, 2, FK::Unsigned16, 2},
    {"SRURLsEdit", FS::Url, 194778, 101, FK::Text, 100},
    {"SRImageEdit", FS::Image, 207194, 36, FK::Text, 35},
    {"SRMediaEdit", FS::Media, 209498, 36, FK::Text, 35},
    {"WebURLEdit", FS::Web, 228802, 129, FK::Text, 128},
    {"WebXEdit", FS::Web, kWebCoords + 0, 2, FK::Signed16, 2},
    {"WebYEdit", FS::Web, kWebCoords + 8, 2, FK::Signed16, 2},
    {"WebWEdit", FS::Web, kWebCoords + 16, 2, FK::Signed16, 2},
    {"WebHEdit", FS::Web, kWebCoords + 24, 2, FK::Signed16, 2},
};

// The order gives the index that kindIndexOfCode() returns, while the record stores the code.
// Entries can therefore move without changing saved rooms, but a code has to fit the single byte
// of the kind field, and captions must stay distinct to be found again.
constexpr SpotKind kKinds[] = {
    {"Door (Req Ctrl)", 1},
    {"Teleport (no Ctrl)", 2},
    {"Loop Anim", 10},
    {"Slide Anim", 11},
    {"Local Switch (0/1)", 20},
    {"Global Switch (0/1)", 120},
    {"Local Incrementor", 21},
    {"Global Incrementor", 121},
    {"Local Decrementor", 22},
    {"Global Decrementor", 122},
    {"Local Randomizer", 23},
    {"Global Randomizer", 123},
    {"Lock", 3},
    {"Spot", 0},
    {"JoyStick Activator", 201},
    {"Counter to Label", 202},
    {"Name to Label (local)", 203},
    {"Dir to Labels (local)", 204},
    {"Bevel", 211},
    {"Sunken", 212},
    {"Horizontal Rule", 213},
    {"Delayed Loop Anim", 12},
    {"Delayed Slide Anim", 13},
    {"Web Spot Refresh", 231},
    {"State URL Launcher", 124},
    {"Dimmed Section", 125},
    {"Talk Out Monitor", 31},
    {"Talk Out Monitor (local)", 32},
    {"Talk In Monitor (local)", 33},
    {"Playing Card", 220},
};

// The highest index a scope accepts. For a state field the index is still the spot; the state is a
// separate argument with its own check.
int tableSize(FieldScope scope)
{
    switch (scope) {
    case FS::Room: return 1;
    case FS::Spot:
    case FS::State: return connection::kSpotCount;
    case FS::Web: return connection::kWebSpotCount;
    default: return connection::kRoomTableSize;
    }
}

} // namespace

// The table is static, so this span and the pointers from editorField() stay valid for the whole
// run.
std::span<const EditorField> editorFields()
{
    return kFields;
}

// Names must match exactly, including case, and the table mixes "RmSpot" with "RMSpot":
// "RmSpotStateMedia" finds nothing. The result is null then, so test it before use.
const EditorField *editorField(QByteArrayView control)
{
    for (const EditorField &f : kFields)
        if (control == QByteArrayView(f.control))
            return &f;
    return nullptr;
}

// Indexes count from 1 and states from 0. A room field exists once, so its index and state are
// ignored, even when out of range.
qsizetype fieldOffset(const EditorField &f, int index, int state)
{
    if (f.scope == FS::Room)
        return f.offset;
    if (index < 1 || index > tableSize(f.scope))
        return -1;
    if (f.scope == FS::Spot || f.scope == FS::State) {
        // The state is checked for plain spot fields too, although only state fields use it in the
        // sum.
        if (!connection::RoomRec::validState(state))
            return -1;
        const qsizetype spot = connection::kSpotsOffset + qsizetype(index - 1) * connection::kSpotRecSize;
        // For RmSpotStateDelay and state 3 this is 827 + 3 * 2 = 833 bytes into the spot's record.
        return spot + f.offset + (f.scope == FS::State ? state * f.stride : 0);
    }
    // URL 3, for example, is at 194778 + 2 * 101 = 194980.
    return f.offset + qsizetype(index - 1) * f.stride;
}

// An empty result can mean an empty text field as well as an element that does not exist; numbers
// and check boxes give at least one character when it does.
QString readField(const connection::RoomRec &room, const EditorField &f, int index, int state)
{
    const qsizetype off = fieldOffset(f, index, state);
    if (off < 0)
        return {};
    const char *b = room.bytes().constData();
    // Signedness comes from the table: two bytes of FF read as "-1" in a Signed16 field and
    // "65535" in an Unsigned16 one. For a check box, any value but zero reads as "1".
    switch (f.kind) {
    case FK::Text: return text::fromWire(rec::shortString(b, off, f.width));
    case FK::Signed16: return QString::number(rec::i16(b, off));
    case FK::Unsigned16: return QString::number(rec::u16(b, off));
    case FK::Byte: return QString::number(rec::u8(b, off));
    case FK::Check: return rec::u8(b, off) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

// Range checks are up to the caller, as the value is cut to the width of the field: 300 in a Byte
// field is stored as 44. A -1 in a Signed16 field keeps its bits and reads back as -1.
void writeNumber(connection::RoomRec &room, const EditorField &f, int index, int state, int value)
{
    const qsizetype off = fieldOffset(f, index, state);
    if (off < 0 || f.kind == FK::Text)
        return;
    char *b = room.data();
    switch (f.kind) {
    case FK::Signed16:
    case FK::Unsigned16: rec::setU16(b, off, static_cast<std::uint16_t>(value)); return;
    case FK::Byte: rec::setU8(b, off, static_cast<std::uint8_t>(value)); return;
    case FK::Check: rec::setU8(b, off, value ? 1 : 0); return;
    case FK::Text: return;
    }
}

// Takes no state because no state field in the table is a text. The text is encoded first, since
// field widths count wire bytes and not QString characters.
void writeText(connection::RoomRec &room, const EditorField &f, int index, const QString &text)
{
    const qsizetype off = fieldOffset(f, index);
    if (off < 0 || f.kind != FK::Text)
        return;
    rec::setShortString(room.data(), off, f.width, text::toWire(text));
}

std::span<const SpotKind> spotKinds()
{
    return kKinds;
}

// Code 3, "Lock", gives index 12. A record can hold a code that is not in the table, and the
// result is empty then.
std::optional<int> kindIndexOfCode(int code)
{
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        if (kKinds[i].code == code)
            return i;
    return std::nullopt;
}

// The caption has to match in full, with case and brackets.
std::optional<int> kindCodeOfCaption(QStringView caption)
{
    for (const SpotKind &k : kKinds)
        if (caption == QLatin1StringView(k.caption))
            return k.code;
    return std::nullopt;
}

// Accepts leading spaces, one sign and then decimal digits, or hexadecimal ones after "$" or "0x".
// Anything after the digits refuses the whole text, even a space: " -12" gives -12 and "12 " gives
// nothing.
std::optional<int> strictInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // The prefix is looked for after the sign, so "-$10" is -16.
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // 64 bits leave room for one more digit after the limit test below: a value that passed is at
    // most 4294967295, and 16 times that plus 15 still fits.
    std::int64_t value = 0;
    qsizetype digits = 0;
    for (; i < n; ++i, ++digits) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        value = value * base + d;
        if (value > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
            return std::nullopt;
    }
    // Without the digit count, an empty text, a lone "-" or a bare "$" would pass as zero.
    if (digits == 0 || i != n)
        return std::nullopt;
    // "$FFFFFFFF" thus gives -1, while the decimal 4294967295 fails the range test below.
    if (base == 16 && !negative) // a hexadecimal number fills the 32 bits as it stands
        return static_cast<int>(static_cast<std::uint32_t>(value));
    // Negated before the range test, so that -2147483648 is accepted although 2147483648 is not.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The message for a text that strictInteger() refused, quoted as it was typed, spaces included.
QString conversionError(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace qo::tools
