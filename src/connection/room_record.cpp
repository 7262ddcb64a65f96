// SPDX-License-Identifier: GPL-3.0-or-later
// Field access of the room definition record and its cache file.
#include "connection/room_record.h"

#include "avatars/record_file.h"
#include "common/atomic_file.h"
#include "common/record_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::connection {

namespace {

// Field offsets of the room record.
constexpr qsizetype kNumber = 0, kUid = 2, kName = 33, kOwner = 82, kOwnerPassword = 118, kUserPassword = 131,
                    kEnterSound = 144, kArrivalAv = 180, kImage = 182, kSpotWords = 194650, kUrls = 194778,
                    kLabelTexts = 201242, kLabelBytes = 206426, kLabelX = 206938, kLabelY = 207066,
                    kImages = 207194, kMedia = 209498, kMovie = 211802, kMovieX = 211838, kMovieY = 211840,
                    kAvCount = 211842, kAvs = 211843, kLandingZ = 228739, kLandingX = 228740, kLandingY = 228742,
                    kAccessLevel = 228744, kMaxOccupants = 228746, kFlags = 228747, kScript = 228759,
                    kText6 = 228795, kWebUrls = 228802, kWebCoords = 229318, kRoomKind = 229352;
constexpr qsizetype kAvBytes = 528;
constexpr int kStates = kMaxState + 1;

bool inTable(int i, int n)
{
    return i >= 1 && i <= n;
}

} // namespace

static_assert(kSpotsOffset + kSpotCount * kSpotRecSize == kSpotWords);
static_assert(kWebCoords + 4 * 4 * 2 + 2 == kRoomKind);

RoomRec::RoomRec()
{
    static const QByteArray zero(RoomRec::kSize, '\0');
    m_bytes = zero;
}

std::optional<RoomRec> RoomRec::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != RoomRec::kSize)
        return std::nullopt;
    return RoomRec(bytes.toByteArray());
}

#define QO_ROOM_STRING(getter, setter, offset, length)                                                \
    QByteArray RoomRec::getter() const { return rec::shortString(m_bytes.constData(), offset, length); } \
    void RoomRec::setter(QByteArrayView v) { rec::setShortString(m_bytes.data(), offset, length, v); }

QO_ROOM_STRING(uid, setUid, kUid, 30)
QO_ROOM_STRING(name, setName, kName, 48)
QO_ROOM_STRING(owner, setOwner, kOwner, 35)
QO_ROOM_STRING(ownerPassword, setOwnerPassword, kOwnerPassword, 12)
QO_ROOM_STRING(userPassword, setUserPassword, kUserPassword, 12)
QO_ROOM_STRING(enterSound, setEnterSound, kEnterSound, 35)
QO_ROOM_STRING(image, setImage, kImage, 35)
QO_ROOM_STRING(movie, setMovie, kMovie, 35)
QO_ROOM_STRING(script, setScript, kScript, 35)
QO_ROOM_STRING(scriptText6, setScriptText6, kText6, 6)
#undef QO_ROOM_STRING

std::uint16_t RoomRec::number() const { return rec::u16(m_bytes.constData(), kNumber); }
void RoomRec::setNumber(std::uint16_t v) { rec::setU16(m_bytes.data(), kNumber, v); }
std::uint16_t RoomRec::arrivalAv() const { return rec::u16(m_bytes.constData(), kArrivalAv); }
void RoomRec::setArrivalAv(std::uint16_t v) { rec::setU16(m_bytes.data(), kArrivalAv, v); }

SpotRect RoomRec::spotRect(int spot) const
{
    if (!validSpot(spot))
        return {};
    const char *d = m_bytes.constData();
    const qsizetype o = spotOffset(spot);
    return {rec::i16(d, o), rec::i16(d, o + 2), rec::i16(d, o + 4), rec::i16(d, o + 6)};
}

void RoomRec::setSpotRect(int spot, SpotRect r)
{
    if (!validSpot(spot))
        return;
    char *d = m_bytes.data();
    const qsizetype o = spotOffset(spot);
    rec::setI16(d, o, r.x);
    rec::setI16(d, o + 2, r.y);
    rec::setI16(d, o + 4, r.w);
    rec::setI16(d, o + 6, r.h);
}

std::uint8_t RoomRec::spotByte(int spot, SpotByte f) const
{
    return validSpot(spot) ? rec::u8(m_bytes.constData(), spotOffset(spot) + int(f)) : 0;
}

void RoomRec::setSpotByte(int spot, SpotByte f, std::uint8_t v)
{
    if (validSpot(spot))
        rec::setU8(m_bytes.data(), spotOffset(spot) + int(f), v);
}

std::uint16_t RoomRec::stateWord(int spot, int state, StateWord f) const
{
    if (!validSpot(spot) || !validState(state))
        return 0;
    return rec::u16(m_bytes.constData(), spotOffset(spot) + int(f) + 2 * state);
}

void RoomRec::setStateWord(int spot, int state, StateWord f, std::uint16_t v)
{
    if (validSpot(spot) && validState(state))
        rec::setU16(m_bytes.data(), spotOffset(spot) + int(f) + 2 * state, v);
}

std::uint8_t RoomRec::stateByte(int spot, int state, StateByte f) const
{
    if (!validSpot(spot) || !validState(state))
        return 0;
    return rec::u8(m_bytes.constData(), spotOffset(spot) + int(f) + state);
}

void RoomRec::setStateByte(int spot, int state, StateByte f, std::uint8_t v)
{
    if (validSpot(spot) && validState(state))
        rec::setU8(m_bytes.data(), spotOffset(spot) + int(f) + state, v);
}

std::int16_t RoomRec::stateCoord(int spot, int state, StateCoord f) const
{
    if (!validSpot(spot) || !validState(state))
        return 0;
    return rec::i16(m_bytes.constData(), spotOffset(spot) + int(f) + 2 * state);
}

void RoomRec::setStateCoord(int spot, int state, StateCoord f, std::int16_t v)
{
    if (validSpot(spot) && validState(state))
        rec::setI16(m_bytes.data(), spotOffset(spot) + int(f) + 2 * state, v);
}

std::uint16_t RoomRec::spotWord(int spot) const
{
    return validSpot(spot) ? rec::u16(m_bytes.constData(), kSpotWords + 2 * (spot - 1)) : 0;
}

void RoomRec::setSpotWord(int spot, std::uint16_t v)
{
    if (validSpot(spot))
        rec::setU16(m_bytes.data(), kSpotWords + 2 * (spot - 1), v);
}

QByteArray RoomRec::spotBytes(int spot) const
{
    if (!validSpot(spot))
        return {};
    return m_bytes.mid(spotOffset(spot), kSpotRecSize);
}

void RoomRec::clearSpot(int spot)
{
    if (!validSpot(spot))
        return;
    std::memset(m_bytes.data() + spotOffset(spot), 0, kSpotRecSize);
    setSpotWord(spot, 0);
}

std::optional<int> RoomRec::checkedIndex(int value, int limit)
{
    if (value >= 1 && value <= limit)
        return value;
    return std::nullopt;
}

std::optional<int> RoomRec::stateImageIndex(int spot, int state) const
{
    return checkedIndex(stateByte(spot, state, StateByte::Image), kRoomTableSize);
}
std::optional<int> RoomRec::stateMediaIndex(int spot, int state) const
{
    return checkedIndex(stateByte(spot, state, StateByte::Media), kRoomTableSize);
}
std::optional<int> RoomRec::stateUrlIndex(int spot, int state) const
{
    return checkedIndex(stateByte(spot, state, StateByte::Url), kRoomTableSize);
}
std::optional<int> RoomRec::stateTargetSpot(int spot, int state) const
{
    return checkedIndex(stateWord(spot, state, StateWord::Target), kSpotCount);
}
std::optional<int> RoomRec::stateAvIndex(int spot, int state) const
{
    return checkedIndex(stateByte(spot, state, StateByte::Av), kRoomAvCount);
}
std::optional<int> RoomRec::spotUrlIndex(int spot) const
{
    return checkedIndex(spotByte(spot, SpotByte::UrlTarget), kRoomTableSize);
}
std::optional<int> RoomRec::labelUrlIndex(int label) const
{
    return checkedIndex(labelByte(label, LabelByte::Url), kRoomTableSize);
}

#define QO_ROOM_TABLE_STRING(getter, setter, offset, length)                                          \
    QByteArray RoomRec::getter(int i) const                                                           \
    {                                                                                                 \
        if (!inTable(i, kRoomTableSize))                                                              \
            return {};                                                                                \
        return rec::shortString(m_bytes.constData(), offset + qsizetype(i - 1) * (length + 1), length); \
    }                                                                                                 \
    void RoomRec::setter(int i, QByteArrayView v)                                                     \
    {                                                                                                 \
        if (inTable(i, kRoomTableSize))                                                               \
            rec::setShortString(m_bytes.data(), offset + qsizetype(i - 1) * (length + 1), length, v); \
    }

QO_ROOM_TABLE_STRING(url, setUrl, kUrls, 100)
QO_ROOM_TABLE_STRING(labelText, setLabelText, kLabelTexts, 80)
QO_ROOM_TABLE_STRING(imageName, setImageName, kImages, 35)
QO_ROOM_TABLE_STRING(mediaName, setMediaName, kMedia, 35)
#undef QO_ROOM_TABLE_STRING

std::uint8_t RoomRec::labelByte(int i, LabelByte f) const
{
    return inTable(i, kRoomTableSize) ? rec::u8(m_bytes.constData(), kLabelBytes + 64 * int(f) + (i - 1)) : 0;
}
void RoomRec::setLabelByte(int i, LabelByte f, std::uint8_t v)
{
    if (inTable(i, kRoomTableSize))
        rec::setU8(m_bytes.data(), kLabelBytes + 64 * int(f) + (i - 1), v);
}
std::int16_t RoomRec::labelX(int i) const
{
    return inTable(i, kRoomTableSize) ? rec::i16(m_bytes.constData(), kLabelX + 2 * (i - 1)) : 0;
}
void RoomRec::setLabelX(int i, std::int16_t v)
{
    if (inTable(i, kRoomTableSize))
        rec::setI16(m_bytes.data(), kLabelX + 2 * (i - 1), v);
}
std::int16_t RoomRec::labelY(int i) const
{
    return inTable(i, kRoomTableSize) ? rec::i16(m_bytes.constData(), kLabelY + 2 * (i - 1)) : 0;
}
void RoomRec::setLabelY(int i, std::int16_t v)
{
    if (inTable(i, kRoomTableSize))
        rec::setI16(m_bytes.data(), kLabelY + 2 * (i - 1), v);
}

std::int16_t RoomRec::movieX() const { return rec::i16(m_bytes.constData(), kMovieX); }
void RoomRec::setMovieX(std::int16_t v) { rec::setI16(m_bytes.data(), kMovieX, v); }
std::int16_t RoomRec::movieY() const { return rec::i16(m_bytes.constData(), kMovieY); }
void RoomRec::setMovieY(std::int16_t v) { rec::setI16(m_bytes.data(), kMovieY, v); }

int RoomRec::avCount() const
{
    return std::min<int>(rec::u8(m_bytes.constData(), kAvCount), kRoomAvCount);
}
void RoomRec::setAvCount(std::uint8_t v) { rec::setU8(m_bytes.data(), kAvCount, v); }

QByteArray RoomRec::roomAvPropId(int av, int prop) const
{
    if (!inTable(av, kRoomAvCount) || !inTable(prop, kRoomAvProps))
        return {};
    return rec::shortString(m_bytes.constData(), kAvs + (av - 1) * kAvBytes + (prop - 1) * 33, 32);
}
void RoomRec::setRoomAvPropId(int av, int prop, QByteArrayView id)
{
    if (inTable(av, kRoomAvCount) && inTable(prop, kRoomAvProps))
        rec::setShortString(m_bytes.data(), kAvs + (av - 1) * kAvBytes + (prop - 1) * 33, 32, id);
}

std::uint8_t RoomRec::landingZ() const { return rec::u8(m_bytes.constData(), kLandingZ); }
void RoomRec::setLandingZ(std::uint8_t v) { rec::setU8(m_bytes.data(), kLandingZ, v); }
std::int16_t RoomRec::landingX() const { return rec::i16(m_bytes.constData(), kLandingX); }
void RoomRec::setLandingX(std::int16_t v) { rec::setI16(m_bytes.data(), kLandingX, v); }
std::int16_t RoomRec::landingY() const { return rec::i16(m_bytes.constData(), kLandingY); }
void RoomRec::setLandingY(std::int16_t v) { rec::setI16(m_bytes.data(), kLandingY, v); }
std::int16_t RoomRec::accessLevel() const { return rec::i16(m_bytes.constData(), kAccessLevel); }
void RoomRec::setAccessLevel(std::int16_t v) { rec::setI16(m_bytes.data(), kAccessLevel, v); }
std::uint8_t RoomRec::maxOccupants() const { return rec::u8(m_bytes.constData(), kMaxOccupants); }
void RoomRec::setMaxOccupants(std::uint8_t v) { rec::setU8(m_bytes.data(), kMaxOccupants, v); }
bool RoomRec::flag(RoomFlag f) const { return flagByte(f) != 0; }
std::uint8_t RoomRec::flagByte(RoomFlag f) const { return rec::u8(m_bytes.constData(), kFlags + int(f)); }
void RoomRec::setFlag(RoomFlag f, bool on) { rec::setU8(m_bytes.data(), kFlags + int(f), on ? 1 : 0); }

QByteArray RoomRec::webUrl(int i) const
{
    return inTable(i, kWebSpotCount) ? rec::shortString(m_bytes.constData(), kWebUrls + (i - 1) * 129, 128)
                                     : QByteArray();
}
void RoomRec::setWebUrl(int i, QByteArrayView v)
{
    if (inTable(i, kWebSpotCount))
        rec::setShortString(m_bytes.data(), kWebUrls + (i - 1) * 129, 128, v);
}
std::int16_t RoomRec::webCoord(int i, WebCoord c) const
{
    return inTable(i, kWebSpotCount) ? rec::i16(m_bytes.constData(), kWebCoords + 8 * int(c) + 2 * (i - 1)) : 0;
}
void RoomRec::setWebCoord(int i, WebCoord c, std::int16_t v)
{
    if (inTable(i, kWebSpotCount))
        rec::setI16(m_bytes.data(), kWebCoords + 8 * int(c) + 2 * (i - 1), v);
}
std::uint8_t RoomRec::roomKind() const { return rec::u8(m_bytes.constData(), kRoomKind); }
void RoomRec::setRoomKind(std::uint8_t v) { rec::setU8(m_bytes.data(), kRoomKind, v); }

std::optional<QString> roomCachePath(QByteArrayView uid, const QString &cacheFolder)
{
    return avatars::cachePath(uid, kRoomCacheExtension, cacheFolder);
}

std::optional<RoomRec> readRoomCache(QByteArrayView uid, QString *error, const QString &cacheFolder)
{
    auto path = roomCachePath(uid, cacheFolder);
    if (!path) {
        if (error)
            *error = QStringLiteral("Refused room UID as a file name");
        return std::nullopt;
    }
    QFile f(*path);
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be read (%2)").arg(*path, f.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    auto room = RoomRec::fromBytes(bytes);
    if (!room && error)
        *error = QStringLiteral("%1: %2 bytes, expected %3 bytes").arg(*path).arg(bytes.size()).arg(RoomRec::kSize);
    return room;
}

bool writeRoomCache(const RoomRec &room, QString *error, const QString &cacheFolder)
{
    auto path = roomCachePath(room.uid(), cacheFolder);
    if (!path) {
        if (error)
            *error = QStringLiteral("Refused room UID as a file name");
        return false;
    }
    QDir().mkpath(QFileInfo(*path).absolutePath());
    return files::writeAtomically(*path, room.bytes(), files::Access::Secret, error);
}

} // namespace qo::connection
