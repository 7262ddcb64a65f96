// SPDX-License-Identifier: GPL-3.0-or-later
// modusers.dat records and the "[ADD MUSERS]" payload they are filled from: any bytes read as
// records, and a record read from a payload writes and reads back unchanged.
#include "connection/mod_user_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::connection;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (qsizetype at = 0; at < input.size(); at += kModUserRecSize) {
        const ModUserRec rec = ModUserRec::fromBytes(input.sliced(at));
        if (rec.toBytes().size() != kModUserRecSize)
            std::abort();
    }
    const ModUserRec line = parseModUserLine(input);
    const QByteArray stored = line.toBytes();
    if (stored.size() != kModUserRecSize || ModUserRec::fromBytes(stored).toBytes() != stored)
        std::abort();
    return 0;
}
