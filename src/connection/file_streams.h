// SPDX-License-Identifier: GPL-3.0-or-later
// Single-stream file downloads into Downloads/: "[MFILESTART]" name|size, "[MFILECHUNK]" and
// "[DFILECHUNK]" name|data, "[MFILEFINAL]" and "[END DNLOAD]" name|data. Each stream has its own
// buffer keyed by name, so interleaved streams cannot corrupt each other; a stream is written only
// when its whole text decodes strictly and, when its start line gave a size, the size is right.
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
    struct Stream {
        QByteArray text;     // Base64 received so far
        qsizetype size = -1; // from the start line; -1 unknown
        bool started = false; // a start line opened it
    };

    // A start line: a new, empty buffer for `name`.
    void start(const QByteArray &name, qsizetype size);
    // Appends a chunk; false (and the stream dropped) when the stream would pass the limit.
    bool append(const QByteArray &name, QByteArrayView data);
    // Takes the stream out of the table; nothing when none was received for the name.
    std::optional<Stream> take(const QByteArray &name);
    const Stream *find(const QByteArray &name) const;
    void clear() { m_streams.clear(); }
    std::size_t count() const { return m_streams.size(); }

    // Bytes a Base64 text decodes to (its "=" padding counted off).
    static qsizetype decodedBytes(QByteArrayView text);

private:
    std::map<QByteArray, Stream> m_streams;
};

// A download payload "name|data" split at its first "|"; no "|" gives the whole as the name.
struct NamedData {
    QByteArray name;
    QByteArrayView data;
};
NamedData splitNamedData(QByteArrayView payload);

} // namespace qo::connection
