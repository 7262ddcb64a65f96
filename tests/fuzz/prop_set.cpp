// SPDX-License-Identifier: GPL-3.0-or-later
// Prop sets (.vps) read from disk: the input gives a set of one or two whole records with its bytes
// laid over their tails, and a partial record after them; count, read and the ID search must keep
// to whole records and report a bad index.
#include "fuzz_files.h"
#include "avatars/prop_set_file.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::avatars;
    static QTemporaryDir dir;
    const QString path = dir.filePath("Fuzz Set.vps");
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const int records = size > 0 ? 1 + (data[0] & 1) : 0;
    QByteArray bytes(records * PropRec::kSize, '\0');
    for (int r = 0; r < records; ++r) {
        const qsizetype n = std::min<qsizetype>(input.size(), 128);
        std::copy_n(input.data(), n, bytes.begin() + (r + 1) * PropRec::kSize - n);
    }
    bytes += input.first(std::min<qsizetype>(input.size(), PropRec::kSize - 1)); // a partial tail
    qo::fuzz::writeInput(path, bytes);

    PropSetFile set(path);
    if (set.count() != records)
        std::abort();
    for (int i = -1; i <= records; ++i) {
        QString error;
        const auto rec = set.read(i, &error);
        if (rec.has_value() != (i >= 0 && i < records) || (!rec && error.isEmpty()))
            std::abort();
    }
    (void)set.findById(input.first(std::min<qsizetype>(input.size(), 28)));
    return 0;
}
