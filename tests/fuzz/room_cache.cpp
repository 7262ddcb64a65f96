// SPDX-License-Identifier: GPL-3.0-or-later
// The room definition cache file: Cache/<UID>.qor as the room loader reads it back, damaged in
// any way. When the first byte is odd the rest is cut or padded with zeros to the record's size,
// so that the fuzzer varies a record the reader takes rather than only its length. A record that
// reads is walked through every checked index and text the loader uses, then written and read
// back, which must give the same bytes.
#include "fuzz_files.h"
#include "connection/room_record.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startCoreApplication();
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::connection;
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 1)
        bytes.resize(RoomRec::kSize, '\0');
    const QString cache = folder->path();
    qo::fuzz::writeInput(cache + QStringLiteral("/FUZZ.qor"), bytes);
    QString error;
    const std::optional<RoomRec> room = readRoomCache("FUZZ", &error, cache);
    if (!room) {
        if (error.isEmpty())
            std::abort(); // a damaged file is always named
        return 0;
    }
    if (room->bytes() != bytes)
        std::abort();
    std::size_t seen = 0;
    for (int spot = 1; spot <= kSpotCount; ++spot) {
        for (int state = 0; state <= kMaxState; ++state) {
            for (const std::optional<int> i : {room->stateImageIndex(spot, state), room->stateMediaIndex(spot, state),
                                               room->stateUrlIndex(spot, state)}) {
                if (i && (*i < 1 || *i > kRoomTableSize))
                    std::abort();
                seen += i.value_or(0);
            }
            if (const auto t = room->stateTargetSpot(spot, state); t && (*t < 1 || *t > kSpotCount))
                std::abort();
            if (const auto av = room->stateAvIndex(spot, state); av && (*av < 1 || *av > kRoomAvCount))
                std::abort();
        }
        if (const auto u = room->spotUrlIndex(spot); u && (*u < 1 || *u > kRoomTableSize))
            std::abort();
        seen += std::size_t(room->spotBytes(spot).size());
    }
    for (int i = 1; i <= kRoomTableSize; ++i) {
        seen += std::size_t(room->url(i).size() + room->labelText(i).size() + room->imageName(i).size()
                            + room->mediaName(i).size());
        if (const auto u = room->labelUrlIndex(i); u && (*u < 1 || *u > kRoomTableSize))
            std::abort();
    }
    const int avs = room->avCount();
    if (avs < 0 || avs > kRoomAvCount)
        std::abort();
    for (int av = 1; av <= kRoomAvCount; ++av) {
        for (int prop = 1; prop <= kRoomAvProps; ++prop)
            seen += std::size_t(room->roomAvPropId(av, prop).size());
    }
    seen += std::size_t(room->uid().size() + room->name().size() + room->image().size() + room->movie().size()
                        + room->enterSound().size() + room->scriptText6().size());
    // Written back under its own UID (when that is a file name) and read again: the same bytes.
    if (roomCachePath(room->uid(), cache)) {
        if (!writeRoomCache(*room, &error, cache))
            return 0; // a full disk, say: not the reader's fault
        const std::optional<RoomRec> again = readRoomCache(room->uid(), &error, cache);
        if (!again || again->bytes() != room->bytes())
            std::abort();
        QFile::remove(*roomCachePath(room->uid(), cache));
    }
    static volatile std::size_t sink;
    sink = seen;
    return 0;
}
