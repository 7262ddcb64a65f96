// SPDX-License-Identifier: GPL-3.0-or-later
// modusers.dat read from disk: whole records only, a warning for a partial tail, and the panel's
// reload of record 0.
#include "fuzz_files.h"
#include "tools/mod_users_file.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo;
    static QTemporaryDir dir;
    const QString path = dir.filePath("modusers.dat");
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // An odd first byte makes exactly two whole records: the quotient plus one gives enough
    // copies, and left() cuts the excess. Longer inputs get quotient 0, so one copy, cut the same
    // way. Partial tails come from the other inputs.
    if (!bytes.isEmpty() && (bytes[0] & 1))
        bytes = bytes.repeated(int(connection::kModUserRecSize * 2 / bytes.size()) + 1).left(connection::kModUserRecSize * 2);
    qo::fuzz::writeInput(path, bytes);
    tools::ModUsersFile file(path);
    QString error, warning;
    const auto all = file.readAll(&error, &warning);
    if (all && all->size() != bytes.size() / connection::kModUserRecSize)
        std::abort();
    // Aborts when the two sides agree: a partial tail without a warning, or a warning for a file
    // of whole records.
    if (all && (bytes.size() % connection::kModUserRecSize != 0) == warning.isEmpty())
        std::abort();
    (void)file.reload(&error, &warning);
    return 0;
}
