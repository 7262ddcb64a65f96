// SPDX-License-Identifier: GPL-3.0-or-later
// Case changes of Windows-1252 text that touch ASCII letters only: bytes above 127 are kept.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::text {

// Lower-cased, then the first character and every character after a blank upper-cased; blanks
// stay as they are ("hELLO  wORLD " gives "Hello  World ").
QByteArray titleCaseWords(QByteArrayView text);

// The first character upper-cased when it is a..z; the rest unchanged.
QByteArray capitalizeFirst(QByteArrayView text);

} // namespace qo::text
