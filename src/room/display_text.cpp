// SPDX-License-Identifier: GPL-3.0-or-later
// Text normalisers of the main window (see display_text.h).
#include "room/display_text.h"

namespace qo::room {

QByteArray serverFolderName(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = u >= 32 && u <= 126 && c != '[' && c != '\\' && c != ']' && c != '|';
        out += keep ? c : '_';
    }
    return out;
}

QByteArray padNumber2(int n)
{
    QByteArray s = QByteArray::number(n);
    while (s.size() < 2)
        s.prepend('0');
    return s;
}

} // namespace qo::room
