// SPDX-License-Identifier: GPL-3.0-or-later
// Field access of the blob record.
#include "avatars/blob_record.h"

#include "common/record_bytes.h"

namespace qo::avatars {

BlobRec::BlobRec()
{
    // Default records start on this one buffer, so creating many costs no 16 KB each; QByteArray
    // makes a private copy at a record's first write.
    static const QByteArray zero(kBlobRecSize, '\0');
    m_bytes = zero;
}

std::optional<BlobRec> BlobRec::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != kBlobRecSize)
        return std::nullopt;
    return BlobRec(bytes.toByteArray());
}

PlanePixel BlobRec::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= kSide || y >= kSide)
        return kEmptyPixel;
    // Column-major: pixel (2, 3) is at 2 * 64 + 3 = 131 in each plane, so red is byte 131, green
    // 4,227, blue 8,323 and alpha 12,419.
    const qsizetype i = qsizetype(x) * kSide + y;
    const char *d = m_bytes.constData();
    return {static_cast<std::uint8_t>(d[i]), static_cast<std::uint8_t>(d[kBlobPlaneSize + i]),
            static_cast<std::uint8_t>(d[2 * kBlobPlaneSize + i]),
            static_cast<std::uint8_t>(d[3 * kBlobPlaneSize + i])};
}

void BlobRec::setPixel(int x, int y, PlanePixel p)
{
    if (x < 0 || y < 0 || x >= kSide || y >= kSide)
        return;
    const qsizetype i = qsizetype(x) * kSide + y;
    // data() detaches, so other copies of the record keep their pixels. The range test comes
    // first, so an ignored write costs no copy.
    char *d = m_bytes.data();
    d[i] = static_cast<char>(p.r);
    d[kBlobPlaneSize + i] = static_cast<char>(p.g);
    d[2 * kBlobPlaneSize + i] = static_cast<char>(p.b);
    d[3 * kBlobPlaneSize + i] = static_cast<char>(p.a);
}

void BlobRec::fillPlanes(PlanePixel p)
{
    // The four planes end at 16,384, where the ID starts, so the ID survives the fill.
    char *d = m_bytes.data();
    std::memset(d, p.r, kBlobPlaneSize);
    std::memset(d + kBlobPlaneSize, p.g, kBlobPlaneSize);
    std::memset(d + 2 * kBlobPlaneSize, p.b, kBlobPlaneSize);
    std::memset(d + 3 * kBlobPlaneSize, p.a, kBlobPlaneSize);
}

QByteArray BlobRec::id() const
{
    return rec::shortString(m_bytes.constData(), kBlobIdOffset, kBlobIdLength);
}

void BlobRec::setId(QByteArrayView id)
{
    rec::setShortString(m_bytes.data(), kBlobIdOffset, kBlobIdLength, id);
}

} // namespace qo::avatars
