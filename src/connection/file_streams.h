// SPDX-License-Identifier: GPL-3.0-or-later
// Single-stream file downloads into Downloads/: "[MFILESTART]" name|size, "[MFILECHUNK]" and
// "[DFILECHUNK]" name|data, "[MFILEFINAL]" and "[END DNLOAD]" name|data. Each stream has its own
// buffer keyed by name, so interleaved streams cannot corrupt each other; a stream is written only
// when its whole text decodes strictly and, when its start line gave a size, the size is right.
//
// The chunks of a stream are pieces of one Base64 text, cut anywhere. Each chunk is decoded as it
// arrives: a stream holds the bytes decoded so far and the 0..3 characters after the last whole
// group of four, so it never holds more than the cap plus one chunk. The result is exactly that
// of decoding the joined text at once: padding ends the text, and a character outside the
// alphabet, padding before more text or an unfinished last group damages the whole stream.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <optional>

namespace qo::connection {

// The largest stream kept in memory: 100 MiB of decoded bytes.
inline constexpr qsizetype kMaxFileStreamBytes = qsizetype(100) * 1024 * 1024;

class FileStreams {
public:
    class Stream {
    public:
        qsizetype size = -1;  // from the start line; -1 unknown
        bool started = false; // a start line opened it

        // Base64 characters received, damaged text included.
        qsizetype encodedChars() const { return m_encoded; }
        // Bytes the text so far decodes to (its "=" padding counted off): the gauge's progress.
        qsizetype decodedBytes() const;
        // Bytes held for the stream: the decoded bytes and the undecoded rest of the last group.
        qsizetype heldBytes() const { return m_bytes.size() + m_tail.size(); }
        // The decoded file; nothing when the joined text is not strict Base64.
        std::optional<QByteArray> takeBytes();

    private:
        friend class FileStreams;
        // Decodes what `data` completes; the decoded bytes never grow past `cap` of capacity.
        void feed(QByteArrayView data, qsizetype cap);

        QByteArray m_bytes;      // decoded so far
        QByteArray m_tail;       // 0..3 characters after the last whole group
        qsizetype m_encoded = 0;
        bool m_padded = false;   // a group with "=" was decoded: the text must end there
        bool m_damaged = false;  // nothing more is decoded; the stream is kept for its messages
    };

    explicit FileStreams(qsizetype cap = kMaxFileStreamBytes) : m_cap(cap) {}

    // A start line: a new, empty buffer for `name`.
    void start(const QByteArray &name, qsizetype size);
    // Decodes a chunk into the stream; false (and the stream dropped) when the text would decode
    // to more than the cap.
    bool append(const QByteArray &name, QByteArrayView data);
    // Takes the stream out of the table; nothing when none was received for the name.
    std::optional<Stream> take(const QByteArray &name);
    const Stream *find(const QByteArray &name) const;
    void clear() { m_streams.clear(); }
    std::size_t count() const { return m_streams.size(); }

private:
    qsizetype m_cap;
    std::map<QByteArray, Stream> m_streams;
};

// A download payload "name|data" split at its first "|"; no "|" gives the whole as the name.
struct NamedData {
    QByteArray name;
    QByteArrayView data;
};
NamedData splitNamedData(QByteArrayView payload);

} // namespace qo::connection
