// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII-only case changes of byte text.
#include "common/text_case.h"

namespace qo::text {

namespace {

// Bytes above 127 fall outside a..z whether char is signed or not, so they pass unchanged.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

QByteArray titleCaseWords(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    // Working in place is fine: out[i - 1] is already converted, but a case change neither makes
    // nor removes a blank.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = (i == 0 || out[i - 1] == ' ') ? upper(out[i]) : lower(out[i]);
    return out;
}

QByteArray capitalizeFirst(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    // An empty text has no first byte to write.
    if (!out.isEmpty())
        out[0] = upper(out[0]);
    return out;
}

} // namespace qo::text
