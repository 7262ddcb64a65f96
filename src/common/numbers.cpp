// SPDX-License-Identifier: GPL-3.0-or-later
// Number readings: one scanner serves both, the whole-text reading also demands the end.
#include "common/numbers.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>

namespace qo {
namespace {

// Both readings share one pass: scanNumber steps over blanks, sign and prefix, gathers digits and
// notes in a Scan how the text ended. wholeNumber accepts that result only if all three flags
// agree, while leadingDigits takes the value as it is.
struct Scan {
    int value = 0;
    bool anyDigit = false;
    bool overflow = false;
    bool atEnd = false;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Scan scanNumber(QByteArrayView t)
{
    Scan s;
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && t[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < n && t[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        // The prefix's 0 is consumed here and doesn't count as a digit, so a bare "0x" gives -1 as
        // a whole number.
        i += 2;
    }
    std::int64_t acc = 0;
    if (hex) {
        for (; i < n && hexValue(t[i]) >= 0; ++i) {
            s.anyDigit = true;
            acc = acc * 16 + hexValue(t[i]);
            if (acc > 0xFFFFFFFFLL) {
                s.overflow = true;
                // Keeping the low 32 bits stops acc growing on long input: "$100000001" leaves 1,
                // with overflow set.
                acc &= 0xFFFFFFFFLL;
            }
        }
        auto v = static_cast<std::uint32_t>(acc);
        if (negative)
            v = 0u - v;
        s.value = static_cast<std::int32_t>(v);
    } else {
        // The negative limit is one larger, so "-2147483648" fits; widening comes first because
        // int can't hold that negation.
        const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                            : std::numeric_limits<int>::max();
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
            s.anyDigit = true;
            acc = acc * 10 + (t[i] - '0');
            if (acc > limit) {
                s.overflow = true;
                acc = limit;
            }
        }
        s.value = static_cast<int>(negative ? -acc : acc);
    }
    s.atEnd = i == n;
    return s;
}

} // namespace

int wholeNumber(QByteArrayView text)
{
    const Scan s = scanNumber(text);
    if (!s.anyDigit || !s.atEnd || s.overflow)
        return -1;
    return s.value;
}

int leadingDigits(QByteArrayView text)
{
    return scanNumber(text).value;
}

int wholeNumber(QStringView text)
{
    // The temporary Latin-1 array lives until the call returns, so the view stays valid.
    return wholeNumber(QByteArrayView(text.toLatin1()));
}

int leadingDigits(QStringView text)
{
    return leadingDigits(QByteArrayView(text.toLatin1()));
}

} // namespace qo
