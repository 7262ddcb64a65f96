// SPDX-License-Identifier: GPL-3.0-or-later
// A prop record through the transfer codec: encoded into its 67 upload lines (start, 65 chunks,
// final), and its 66 data payloads joined and decoded back into the record; the strict decode of the
// joined text side by side with a plain table decoder that checks nothing.
#include "side_by_side.h"
#include "avatars/prop_record.h"
#include "connection/chunk_codec.h"
#include "connection/pull_downloads.h"
#include "connection/upload_schedule.h"

#include <QList>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

using namespace qo::connection;

namespace {

// Measures a prop record going through the transfer codec in both directions, then compares two
// base64 decoders on the same text. One synthetic record, whose pixels vary with x and y, feeds
// all the paths. The comparison runs from main ahead of the registered benchmarks, and prints a
// ratio only once both decoders have returned equal bytes.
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
        // Encoding is inside the loop, so the figure covers both the base64 text and the building
        // of the schedule; no line is sent.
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
    // Chunks are numbered from 1, and the final piece is fetched separately after them. The order
    // matters, because the decode loop joins the payloads just as they stand in this list.
    for (int k = 1; k <= chunkCount(text.size()); ++k)
        payloads.append(chunkAt(text, k).toByteArray());
    payloads.append(finalPiece(text).toByteArray());
    for (auto _ : state) {
        // A new table per iteration makes the entry start without data; a reused one would append
        // a second copy of the text to the first.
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

// The plain way: one table, four characters to three bytes, the padding counted off the end.
QByteArray plainTableDecode(QByteArrayView text)
{
    // Built once, on the first call. Characters outside the alphabet keep the value 0, and so does
    // '=', which lets padding pass through the loop as zero bits.
    static const std::array<std::uint8_t, 256> values = [] {
        std::array<std::uint8_t, 256> t{};
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = std::uint8_t(i);
        return t;
    }();
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    // Each '=' in the last two places stands for one byte too many in the output. "QQ==" gives pad
    // = 2: three bytes are written and two chopped, leaving one. The length test keeps both reads
    // inside the text.
    const int pad = n >= 2 ? (in[n - 1] == '=') + (in[n - 2] == '=') : 0;
    // The text length must be a multiple of four, since the loop reads four characters and writes
    // three bytes per step; it then fills the whole uninitialized buffer.
    QByteArray out(n / 4 * 3, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    for (qsizetype i = 0; i < n; i += 4) {
        // Four 6-bit values make one 24-bit number, first character highest. "TWFu" gives 19, 22,
        // 5, 46, which is 0x4D616E, written out as the bytes of "Man".
        const std::uint32_t v = std::uint32_t(values[in[i]]) << 18 | std::uint32_t(values[in[i + 1]]) << 12
                                | std::uint32_t(values[in[i + 2]]) << 6 | values[in[i + 3]];
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    out.chop(pad);
    return out;
}

void comparePropDecode()
{
    const QByteArray text = encodeBase64(sampleProp().bytes());
    const std::optional<QByteArray> strict = decodeBase64Strict(text);
    // A failed strict decode is caught first, so the optional is dereferenced only when it holds a
    // value.
    if (!strict || *strict != plainTableDecode(text)) {
        std::printf("prop chunk decode: the two decoders disagree\n");
        return;
    }
    // Summing the sizes and handing the sum to DoNotOptimize keeps the decoded results in use.
    std::size_t sink = 0;
    const qo::bench::SideBySide s = qo::bench::timeSideBySide(
        [&] { sink += std::size_t(decodeBase64Strict(text)->size()); },
        [&] { sink += std::size_t(plainTableDecode(text).size()); }, 20);
    char path[64];
    std::snprintf(path, sizeof path, "prop chunk decode (%lld chars)", qlonglong(text.size()));
    // The 20 here must equal the batch size given to timeSideBySide, or the time per decode comes
    // out wrong.
    qo::bench::printSideBySideTimes(path, s, 20, "plain table");
    benchmark::DoNotOptimize(sink);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs before the arguments are read, so the comparison is printed whatever benchmark filter
    // is given.
    comparePropDecode();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

