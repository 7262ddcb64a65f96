// SPDX-License-Identifier: GPL-3.0-or-later
// Field access of the two prop layouts, the old-to-new upgrade and the marker rule.
#include "avatars/prop_record.h"

#include "common/record_bytes.h"

namespace qo::avatars {

namespace {

// Reads and writes the fields of a prop record in place, inside one byte buffer. Offsets come from
// the layout passed as template argument, so the same bodies serve the 224 and the 150 side.
// Setters go through data(), which detaches a buffer shared with another record; getters use
// constData() and leave the sharing alone. upgradeOldProp turns an old record into a current one,
// pixels through the accessors and the other fields as raw bytes. The marker rule runs on either
// layout.
constexpr int kIdLength = kPropIdLength;
constexpr int kNameLength = 30;
constexpr int kCreatorLength = 16;
constexpr int kDateLength = 6;

// The static is local to each instantiation, so there is one zero buffer per record size, built on
// first use. A default record then costs a reference, not a 200,802-byte allocation, until its
// first setter.
template <qsizetype Size>
const QByteArray &zeroRecord()
{
    static const QByteArray zero(Size, '\0');
    return zero;
}

} // namespace

// All zero means transparent black pixels, which is not kEmptyPixel (green 255); call fillPlanes
// where that is wanted.
template <const PropLayout &L>
BasicPropRec<L>::BasicPropRec() : m_bytes(zeroRecord<L.size>())
{
}

// The length is the only thing checked, so a short read from a file ends here as nullopt.
// toByteArray makes a deep copy, and the record does not depend on the caller's memory afterwards.
template <const PropLayout &L>
std::optional<BasicPropRec<L>> BasicPropRec<L>::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    return BasicPropRec(bytes.toByteArray());
}

template <const PropLayout &L>
PlanePixel BasicPropRec<L>::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= kSide || y >= kSide)
        return kEmptyPixel;
    // Worked for side 224: pixel (2, 3) has i = 2 * 224 + 3 = 451, so red is at 451, green at
    // 50627, blue at 100803 and alpha at 150979.
    const qsizetype i = qsizetype(x) * kSide + y;
    const char *d = m_bytes.constData();
    constexpr qsizetype plane = qsizetype(kSide) * kSide;
    return {static_cast<std::uint8_t>(d[i]), static_cast<std::uint8_t>(d[plane + i]),
            static_cast<std::uint8_t>(d[2 * plane + i]), static_cast<std::uint8_t>(d[3 * plane + i])};
}

template <const PropLayout &L>
void BasicPropRec<L>::setPixel(int x, int y, PlanePixel p)
{
    // Each coordinate needs its own check: (0, 224) would give i = 224, which is pixel (1, 0), and
    // larger values would run into the next plane.
    if (x < 0 || y < 0 || x >= kSide || y >= kSide)
        return;
    const qsizetype i = qsizetype(x) * kSide + y;
    char *d = m_bytes.data();
    constexpr qsizetype plane = qsizetype(kSide) * kSide;
    d[i] = static_cast<char>(p.r);
    d[plane + i] = static_cast<char>(p.g);
    d[2 * plane + i] = static_cast<char>(p.b);
    d[3 * plane + i] = static_cast<char>(p.a);
}

template <const PropLayout &L>
void BasicPropRec<L>::fillPlanes(PlanePixel p)
{
    constexpr qsizetype plane = qsizetype(kSide) * kSide;
    char *d = m_bytes.data();
    std::memset(d, p.r, plane);
    std::memset(d + plane, p.g, plane);
    std::memset(d + 2 * plane, p.b, plane);
    std::memset(d + 3 * plane, p.a, plane);
}

// The enum value is the byte distance from TalkX, so the order of Anchor must stay the order in
// the record.
template <const PropLayout &L>
std::uint8_t BasicPropRec<L>::anchor(Anchor a) const
{
    return rec::u8(m_bytes.constData(), L.anchors + static_cast<int>(a));
}

template <const PropLayout &L>
void BasicPropRec<L>::setAnchor(Anchor a, std::uint8_t v)
{
    rec::setU8(m_bytes.data(), L.anchors + static_cast<int>(a), v);
}

// Generates a getter and setter for one string field. `length` counts characters only; the stored
// field has a length byte in front, so the 28-character ID at 200711 takes 29 bytes and ends right
// before Name at 200740.
#define QO_PROP_STRING(getter, setter, offset, length)                                                \
    template <const PropLayout &L>                                                                    \
    QByteArray BasicPropRec<L>::getter() const                                                        \
    {                                                                                                 \
        return rec::shortString(m_bytes.constData(), L.offset, length);                               \
    }                                                                                                 \
    template <const PropLayout &L>                                                                    \
    void BasicPropRec<L>::setter(QByteArrayView v)                                                    \
    {                                                                                                 \
        rec::setShortString(m_bytes.data(), L.offset, length, v);                                     \
    }

QO_PROP_STRING(id, setId, id, kIdLength)
QO_PROP_STRING(name, setName, name, kNameLength)
QO_PROP_STRING(creator, setCreator, creator, kCreatorLength)
QO_PROP_STRING(date, setDate, date, kDateLength)
#undef QO_PROP_STRING

template <const PropLayout &L>
std::uint8_t BasicPropRec<L>::delay() const
{
    return rec::u8(m_bytes.constData(), L.delay);
}
template <const PropLayout &L>
void BasicPropRec<L>::setDelay(std::uint8_t v)
{
    rec::setU8(m_bytes.data(), L.delay, v);
}
template <const PropLayout &L>
std::uint8_t BasicPropRec<L>::reservedByte() const
{
    return rec::u8(m_bytes.constData(), L.reserved1);
}
template <const PropLayout &L>
void BasicPropRec<L>::setReservedByte(std::uint8_t v)
{
    rec::setU8(m_bytes.data(), L.reserved1, v);
}
template <const PropLayout &L>
std::array<std::uint8_t, 4> BasicPropRec<L>::reservedTail() const
{
    std::array<std::uint8_t, 4> v{};
    for (int i = 0; i < 4; ++i)
        v[static_cast<std::size_t>(i)] = rec::u8(m_bytes.constData(), L.reserved4 + i);
    return v;
}
template <const PropLayout &L>
void BasicPropRec<L>::setReservedTail(const std::array<std::uint8_t, 4> &v)
{
    for (int i = 0; i < 4; ++i)
        rec::setU8(m_bytes.data(), L.reserved4 + i, v[static_cast<std::size_t>(i)]);
}
template <const PropLayout &L>
std::uint8_t BasicPropRec<L>::gridPos() const
{
    return rec::u8(m_bytes.constData(), L.gridPos);
}
template <const PropLayout &L>
void BasicPropRec<L>::setGridPos(std::uint8_t v)
{
    rec::setU8(m_bytes.data(), L.gridPos, v);
}

// The header declares both instantiations extern and the bodies are visible only here, so these
// lines supply them to the rest of the program. They must follow the member definitions, and
// another layout would need its own pair.
template class BasicPropRec<kPropLayout>;
template class BasicPropRec<kOldPropLayout>;

PropRec upgradeOldProp(const OldPropRec &old)
{
    PropRec rec;
    // The old picture covers 37..186 on both axes. Without this fill the 37-pixel border around it
    // would keep the zero bytes of a default record.
    rec.fillPlanes(kEmptyPixel);
    for (int x = 0; x < kOldPropSide; ++x)
        for (int y = 0; y < kOldPropSide; ++y)
            rec.setPixel(x + kOldPropOffset, y + kOldPropOffset, old.pixel(x, y));
    for (int a = 0; a < 7; ++a) {
        const auto anchor = static_cast<Anchor>(a);
        rec.setAnchor(anchor, static_cast<std::uint8_t>(old.anchor(anchor) + kOldPropOffset));
    }
    // Strings are copied as stored, length byte and all n bytes, so bytes past the text survive.
    const char *src = old.bytes().constData();
    QByteArray bytes = rec.bytes();
    char *dst = bytes.data();
    // One copy covers ID, Name, Creator and Date because they lie equally spaced in both layouts:
    // 90091 - 90007 and 200795 - 200711 are both 84 bytes.
    std::memcpy(dst + kPropLayout.id, src + kOldPropLayout.id, kOldPropLayout.delay - kOldPropLayout.id);
    dst[kPropLayout.delay] = src[kOldPropLayout.delay];
    dst[kPropLayout.reserved1] = src[kOldPropLayout.reserved1];
    // The tail and GridPos change places between the layouts (GridPos comes last in the old one,
    // before the tail in the current one), so they cannot join a block copy.
    std::memcpy(dst + kPropLayout.reserved4, src + kOldPropLayout.reserved4, 4);
    dst[kPropLayout.gridPos] = src[kOldPropLayout.gridPos];
    return *PropRec::fromBytes(bytes);
}

namespace {

// Scans through a const pointer, so a record without marker pixels keeps sharing its buffer. Alpha
// is not touched, and a second run returns 0.
template <class Rec>
int markerRule(Rec &rec)
{
    constexpr qsizetype plane = qsizetype(Rec::kSide) * Rec::kSide;
    const char *c = rec.bytes().constData();
    int changed = 0;
    for (qsizetype i = 0; i < plane; ++i) {
        if (c[i] == 1 && c[plane + i] == 0 && c[2 * plane + i] == 0) {
            rec.planeData(Plane::R)[i] = 2; // detaches once, then writes in place
            // The write may have moved the record to a new buffer; `c` would otherwise still point
            // into the old one.
            c = rec.bytes().constData();
            ++changed;
        }
    }
    return changed;
}

} // namespace

int applyMarkerRule(PropRec &rec)
{
    return markerRule(rec);
}

int applyMarkerRule(OldPropRec &rec)
{
    return markerRule(rec);
}

} // namespace qo::avatars
