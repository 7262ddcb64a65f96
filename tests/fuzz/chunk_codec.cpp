// SPDX-License-Identifier: GPL-3.0-or-later
// The chunk and media block codecs: a coded block never holds NUL, LF or CR and decodes back;
// any received coded text decodes to nothing or to no more bytes than it holds; the chunks of a
// text put together give the text; any delay setting reads as at least 1 ms.
#include "connection/chunk_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::connection;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray coded = codeMediaBlock(input);
    if (coded.contains('\0') || coded.contains('\n') || coded.contains('\r'))
        std::abort();
    const auto decoded = decodeMediaBlock(coded);
    if (!decoded || *decoded != input)
        std::abort();
    if (const auto received = decodeMediaBlock(input); received && received->size() > input.size())
        std::abort();

    // Chunk sizes scaled down by repeating the input, so that several chunks are cut.
    QByteArray text = input.toByteArray().repeated(1 + int(size % 5) * 1000 / int(size + 1));
    QByteArray joined;
    for (int k = 1; k <= chunkCount(text.size()); ++k) {
        const QByteArrayView chunk = chunkAt(text, k);
        if (chunk.size() != kChunkChars)
            std::abort();
        joined += chunk;
    }
    joined += finalPiece(text);
    if (joined != text)
        std::abort();

    if (chunkDelayMs(input) < 1)
        std::abort();
    return 0;
}
