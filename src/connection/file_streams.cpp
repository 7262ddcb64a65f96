// SPDX-License-Identifier: GPL-3.0-or-later
// Per-name buffers of single-stream downloads, decoded chunk by chunk.
#include "connection/file_streams.h"

#include "connection/chunk_codec.h"

#include <algorithm>

namespace qo::connection {

qsizetype FileStreams::Stream::decodedBytes() const
{
    // A damaged stream holds no bytes, so its progress is worked out from the characters received:
    // 4096 of them count as 3072 bytes.
    return m_damaged ? m_encoded / 4 * 3 : m_bytes.size();
}

std::optional<QByteArray> FileStreams::Stream::takeBytes()
{
    // Characters left in the tail mean the text stopped inside a group, which counts as damage.
    if (m_damaged || !m_tail.isEmpty())
        return std::nullopt;
    return std::move(m_bytes);
}

void FileStreams::Stream::feed(QByteArrayView data, qsizetype cap)
{
    // Counted before the damage test, so progress and the cap still cover text that is thrown
    // away.
    m_encoded += data.size();
    if (m_damaged || data.isEmpty())
        return;
    const auto damage = [this] {
        m_damaged = true;
        m_bytes = QByteArray();
        m_tail = QByteArray();
    };
    // Whole groups only: a group never decodes differently for where the text was cut.
    const auto decode = [&](QByteArrayView groups) {
        auto bytes = m_padded ? std::nullopt : decodeBase64Strict(groups); // no text after padding
        if (!bytes) {
            damage();
            return false;
        }
        m_padded = groups.endsWith('=');
        const qsizetype needed = m_bytes.size() + bytes->size();
        if (needed > m_bytes.capacity()) // doubling, but never past the cap
            m_bytes.reserve(std::min(cap, std::max(needed, 2 * m_bytes.capacity())));
        m_bytes.append(*bytes);
        return true;
    };

    qsizetype used = 0;
    if (!m_tail.isEmpty()) {
        // With "QU" in the tail, a chunk "JDRA" gives up two characters to complete "QUJD", and
        // "RA" becomes the new tail.
        used = std::min(4 - m_tail.size(), data.size());
        m_tail.append(data.first(used));
        if (m_tail.size() < 4)
            return;
        // The exchange empties the tail before decoding, so the finished group cannot be joined to
        // later text.
        const QByteArray group = std::exchange(m_tail, QByteArray());
        if (!decode(group))
            return;
    }
    const QByteArrayView rest = data.sliced(used);
    const qsizetype whole = rest.size() / 4 * 4;
    if (whole > 0 && !decode(rest.first(whole)))
        return;
    if (whole < rest.size()) {
        // Leftover characters after padding can never become valid, so the stream is damaged now
        // rather than at its end.
        if (m_padded)
            return damage();
        m_tail = rest.sliced(whole).toByteArray();
    }
}

void FileStreams::start(const QByteArray &name, qsizetype size)
{
    Stream s;
    s.size = size;
    s.started = true;
    m_streams[name] = std::move(s);
}

bool FileStreams::append(const QByteArray &name, QByteArrayView data)
{
    // A chunk without a start line opens a stream here, with started false and size -1;
    // fileFinal() relies on both.
    Stream &s = m_streams[name];
    // Counted on the encoded size, before anything is decoded or kept.
    if ((s.m_encoded + data.size()) / 4 * 3 > m_cap) {
        m_streams.erase(name);
        return false;
    }
    s.feed(data, m_cap);
    return true;
}

std::optional<FileStreams::Stream> FileStreams::take(const QByteArray &name)
{
    auto it = m_streams.find(name);
    if (it == m_streams.end())
        return std::nullopt;
    // Moved out before the erase, which destroys the table's entry.
    Stream s = std::move(it->second);
    m_streams.erase(it);
    return s;
}

const FileStreams::Stream *FileStreams::find(const QByteArray &name) const
{
    auto it = m_streams.find(name);
    return it == m_streams.end() ? nullptr : &it->second;
}

NamedData splitNamedData(QByteArrayView payload)
{
    const qsizetype bar = payload.indexOf('|');
    if (bar < 0)
        return {payload.toByteArray(), {}};
    return {payload.first(bar).toByteArray(), payload.sliced(bar + 1)};
}

} // namespace qo::connection
