// SPDX-License-Identifier: GPL-3.0-or-later
// The two readings of numbers that payloads, files and settings use.
#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace qo {

// Whole-text reading: optional leading blanks, an optional sign, decimal digits or a "$"/"0x"
// hexadecimal number, and nothing after it. Anything else, an empty text and a value outside
// 32 bits give -1.
int wholeNumber(QByteArrayView text);
int wholeNumber(QStringView text);

// Leading-digits reading: skips leading blanks, takes an optional sign and a "$"/"0x" prefix, and
// gives the value of the digits before the first other character (0 when there are none). Decimal
// values saturate at the 32-bit range; hexadecimal ones wrap into it, as an Integer would.
int leadingDigits(QByteArrayView text);
int leadingDigits(QStringView text);

} // namespace qo
