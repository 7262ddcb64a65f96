// SPDX-License-Identifier: GPL-3.0-or-later
// Base64, chunk arithmetic and media block coding of the transfers.
#include "connection/chunk_codec.h"

#include "common/numbers.h"

#include <array>
#include <cstdint>

namespace qo::connection {

QByteArray encodeBase64(QByteArrayView data)
{
    return QByteArray::fromRawData(data.data(), data.size()).toBase64(QByteArray::Base64Encoding);
}

namespace {

constexpr std::uint8_t kNotBase64 = 0xFF;

// The value 0..63 of each character of the standard alphabet, kNotBase64 for all others ("=",
// blanks and line ends among them).
constexpr std::array<std::uint8_t, 256> base64Values()
{
    std::array<std::uint8_t, 256> t{};
    t.fill(kNotBase64);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
}

constexpr std::array<std::uint8_t, 256> kBase64Values = base64Values();

} // namespace

std::optional<QByteArray> decodeBase64Strict(QByteArrayView text)
{
    // Whole groups of four only (RFC 2045). "=" may stand only at the end: one or two of them,
    // filling the last group; every other character must be of the alphabet. Bits left over
    // after the last whole byte are ignored.
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    int padding = 0;
    if (in[n - 1] == '=')
        padding = in[n - 2] == '=' ? 2 : 1;
    QByteArray out(n / 4 * 3 - padding, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const qsizetype whole = padding ? n - 4 : n; // groups without padding
    for (qsizetype i = 0; i < whole; i += 4) {
        const std::uint32_t a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]], c = kBase64Values[in[i + 2]],
                            d = kBase64Values[in[i + 3]];
        if ((a | b | c | d) & 0xC0) // kNotBase64 has these bits; no value 0..63 has
            return std::nullopt;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
        o += 3;
    }
    if (padding) {
        const unsigned char *g = in + n - 4;
        const std::uint32_t a = kBase64Values[g[0]], b = kBase64Values[g[1]],
                            c = padding == 2 ? 0 : kBase64Values[g[2]];
        if ((a | b | c) & 0xC0)
            return std::nullopt;
        const std::uint32_t v = a << 18 | b << 12 | c << 6;
        o[0] = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            o[1] = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

QByteArrayView chunkAt(QByteArrayView text, int k)
{
    if (k < 1 || k > chunkCount(text.size()))
        return {};
    return text.sliced((k - 1) * kChunkChars, kChunkChars);
}

QByteArrayView finalPiece(QByteArrayView text)
{
    return text.sliced(chunkCount(text.size()) * kChunkChars);
}

int chunkDelayMs(QByteArrayView settingText)
{
    const int v = wholeNumber(settingText);
    if (v == -1) {
        // -1 is also the reading of a text that is not a number; only a typed "-1" is a number.
        const QByteArray t = settingText.toByteArray().trimmed();
        if (t != "-1")
            return kDefaultChunkDelayMs;
    }
    return v < 1 ? 1 : v;
}

QByteArray codeMediaBlock(QByteArrayView block)
{
    QByteArray out;
    out.reserve(block.size() + block.size() / 8);
    for (const char ch : block) {
        const auto b = static_cast<unsigned char>(ch);
        const auto c = static_cast<unsigned char>(b < 224 ? b + 32 : 255 - b);
        if (c == 0 || c == 10 || c == 13 || c == 14) {
            out.append(char(14));
            out.append(static_cast<char>(c + 32));
        } else {
            out.append(static_cast<char>(c));
        }
    }
    return out;
}

std::optional<QByteArray> decodeMediaBlock(QByteArrayView coded)
{
    QByteArray out;
    out.reserve(coded.size());
    for (qsizetype i = 0; i < coded.size(); ++i) {
        auto c = static_cast<unsigned char>(coded[i]);
        if (c == 14) {
            if (++i >= coded.size())
                return std::nullopt;
            c = static_cast<unsigned char>(static_cast<unsigned char>(coded[i]) - 32);
        }
        // c in 32..255 came from b + 32; c in 0..31 from 255 - b (b >= 224).
        out.append(static_cast<char>(c >= 32 ? c - 32 : 255 - c));
    }
    return out;
}

} // namespace qo::connection
