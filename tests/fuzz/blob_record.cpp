// SPDX-License-Identifier: GPL-3.0-or-later
// Blob records (.blb): the input laid over the record's head and tail; pixels and the ID are read.
// A wrong size must give nothing.
#include "avatars/blob_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::avatars;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (qsizetype(size) != BlobRec::kSize && BlobRec::fromBytes(input))
        std::abort();
    QByteArray bytes(BlobRec::kSize, '\0');
    const qsizetype n = std::min<qsizetype>(input.size(), BlobRec::kSize);
    std::copy_n(input.data(), n, bytes.begin());
    std::copy_n(input.data(), std::min<qsizetype>(n, 64), bytes.end() - std::min<qsizetype>(n, 64));
    const auto rec = BlobRec::fromBytes(bytes);
    if (!rec)
        std::abort();
    volatile int sink = int(rec->id().size()) + rec->pixel(0, 0).a + rec->pixel(BlobRec::kSide - 1, 0).r
                        + rec->pixel(BlobRec::kSide, -1).g;
    (void)sink;
    return 0;
}
