// SPDX-License-Identifier: GPL-3.0-or-later
// The string cipher: passphrase digest, Blowfish-style key schedule and block function, padding and
// strict Base64. All arithmetic is on unsigned 32-bit words modulo 2^32; shifts are logical.
#include "connection/string_cipher.h"

#include "connection/blowfish_tables.h"

#include <QtEndian>

#include <algorithm>

namespace qo::connection {

namespace {

using u32 = std::uint32_t;

constexpr int kBlockSize = 8;
constexpr int kDigestRounds = 8; // held between 4 and 16 by the digest cipher
constexpr int kDigestSubKeys = 32;

// Eight add-xor-shift steps over four words. Step 7 shifts A, not B: the digest depends on it.
void mixStep(u32 &a, u32 &b, u32 &c, u32 &d)
{
    d += a; a += d; d ^= d >> 7;
    c += d; d += c; c ^= c << 13;
    b += c; c += b; b ^= b >> 17;
    a += b; b += a; a ^= a << 9;
    d += a; a += d; d ^= d >> 3;
    c += d; d += c; c ^= c << 7;
    b += c; c += b; b ^= a >> 15;
    a += b; b += a; a ^= a << 11;
}

// Mix128 over a 16-byte block of four little-endian words K0..K3; the words come back reversed.
void mix128(std::array<std::uint8_t, 16> &block)
{
    u32 a = qFromLittleEndian<u32>(block.data());
    u32 b = qFromLittleEndian<u32>(block.data() + 4);
    u32 c = qFromLittleEndian<u32>(block.data() + 8);
    u32 d = qFromLittleEndian<u32>(block.data() + 12);
    for (int i = 0; i < 4; ++i)
        mixStep(a, b, c, d);
    qToLittleEndian(d, block.data());
    qToLittleEndian(c, block.data() + 4);
    qToLittleEndian(b, block.data() + 8);
    qToLittleEndian(a, block.data() + 12);
}

// The 128-bit cipher that scrambles the digest at the end of the key derivation.
class DigestCipher {
public:
    DigestCipher(const std::array<std::uint8_t, 16> &keyBlock, const std::array<u32, 4> &expansion)
    {
        const u32 k0 = qFromLittleEndian<u32>(keyBlock.data());
        const u32 k1 = qFromLittleEndian<u32>(keyBlock.data() + 4);
        const u32 k2 = qFromLittleEndian<u32>(keyBlock.data() + 8);
        const u32 k3 = qFromLittleEndian<u32>(keyBlock.data() + 12);
        for (int i = 0; i < 4; ++i) {
            const u32 s = expansion[i];
            u32 a = k0, b = s, c = k1, d = s, e = k2, f = s, g = k3, h = s;
            for (int n = 0; n < 8; ++n) {
                // The mixing step of the ISAAC generator.
                a ^= b << 11; d += a; b += c;
                b ^= c >> 2;  e += b; c += d;
                c ^= d << 8;  f += c; d += e;
                d ^= e >> 16; g += d; e += f;
                e ^= f << 10; h += e; f += g;
                f ^= g >> 4;  a += f; g += h;
                g ^= h << 8;  b += g; h += a;
                h ^= a >> 9;  c += h; a += b;
            }
            const u32 words[8] = {a, b, c, d, e, f, g, h};
            std::copy(std::begin(words), std::end(words), m_subKeys.begin() + 8 * i);
        }
    }

    // One 16-byte block of four little-endian words, in place: L = (W0, W1), R = (W2, W3).
    void encrypt(std::uint8_t *block) const
    {
        u32 l0 = qFromLittleEndian<u32>(block), l1 = qFromLittleEndian<u32>(block + 4);
        u32 r0 = qFromLittleEndian<u32>(block + 8), r1 = qFromLittleEndian<u32>(block + 12);
        for (int r = 0; r < kDigestRounds; ++r) {
            u32 a = m_subKeys[2 * r + 1], b = l1, c = m_subKeys[2 * r], d = l0;
            mixStep(a, b, c, d);
            std::swap(a, c);
            std::swap(b, d);
            mixStep(a, b, c, d);
            const u32 newL0 = c ^ d ^ r0;
            const u32 newL1 = a ^ b ^ r1;
            r0 = l0;
            r1 = l1;
            l0 = newL0;
            l1 = newL1;
        }
        qToLittleEndian(r0, block);
        qToLittleEndian(r1, block + 4);
        qToLittleEndian(l0, block + 8);
        qToLittleEndian(l1, block + 12);
    }

private:
    static_assert(2 * kDigestRounds <= kDigestSubKeys);
    std::array<u32, kDigestSubKeys> m_subKeys{};
};

// P-array and S-boxes, computed from the key at the start of every call.
struct BlockCipher {
    std::array<u32, blowfish::kPWords> p;
    std::array<std::array<u32, blowfish::kSBoxWords>, blowfish::kSBoxes> s;

    // The key schedule: P XOR the key's big-endian words, then 521 encryptions of a carried block.
    explicit BlockCipher(const StringCipher::Key &key)
        : p(blowfish::kInitialP), s(blowfish::kInitialS)
    {
        std::size_t j = 0;
        for (u32 &word : p) {
            u32 k = 0;
            for (int n = 0; n < 4; ++n) {
                k = (k << 8) | key[j];
                j = (j + 1) % key.size();
            }
            word ^= k;
        }
        u32 x0 = 0, x1 = 0;
        for (int i = 0; i < blowfish::kPWords; i += 2) {
            encrypt(x0, x1);
            p[i] = x0;
            p[i + 1] = x1;
        }
        for (auto &box : s) {
            for (int i = 0; i < blowfish::kSBoxWords; i += 2) {
                encrypt(x0, x1);
                box[i] = x0;
                box[i + 1] = x1;
            }
        }
    }

    u32 f(const std::uint8_t *t) const
    {
        return ((s[0][t[3]] + s[1][t[2]]) ^ s[2][t[1]]) + s[3][t[0]];
    }

    // F sees only the copy T of the block taken on entry, never the running halves.
    void encrypt(u32 &x0, u32 &x1) const
    {
        std::uint8_t t[8];
        qToLittleEndian(x0, t);
        qToLittleEndian(x1, t + 4);
        x0 ^= p[0];
        for (int i = 1; i <= 15; i += 2) {
            x1 ^= p[i] ^ f(t);
            x0 ^= p[i + 1] ^ f(t + 4);
        }
        x1 ^= p[17];
    }

    void decrypt(u32 &x0, u32 &x1) const
    {
        std::uint8_t t[8];
        qToLittleEndian(x0, t);
        qToLittleEndian(x1, t + 4);
        x1 ^= p[17];
        for (int i = 16; i >= 2; i -= 2) {
            x0 ^= p[i] ^ f(t + 4);
            x1 ^= p[i - 1] ^ f(t);
        }
        x0 ^= p[0];
    }

    template <bool Encrypt>
    void apply(std::uint8_t *block) const
    {
        u32 x0 = qFromLittleEndian<u32>(block);
        u32 x1 = qFromLittleEndian<u32>(block + 4);
        if constexpr (Encrypt)
            encrypt(x0, x1);
        else
            decrypt(x0, x1);
        qToLittleEndian(x0, block);
        qToLittleEndian(x1, block + 4);
    }
};

std::optional<QByteArray> failWith(QString *error, const char *text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return std::nullopt;
}

// Base64 letter values; -1 for every other byte.
constexpr std::array<signed char, 256> makeBase64Values()
{
    std::array<signed char, 256> v{};
    for (auto &x : v)
        x = -1;
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        v[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return v;
}

constexpr std::array<signed char, 256> kBase64Values = makeBase64Values();

} // namespace

std::optional<QByteArray> decodeCipherBase64(QByteArrayView text, QString *error)
{
    // Characters first, so that a blank reports a bad character whatever the length.
    for (char c : text) {
        if (c != '=' && kBase64Values[static_cast<unsigned char>(c)] < 0)
            return failWith(error, kInvalidBase64Error);
    }
    if (text.size() % 4 != 0)
        return failWith(error, kInvalidFormatError);
    // "=" may only end the last group: "xx==" or "xxx=".
    qsizetype padding = 0;
    if (text.endsWith("=="))
        padding = 2;
    else if (text.endsWith('='))
        padding = 1;
    if (text.first(text.size() - padding).contains('='))
        return failWith(error, kInvalidBase64Error);

    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int groupPad = last ? static_cast<int>(padding) : 0;
        u32 bits = 0;
        for (int n = 0; n < 4; ++n) {
            // The "=" of a padded group stands for zero bits.
            const unsigned char c = static_cast<unsigned char>(text[i + n]);
            const signed char v = n < 4 - groupPad ? kBase64Values[c] : 0;
            bits = (bits << 6) | static_cast<u32>(v);
        }
        out.append(static_cast<char>(bits >> 16));
        if (groupPad < 2)
            out.append(static_cast<char>(bits >> 8));
        if (groupPad < 1)
            out.append(static_cast<char>(bits));
    }
    return out;
}

StringCipher::StringCipher(const CipherTables &tables) : m_tables(tables) {}

std::array<std::uint8_t, 256> StringCipher::passphraseDigest(QByteArrayView passphrase,
                                                             const CipherTables &tables)
{
    std::array<std::uint8_t, 256> digest = tables.initialDigest;
    std::array<std::uint8_t, 16> keyBlock;
    keyBlock.fill(0x55);
    int digestIndex = 0;
    int keyIndex = 0;
    // Only bytes 0..7 of the key block take input directly; Mix128 spreads them over all 16.
    auto feed = [&](std::uint8_t b) {
        digest[digestIndex] ^= b;
        digestIndex = (digestIndex + 1) % 256;
        keyBlock[keyIndex] ^= b;
        if (++keyIndex == 8) {
            mix128(keyBlock);
            keyIndex = 0;
        }
    };
    for (char c : passphrase)
        feed(static_cast<std::uint8_t>(c));
    // 1 to 8 padding bytes, so the input always ends with a Mix128.
    const int padCount = 8 - keyIndex;
    for (int i = 0; i < padCount; ++i)
        feed(tables.padding[i]);

    const DigestCipher cipher(keyBlock, tables.expansionWords);
    for (std::size_t at = 0; at < digest.size(); at += 16)
        cipher.encrypt(digest.data() + at);
    return digest;
}

void StringCipher::generateKey(QByteArrayView passphrase)
{
    const auto digest = passphraseDigest(passphrase, m_tables);
    std::copy_n(digest.begin(), m_key.size(), m_key.begin());
}

QByteArray StringCipher::encryptBytes(QByteArrayView plain) const
{
    const BlockCipher cipher(m_key);
    const qsizetype whole = plain.size() / kBlockSize;
    const int rest = static_cast<int>(plain.size() % kBlockSize);
    // The final block holds the n mod 8 remaining bytes, zero-filled, with their count in byte 7;
    // a length that is a multiple of 8 gets a block of zeros with count 0.
    QByteArray out(plain.size() - rest + kBlockSize, '\0');
    std::copy(plain.begin(), plain.end(), out.begin());
    out[out.size() - 1] = static_cast<char>(rest);
    auto *bytes = reinterpret_cast<std::uint8_t *>(out.data());
    for (qsizetype b = 0; b <= whole; ++b)
        cipher.apply<true>(bytes + b * kBlockSize);
    return out;
}

std::optional<QByteArray> StringCipher::decryptBytes(QByteArrayView cipherText, QString *error) const
{
    const qsizetype blocks = cipherText.size() / kBlockSize;
    if (blocks == 0)
        return failWith(error, kInvalidFormatError);
    const BlockCipher cipher(m_key);
    // Bytes beyond the last whole block are ignored.
    QByteArray out(cipherText.first(blocks * kBlockSize).toByteArray());
    auto *bytes = reinterpret_cast<std::uint8_t *>(out.data());
    for (qsizetype b = 0; b < blocks; ++b)
        cipher.apply<false>(bytes + b * kBlockSize);
    const int count = bytes[out.size() - 1];
    if (count > kBlockSize - 1)
        return failWith(error, kInvalidFormatError);
    out.truncate((blocks - 1) * kBlockSize + count);
    return out;
}

QByteArray StringCipher::encryptString(QByteArrayView text) const
{
    return encryptBytes(text).toBase64();
}

std::optional<QByteArray> StringCipher::decryptString(QByteArrayView text, QString *error) const
{
    const std::optional<QByteArray> bytes = decodeCipherBase64(text, error);
    if (!bytes)
        return std::nullopt;
    return decryptBytes(*bytes, error);
}

} // namespace qo::connection
