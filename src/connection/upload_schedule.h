// SPDX-License-Identifier: GPL-3.0-or-later
// The schedules of uploads the server asks for: a whole file as start, chunk and final lines with
// the chunk delay after each chunk, and a media file as coded blocks without waits.
#pragma once

#include "connection/paced_schedule.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;

namespace qo::connection {

// Start, chunk and final tag of one whole-file transfer.
struct ChunkTags {
    const char *start;
    const char *chunk;
    const char *final;
};

inline constexpr ChunkTags kPropImageTags{"[PRPULSTART]", "[PRPULCHUNK]", "[PRPULFINAL]"};
inline constexpr ChunkTags kPropRecordTags{"[PROPSTART#]", "[PROPCHUNK#]", "[PROPFINAL#]"};
inline constexpr ChunkTags kBlobTags{"[BLOBSTART#]", "[BLOBCHUNK#]", "[BLOBFINAL#]"};
inline constexpr ChunkTags kProfilePropTags{"[BGULPROPRP]", "[CKULPROPRP]", "[PROPRPDONE]"};

// Start line with the text's length, chunks 1..n each followed by the chunk delay, the final line
// right after chunk n (or after the start when n = 0). With `gauge` the gauge shows k * 1000 div n
// and is hidden before the final; without it only the label ("Prop UL: " + k + " of " + n) moves.
// The final delay and follow-ups are the caller's.
PacedSchedule chunkedUpload(QByteArrayView key, const QByteArray &text, ChunkTags tags, QByteArrayView label,
                            bool gauge, int chunkDelayMs);

// A media file: blocks of 4096 bytes, each coded and Base64-encoded alone, "[BEGMEDIAUP]" first and
// "[MEDIAUPBIT]" after, label "File UL: i of n" with n = size div 4096 + 1, then "[ENDMEDIAUP]" +
// name, the chunk delay and 1000 ms (dial-up) or 500 ms. An empty file sends one empty block.
//
// Each block is read from `file` at its offset, coded and sent in its own step, with a 0 ms wait
// after it so the window repaints the gauge and label and its timers run between blocks. A block
// that cannot be read whole stops the upload.
PacedSchedule mediaUpload(QByteArrayView name, std::shared_ptr<QIODevice> file, qint64 size, int chunkDelayMs,
                          bool dialUp);
// The same over bytes in memory.
PacedSchedule mediaUpload(QByteArrayView name, QByteArrayView file, int chunkDelayMs, bool dialUp);

} // namespace qo::connection
