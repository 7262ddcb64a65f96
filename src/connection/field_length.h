// SPDX-License-Identifier: GPL-3.0-or-later
// The one-character length code that precedes user names and other variable fields on the wire.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace qo::connection {

// Longest field a length character can code.
inline constexpr int kMaxCodedLength = 100;

// Character for a length 1..100: "1".."9" (1..9), "A".."Z" (10..35), "a".."z" (36..61), 28
// punctuation characters (62..89), then control characters 8 (90), 1..7 (91..97), 9 (98), 11 (99),
// 12 (100). Lengths 0 and above 100 give "0", which the receiver reads as 0.
char fieldLengthChar(int length);

// EncodeFieldLength: the code of text's length; "0" for an empty text. A text longer than 100
// characters cannot be coded: nullopt, so that no caller sends a line the receiver would misread.
std::optional<char> encodeFieldLength(QByteArrayView text);

// DecodeFieldLength: the value 1..100 of a length character, 0 for any character outside the table.
int decodeFieldLength(char code);
// Value of the first character of `code`; 0 for an empty code.
int decodeFieldLength(QByteArrayView code);

// A length-coded field: the length character followed by the text; nullopt over 100 characters.
std::optional<QByteArray> lengthCodedField(QByteArrayView text);

// Splits a length-coded field off the front of `text`. The field is cut at the end of `text` when
// the code promises more characters than there are; `rest` is what follows the field.
struct CodedField {
    QByteArrayView field;
    QByteArrayView rest;
};
CodedField splitLengthCodedField(QByteArrayView text);

} // namespace qo::connection
