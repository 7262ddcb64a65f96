// SPDX-License-Identifier: GPL-3.0-or-later
// Prop records of both sizes (.prp): the input is laid over the record's tail, where the anchors,
// texts and reserved bytes live, and over the first pixels; every field is read, the old layout is
// upgraded and the marker rule applied. A wrong size must give nothing.
#include "avatars/prop_record.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename Rec>
void readAll(const Rec &rec)
{
    volatile int sink = 0;
    for (int a = 0; a < 7; ++a)
        sink = sink + rec.anchor(static_cast<qo::avatars::Anchor>(a));
    sink = sink + int(rec.id().size() + rec.name().size() + rec.creator().size() + rec.date().size());
    sink = sink + rec.delay() + rec.reservedByte() + rec.gridPos() + rec.reservedTail()[3];
    sink = sink + rec.pixel(0, 0).a + rec.pixel(Rec::kSide - 1, Rec::kSide - 1).a
           + rec.pixel(-1, Rec::kSide).a;
}

template <typename Rec>
std::optional<Rec> laidOver(QByteArrayView input)
{
    QByteArray bytes(Rec::kSize, '\0');
    const qsizetype tail = std::min<qsizetype>(input.size(), 128);
    std::copy_n(input.data(), tail, bytes.end() - tail);
    std::copy_n(input.data(), std::min<qsizetype>(input.size(), Rec::kSize - 128), bytes.begin());
    return Rec::fromBytes(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::avatars;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (PropRec::fromBytes(input) || OldPropRec::fromBytes(input))
        std::abort(); // inputs stay far below either size
    auto rec = laidOver<PropRec>(input);
    auto old = laidOver<OldPropRec>(input);
    if (!rec || !old)
        std::abort();
    readAll(*rec);
    readAll(*old);
    applyMarkerRule(*rec);
    applyMarkerRule(*old);
    const PropRec up = upgradeOldProp(*old);
    readAll(up);
    return 0;
}
