// SPDX-License-Identifier: GPL-3.0-or-later
// Text normalisers of the main window: the server name as the administration window shows it and
// two-digit numbers. Windows-1252 bytes in and out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::room {

// Every character from blank to "~" stays except "[", "\", "]" and "|"; all others become "_".
QByteArray serverFolderName(QByteArrayView text);

// n in decimal with "0" put in front until it has at least two characters.
QByteArray padNumber2(int n);

} // namespace qo::room
