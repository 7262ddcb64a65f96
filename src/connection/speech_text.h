// SPDX-License-Identifier: GPL-3.0-or-later
// The text normalisers of talk: sender names for log lines and chat text for the speech voice.
// Windows-1252 bytes in and out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::connection {

// Code-page characters 134, 153, 167, 169, 191 become "T", "(tm)", "S", "(c)", "?".
QByteArray speakableSymbols(QByteArrayView text);

// The speech rewrite: one pass from left to right; at each position the first rule of the table
// that matches (ignoring case) is applied and consumes what it matched, else the character is
// copied. A word rule needs a blank before the pattern and a blank or the end after it.
QByteArray makeSpeakable(QByteArrayView text);

} // namespace qo::connection
