// SPDX-License-Identifier: GPL-3.0-or-later
// The prop record (current 224 x 224 layout and the older 150 x 150 one) held as raw bytes.
//
// Current layout, 200,802 bytes, little-endian, no padding:
//   0       R plane  224 x 224, column-major: pixel (x, y) at x * 224 + y
//   50176   G plane
//   100352  B plane
//   150528  A plane (0 transparent, 255 opaque)
//   200704  TalkX TalkY ThinkX ThinkY StickyX StickyY NameY   one byte each, prop pixels
//   200711  ID       string[28]   ("0000000000000000" is the blank prop)
//   200740  Name     string[30]
//   200771  Creator  string[16]
//   200788  Date     string[6]    "ddmmyy"
//   200795  Delay    byte
//   200796  reserved byte         (255 in the blank prop of a new set)
//   200797  GridPos  byte         (0 frame, 1..9 tile of a 3 x 3 AV, 5 single prop)
//   200798  reserved 4 bytes
//
// Old layout, 90,098 bytes: planes of 150 x 150 at 0, 22500, 45000, 67500; the seven anchors at
// 90000; ID 90007, Name 90036, Creator 90067, Date 90084; Delay 90091; reserved 90092 and
// 90093..90096; GridPos 90097 (the last byte).
//
// Memory: a record is a QByteArray, which is implicitly shared. Copies of a prop (the same prop
// worn by several users, the saved AV kept across a room change) share one buffer until one of
// them is changed; a setter detaches only that copy. Const accessors never detach.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

namespace qo::avatars {

inline constexpr int kPropSide = 224;
inline constexpr qsizetype kPropPlaneSize = kPropSide * kPropSide; // 50,176
inline constexpr qsizetype kPropRecSize = 200802;
inline constexpr int kOldPropSide = 150;
inline constexpr qsizetype kOldPropPlaneSize = kOldPropSide * kOldPropSide; // 22,500
inline constexpr qsizetype kOldPropRecSize = 90098;
// Old pixel (x, y) lands on new pixel (x + 37, y + 37); the anchors move by the same amount.
inline constexpr int kOldPropOffset = 37;
inline constexpr char kBlankPropId[] = "0000000000000000";
inline constexpr int kPropIdLength = 28; // the ID field: a length byte and 28 characters

enum class Plane { R = 0, G = 1, B = 2, A = 3 };

// The seven anchor bytes, in record order.
enum class Anchor { TalkX = 0, TalkY, ThinkX, ThinkY, StickyX, StickyY, NameY };

// One pixel of a plane picture: red, green, blue, alpha.
struct PlanePixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const PlanePixel &, const PlanePixel &) = default;
};

// The empty pixel: transparent, with a green colour channel.
inline constexpr PlanePixel kEmptyPixel{0, 255, 0, 0};

// Fields shared by both layouts, addressed by their offsets.
struct PropLayout {
    int side;
    qsizetype size;
    qsizetype anchors; // offset of TalkX
    qsizetype id, name, creator, date, delay, reserved1, reserved4, gridPos;
};
inline constexpr PropLayout kPropLayout{kPropSide, kPropRecSize, 200704, 200711, 200740, 200771,
                                        200788, 200795, 200796, 200798, 200797};
inline constexpr PropLayout kOldPropLayout{kOldPropSide, kOldPropRecSize, 90000, 90007, 90036, 90067,
                                           90084, 90091, 90092, 90093, 90097};

// A prop record of one of the two layouts. `Layout` fixes the sizes and offsets.
template <const PropLayout &L>
class BasicPropRec {
public:
    static constexpr int kSide = L.side;
    static constexpr qsizetype kSize = L.size;

    // All bytes zero. Every default record shares one zero buffer.
    BasicPropRec();
    // A record from exactly kSize bytes; nothing for any other size.
    static std::optional<BasicPropRec> fromBytes(QByteArrayView bytes);

    const QByteArray &bytes() const { return m_bytes; }
    const char *planeData(Plane p) const { return m_bytes.constData() + static_cast<int>(p) * kSide * kSide; }
    char *planeData(Plane p) { return m_bytes.data() + static_cast<int>(p) * kSide * kSide; }

    // x and y in 0..kSide-1; out of range reads the empty pixel and writes nothing.
    PlanePixel pixel(int x, int y) const;
    void setPixel(int x, int y, PlanePixel p);
    void fillPlanes(PlanePixel p);

    std::uint8_t anchor(Anchor a) const;
    void setAnchor(Anchor a, std::uint8_t v);
    QByteArray id() const;
    void setId(QByteArrayView id); // cut to 28
    QByteArray name() const;
    void setName(QByteArrayView name); // cut to 30
    QByteArray creator() const;
    void setCreator(QByteArrayView creator); // cut to 16
    QByteArray date() const;
    void setDate(QByteArrayView date); // cut to 6
    std::uint8_t delay() const;
    void setDelay(std::uint8_t v);
    std::uint8_t reservedByte() const; // the byte after Delay
    void setReservedByte(std::uint8_t v);
    std::array<std::uint8_t, 4> reservedTail() const;
    void setReservedTail(const std::array<std::uint8_t, 4> &v);
    std::uint8_t gridPos() const;
    void setGridPos(std::uint8_t v);

    bool sharesStorageWith(const BasicPropRec &o) const { return m_bytes.constData() == o.m_bytes.constData(); }
    friend bool operator==(const BasicPropRec &a, const BasicPropRec &b) { return a.m_bytes == b.m_bytes; }

private:
    explicit BasicPropRec(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

using PropRec = BasicPropRec<kPropLayout>;       // TPropRec
using OldPropRec = BasicPropRec<kOldPropLayout>; // TOldPropRec

extern template class BasicPropRec<kPropLayout>;
extern template class BasicPropRec<kOldPropLayout>;

// The full old-to-new conversion: empty pixels, the old picture at (+37, +37), anchors + 37 as
// bytes (so 250 wraps to 31), strings copied, Delay, the reserved bytes and GridPos mapped.
PropRec upgradeOldProp(const OldPropRec &old);

// The marker colour (1, 0, 0) with any alpha is what the editing tools paint with; loads that
// feed the editor turn it into red 2. Returns how many pixels changed.
int applyMarkerRule(PropRec &rec);
int applyMarkerRule(OldPropRec &rec);

// The blank ID as every empty prop slot holds it.
inline bool isBlankPropId(QByteArrayView id)
{
    return id == QByteArrayView(kBlankPropId);
}

} // namespace qo::avatars
