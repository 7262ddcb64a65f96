// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/file_streams.h"

#include "connection/chunk_codec.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qo::connection;

namespace {

// Feeds `text` cut at `cuts` and returns what the finished stream decodes to.
std::optional<QByteArray> streamed(const QByteArray &text, const QList<qsizetype> &cuts)
{
    FileStreams streams;
    streams.start("f", -1);
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        EXPECT_TRUE(streams.append("f", QByteArrayView(text).sliced(from, cut - from)));
        from = cut;
    }
    EXPECT_TRUE(streams.append("f", QByteArrayView(text).sliced(from)));
    return streams.take("f")->takeBytes();
}

// Decoding chunk by chunk gives exactly what decoding the joined text gives, wherever the text is
// cut: the same bytes for a sound text, nothing for a damaged one.
TEST(FileStreams, ChunksDecodeAsTheJoinedTextWhereverCut)
{
    const QByteArray bytes = [] {
        QByteArray b(1000, '\0');
        for (int i = 0; i < b.size(); ++i)
            b[i] = char(i * 7 + 3);
        return b;
    }();
    const QByteArray good = encodeBase64(bytes);          // ends in "=" (1000 = 3 * 333 + 1)
    const QByteArray good2 = encodeBase64(bytes.left(998)); // ends in "=" once
    const QByteArray good0 = encodeBase64(bytes.left(999)); // no padding
    const char *texts[] = {
        "", "QUJD", "QQ==", "QUI=", "QQ", "QQ=", "QQ===", "QQ==QUJD", "QUI=QQ==", "QU JD", "QUJD\n", "QUJ*",
        "=QUJ", "QUJDQ", "Q===",
    };
    QList<QByteArray> cases(std::begin(texts), std::end(texts));
    cases << good << good2 << good0 << good.left(good.size() - 2) + "AB" << good0.left(600) + "==" + good0.mid(602);
    QRandomGenerator random(7);
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.left(40).constData());
        const std::optional<QByteArray> whole = decodeBase64Strict(text);
        QList<QList<qsizetype>> splits;
        for (qsizetype a = 0; a <= std::min<qsizetype>(text.size(), 9); ++a) {
            splits.append(QList<qsizetype>{a});
            for (qsizetype b = a; b <= std::min<qsizetype>(text.size(), 9); ++b)
                splits.append(QList<qsizetype>{a, b});
        }
        for (int n = 0; n < 20 && text.size() > 10; ++n) {
            QList<qsizetype> cuts;
            qsizetype at = 0;
            while ((at += random.bounded(1, 700)) < text.size())
                cuts.append(at);
            splits.append(cuts);
        }
        for (const QList<qsizetype> &cuts : splits) {
            const std::optional<QByteArray> got = streamed(text, cuts);
            ASSERT_EQ(got.has_value(), whole.has_value()) << "cut at " << (cuts.isEmpty() ? -1 : cuts[0]);
            if (whole) {
                ASSERT_EQ(*got, *whole);
            }
        }
    }
}

// A stream announced as large is counted on its encoded size as it arrives and dropped at the
// cap; until then it holds the decoded bytes and at most the three characters of an unfinished
// group, never the text.
TEST(FileStreams, HoldsDecodedBytesAndDropsAtTheCap)
{
    constexpr qsizetype cap = 30000;
    FileStreams streams(cap);
    streams.start("big", 1LL << 40);
    const QByteArray chunk = encodeBase64(QByteArray(3003, 'x')).left(4001); // 1000 groups and one character
    qsizetype sent = 0;
    while ((sent + chunk.size()) / 4 * 3 <= cap) {
        ASSERT_TRUE(streams.append("big", chunk));
        sent += chunk.size();
        const FileStreams::Stream *s = streams.find("big");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->encodedChars(), sent);
        EXPECT_EQ(s->decodedBytes(), sent / 4 * 3);
        EXPECT_LE(s->heldBytes(), s->decodedBytes() + 3);
        EXPECT_LE(s->heldBytes(), cap);
    }
    EXPECT_FALSE(streams.append("big", chunk));
    EXPECT_EQ(streams.find("big"), nullptr);

    // A damaged stream keeps nothing but its count, and still meets the cap.
    streams.start("bad", -1);
    ASSERT_TRUE(streams.append("bad", "QQ==" + QByteArray(20000, 'A')));
    EXPECT_EQ(streams.find("bad")->heldBytes(), 0);
    EXPECT_EQ(streams.find("bad")->encodedChars(), 20004);
    EXPECT_FALSE(streams.append("bad", QByteArray(20000, 'A')));
}

} // namespace
