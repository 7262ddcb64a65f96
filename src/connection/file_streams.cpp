// SPDX-License-Identifier: GPL-3.0-or-later
// Per-name buffers of single-stream downloads.
#include "connection/file_streams.h"

namespace qo::connection {

void FileStreams::start(const QByteArray &name, qsizetype size)
{
    Stream s;
    s.size = size;
    s.started = true;
    m_streams[name] = std::move(s);
}

bool FileStreams::append(const QByteArray &name, QByteArrayView data)
{
    Stream &s = m_streams[name];
    if ((s.text.size() + data.size()) / 4 * 3 > kMaxFileStreamBytes) {
        m_streams.erase(name);
        return false;
    }
    s.text.append(data); // amortised growth: no copy of the whole buffer per chunk
    return true;
}

std::optional<FileStreams::Stream> FileStreams::take(const QByteArray &name)
{
    auto it = m_streams.find(name);
    if (it == m_streams.end())
        return std::nullopt;
    Stream s = std::move(it->second);
    m_streams.erase(it);
    return s;
}

const FileStreams::Stream *FileStreams::find(const QByteArray &name) const
{
    auto it = m_streams.find(name);
    return it == m_streams.end() ? nullptr : &it->second;
}

qsizetype FileStreams::decodedBytes(QByteArrayView text)
{
    qsizetype n = text.size() / 4 * 3;
    if (text.size() % 4 == 0 && !text.isEmpty()) {
        if (text.endsWith("=="))
            n -= 2;
        else if (text.endsWith('='))
            n -= 1;
    }
    return n;
}

NamedData splitNamedData(QByteArrayView payload)
{
    const qsizetype bar = payload.indexOf('|');
    if (bar < 0)
        return {payload.toByteArray(), {}};
    return {payload.first(bar).toByteArray(), payload.sliced(bar + 1)};
}

} // namespace qo::connection
