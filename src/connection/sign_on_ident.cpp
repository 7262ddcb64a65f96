// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-on identification block and answer text.
#include "connection/sign_on_ident.h"

#include "connection/field_length.h"

#include <algorithm>
#include <cstdint>

namespace qo::connection {

namespace {

// Lower-case letters and blanks give -1 as well, so callers must upper-case text whose letters
// should count.
int coderIndex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 10 + (c - 'A');
    return -1;
}

// Only ever lengthens: text already at or over the width comes back whole, so a caller needing an
// exact width must cut it too.
QByteArray blankFilled(QByteArray text, qsizetype width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

QByteArray identCode(QByteArrayView text, const IdentCoderTable &table)
{
    QByteArray out;
    for (char c : text) {
        const int i = coderIndex(c);
        // substr(0, 1) accepts an empty entry, which adds nothing, so the result can be shorter
        // than the text.
        if (i >= 0)
            out.append(table[static_cast<std::size_t>(i)].substr(0, 1).data(),
                       static_cast<qsizetype>(table[static_cast<std::size_t>(i)].substr(0, 1).size()));
    }
    return out;
}

QByteArray identHash(QByteArrayView text, std::string_view alphabet)
{
    // Unsigned, because signed overflow would be undefined; the sum is made signed only for
    // printing.
    std::uint32_t value = 0;
    std::uint32_t power = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Advances for characters outside the alphabet too: they add nothing but still take a
        // position. With the default alphabet "A1" gives 10 * 37 + 1 * 1369 = 1739.
        power *= 37u; // 37^(i+1), positions count from 1
        for (std::size_t j = 0; j < alphabet.size(); ++j) {
            if (alphabet[j] == text[i])
                value += static_cast<std::uint32_t>(j) * power;
        }
    }
    QByteArray out = QByteArray::number(static_cast<std::int32_t>(value));
    out.append(17, ' ');
    return out.left(16);
}

QByteArray cleanProductKey(QByteArrayView raw)
{
    QByteArray out;
    for (char c : raw) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // Tested after the upper-casing, so dashes and blanks drop out but lower-case letters
        // stay.
        if (coderIndex(c) >= 0)
            out.append(c);
    }
    return out;
}

QByteArray signOnIdent(QByteArrayView volumeText, QByteArrayView machineId, QByteArrayView productKey,
                       const SignOnIdentTables &tables)
{
    const QByteArray block16 =
        (volumeText.toByteArray() + machineId.toByteArray() + QByteArray(16, ' ')).left(16);
    QByteArray hashInput = block16;
    hashInput.append(tables.markerB.data(), static_cast<qsizetype>(tables.markerB.size()));
    hashInput.append(cleanProductKey(productKey));

    QByteArray mixed = identCode(machineId, tables.coderB);
    mixed.append(tables.markerA.data(), static_cast<qsizetype>(tables.markerA.size()));
    mixed.append(identHash(hashInput, tables.hashAlphabet));
    // With an 8-digit machine ID, 8 + 3 leaves room for 9 hash characters, so "-2147483648" goes
    // in as "-21474836".
    mixed = blankFilled(mixed, 20).left(20);

    QByteArray ident = identCode(block16, tables.coderA) + mixed + machineId.toByteArray();
    // 16 + 20 + 8 fills the width exactly; an empty machine ID gives 8 + 20 and 16 blanks.
    return blankFilled(ident, kSignOnIdentLength);
}

QByteArray signOnPlain(QByteArrayView challenge, QByteArrayView ident, QByteArrayView userName,
                       QByteArrayView password)
{
    const QByteArrayView name = userName.first(std::min<qsizetype>(userName.size(), 40));
    QByteArray plain = challenge.toByteArray();
    plain.append(ident);
    // Counts the name after its cut, so it matches the bytes that follow; the password has no
    // length and runs to the end.
    plain.append(fieldLengthChar(static_cast<int>(name.size())));
    plain.append(name);
    plain.append(password);
    return plain;
}

} // namespace qo::connection
