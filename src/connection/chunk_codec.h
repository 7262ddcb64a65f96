// SPDX-License-Identifier: GPL-3.0-or-later
// The byte-level codecs of file transfers: whole files as one Base64 text cut into 4096-character
// chunks, the strict decoder of received texts, and the per-block coding of media uploads.
//
// Whole-file upload of a text T of L characters: n = L div 4096 chunks of exactly 4096 characters
// (chunk k holds characters (k-1)*4096 .. k*4096-1), then a final piece with the rest, which is
// empty when L is a multiple of 4096. A 200,802-byte prop gives L = 267,736, 65 chunks and a final
// of 1,496 characters.
//
// Media block coding (before the block's own Base64), byte b to c: b + 32 for b < 224, else 255 - b;
// a c of 0, 10, 13 or 14 leaves as the two bytes 14, c + 32, so the coded block holds no NUL, LF
// or CR and 14 is the escape.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace qo::connection {

inline constexpr qsizetype kChunkChars = 4096;
inline constexpr qsizetype kMediaBlockBytes = 4096;
inline constexpr int kDefaultChunkDelayMs = 100;

// RFC 2045 alphabet with "=" padding and no line breaks.
QByteArray encodeBase64(QByteArrayView data);

// The strict reading: any character outside the alphabet, a wrong padding or a wrong length gives
// nothing. Received transfers are only written when this succeeds.
std::optional<QByteArray> decodeBase64Strict(QByteArrayView text);

// n = length div 4096.
constexpr int chunkCount(qsizetype textLength)
{
    return static_cast<int>(textLength / kChunkChars);
}

// Chunk k (1..chunkCount) of `text`; the final piece is finalPiece().
QByteArrayView chunkAt(QByteArrayView text, int k);
QByteArrayView finalPiece(QByteArrayView text);

// The decoded size of a Base64 text of `chars` characters at most (no padding counted off).
constexpr qsizetype base64Length(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

// PropChunkDelay read as the upload's chunk delay in ms: a text that is not a whole number gives
// 100, a value below 1 gives 1.
int chunkDelayMs(QByteArrayView settingText);

// The coding of one media block, and its inverse (the receiver's side, for the test server).
QByteArray codeMediaBlock(QByteArrayView block);
std::optional<QByteArray> decodeMediaBlock(QByteArrayView coded);

} // namespace qo::connection
