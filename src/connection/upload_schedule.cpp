// SPDX-License-Identifier: GPL-3.0-or-later
// Building the schedules of whole-file and media uploads.
#include "connection/upload_schedule.h"

#include "connection/chunk_codec.h"

namespace qo::connection {

namespace {

QByteArray keyed(QByteArrayView key, QByteArrayView data)
{
    QByteArray p;
    p.reserve(key.size() + 3 + data.size());
    p.append(key).append("|||").append(data);
    return p;
}

} // namespace

PacedSchedule chunkedUpload(QByteArrayView key, const QByteArray &text, ChunkTags tags, QByteArrayView label,
                            bool gauge, int chunkDelayMs)
{
    PacedSchedule s;
    const int n = chunkCount(text.size());
    if (gauge)
        s.gauge(0, true);
    s.send(tags.start, keyed(key, QByteArray::number(text.size())));
    for (int k = 1; k <= n; ++k) {
        if (gauge)
            s.gauge(k * 1000 / n, true);
        s.label(label.toByteArray() + QByteArray::number(k) + " of " + QByteArray::number(n));
        s.send(tags.chunk, keyed(key, chunkAt(text, k)));
        if (k == n) {
            if (gauge)
                s.gauge(0, false);
            s.send(tags.final, keyed(key, finalPiece(text)));
        }
        s.wait(chunkDelayMs);
    }
    if (n == 0) {
        if (gauge)
            s.gauge(0, false);
        s.send(tags.final, keyed(key, text));
    }
    return s;
}

PacedSchedule mediaUpload(QByteArrayView name, QByteArrayView file, int chunkDelayMs, bool dialUp)
{
    PacedSchedule s;
    const qsizetype size = file.size();
    const qsizetype n = size / kMediaBlockBytes + 1;
    qsizetype at = 0;
    qsizetype i = 0;
    do {
        const qsizetype len = std::min(kMediaBlockBytes, size - at);
        const QByteArray text = encodeBase64(codeMediaBlock(file.sliced(at, len)));
        at += len;
        ++i;
        s.gauge(static_cast<int>(i * 1000 / n), true);
        s.label("File UL: " + QByteArray::number(i) + " of " + QByteArray::number(n));
        s.send(i == 1 ? "[BEGMEDIAUP]" : "[MEDIAUPBIT]", keyed(name, text));
    } while (at < size);
    s.gauge(0, false);
    s.send("[ENDMEDIAUP]", name.toByteArray());
    s.wait(chunkDelayMs);
    s.wait(dialUp ? 1000 : 500);
    return s;
}

} // namespace qo::connection
