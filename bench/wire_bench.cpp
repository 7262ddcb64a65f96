// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding incoming lines of typical lengths, and the string cipher with its key schedule per call.
#include "connection/cipher_defaults.h"
#include "connection/string_cipher.h"
#include "connection/wire_line.h"

#include <benchmark/benchmark.h>

#include <QList>

using namespace qo::connection;

namespace {

// A mix as a room sends it: pings and status, talk, moves, and a long transfer chunk.
QList<QByteArray> typicalLines()
{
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
            bytes += line.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(decodeLines);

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
    LineBuffer buffer;
    QByteArray line;
    for (auto _ : state) {
        buffer.append(stream);
        while (buffer.next(&line) == LineBuffer::Result::Line)
            benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(splitStream);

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

BENCHMARK_MAIN();
