// SPDX-License-Identifier: GPL-3.0-or-later
// Random and mutated lines and cipher texts, a fixed count from a fixed seed: every input gives
// fields or one of the named errors, and nothing reads out of bounds (the sanitizers watch).
#include "connection/field_length.h"
#include "connection/string_cipher.h"
#include "connection/wire_line.h"

#include <gtest/gtest.h>

#include <random>

using namespace qo::connection;

namespace {

// Feeds generated input to the line decoder, the line buffer and the decryption, and checks rules
// that must hold whatever comes in, since there is no expected output to compare with. Bytes
// supplies both noise and edited valid text from a seed fixed in each test, so a failing round
// comes back on the next run. The counters at the end of two tests make sure that the interesting
// outcomes did occur.
constexpr int kRounds = 20000;

class Bytes {
public:
    explicit Bytes(std::uint32_t seed) : m_random(seed) {}

    // n must be at least 1. All draws share one engine, so adding or dropping a draw changes the
    // input of every later round.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Mostly bytes that matter to the decoders, some of any value.
    char interesting()
    {
        // The tab between \x08 and CONNECTED matters: a hex escape runs on over hex digits and
        // would swallow the C.
        static constexpr char kPicks[] = "[]*|\r\n =+/0123456789AZaz~\x0C\x08\tCONNECTED TOWELCOME";
        // One byte in four may have any value; the - 1 keeps the closing zero of the array out of
        // the picks.
        return below(4) == 0 ? char(below(256)) : kPicks[below(sizeof kPicks - 1)];
    }

    QByteArray randomText(int maxLength)
    {
        QByteArray t(below(maxLength + 1), Qt::Uninitialized);
        for (char &c : t)
            c = interesting();
        return t;
    }

    QByteArray mutate(QByteArray t)
    {
        const int edits = 1 + below(4);
        for (int i = 0; i < edits; ++i) {
            // Drawn anew for each edit, as the one before may have changed the size. An empty text
            // gives 0, since below(0) has no valid range.
            const int at = t.isEmpty() ? 0 : below(int(t.size()));
            switch (below(4)) {
            case 0: if (!t.isEmpty()) t[at] = interesting(); break;
            case 1: t.insert(at, interesting()); break;
            case 2: t.remove(at, 1 + below(3)); break;
            default: t.truncate(at); break;
            }
        }
        return t;
    }

private:
    std::mt19937 m_random;
};

bool inside(QByteArrayView part, QByteArrayView whole)
{
    // An empty view may point anywhere, even to null, so only non-empty ones are compared with the
    // bounds.
    return part.isEmpty()
           || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

QByteArray validLine(Bytes &bytes)
{
    const QByteArray sender = bytes.randomText(100);
    return "[hdr" + QByteArray(4, '-') + *lengthCodedField(sender) + "[ROOMSPEACH]" + bytes.randomText(60)
           + "\r\n";
}

} // namespace

TEST(WireFuzz, LineDecoderGivesFieldsInsideTheLine)
{
    Bytes bytes(0xC0FFEEu);
    for (int i = 0; i < kRounds; ++i) {
        // Even rounds damage a well-formed line, which can get far into the decoder; odd rounds
        // are noise.
        const QByteArray line = i % 2 ? bytes.randomText(200) : bytes.mutate(validLine(bytes));
        const IncomingLine d = decodeIncomingLine(line);
        // The fields are views into line, so line has to outlive d.
        ASSERT_TRUE(inside(d.text, line) && inside(d.sender, line) && inside(d.payload, line)
                    && inside(d.welcomeName, line) && inside(d.welcomeServer, line)) << i;
        ASSERT_LE(d.sender.size(), 100);
        ASSERT_LE(d.tag.view().size(), kTagLength);
        for (char c : d.tag.view())
            ASSERT_FALSE(c >= 'a' && c <= 'z');
        if (!d.payload.isEmpty()) {
            ASSERT_EQ(d.tag.view().size(), kTagLength);
        }
    }
}

TEST(WireFuzz, LineBufferNeverYieldsAnOverlongLine)
{
    Bytes bytes(4242u);
    LineBuffer buffer;
    QByteArray line;
    int lines = 0, tooLong = 0;
    for (int i = 0; i < kRounds; ++i) {
        // About one chunk in fifty may reach 40000 bytes and loses its newlines, so that a line
        // can outgrow the limit.
        const int size = bytes.below(50) == 0 ? 40000 : 300;
        QByteArray chunk = bytes.randomText(size);
        if (size > 300)
            chunk.replace('\n', 'x');
        buffer.append(chunk);
        for (;;) {
            const LineBuffer::Result r = buffer.next(&line);
            if (r == LineBuffer::Result::NeedMore)
                break;
            if (r == LineBuffer::Result::TooLong) {
                ++tooLong;
                // The buffer stays usable after an overlong line, so it is drained until it asks
                // for more.
                continue;
            }
            ++lines;
            ASSERT_LE(line.size(), kMaxLineLength);
            ASSERT_FALSE(line.contains('\n'));
        }
        ASSERT_LE(buffer.pending(), kMaxLineLength + 1);
    }
    // Without at least one of each, the checks above would say nothing about that outcome.
    EXPECT_GT(lines, 0);
    EXPECT_GT(tooLong, 0);
}

TEST(WireFuzz, DecryptGivesTextOrANamedError)
{
    Bytes bytes(0xB10Cu);
    StringCipher cipher;
    cipher.generateKey(QByteArray(kDefaultSignOnReplyPassphrase.data(), 17));
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    int accepted = 0;
    for (int i = 0; i < kRounds / 4; ++i) {
        QByteArray text;
        switch (i % 3) {
        case 0: text = bytes.mutate(cipher.encryptString(bytes.randomText(64))); break;
        case 1:
            // Lengths 0, 4 .. 96 are multiples of four, so the length alone does not rule the text
            // out and later checks are reached.
            text.resize(bytes.below(25) * 4);
            for (char &c : text)
                c = kAlphabet[bytes.below(sizeof kAlphabet - 1)];
            break;
        default: text = bytes.randomText(120); break;
        }
        QString error;
        const auto plain = cipher.decryptString(text, &error);
        if (plain) {
            ++accepted;
            // Four characters carry at most three bytes: a text of 12 cannot give more than 9.
            ASSERT_LE(plain->size(), text.size() / 4 * 3);
        } else {
            ASSERT_TRUE(error == QLatin1String(kInvalidBase64Error)
                        || error == QLatin1String(kInvalidFormatError))
                << error.toStdString();
        }
    }
    EXPECT_GT(accepted, 0);
}
