// SPDX-License-Identifier: GPL-3.0-or-later
// The field-length character table, both ways.
#include "connection/field_length.h"

#include <algorithm>
#include <array>

namespace qo::connection {

namespace {

// kCodes[n - 1] is the character of length n.
constexpr char kCodes[kMaxCodedLength + 1] =
    "123456789"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "~!@#$%^&+=[]{}|\\/<>,.?\"_:;` "
    "\x08\x01\x02\x03\x04\x05\x06\x07\x09\x0B\x0C";
static_assert(sizeof(kCodes) == kMaxCodedLength + 1, "one character per length 1..100");

constexpr std::array<unsigned char, 256> makeDecodeTable()
{
    std::array<unsigned char, 256> table{};
    // Inverts kCodes: "A" stands at index 9, so its entry becomes 10. Characters that are not
    // listed keep 0, which makes 0 the answer for an unknown code.
    for (int n = 1; n <= kMaxCodedLength; ++n)
        table[static_cast<unsigned char>(kCodes[n - 1])] = static_cast<unsigned char>(n);
    return table;
}

constexpr std::array<unsigned char, 256> kValues = makeDecodeTable();

// These characters must stay outside the table; adding one of them to kCodes stops the build.
static_assert(kValues['0'] == 0 && kValues['-'] == 0 && kValues['\n'] == 0 && kValues['\r'] == 0);
static_assert(kValues['e'] == 40 && kValues['~'] == 62 && kValues[' '] == 89 && kValues['\x0C'] == 100);

} // namespace

char fieldLengthChar(int length)
{
    if (length < 1 || length > kMaxCodedLength)
        return '0';
    return kCodes[length - 1];
}

std::optional<char> encodeFieldLength(QByteArrayView text)
{
    // Checked here because fieldLengthChar() would answer "0" for a long text, and the receiver
    // would then take the field as empty.
    if (text.size() > kMaxCodedLength)
        return std::nullopt;
    return fieldLengthChar(static_cast<int>(text.size()));
}

int decodeFieldLength(char code)
{
    // Plain char can be signed, so without the cast a byte above 127 would index before the table.
    return kValues[static_cast<unsigned char>(code)];
}

int decodeFieldLength(QByteArrayView code)
{
    return code.isEmpty() ? 0 : decodeFieldLength(code.front());
}

std::optional<QByteArray> lengthCodedField(QByteArrayView text)
{
    const std::optional<char> code = encodeFieldLength(text);
    if (!code)
        return std::nullopt;
    QByteArray field;
    field.reserve(text.size() + 1);
    field.append(*code);
    field.append(text);
    return field;
}

CodedField splitLengthCodedField(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    // "3Annhello" gives field "Ann" and rest "hello"; "5Ann" is cut to "Ann" with an empty rest.
    // An unknown code gives an empty field, and the code character itself is still skipped.
    const qsizetype n = std::min<qsizetype>(decodeFieldLength(text.front()), text.size() - 1);
    return {text.sliced(1, n), text.sliced(1 + n)};
}

} // namespace qo::connection
