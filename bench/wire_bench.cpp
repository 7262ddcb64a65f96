// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding incoming lines of typical lengths, the reader's split and decode against a plain memchr
// split of the same stream, and the string cipher with its key schedule per call.
#include "side_by_side.h"
#include "connection/cipher_defaults.h"
#include "connection/string_cipher.h"
#include "connection/wire_line.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <cstring>

using namespace qo::connection;

namespace {

// A mix as a room sends it: pings and status, talk, moves, and a long transfer chunk.
QList<QByteArray> typicalLines()
{
    // Each line carries its own CR LF, so the six can be joined into one stream and split again.
    // Together they are 881 bytes, of which the transfer chunk takes 633.
    return {
        "[00000000]1 [PING      ]\r\n",
        "[00000000]1 [STATUS    ]12,340\r\n",
        "[00000000]5Alice[ROOMSPEACH]hello everyone, how is it going today?\r\n",
        "*0000000*3Bob[MOVE TO XY]412,288\r\n",
        "[00000000]8Somebody[AV FRAMES ]P1234567890ABCDEFGHIJKLMNOP|Q1234567890ABCDEFGHIJKLMNOP\r\n",
        "[00000000]1 [PROPCHUNK ]ID-1|||" + QByteArray(600, 'A') + "\r\n",
    };
}

void decodeLines(benchmark::State &state)
{
    const QList<QByteArray> lines = typicalLines();
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const QByteArray &line : lines) {
            IncomingLine d = decodeIncomingLine(line);
            benchmark::DoNotOptimize(d);
            // Added up over all iterations, because SetBytesProcessed expects the total for the
            // run and not the size of one pass.
            bytes += line.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(decodeLines);

// One short talk line by itself, so its cost is not hidden by the long transfer chunk of the mix.
void decodeShortLine(benchmark::State &state)
{
    const QByteArray line = "[00000000]5Alice[ROOMSPEACH]hello everyone\r\n";
    for (auto _ : state) {
        IncomingLine d = decodeIncomingLine(line);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(decodeShortLine);

void splitStream(benchmark::State &state)
{
    QByteArray stream;
    for (const QByteArray &line : typicalLines())
        stream += line;
    const qsizetype lineCount = typicalLines().size();
    // The buffer lives across iterations. The stream ends with a line end, so a pass that takes
    // out every line leaves no partial line for the next.
    LineBuffer buffer;
    QByteArrayView line;
    for (auto _ : state) {
        buffer.append(stream);
        while (buffer.next(&line) == LineBuffer::Result::Line)
            benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(splitStream);

// 16 KiB receive chunks of the typical mix, as the socket hands them to the reader.
QList<QByteArray> receiveChunks(qsizetype *lineCount)
{
    QByteArray stream;
    *lineCount = 0;
    // Whole mixes are added until the stream reaches 256 KiB: 298 rounds of 881 bytes make 262,538
    // bytes and 1,788 lines.
    while (stream.size() < 256 * 1024) {
        for (const QByteArray &line : typicalLines()) {
            stream += line;
            ++*lineCount;
        }
    }
    QList<QByteArray> chunks;
    // The cuts ignore line ends, so a line can be spread over two chunks and both readers have to
    // carry the rest over. The stream gives 17 chunks; mid() stops at the end of the data, which
    // leaves 394 bytes for the last.
    for (qsizetype at = 0; at < stream.size(); at += 16384)
        chunks.append(stream.mid(at, 16384));
    return chunks;
}

// The reader's path (split, then decode each line) against the plain split: memchr for each LF,
// the CR before it dropped, a view handed on. Both see the same chunks and must find the same lines.
void compareReaderPath()
{
    qsizetype lineCount = 0;
    const QList<QByteArray> chunks = receiveChunks(&lineCount);
    std::size_t sink = 0;
    auto project = [&] {
        // Made anew in every call, so no run inherits data from the one before.
        LineBuffer buffer;
        QByteArrayView line;
        for (const QByteArray &chunk : chunks) {
            buffer.append(chunk);
            while (buffer.next(&line) == LineBuffer::Result::Line)
                sink += std::size_t(decodeIncomingLine(line).payload.size());
        }
    };
    // This side only finds line ends and adds up lengths. The ratio therefore shows what the
    // project's buffer and decoding cost on top of a bare split.
    auto reference = [&] {
        QByteArray carry;
        for (const QByteArray &chunk : chunks) {
            carry += chunk;
            const char *p = carry.constData();
            const char *end = p + carry.size();
            // Once p reaches end the length is 0 and memchr finds nothing, which ends the loop
            // with p at the start of the unfinished line.
            while (const void *lf = std::memchr(p, '\n', std::size_t(end - p))) {
                const char *e = static_cast<const char *>(lf);
                // The test e > p keeps e[-1] inside the current line when that line is empty. For
                // the PING line the LF is at offset 25 with a CR before it, so n is 24.
                const qsizetype n = e - p - (e > p && e[-1] == '\r' ? 1 : 0);
                sink += std::size_t(n);
                p = e + 1;
            }
            // Drops the finished lines and keeps the partial one for the next chunk. The offset is
            // worked out before remove() changes the array that p points into.
            carry.remove(0, p - carry.constData());
        }
    };
    // The same lines on both sides: count them first.
    qsizetype projectLines = 0, referenceLines = 0;
    {
        LineBuffer buffer;
        QByteArrayView line;
        for (const QByteArray &chunk : chunks) {
            buffer.append(chunk);
            while (buffer.next(&line) == LineBuffer::Result::Line)
                ++projectLines;
        }
        QByteArray all;
        for (const QByteArray &chunk : chunks)
            all += chunk;
        referenceLines = all.count('\n');
    }
    // Both sides must match the count made while the stream was built; otherwise the ratio would
    // compare unequal work, so none is printed.
    if (projectLines != lineCount || referenceLines != lineCount) {
        std::printf("reader path: the two sides found %lld and %lld lines of %lld\n", qlonglong(projectLines),
                    qlonglong(referenceLines), qlonglong(lineCount));
        return;
    }
    const qo::bench::SideBySide s = qo::bench::timeSideBySide(project, reference, 4);
    // The rate needs the lines of a whole batch: 4 runs of 1,788 lines, or 7,152. The factor has
    // to follow the batch size in the call above.
    qo::bench::printSideBySide("reader path (split + decode)", s, double(lineCount) * 4, "memchr split");
    benchmark::DoNotOptimize(sink);
}

// Gives the encrypt and decrypt benchmarks a cipher with its key already generated, so generateKey
// stays out of their loops and is timed by its own benchmark.
StringCipher answerCipher()
{
    StringCipher cipher;
    cipher.generateKey(QByteArrayView(kDefaultSignOnAnswerPassphrase.data(),
                                      qsizetype(kDefaultSignOnAnswerPassphrase.size())));
    return cipher;
}

void encryptString64(benchmark::State &state)
{
    const StringCipher cipher = answerCipher();
    const QByteArray text(64, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.encryptString(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(encryptString64);

void decryptString64(benchmark::State &state)
{
    const StringCipher cipher = answerCipher();
    // Encrypted with the same cipher that decrypts it, so the loop works on matching input.
    const QByteArray sent = cipher.encryptString(QByteArray(64, 'x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.decryptString(sent));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(decryptString64);

void generateKey(benchmark::State &state)
{
    StringCipher cipher;
    for (auto _ : state) {
        cipher.generateKey("qghxNnGJ0gbBo4ZgRLq2ELbLqla9hq");
        benchmark::DoNotOptimize(cipher.key());
    }
}
BENCHMARK(generateKey);

} // namespace

int main(int argc, char **argv)
{
    // Comes before the argument check, so the reader comparison is printed even when an unknown
    // argument ends the program with 1.
    compareReaderPath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
