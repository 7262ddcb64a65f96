// SPDX-License-Identifier: GPL-3.0-or-later
// Base64, chunk arithmetic and media block coding of the transfers.
#include "connection/chunk_codec.h"

#include "common/numbers.h"

namespace qo::connection {

QByteArray encodeBase64(QByteArrayView data)
{
    return QByteArray::fromRawData(data.data(), data.size()).toBase64(QByteArray::Base64Encoding);
}

std::optional<QByteArray> decodeBase64Strict(QByteArrayView text)
{
    // Qt's strict mode accepts a text without its padding; RFC 2045 texts always come in whole
    // groups of four, so the length is checked here.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), text.size()),
                                                 QByteArray::Base64Encoding
                                                     | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return std::move(result.decoded);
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
