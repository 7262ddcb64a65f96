// SPDX-License-Identifier: GPL-3.0-or-later
// The text normalisers of the main window: names for log lines, chat text for the speech voice,
// the server name for the administration window, and two-digit numbers. Windows-1252 bytes in and
// out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::platform {
class SpeechQueue;
}

namespace qo::room {

// Code-page characters 134, 153, 167, 169, 191 become "T", "(tm)", "S", "(c)", "?".
QByteArray speakableSymbols(QByteArrayView text);

// The speech rewrite: one pass from left to right; at each position the first rule of the table
// that matches (ignoring case) is applied and consumes what it matched, else the character is
// copied. A word rule needs a blank before the pattern and a blank or the end after it.
QByteArray makeSpeakable(QByteArrayView text);
// MakeSpeakable handed to the voice: the rewritten text joins the speech queue; returns at once.
void speak(QByteArrayView text, platform::SpeechQueue &voice);

// Every character from blank to "~" stays except "[", "\", "]" and "|"; all others become "_".
QByteArray serverFolderName(QByteArrayView text);

// n in decimal with "0" put in front until it has at least two characters.
QByteArray padNumber2(int n);

} // namespace qo::room
