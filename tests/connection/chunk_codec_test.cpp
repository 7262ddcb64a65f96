// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/chunk_codec.h"
#include "connection/upload_schedule.h"

#include "support/fakes/recording_sender.h"

#include <QBuffer>
#include <QList>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace qo::connection;

namespace {

// The sends of a schedule as "tag + payload" lines.
QList<QByteArray> sends(const PacedSchedule &s)
{
    QList<QByteArray> out;
    for (const auto &st : s.steps()) {
        // A step with a produce function makes its payload only when called, so it is called here
        // as a sender would. A payload that could not be made shows up as "?".
        if (st.kind == PacedStep::Kind::Send)
            out.append(st.tag + (st.produce ? st.produce(nullptr).value_or("?") : st.payload));
    }
    return out;
}

// A repeatable pattern starting 7, 138, 13. As 131 is odd, all 256 byte values occur before it
// repeats, so blocks that are swapped or shifted do not compare equal.
QByteArray bytesOf(qsizetype n)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return b;
}

} // namespace

TEST(ChunkCodec, RecordSizesGiveTheWireCounts)
{
    struct Case {
        qsizetype bytes, length;
        int chunks;
        qsizetype finalLength;
    };
    // 200802 bytes are 66934 groups of three, so 267736 characters: 65 chunks of 4096 take 266240
    // and leave 1496. 16417 bytes need a padded last group, giving 21892 characters, 5 chunks and
    // 1412 left.
    for (const Case c : {Case{200802, 267736, 65, 1496}, Case{16417, 21892, 5, 1412}}) {
        const QByteArray text = encodeBase64(bytesOf(c.bytes));
        EXPECT_EQ(text.size(), c.length);
        EXPECT_EQ(chunkCount(text.size()), c.chunks);
        EXPECT_EQ(finalPiece(text).size(), c.finalLength);
        const PacedSchedule s = chunkedUpload("id", text, kPropRecordTags, "Prop UL: ", true, 100);
        const auto lines = sends(s);
        // The two extra lines are the start line and the final piece.
        ASSERT_EQ(lines.size(), c.chunks + 2);
        // The announced length counts Base64 characters, not the bytes of the record.
        EXPECT_EQ(lines.front(), "[PROPSTART#]id|||" + QByteArray::number(c.length));
        EXPECT_EQ(lines.back().size(), 12 + 5 + c.finalLength);
        QByteArray joined;
        // Starts after the start line and cuts 17 characters from each line: 12 of tag and 5 of
        // "id|||".
        for (int k = 1; k < lines.size(); ++k)
            joined += lines[k].mid(17);
        EXPECT_EQ(joined, text);
    }
}

TEST(ChunkCodec, ChunkBoundaries)
{
    struct Case {
        qsizetype chars;
        int chunks;
        qsizetype finalLength;
    };
    // Only full pieces of 4096 go out as chunks. The final line is sent even when nothing is left
    // for it, as with 4096 and 8192, and 8196 leaves 4 characters.
    for (const Case c : {Case{3000, 0, 3000}, Case{4096, 1, 0}, Case{8192, 2, 0}, Case{8196, 2, 4}}) {
        SCOPED_TRACE(c.chars);
        const QByteArray text(c.chars, 'A');
        const PacedSchedule s = chunkedUpload("k", text, kPropImageTags, "Prop UL: ", true, 7);
        const auto lines = sends(s);
        ASSERT_EQ(lines.size(), c.chunks + 2);
        for (int k = 1; k <= c.chunks; ++k) {
            EXPECT_TRUE(lines[k].startsWith("[PRPULCHUNK]k|||"));
            // 12 characters of tag and 4 of "k|||" precede the data.
            EXPECT_EQ(lines[k].size(), 16 + 4096);
        }
        EXPECT_EQ(lines.back(), "[PRPULFINAL]k|||" + QByteArray(c.finalLength, 'A'));
        // One chunk delay after each chunk, none without chunks.
        EXPECT_EQ(s.totalWaitMs(), 7 * c.chunks);
    }
}

TEST(ChunkCodec, GaugeAndLabelOfAChunkedUpload)
{
    // 8192 characters make exactly two chunks, so the gauge, which runs to 1000, moves in steps of
    // 500.
    const PacedSchedule s = chunkedUpload("k", QByteArray(8192, 'A'), kPropImageTags, "Prop UL: ", true, 1);
    QList<QByteArray> trace;
    for (const auto &st : s.steps()) {
        switch (st.kind) {
        case PacedStep::Kind::Gauge:
            trace.append("gauge " + QByteArray::number(st.value) + (st.visible ? " shown" : " hidden"));
            break;
        case PacedStep::Kind::Label:
            trace.append("label " + st.payload);
            break;
        case PacedStep::Kind::Send:
            trace.append(st.tag);
            break;
        case PacedStep::Kind::Wait:
            trace.append("wait");
            break;
        // Other kinds of step are left out of the trace, so this test does not fix their place.
        default:
            break;
        }
    }
    // Gauge and label change before the chunk they announce goes out. The delay of the last chunk
    // comes after the final line, not before it.
    const QList<QByteArray> expected = {"gauge 0 shown", "[PRPULSTART]", "gauge 500 shown", "label Prop UL: 1 of 2",
                                        "[PRPULCHUNK]", "wait", "gauge 1000 shown", "label Prop UL: 2 of 2",
                                        "[PRPULCHUNK]", "gauge 0 hidden", "[PRPULFINAL]", "wait"};
    EXPECT_EQ(trace, expected);

    // A blob upload moves only the label.
    const PacedSchedule blob = chunkedUpload("[b]3", QByteArray(8192, 'A'), kBlobTags, "Blob UL: ", false, 1);
    for (const auto &st : blob.steps())
        EXPECT_NE(st.kind, PacedStep::Kind::Gauge);
}

TEST(ChunkCodec, ChunkDelaySetting)
{
    struct Case {
        const char *text;
        int ms;
    };
    // Text that is no number falls back to 100, while numbers below 1 are raised to 1. "-1"
    // belongs to the second group and must not be taken for a sign of unreadable text.
    for (const Case c : {Case{"100", 100}, Case{"250", 250}, Case{"abc", 100}, Case{"", 100}, Case{"0", 1},
                         Case{"-5", 1}, Case{"-1", 1}, Case{" 40", 40}}) {
        EXPECT_EQ(chunkDelayMs(c.text), c.ms) << c.text;
    }
}

TEST(ChunkCodec, MediaByteCoding)
{
    struct Case {
        unsigned char in;
        QByteArray out;
    };
    // The rows fit one rule. Bytes up to 223 gain 32, and those from 224 become 255 minus the
    // byte. Where that gives 0, 10, 13 or the marker 14 itself, the marker 0x0E goes out first,
    // followed by the result plus 32: 245 gives 10 and is sent as 0E 2A.
    const Case cases[] = {
        {0, QByteArray(1, char(32))},          {223, QByteArray(1, char(255))},
        {224, QByteArray(1, char(31))},        {241, QByteArray("\x0e\x2e", 2)},
        {242, QByteArray("\x0e\x2d", 2)},      {245, QByteArray("\x0e\x2a", 2)},
        {255, QByteArray("\x0e\x20", 2)},      {100, QByteArray(1, char(132))},
    };
    for (const Case &c : cases) {
        const QByteArray in(1, static_cast<char>(c.in));
        EXPECT_EQ(codeMediaBlock(in), c.out) << int(c.in);
        EXPECT_EQ(decodeMediaBlock(c.out), in) << int(c.in);
    }
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QByteArray coded = codeMediaBlock(all);
    // NUL, line feed and carriage return must not occur in coded data, whatever the input.
    for (char ch : {char(0), char(10), char(13)})
        EXPECT_FALSE(coded.contains(ch));
    EXPECT_EQ(decodeMediaBlock(coded), all);
}

TEST(ChunkCodec, StrictBase64)
{
    EXPECT_EQ(decodeBase64Strict("QUJD"), QByteArray("ABC"));
    EXPECT_EQ(decodeBase64Strict("QUI="), QByteArray("AB"));
    // Empty text is sound and yields empty bytes, which is not the same as the nullopt of a
    // refusal.
    EXPECT_EQ(decodeBase64Strict(""), QByteArray());
    for (const char *bad : {"QUJ", "QU*D", "QUI=QUJD", "QUJD\n", "Q==="})
        EXPECT_FALSE(decodeBase64Strict(bad).has_value()) << bad;
    // 20000 is 3 * 6666 + 2, so the long text ends in a single "=".
    const QByteArray data = bytesOf(20000);
    EXPECT_EQ(decodeBase64Strict(encodeBase64(data)), data);
}

TEST(ChunkCodec, StrictBase64Table)
{
    struct Case {
        QByteArray text;
        std::optional<QByteArray> bytes;
    };
    // The row with a NUL gives its length, since a plain literal would end at the NUL and test
    // "QU" instead.
    const Case cases[] = {
        {"AAAA", QByteArray(3, '\0')},
        {"////", QByteArray("\xff\xff\xff")},
        {"+/+/", QByteArray("\xfb\xff\xbf")},
        {"QQ==", QByteArray("A")},
        {"QR==", QByteArray("A")},  // bits after the last byte are ignored
        {"QUJDQQ==", QByteArray("ABCA")},
        {"QUJDQUI=", QByteArray("ABCAB")},
        {"====", std::nullopt},
        {"Q===", std::nullopt},
        {"QU=D", std::nullopt},     // "=" inside the last group
        {"QUJD====", std::nullopt},
        {"QUJD QUI", std::nullopt}, // blanks are not skipped
        {"QUJD\r\n", std::nullopt},
        {"QUJ-", std::nullopt},     // the URL alphabet is not accepted
        {"QUJ_", std::nullopt},
        {QByteArray("QU\0D", 4), std::nullopt},
        {"QUJ\xc3", std::nullopt},
    };
    // The texts are shown in hex because some hold bytes that cannot be printed or would cut the
    // message short.
    for (const Case &c : cases)
        EXPECT_EQ(decodeBase64Strict(c.text), c.bytes) << c.text.toHex().constData();
}

// Qt's strict decoder with whole groups required, as the transfers read Base64 before: the
// table decoder must accept and refuse exactly the same texts and give the same bytes.
std::optional<QByteArray> qtStrict(const QByteArray &text)
{
    // Qt's decoder also takes text that lacks its padding, such as "QUI", so incomplete groups
    // have to be refused first.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return r.decoded;
}

TEST(ChunkCodec, StrictBase64AgreesWithQtsStrictDecoder)
{
    // Every text of up to 8 characters over a few characters that matter, "=" among them.
    const QByteArray letters = "A/=*";
    for (int len = 0; len <= 8; ++len) {
        // Holds the current text as a number in base 4, one index into letters for each position,
        // with the lowest digit first.
        std::vector<int> digit(static_cast<std::size_t>(len), 0);
        for (;;) {
            QByteArray text(len, ' ');
            for (int i = 0; i < len; ++i)
                text[i] = letters[digit[std::size_t(i)]];
            ASSERT_EQ(decodeBase64Strict(text), qtStrict(text)) << text.constData();
            int i = 0;
            // Adds one with carry: a digit that reaches the end of letters returns to 0 and the
            // next one is raised. When the carry runs off the end, all 4^len texts have been
            // tried. Length 0 stops after its single empty text.
            while (i < len && ++digit[std::size_t(i)] == letters.size())
                digit[std::size_t(i++)] = 0;
            if (i == len)
                break;
        }
    }
    // Long encoded texts of every padding, each also with one byte changed to every value.
    for (qsizetype size : {3000, 3001, 3002}) {
        // The three sizes end in no padding, two "=" and one "=" in turn.
        const QByteArray good = encodeBase64(bytesOf(size));
        ASSERT_EQ(decodeBase64Strict(good), qtStrict(good));
        // Damage goes into the first group, the middle and the last two characters, which is where
        // padding sits.
        for (const qsizetype at : {qsizetype(0), good.size() / 2, good.size() - 2, good.size() - 1}) {
            for (int b = 0; b < 256; ++b) {
                QByteArray text = good;
                text[at] = char(b);
                ASSERT_EQ(decodeBase64Strict(text), qtStrict(text)) << at << " " << b;
            }
        }
    }
}

TEST(ChunkCodec, MediaUploadBlocks)
{
    struct Case {
        qsizetype size;
        int blocks;
        int n;
    };
    // The total in the label is size / 4096 + 1, so at exact multiples it is one more than the
    // blocks sent: 8192 bytes go out as 2 blocks labelled "of 3". An empty file still sends one
    // block.
    for (const Case c : {Case{4096, 1, 2}, Case{4097, 2, 2}, Case{10, 1, 1}, Case{0, 1, 1}, Case{8192, 2, 3}}) {
        SCOPED_TRACE(c.size);
        const QByteArray file = bytesOf(c.size);
        const PacedSchedule s = mediaUpload("song.wav", file, 100, false);
        const auto lines = sends(s);
        ASSERT_EQ(lines.size(), c.blocks + 1);
        QByteArray back;
        for (int i = 0; i < c.blocks; ++i) {
            const QByteArray tag = i == 0 ? "[BEGMEDIAUP]" : "[MEDIAUPBIT]";
            ASSERT_TRUE(lines[i].startsWith(tag + "song.wav|||"));
            // Skips 12 characters of tag, the same for both tags, and 11 of "song.wav|||". Base64
            // is undone first, then the media byte coding.
            back += *decodeMediaBlock(*decodeBase64Strict(lines[i].mid(12 + 11)));
        }
        EXPECT_EQ(back, file);
        EXPECT_EQ(lines.back(), "[ENDMEDIAUP]song.wav");
        QList<QByteArray> labels;
        for (const auto &st : s.steps()) {
            if (st.kind == PacedStep::Kind::Label)
                labels.append(st.payload);
        }
        EXPECT_EQ(labels.front(), "File UL: 1 of " + QByteArray::number(c.n));
        // Only turns of the event loop between blocks: the chunk delay and 500 ms come after the end line.
        ASSERT_GE(s.steps().size(), 2u);
        EXPECT_EQ(s.steps().back().value, 500);
        EXPECT_EQ(s.steps()[s.steps().size() - 2].value, 100);
        EXPECT_EQ(s.totalWaitMs(), 600);
    }
    // With the last argument true the waits come to 500 ms more than the 600 above.
    EXPECT_EQ(mediaUpload("a", "x", 100, true).totalWaitMs(), 1100);
}

// Blocks are read as they go out: a file shorter than announced stops the upload at the block that
// cannot be read whole, with the reason, and sends nothing after it.
TEST(ChunkCodec, MediaUploadReadsEachBlockWhenItGoes)
{
    auto file = std::make_shared<QBuffer>();
    // 5000 bytes stand against an announced 12288: the first block of 4096 is whole, but only 904
    // bytes remain for the second.
    file->setData(bytesOf(5000));
    ASSERT_TRUE(file->open(QIODevice::ReadOnly));
    const PacedSchedule s = mediaUpload("big.wav", file, 3 * 4096, 100, false);
    qo::test::RecordingSender sender;
    QByteArray failedTag;
    PacedRun run;
    run.sender = &sender;
    run.failed = [&](const QByteArray &tag, const QString &) { failedTag = tag; };
    EXPECT_FALSE(runBlocking(s, run, [](int) {}, {}));
    ASSERT_EQ(sender.lines.size(), 1);
    EXPECT_TRUE(sender.lines[0].startsWith("[BEGMEDIAUP]big.wav|||"));
    // The failure carries the tag of the block that could not be read, though that line was never
    // sent.
    EXPECT_EQ(failedTag, "[MEDIAUPBIT]");
}
