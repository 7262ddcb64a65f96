// SPDX-License-Identifier: GPL-3.0-or-later
// Single-record prop and blob files.
#include "avatars/record_file.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::avatars {

namespace {

// Loads and stores single prop and blob records and works out where they sit in the cache. A read
// takes the whole file into a byte array, judges by its length which record it can be, and only
// then builds the record. Cached records pass through checkedCachePath first, so a refused ID ends
// the operation before a file is opened; a write also makes the folder before the bytes go to the
// atomic writer. Failure comes back as an empty optional or false, and the error pointer may be
// null.
std::optional<QByteArray> readWhole(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be read (%2)").arg(path, f.errorString());
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: cannot be read (%2)").arg(path, f.errorString());
        return std::nullopt;
    }
    return bytes;
}

QString sizeError(const QString &path, qsizetype size, qsizetype expected)
{
    return QStringLiteral("%1: %2 bytes, expected %3 bytes").arg(path).arg(size).arg(expected);
}

} // namespace

std::optional<QByteArray> readRecordFile(const QString &path, qsizetype expected, QString *error)
{
    auto bytes = readWhole(path, error);
    if (!bytes)
        return std::nullopt;
    // The match is exact, so a truncated file and one with extra bytes at its end are both turned
    // away before a record is built.
    if (bytes->size() != expected) {
        if (error)
            *error = sizeError(path, bytes->size(), expected);
        return std::nullopt;
    }
    return bytes;
}

std::optional<AnyPropRec> readAnyPropFile(const QString &path, QString *error)
{
    auto bytes = readWhole(path, error);
    if (!bytes)
        return std::nullopt;
    // The length alone picks the layout, and the dereference relies on the size just matched. A
    // file of 90,097 bytes is not the old layout, so it falls through and is reported against
    // kPropRecSize.
    if (bytes->size() == kOldPropRecSize)
        return AnyPropRec(*OldPropRec::fromBytes(*bytes));
    // Any other size is the current layout; only an exact record is accepted.
    if (auto rec = PropRec::fromBytes(*bytes))
        return AnyPropRec(*rec);
    if (error)
        *error = sizeError(path, bytes->size(), kPropRecSize);
    return std::nullopt;
}

std::optional<PropRec> readPropFile(const QString &path, QString *error)
{
    auto any = readAnyPropFile(path, error);
    if (!any)
        return std::nullopt;
    // get_if gives null when the variant holds the current layout, so the std::get below is
    // reached only when it holds a PropRec.
    if (auto *old = std::get_if<OldPropRec>(&*any))
        return upgradeOldProp(*old);
    return std::get<PropRec>(*any);
}

std::optional<BlobRec> readBlobFile(const QString &path, QString *error)
{
    auto bytes = readRecordFile(path, kBlobRecSize, error);
    if (!bytes)
        return std::nullopt;
    return BlobRec::fromBytes(*bytes);
}

std::optional<QString> cachePath(QByteArrayView id, QByteArrayView extension, const QString &cacheFolder)
{
    if (id.isEmpty())
        return std::nullopt; // an empty ID names no record: never a file called ".prp"
    const QString folder = cacheFolder.isEmpty() ? QString::fromLatin1(names::kCacheDir) : cacheFolder;
    // The extension is joined before the check, so the validator sees the final name: the ID abc
    // is checked as abc.prp.
    const QByteArray name = id.toByteArray() + extension.toByteArray();
    return paths::pathInFolder(folder, QByteArrayView(name));
}

namespace {

std::optional<QString> checkedCachePath(QByteArrayView id, QByteArrayView ext, const QString &folder, QString *error)
{
    auto path = cachePath(id, ext, folder);
    // Percent-encoding keeps the message plain ASCII whatever bytes the ID holds; a space shows as
    // %20.
    if (!path && error)
        *error = QStringLiteral("Refused cache name: ") + QString::fromLatin1(id.toByteArray().toPercentEncoding());
    return path;
}

bool ensureFolderOf(const QString &path)
{
    // mkpath also succeeds when the folder is already there, so later writes pass through
    // unchanged.
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

std::optional<PropRec> readCachedProp(QByteArrayView id, QString *error, const QString &cacheFolder)
{
    auto path = checkedCachePath(id, ".prp", cacheFolder, error);
    return path ? readPropFile(*path, error) : std::nullopt;
}

bool writeCachedProp(const PropRec &rec, QString *error, const QString &cacheFolder)
{
    auto path = checkedCachePath(rec.id(), ".prp", cacheFolder, error);
    // The order of the && chain matters: no folder is made for a refused ID, and no write starts
    // without its folder.
    return path && ensureFolderOf(*path) && writePropFile(*path, rec, error);
}

std::optional<BlobRec> readCachedBlob(QByteArrayView id, QString *error, const QString &cacheFolder)
{
    auto path = checkedCachePath(id, ".blb", cacheFolder, error);
    return path ? readBlobFile(*path, error) : std::nullopt;
}

bool writeCachedBlob(const BlobRec &rec, QString *error, const QString &cacheFolder)
{
    auto path = checkedCachePath(rec.id(), ".blb", cacheFolder, error);
    return path && ensureFolderOf(*path) && writeBlobFile(*path, rec, error);
}

bool writePropFile(const QString &path, const PropRec &rec, QString *error)
{
    return files::writeAtomically(path, rec.bytes(), files::Access::Normal, error);
}

bool writeBlobFile(const QString &path, const BlobRec &rec, QString *error)
{
    return files::writeAtomically(path, rec.bytes(), files::Access::Normal, error);
}

} // namespace qo::avatars
