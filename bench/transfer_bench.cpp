// SPDX-License-Identifier: GPL-3.0-or-later
// A prop record through the transfer codec: encoded into its 67 upload lines (start, 65 chunks,
// final), and its 66 data payloads joined and decoded back into the record.
#include "avatars/prop_record.h"
#include "connection/chunk_codec.h"
#include "connection/pull_downloads.h"
#include "connection/upload_schedule.h"

#include <QList>

#include <benchmark/benchmark.h>

using namespace qo::connection;

namespace {

qo::avatars::PropRec sampleProp()
{
    qo::avatars::PropRec p;
    for (int x = 0; x < qo::avatars::kPropSide; ++x) {
        for (int y = 0; y < qo::avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(x + y)});
    }
    p.setId("BENCHPROP");
    return p;
}

void EncodePropUpload(benchmark::State &state)
{
    const auto prop = sampleProp();
    for (auto _ : state) {
        const QByteArray text = encodeBase64(prop.bytes());
        PacedSchedule s = chunkedUpload("BENCHPROP", text, kPropRecordTags, "Prop UL: ", true, 100);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(EncodePropUpload)->Unit(benchmark::kMicrosecond);

void DecodePropPull(benchmark::State &state)
{
    const auto prop = sampleProp();
    const QByteArray text = encodeBase64(prop.bytes());
    QList<QByteArray> payloads;
    for (int k = 1; k <= chunkCount(text.size()); ++k)
        payloads.append(chunkAt(text, k).toByteArray());
    payloads.append(finalPiece(text).toByteArray());
    for (auto _ : state) {
        PendingDownloads table;
        PendingDownload *e = table.claim("BENCHPROP.prp");
        for (const QByteArray &p : payloads)
            e->data.append(p);
        auto bytes = decodeBase64Strict(e->data);
        auto rec = qo::avatars::PropRec::fromBytes(*bytes);
        benchmark::DoNotOptimize(rec);
    }
}
BENCHMARK(DecodePropPull)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
