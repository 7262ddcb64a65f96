// SPDX-License-Identifier: GPL-3.0-or-later
// Qochat.cfg read from disk: the start-up load, the record count and every record's fields. A file
// under one record fails with a message and is left as it is.
#include "fuzz_files.h"
#include "shell/favourites_file.h"

#include <QDir>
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
    using namespace qo::shell;
    static QTemporaryDir dir;
    // Short inputs are repeated to a record or two half of the time, so that fields get read.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.isEmpty() && (bytes[0] & 1) && bytes.size() < kServerFavoriteSize)
        bytes = bytes.repeated(int(2 * kServerFavoriteSize / bytes.size()) + 1).left(kServerFavoriteSize * (1 + (bytes[0] & 2) / 2));
    qo::fuzz::writeInput(dir.filePath("Qochat.cfg"), bytes);
    FavouritesFile file(dir.path());
    QString error;
    const auto first = file.loadConfig(&error);
    if (first.has_value() == (bytes.size() < kServerFavoriteSize) || (!first && error.isEmpty()))
        std::abort();
    if (!first)
        return 0;
    if (file.count() != bytes.size() / kServerFavoriteSize)
        std::abort();
    const auto all = file.list(&error);
    if (!all)
        std::abort();
    volatile qsizetype sink = 0;
    for (const ServerFavorite &fav : *all)
        sink = sink + fav.userName().size() + fav.server().size() + fav.chatName().size() + fav.backColorName().size()
               + fav.fontColorName().size() + fav.trustAndPassword().size() + fav.trusted() + fav.chatPort()
               + fav.mediaServerPort() + fav.storesPasswordReference();
    return 0;
}
