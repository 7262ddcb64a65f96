// SPDX-License-Identifier: GPL-3.0-or-later
// The room definition record (TRoomRec, 229,439 bytes) held as raw bytes, and its cache file
// Cache/<UID>.qor. Offsets below are the file format; every field is little-endian, unaligned.
//
//   0       Number          u16            182     Image           string[35]
//   2       UID             string[30]     218     Spots[1..64]    TSpotRec, 3,038 bytes each
//   33      Name            string[48]     194650  SpotWords[1..64] u16
//   82      Owner           string[35]     194778  URLs[1..64]     string[100]
//   118     OwnerPassword   string[12]     201242  LabelTexts      string[80] x 64
//   131     UserPassword    string[12]     206426  LabelVisible, LabelURL#, R, G, B, A, Z, Size:
//   144     EnterSound      string[35]             eight byte arrays of 64, in this order
//   180     ArrivalAV       u16            206938  LabelX, 207066 LabelY   i16 x 64
//   207194  Images[64] string[35]          209498  Media[64] string[35]
//   211802  Movie string[35]; 211838 MovieX, MovieY i16; 211842 AVCount u8
//   211843  AVs: 32 AVs x 16 IDs string[32] (528 bytes an AV)
//   228739  LandingZ u8; 228740 LandingX, LandingY i16 (-1 random); 228744 AccessLevel i16
//   228746  MaxOccupants u8; 228747 twelve flag bytes; 228759 Script string[35]
//   228795  a string[6]; 228802 WebURL[4] string[128]; 229318 WebX, WebY, WebW, WebH i16 x 4 each
//   229350  2 reserved; 229352 RoomKind u8; 229353 86 reserved
//
// TSpotRec (offsets within the spot): 0 X, Y, W, H i16; 8 DefaultState; 9 State; 10 Target;
// 11 Kind; 12 ClickAV; 13 a byte; 14 TargetValue; 15 Z; 16 five reserved; 21 URLTarget;
// 22 DontMove; then per state 0..200: 23 StateTarget u16, 425 StateURL# u8, 626 StateValue u8,
// 827 StateDelay u16, 1229 StateMedia# u8, 1430 StateImage# u8, 1631 StateAV# u8,
// 1832 StateImageX, 2234 StateImageY, 2636 StateImageZ i16.
//
// The record holds the room's passwords: cache files are written 0600 and the passwords never
// logged.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace qo::connection {

inline constexpr qsizetype kSpotRecSize = 3038;
inline constexpr qsizetype kSpotsOffset = 218;
inline constexpr int kSpotCount = 64;
inline constexpr int kMaxState = 200;
inline constexpr int kRoomTableSize = 64; // URLs, labels, images, media
inline constexpr int kRoomAvCount = 32;
inline constexpr int kRoomAvProps = 16;
inline constexpr int kWebSpotCount = 4;
inline constexpr char kRoomCacheExtension[] = ".qor";

enum class SpotByte : int {
    DefaultState = 8, State = 9, Target = 10, Kind = 11, ClickAv = 12, Unnamed13 = 13, TargetValue = 14,
    Z = 15, UrlTarget = 21, DontMove = 22,
};
enum class StateWord : int { Target = 23, Delay = 827 };                                   // unsigned
enum class StateByte : int { Url = 425, Value = 626, Media = 1229, Image = 1430, Av = 1631 };
enum class StateCoord : int { ImageX = 1832, ImageY = 2234, ImageZ = 2636 };               // signed

enum class LabelByte : int { Visible = 0, Url = 1, R = 2, G = 3, B = 4, A = 5, Z = 6, Size = 7 };

enum class RoomFlag : int {
    Gate = 0, Jail, PropRoom, Hidden, StaffRoom, Owners, Members, Unnamed, Lockable, SmallAvs, Vid, Unlisted,
};

enum class WebCoord : int { X = 0, Y = 1, W = 2, H = 3 };

struct SpotRect {
    std::int16_t x = 0, y = 0, w = 0, h = 0;
};

class RoomRec {
public:
    static constexpr qsizetype kSize = 229439;

    RoomRec(); // all zero
    static std::optional<RoomRec> fromBytes(QByteArrayView bytes); // exactly 229,439
    const QByteArray &bytes() const { return m_bytes; }
    // The bytes for writers that address fields through a table of offsets (the room editor's
    // field map); the size stays kSize.
    char *data() { return m_bytes.data(); }

    std::uint16_t number() const;
    void setNumber(std::uint16_t v);
    QByteArray uid() const;
    void setUid(QByteArrayView v);
    QByteArray name() const;
    void setName(QByteArrayView v);
    QByteArray owner() const;
    void setOwner(QByteArrayView v);
    QByteArray ownerPassword() const;
    void setOwnerPassword(QByteArrayView v);
    QByteArray userPassword() const;
    void setUserPassword(QByteArrayView v);
    QByteArray enterSound() const;
    void setEnterSound(QByteArrayView v);
    std::uint16_t arrivalAv() const;
    void setArrivalAv(std::uint16_t v);
    QByteArray image() const;
    void setImage(QByteArrayView v);

    // Spots: spot 1..64, state 0..200. Out-of-range reads give 0 and writes do nothing.
    static bool validSpot(int spot) { return spot >= 1 && spot <= kSpotCount; }
    static bool validState(int state) { return state >= 0 && state <= kMaxState; }
    SpotRect spotRect(int spot) const;
    void setSpotRect(int spot, SpotRect r);
    std::uint8_t spotByte(int spot, SpotByte f) const;
    void setSpotByte(int spot, SpotByte f, std::uint8_t v);
    std::uint16_t stateWord(int spot, int state, StateWord f) const;
    void setStateWord(int spot, int state, StateWord f, std::uint16_t v);
    std::uint8_t stateByte(int spot, int state, StateByte f) const;
    void setStateByte(int spot, int state, StateByte f, std::uint8_t v);
    std::int16_t stateCoord(int spot, int state, StateCoord f) const;
    void setStateCoord(int spot, int state, StateCoord f, std::int16_t v);
    std::uint16_t spotWord(int spot) const;
    void setSpotWord(int spot, std::uint16_t v);
    // The raw 3,038 bytes of a spot; empty for an invalid index.
    QByteArray spotBytes(int spot) const;
    void clearSpot(int spot);

    // Indexes read from the record, checked: nothing when 0 or out of range.
    std::optional<int> stateImageIndex(int spot, int state) const; // into images(), 1..64
    std::optional<int> stateMediaIndex(int spot, int state) const; // into media(), 1..64
    std::optional<int> stateUrlIndex(int spot, int state) const;   // into url(), 1..64
    std::optional<int> stateTargetSpot(int spot, int state) const; // 1..64
    std::optional<int> stateAvIndex(int spot, int state) const;    // room AV 1..32
    std::optional<int> spotUrlIndex(int spot) const;               // URLTarget, 1..64
    std::optional<int> labelUrlIndex(int label) const;             // 1..64
    static std::optional<int> checkedIndex(int value, int limit);  // value in 1..limit

    // Tables 1..64.
    QByteArray url(int i) const;
    void setUrl(int i, QByteArrayView v);
    QByteArray labelText(int i) const;
    void setLabelText(int i, QByteArrayView v);
    std::uint8_t labelByte(int i, LabelByte f) const;
    void setLabelByte(int i, LabelByte f, std::uint8_t v);
    std::int16_t labelX(int i) const;
    void setLabelX(int i, std::int16_t v);
    std::int16_t labelY(int i) const;
    void setLabelY(int i, std::int16_t v);
    QByteArray imageName(int i) const;
    void setImageName(int i, QByteArrayView v);
    QByteArray mediaName(int i) const;
    void setMediaName(int i, QByteArrayView v);

    QByteArray movie() const;
    void setMovie(QByteArrayView v);
    std::int16_t movieX() const;
    void setMovieX(std::int16_t v);
    std::int16_t movieY() const;
    void setMovieY(std::int16_t v);

    // Room AVs: av 1..32, prop 1..16. AVCount reads clamped to 0..32.
    int avCount() const;
    void setAvCount(std::uint8_t v);
    QByteArray roomAvPropId(int av, int prop) const;
    void setRoomAvPropId(int av, int prop, QByteArrayView id);

    std::uint8_t landingZ() const;
    void setLandingZ(std::uint8_t v);
    std::int16_t landingX() const;
    void setLandingX(std::int16_t v);
    std::int16_t landingY() const;
    void setLandingY(std::int16_t v);
    std::int16_t accessLevel() const;
    void setAccessLevel(std::int16_t v);
    std::uint8_t maxOccupants() const;
    void setMaxOccupants(std::uint8_t v);
    bool flag(RoomFlag f) const;
    std::uint8_t flagByte(RoomFlag f) const;
    void setFlag(RoomFlag f, bool on);
    QByteArray script() const;
    void setScript(QByteArrayView v);
    QByteArray scriptText6() const;
    void setScriptText6(QByteArrayView v);
    QByteArray webUrl(int i) const; // 1..4
    void setWebUrl(int i, QByteArrayView v);
    std::int16_t webCoord(int i, WebCoord c) const;
    void setWebCoord(int i, WebCoord c, std::int16_t v);
    std::uint8_t roomKind() const;
    void setRoomKind(std::uint8_t v);

    friend bool operator==(const RoomRec &a, const RoomRec &b) { return a.m_bytes == b.m_bytes; }

private:
    explicit RoomRec(QByteArray b) : m_bytes(std::move(b)) {}
    static qsizetype spotOffset(int spot) { return kSpotsOffset + qsizetype(spot - 1) * kSpotRecSize; }
    QByteArray m_bytes;
};

// The cache path of a room UID: Cache/<UID>.qor through the one name validator; nothing when the
// UID is refused. `cacheFolder` empty means AppDir's "Cache".
std::optional<QString> roomCachePath(QByteArrayView uid, const QString &cacheFolder = {});

// Reads a cached definition. A missing file gives nothing without an error; a damaged one (wrong
// size, unreadable) gives nothing and an error naming the file, its size and the size expected:
// the caller reports it and requests the definition as if it were not cached.
std::optional<RoomRec> readRoomCache(QByteArrayView uid, QString *error, const QString &cacheFolder = {});

// Writes the whole record to Cache/<UID>.qor (0600, through a temporary name). Called once, when
// the last line of a definition has arrived.
bool writeRoomCache(const RoomRec &room, QString *error, const QString &cacheFolder = {});

} // namespace qo::connection
