// SPDX-License-Identifier: GPL-3.0-or-later
// The script library's text and number routines that run on the script thread alone: the run's
// argument words, token values, time texts, random numbers and the counting routines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::scripting {

// Args(Num) over the argument string: every blank ends a word, so two blanks make an empty word;
// Num < 1 gives the word count as text, Num beyond it "". Linear in the text.
QByteArray argumentWord(QByteArrayView args, int num);

// GetByToken(I, T, S): the value after T (trimmed of characters below 33, "=" appended when
// missing) in S from character I on (1-based; all of S for I < 1), sought ignoring ASCII case;
// the value is trimmed and cut at its first blank. "" when T is not found.
QByteArray tokenValue(int from, QByteArrayView token, QByteArrayView text);

// TimeToString(T): the time of day of the date-time T (days since 30 December 1899, the time in
// the fraction) in the locale's long time format without a time zone; "" for a value that is
// not a number.
QByteArray timeOfDayText(double dateTime);

} // namespace qo::scripting
