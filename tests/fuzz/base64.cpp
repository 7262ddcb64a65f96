// SPDX-License-Identifier: GPL-3.0-or-later
// The strict Base64 reading of received transfers: any text gives nothing or three bytes for each
// group of four characters less one per "=", and any bytes survive the round trip. Unused bits of
// the last character are ignored, as decoders of the standard do, so a text need not encode back
// to itself.
#include "connection/chunk_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::connection;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto decoded = decodeBase64Strict(input)) {
        const qsizetype pad = input.endsWith("==") ? 2 : input.endsWith("=") ? 1 : 0;
        if (input.size() % 4 != 0 || decoded->size() != input.size() / 4 * 3 - pad)
            std::abort();
    }
    const QByteArray text = encodeBase64(input);
    if (text.size() != base64Length(input.size()))
        std::abort();
    const auto back = decodeBase64Strict(text);
    if (!back || *back != input)
        std::abort();
    return 0;
}
