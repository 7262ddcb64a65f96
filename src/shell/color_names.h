// SPDX-License-Identifier: GPL-3.0-or-later
// Colour names as the favourites and settings files store them: a named constant ("clBlack"…)
// or, for a colour without a name, "$" and eight hexadecimal digits 00BBGGRR.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <cstdint>
#include <optional>

namespace qo::shell {

// A colour value as the files hold it: 0x00BBGGRR (red in the low byte).
using ColorValue = std::uint32_t;

// The name of a colour: the constant's name when it has one, else "$" + 8 upper-case hex digits.
QByteArray colorToName(ColorValue c);

// Reads a constant's name (case-blind), "$" + hex digits, or a decimal number. Nothing for
// anything else.
std::optional<ColorValue> colorFromName(QByteArrayView name);

QColor toQColor(ColorValue c);
ColorValue fromQColor(const QColor &c);

} // namespace qo::shell
