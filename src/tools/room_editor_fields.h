// SPDX-License-Identifier: GPL-3.0-or-later
// Which room editor control edits which byte range of the room record, the spot kind table, and
// the strict number reading the editor's stores use.
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

namespace qo::tools {

// What the element number of a row counts: a room field has none; the others take the shown
// spot, spot and state, label, URL, picture, media entry or web spot.
enum class FieldScope { Room, Spot, State, Label, Url, Image, Media, Web };

enum class FieldKind {
    Text,       // string[width]: one length byte, then `width` bytes; cut to capacity
    Signed16,   // low 16 bits, shown signed
    Unsigned16, // low 16 bits, shown unsigned
    Byte,       // low 8 bits
    Check,      // a box: byte 1 when ticked, 0 when not
};

struct EditorField {
    const char *control; // the object name of the edit or box
    FieldScope scope;
    // Room: the record offset. Spot, State: the offset in the 3,038-byte spot record (a state's
    // entry adds state × its width). The tables: the offset of entry 1, each next entry `stride`
    // bytes on.
    qsizetype offset;
    qsizetype stride;
    FieldKind kind;
    int width; // Text: capacity
};

// Every control that edits a record field, once.
std::span<const EditorField> editorFields();
const EditorField *editorField(QByteArrayView control);

// The record offset of a row for its element numbers (index 1-based, state 0..200); -1 when an
// index is outside its table.
qsizetype fieldOffset(const EditorField &f, int index, int state = 0);
// The field as the control shows it: decimal text, the text through the codec, "1"/"0" for a box.
QString readField(const connection::RoomRec &room, const EditorField &f, int index, int state = 0);
// Stores a shown value; numbers and boxes have been read already.
void writeNumber(connection::RoomRec &room, const EditorField &f, int index, int state, int value);
void writeText(connection::RoomRec &room, const EditorField &f, int index, const QString &text);

// The kind list in its order: caption and the code stored in a spot's Kind byte.
struct SpotKind {
    const char *caption;
    int code;
};
std::span<const SpotKind> spotKinds();
// The list index showing a code; nothing for a code outside the table.
std::optional<int> kindIndexOfCode(int code);
// The code of a caption; nothing for a caption not in the list.
std::optional<int> kindCodeOfCaption(QStringView caption);

// The strict reading of a typed number: optional blanks, an optional sign, decimal digits (or a
// "$" / "0x" hexadecimal number) and nothing after them, within 32 bits. Anything else gives
// nothing, and the caller shows conversionError(text).
std::optional<int> strictInteger(QStringView text);
QString conversionError(const QString &text); // "'%s' is not a valid integer value"

} // namespace qo::tools
