// SPDX-License-Identifier: GPL-3.0-or-later
// Building the schedules of whole-file and media uploads.
#include "connection/upload_schedule.h"

#include "connection/chunk_codec.h"

#include <QBuffer>

namespace qo::connection {

namespace {

// Turns files into timed lists of lines for a later run; nothing is sent while a schedule is
// built. Each data line carries key + "|||" + data, so the receiver can tell which transfer it
// belongs to. chunkedUpload takes text that is complete in memory, while mediaUpload stores steps
// that read their block only when carried out.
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
    // The count and the length on the start line are those of the text as passed, which the
    // callers here have already encoded, not of the file on disk.
    const int n = chunkCount(text.size());
    if (gauge)
        s.gauge(0, true);
    s.send(tags.start, keyed(key, QByteArray::number(text.size())));
    for (int k = 1; k <= n; ++k) {
        // Integer division: with n = 3 the gauge shows 333, 666 and 1000.
        if (gauge)
            s.gauge(k * 1000 / n, true);
        s.label(label.toByteArray() + QByteArray::number(k) + " of " + QByteArray::number(n));
        s.send(tags.chunk, keyed(key, chunkAt(text, k)));
        // The final line goes out inside the last round, before that round's wait, so the chunk
        // delay follows the final and not chunk n.
        if (k == n) {
            if (gauge)
                s.gauge(0, false);
            s.send(tags.final, keyed(key, finalPiece(text)));
        }
        s.wait(chunkDelayMs);
    }
    // The loop did not run, so the whole text travels on the final line and no chunk delay is
    // added.
    if (n == 0) {
        if (gauge)
            s.gauge(0, false);
        s.send(tags.final, keyed(key, text));
    }
    return s;
}

PacedSchedule mediaUpload(QByteArrayView name, std::shared_ptr<QIODevice> file, qint64 size, int chunkDelayMs,
                          bool dialUp)
{
    PacedSchedule s;
    // A file of 10000 bytes gives n = 3, with blocks of 4096, 4096 and 1808 bytes.
    const qint64 n = size / kMediaBlockBytes + 1;
    qint64 at = 0;
    qint64 i = 0;
    do {
        const qint64 len = std::min<qint64>(kMediaBlockBytes, size - at);
        ++i;
        s.gauge(static_cast<int>(i * 1000 / n), true);
        s.label("File UL: " + QByteArray::number(i) + " of " + QByteArray::number(n));
        // The step shares ownership of the file, which keeps it open until the schedule is gone,
        // and holds its own offset and length, so it does not depend on where an earlier read
        // stopped.
        s.sendProduced(i == 1 ? "[BEGMEDIAUP]" : "[MEDIAUPBIT]",
                       [file, at, len, key = name.toByteArray()](QString *error) -> std::optional<QByteArray> {
                           QByteArray block;
                           if (file->seek(at))
                               block = file->read(len);
                           // A file that became shorter after its size was taken ends here too: a
                           // short block is never sent.
                           if (block.size() != len) {
                               if (error)
                                   *error = file->errorString();
                               return std::nullopt;
                           }
                           return keyed(key, encodeBase64(codeMediaBlock(block)));
                       });
        s.wait(0);
        at += len;
    } while (at < size);
    s.gauge(0, false);
    s.send("[ENDMEDIAUP]", name.toByteArray());
    s.wait(chunkDelayMs);
    s.wait(dialUp ? 1000 : 500);
    return s;
}

PacedSchedule mediaUpload(QByteArrayView name, QByteArrayView file, int chunkDelayMs, bool dialUp)
{
    // The buffer gets its own copy of the bytes, because the steps run after the caller's view may
    // have ended.
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(file.toByteArray());
    buffer->open(QIODevice::ReadOnly);
    return mediaUpload(name, buffer, file.size(), chunkDelayMs, dialUp);
}

} // namespace qo::connection
