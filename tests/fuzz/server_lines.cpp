// SPDX-License-Identifier: GPL-3.0-or-later
// Received bytes as the reader gets them: cut into reads of varying size, split into lines under
// the length limit, decoded, and each line through the whole dispatcher of a signed-on core.
#include "fuzz_core.h"

#include "connection/wire_line.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::connection;
    if (size == 0)
        return 0;
    // The first byte sets the read size, as a socket hands bytes over in pieces of any length.
    const std::size_t readSize = 1 + data[0] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    qo::fuzz::Core core;
    LineBuffer buffer;
    QByteArray line;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(readSize)) {
        buffer.append(bytes.sliced(at, std::min<qsizetype>(qsizetype(readSize), bytes.size() - at)));
        for (;;) {
            const LineBuffer::Result r = buffer.next(&line);
            if (r == LineBuffer::Result::NeedMore)
                break;
            if (r == LineBuffer::Result::TooLong)
                return 0; // the reader drops the connection here
            if (line.size() > kMaxLineLength)
                std::abort();
            core.dispatcher.processServerLine(line);
            core.c.timers.advance(1000); // pauses and paced steps run; a timer that re-arms itself stays bounded
        }
    }
    if (buffer.pending() > kMaxLineLength + 1)
        std::abort();
    return 0;
}
