// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-on answer: the 44-character identification block and the plain text the answer cipher
// encrypts. Every byte is fixed by the protocol; the server checks the block's form.
//
// SignOnIdent, 44 characters:
//   0..    IdentCoderA(Block16)                      16 characters, fewer for a short machine ID
//   ..     first 20 of IdentCoderB(machine ID) + marker A + IdentHash(Block16 + marker B +
//          product key), blank-filled to 20
//   ..     the machine ID, 8 upper-case hex digits (or what there is)
//   ..44   blanks when the parts come to fewer than 44
// Block16 is the first 16 characters of volume text + machine ID + 16 blanks.
#pragma once

#include "connection/sign_on_defaults.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qo::connection {

inline constexpr int kSignOnIdentLength = 44;

// The constants client and server share; settings with the defaults of sign_on_defaults.h.
struct SignOnIdentTables {
    std::string_view markerA = kDefaultIdentMarkerA;
    std::string_view markerB = kDefaultIdentMarkerB;
    IdentCoderTable coderA = kDefaultIdentCoderA;
    IdentCoderTable coderB = kDefaultIdentCoderB;
    std::string_view hashAlphabet = kDefaultIdentHashAlphabet;
};

// Each "0".."9" and "A".."Z" of `text` appends its table entry; every other byte appends nothing.
QByteArray identCode(QByteArrayView text, const IdentCoderTable &table);

// Sum over positions i (from 1) of index(alphabet, text[i]) x 37^i in wrapping 32-bit arithmetic,
// printed signed, then cut to 16 characters after 17 blanks are appended.
QByteArray identHash(QByteArrayView text, std::string_view alphabet);

// The product key as the block uses it: upper-cased, only "0".."9" and "A".."Z" kept.
QByteArray cleanProductKey(QByteArrayView raw);

// SignOnIdent from the volume text (8 hex digits), the machine ID (8 hex digits, may be empty)
// and the raw product key (may be empty).
QByteArray signOnIdent(QByteArrayView volumeText, QByteArrayView machineId, QByteArrayView productKey,
                       const SignOnIdentTables &tables = {});

// Challenge + SignOnIdent + EncodeFieldLength(name) + name + password. A name over 40
// characters is cut to 40, as the configuration record holds it.
QByteArray signOnPlain(QByteArrayView challenge, QByteArrayView ident, QByteArrayView userName,
                       QByteArrayView password);

} // namespace qo::connection
