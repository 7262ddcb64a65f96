// SPDX-License-Identifier: GPL-3.0-or-later
// The blob (sprite picture) record held as raw bytes.
//
// 16,417 bytes: R, G, B, A planes of 64 x 64 at 0, 4096, 8192, 12288, column-major (pixel (x, y)
// at x * 64 + y); ID string[32] at 16384. The ID "0000000000.blb" with zero planes is the empty
// picture. Shared by copy like PropRec: a QByteArray detached only when written.
#pragma once

#include "avatars/prop_record.h"

namespace qo::avatars {

inline constexpr int kBlobSide = 64;
inline constexpr qsizetype kBlobPlaneSize = kBlobSide * kBlobSide;
inline constexpr qsizetype kBlobRecSize = 16417;
inline constexpr qsizetype kBlobIdOffset = 16384;
inline constexpr int kBlobIdLength = 32;
inline constexpr char kEmptyBlobId[] = "0000000000.blb";

class BlobRec {
public:
    static constexpr int kSide = kBlobSide;
    static constexpr qsizetype kSize = kBlobRecSize;

    BlobRec(); // all zero, one shared buffer
    static std::optional<BlobRec> fromBytes(QByteArrayView bytes);

    const QByteArray &bytes() const { return m_bytes; }
    PlanePixel pixel(int x, int y) const;
    void setPixel(int x, int y, PlanePixel p);
    void fillPlanes(PlanePixel p);
    QByteArray id() const;
    void setId(QByteArrayView id); // cut to 32

    friend bool operator==(const BlobRec &a, const BlobRec &b) { return a.m_bytes == b.m_bytes; }

private:
    explicit BlobRec(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

} // namespace qo::avatars
