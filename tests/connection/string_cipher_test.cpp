// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/string_cipher.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace qo::connection;

namespace {

// Pins the key derivation and text encryption of StringCipher to fixed bytes and checks the rules
// around them. The ciphers come from keyed(), which runs generateKey() before anything is
// encrypted or decrypted; the tests then hold them const, so one key serves many calls. Fixed keys
// and cipher texts catch a change that a round trip would miss, since one made alike in both
// directions still restores the text. The other tests cover the tables, lengths, padding, block
// layout and error texts.
StringCipher keyed(QByteArrayView passphrase, const CipherTables &tables = {})
{
    StringCipher cipher(tables);
    cipher.generateKey(passphrase);
    return cipher;
}

QByteArray hexKey(const StringCipher &cipher)
{
    const auto &k = cipher.key();
    return QByteArray(reinterpret_cast<const char *>(k.data()), qsizetype(k.size())).toHex();
}

QByteArray longPassphrase()
{
    // 300 bytes: the digest index wraps past 255 and every byte value occurs.
    QByteArray p;
    for (int i = 0; i < 300; ++i)
        p.append(char(i & 0xFF));
    return p;
}

// Fills the text by a fixed formula, so a failure repeats exactly. The step 37 is odd, so no value
// recurs within 256 bytes, and the seed shifts the start: textOf(40, 3) begins 34, 71, 108.
QByteArray textOf(int length, int seed)
{
    QByteArray t(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        t[i] = char((i * 37 + seed * 11 + 1) & 0xFF);
    return t;
}

} // namespace

// Keys and cipher texts computed by a separate implementation written from the same algorithm;
// they pin the bytes the server must agree on.
TEST(StringCipher, KnownKeysAndCipherTexts)
{
    struct Case { QByteArray passphrase; const char *key; const char *cipherText; };
    const Case cases[] = {
        {QByteArray(kDefaultSignOnReplyPassphrase.data(), 17), "bf7a568df0409672200b88b9a642f7cd",
         "hHEbuvSTqQGiOUrnqsXzU/EuQu+4gqIeszh61pj2x2Q="},
        {QByteArray(kDefaultSignOnAnswerPassphrase.data(), 30), "5dfef451744d017b61029b1182d03c4c",
         "/rvqWOVcXmbY87sFuwoENIvksw2pTVV5yfKLNIk5MAM="},
        {QByteArray(), "7c0c1d3acdc284610fa3cd09bc3b1a77",
         "BAvYeSmISyQiQ4kkd94RdnFUgSxlmUA7M0K5FUXtJUE="},
        {longPassphrase(), "825839db8433480c07440cf93a7877a3",
         "lDLWh7+Vk1Oyeofa4cPJAeFtj9LzhJhMo3u369Pw/TY="},
    };
    for (const Case &c : cases) {
        const StringCipher cipher = keyed(c.passphrase);
        EXPECT_EQ(hexKey(cipher), QByteArray(c.key)) << c.passphrase.size();
        // The 26 bytes of text fill three blocks and part of a fourth, so 32 bytes are encrypted
        // and each expected text has 44 characters.
        EXPECT_EQ(cipher.encryptString("Challenge 0123456789 text!"), QByteArray(c.cipherText));
    }
}

// The key is the first 16-byte block of the scrambled digest, and 8 rounds of the digest cipher
// use sub-keys 0..15 only: digest bytes 16.. and expansion words 2 and 3 do not reach the key.
TEST(StringCipher, WhichTableEntriesReachTheKey)
{
    const QByteArray base = hexKey(keyed("passphrase"));
    struct Case { const char *what; void (*change)(CipherTables &); bool reaches; };
    const Case cases[] = {
        {"digest 0", [](CipherTables &t) { t.initialDigest[0] ^= 1; }, true},
        {"digest 15", [](CipherTables &t) { t.initialDigest[15] ^= 1; }, true},
        {"digest 16", [](CipherTables &t) { t.initialDigest[16] ^= 1; }, false},
        // "passphrase" has 10 bytes, so the finish feeds padding bytes 0..5 only
        {"padding 0", [](CipherTables &t) { t.padding[0] ^= 1; }, true},
        {"padding 5", [](CipherTables &t) { t.padding[5] ^= 1; }, true},
        {"padding 6", [](CipherTables &t) { t.padding[6] ^= 1; }, false},
        {"expansion 0", [](CipherTables &t) { t.expansionWords[0] ^= 1; }, true},
        {"expansion 1", [](CipherTables &t) { t.expansionWords[1] ^= 1; }, true},
        {"expansion 2", [](CipherTables &t) { t.expansionWords[2] ^= 1; }, false},
    };
    for (const Case &c : cases) {
        // Fresh tables in each round keep a flipped bit from carrying over into the next case.
        CipherTables tables;
        c.change(tables);
        EXPECT_EQ(hexKey(keyed("passphrase", tables)) != base, c.reaches) << c.what;
    }
    EXPECT_NE(hexKey(keyed("passphrasf")), base);
}

TEST(StringCipher, RoundTripsEveryLengthUnderSeveralKeys)
{
    const QByteArray passphrases[] = {
        QByteArray(), "a", QByteArray(kDefaultSignOnReplyPassphrase.data(), 17),
        QByteArray(kDefaultSignOnAnswerPassphrase.data(), 30), longPassphrase(),
    };
    for (const QByteArray &p : passphrases) {
        const StringCipher cipher = keyed(p);
        // 0..64 covers the empty text, each remainder modulo 8 and the exact multiples, where a
        // whole extra block is added.
        for (int n = 0; n <= 64; ++n) {
            const QByteArray text = textOf(n, p.size());
            const QByteArray sent = cipher.encryptString(text);
            // Whole blocks first, then Base64 groups rounded up: n = 8 gives 8 * 2 = 16 bytes and
            // (16 + 2) / 3 * 4 = 24 characters. The divisions are integer ones, so the order of
            // the factors matters.
            EXPECT_EQ(sent.size(), (8 * (n / 8 + 1) + 2) / 3 * 4) << n;
            QString error;
            const auto back = cipher.decryptString(sent, &error);
            // ASSERT, because *back must not be read from an empty optional.
            ASSERT_TRUE(back.has_value()) << n << " " << error.toStdString();
            EXPECT_EQ(*back, text) << n;
        }
    }
}

TEST(StringCipher, PaddingBlockCarriesTheCount)
{
    const StringCipher cipher = keyed("k");
    // Eight zero bytes end on a block boundary, so a second block of padding follows with count 0
    // in its byte 7. Encrypted, that byte is the pad itself, which the loop XORs away again: for
    // length 7, out[7] ^ zeroBlock[7] leaves 7.
    const QByteArray zeroBlock = cipher.encryptBytes(QByteArray(8, '\0')).sliced(8);
    // Byte 7 of the last plaintext block is n mod 8; the block cipher XORs a fixed pad, so the
    // count shows through it.
    struct Case { int length; int size; };
    // Lengths 8 and 16 still grow by a full block with count 0, so the last block carries a count
    // at every length.
    for (const Case c : {Case{0, 8}, Case{1, 8}, Case{7, 8}, Case{8, 16}, Case{9, 16}, Case{16, 24}}) {
        const QByteArray out = cipher.encryptBytes(QByteArray(c.length, '\0'));
        ASSERT_EQ(out.size(), c.size) << c.length;
        EXPECT_EQ(char(out[c.size - 1] ^ zeroBlock[7]), char(c.length % 8)) << c.length;
    }
    const QByteArray empty = cipher.encryptString("");
    EXPECT_EQ(empty.size(), 12);
    EXPECT_TRUE(empty.endsWith('=') && !empty.endsWith("=="));
}

TEST(StringCipher, BlocksAreIndependentAndBytewise)
{
    const StringCipher cipher = keyed(QByteArray(kDefaultSignOnAnswerPassphrase.data(), 30));
    const QByteArray text = textOf(40, 3);
    const QByteArray base = cipher.encryptBytes(text);
    for (int j = 0; j < text.size(); ++j) {
        QByteArray changed = text;
        // XOR with a nonzero value alters the byte, so i == j must differ. The 40 bytes of text
        // become 48; the last eight hold only padding and stay equal for every j.
        changed[j] = char(changed[j] ^ 0x5A);
        const QByteArray out = cipher.encryptBytes(changed);
        ASSERT_EQ(out.size(), base.size());
        for (int i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i] == base[i], i != j) << "changed " << j << ", byte " << i;
    }
    const QByteArray repeated = QByteArray("8 bytes!").repeated(3);
    const QByteArray out = cipher.encryptBytes(repeated);
    EXPECT_EQ(out.sliced(0, 8), out.sliced(8, 8));
    EXPECT_EQ(out.sliced(0, 8), out.sliced(16, 8));
}

TEST(StringCipher, MalformedTextsGiveTheErrorTexts)
{
    const StringCipher cipher = keyed("k");
    const QByteArray good = cipher.encryptString("hello"); // 12 characters, one "="
    // A final count byte of 8: flip bit 3 of the count through the pad.
    QByteArray badCount = cipher.encryptBytes("hello");
    badCount[7] = char(badCount[7] ^ 0x0F); // count 5 -> 10
    struct Case { QByteArray text; const char *error; };
    // The order of the checks shows here: characters and the place of "=" come before the length,
    // so a single blank is a Base64 error although its length is wrong as well. Most of the
    // altered texts swap one character and keep all twelve, which leaves that character as the
    // only thing to object to.
    const Case cases[] = {
        {"", kInvalidFormatError},
        {" ", kInvalidBase64Error},
        {good.first(4) + " " + good.sliced(5), kInvalidBase64Error},
        {good.first(11) + "\n", kInvalidBase64Error},
        {good.first(3) + "-" + good.sliced(4), kInvalidBase64Error}, // inside 43..122, not a letter
        {good.first(3) + "\\" + good.sliced(4), kInvalidBase64Error},
        {good.first(3) + "=" + good.sliced(4), kInvalidBase64Error}, // "=" before the last group
        {"AAA=AAAAAAAA", kInvalidBase64Error},
        {"AAAAAAAAA===", kInvalidBase64Error},
        {good.first(11), kInvalidFormatError}, // not a multiple of four
        {good + "AA", kInvalidFormatError},
        {"AAAA", kInvalidFormatError},       // 3 bytes: no whole block
        {"AAAAAAAAAA==", kInvalidFormatError}, // 7 bytes
        {badCount.toBase64(), kInvalidFormatError},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(cipher.decryptString(c.text, &error).has_value()) << c.text.toStdString();
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.text.toStdString();
    }
}

TEST(StringCipher, BytesBeyondTheLastWholeBlockAreIgnored)
{
    const StringCipher cipher = keyed("k");
    const QByteArray bytes = cipher.encryptBytes("abc");
    for (const char *tail : {"x", "xy", "xyz1234"}) {
        const auto back = cipher.decryptBytes(bytes + tail);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, QByteArray("abc"));
    }
}

TEST(StringCipher, WrongKeyNeverCrashes)
{
    const StringCipher a = keyed("one");
    const StringCipher b = keyed("two");
    for (int n = 0; n <= 64; ++n) {
        QString error;
        // Under another key the count byte comes out arbitrary: a value in range yields a text,
        // one out of range the format error. The Base64 itself is intact, so its error must not
        // appear. A text cannot be longer than the encrypted bytes, which are at most n + 8.
        const auto out = b.decryptString(a.encryptString(textOf(n, 1)), &error);
        if (!out)
            EXPECT_EQ(error, QString::fromLatin1(kInvalidFormatError));
        else
            EXPECT_LE(out->size(), n + 8);
    }
}
