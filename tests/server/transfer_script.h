// SPDX-License-Identifier: GPL-3.0-or-later
// The server side of the transfers for end-to-end tests, driven from the test thread over the
// scripted server: it collects a whole-file upload a client sent (start, chunks, final) and
// serves a text back as the part-by-part pull ("[PROPSTART ]", then one "[PROPCHUNK ]" per
// "[SNDAV PART]" request, then "[PROPFINAL ]").
#pragma once

#include "connection/chunk_codec.h"
#include "test_server.h"

#include <QByteArray>
#include <QList>

namespace qo::test {

struct CollectedUpload {
    bool complete = false;
    qsizetype announcedLength = -1;
    int chunks = 0;
    bool chunksWhole = true; // every chunk exactly 4096 characters
    qsizetype finalLength = -1;
    QByteArray text;
};

// The upload of `key` from client `name` with start, chunk and final tags (12 characters each).
inline CollectedUpload collectUpload(const TestServer &server, const QByteArray &name, const QByteArray &key,
                                     const char *start, const char *chunk, const char *final)
{
    CollectedUpload u;
    const QByteArray prefix = key + "|||";
    for (const TestServer::Received &r : server.received()) {
        if (r.name != name || r.line.size() < 12 || r.line.mid(12, prefix.size()) != prefix)
            continue;
        const QByteArray tag = r.line.left(12);
        const QByteArray data = r.line.mid(12 + prefix.size());
        if (tag == start) {
            u = CollectedUpload();
            u.announcedLength = data.toLongLong();
        } else if (tag == chunk) {
            ++u.chunks;
            u.chunksWhole = u.chunksWhole && data.size() == connection::kChunkChars;
            u.text += data;
        } else if (tag == final) {
            u.finalLength = data.size();
            u.text += data;
            u.complete = true;
        }
    }
    return u;
}

// Answers the pull of `file` that client `to` asks for with "[SNDAV PART]" k ",[" user "|" frame
// "]" file, serving `text` from `owner`'s side in parts of `partChars` characters (the last part
// is the final). Call serve() while waiting; it answers each new request once.
class PullServer {
public:
    PullServer(TestServer &server, QByteArray to, QByteArray user, QByteArray frame, QByteArray file, QByteArray text,
               qsizetype partChars = connection::kChunkChars)
        : m_server(server), m_to(std::move(to)), m_head("[" + user + "|" + frame + "]" + file),
          m_text(std::move(text)), m_partChars(partChars)
    {
    }

    void start() { m_server.inject(" ", "[PROPSTART ]", m_head + "|||", m_to); }

    // Answers requests that came in since the last call; true once the final was sent.
    bool serve()
    {
        const QList<TestServer::Received> all = m_server.received();
        for (; m_seen < all.size(); ++m_seen) {
            const TestServer::Received &r = all[m_seen];
            const QByteArray tag = "[SNDAV PART]";
            if (r.name != m_to || !r.line.startsWith(tag) || !r.line.endsWith("," + m_head))
                continue;
            const int k = r.line.mid(12, r.line.indexOf(',') - 12).toInt();
            ++requests;
            // Whole parts go as chunks; what is left (possibly nothing) is the final.
            const int n = static_cast<int>(m_text.size() / m_partChars);
            if (k >= 1 && k <= n) {
                m_server.inject(" ", "[PROPCHUNK ]", m_head + "|||" + m_text.mid((k - 1) * m_partChars, m_partChars), m_to);
            } else if (k == n + 1) {
                m_server.inject(" ", "[PROPFINAL ]", m_head + "|||" + m_text.mid(n * m_partChars), m_to);
                m_done = true;
            }
        }
        return m_done;
    }

    int requests = 0;

private:
    TestServer &m_server;
    QByteArray m_to, m_head, m_text;
    qsizetype m_partChars;
    qsizetype m_seen = 0;
    bool m_done = false;
};

} // namespace qo::test
