// SPDX-License-Identifier: GPL-3.0-or-later
// A room definition as the server sends it: a head line ("[ROOM-START]", "[UPDATEROOM]" or
// "[RMUL START]"), the six parts, per-spot lines and an end line, each from the server, in any
// order and with any payload. The input is lines; each line's first byte picks the tag.
#include "fuzz_core.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startQt();
    return 0;
}

namespace {

QByteArray tagFor(unsigned char pick)
{
    static const char *const kTags[] = {"[ROOM-START]", "[UPDATEROOM]", "[RMUL START]", "[RMULBIT001]",
                                        "[RMULBIT002]", "[RMULBIT003]", "[RMULBIT004]", "[RMULBIT005]",
                                        "[RMULBIT006]", "[RMULBITEND]", "[RM-PARTEND]", "[ROOM EDIT ]",
                                        "[SETSPRITES]", "[SETRMSPRTS]", "[SET BLOBS ]", "[ROOMSPEACH]"};
    constexpr unsigned kNamed = sizeof kTags / sizeof *kTags;
    if (pick % 2 == 0)
        return kTags[(pick / 2) % kNamed];
    // A per-spot line "[RMULBIT0nn]": spots 1..64 are 11..74; around that range on purpose.
    const int n = 5 + (pick / 2) % 80;
    return "[RMULBIT0" + QByteArray::number(n).rightJustified(2, '0') + "]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    qo::fuzz::Core core;
    int lines = 0;
    for (qsizetype at = 0; at < input.size() && lines < 200; ++lines) {
        qsizetype end = input.indexOf('\n', at);
        if (end < 0)
            end = input.size();
        const QByteArrayView line = input.sliced(at, end - at);
        at = end + 1;
        if (line.isEmpty())
            continue;
        core.dispatcher.processServerLine(
            qo::fuzz::frameLine(" ", tagFor(static_cast<unsigned char>(line[0])), line.sliced(1)));
        core.c.timers.advance(1000); // pauses and paced steps run; a timer that re-arms itself stays bounded
    }
    return 0;
}
