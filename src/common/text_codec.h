// SPDX-License-Identifier: GPL-3.0-or-later
// The one codec between wire and file bytes (Windows-1252) and QString for display and input.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qo::text {

// Unicode code point of one Windows-1252 byte. The five bytes the code page leaves undefined
// (81, 8D, 8F, 90, 9D hex) map to the C1 control of the same value, so every byte round-trips.
char16_t toUnicode(unsigned char byte);

// Windows-1252 byte for a code point, or '?' when the code page has none.
char fromUnicode(char16_t ch);

QString fromWire(QByteArrayView bytes);
QByteArray toWire(QStringView text);

} // namespace qo::text
