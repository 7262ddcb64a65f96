// SPDX-License-Identifier: GPL-3.0-or-later
// Single-record files (*.prp, *.blb): read whole into a scratch buffer, checked by size, written
// through a temporary name so a failed write never leaves half a record.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"

#include <QString>
#include <variant>

namespace qo::avatars {

// Reads a file that must hold exactly `expected` bytes. A wrong size or a read failure gives
// nothing and an error that names the file, its size and the size expected.
std::optional<QByteArray> readRecordFile(const QString &path, qsizetype expected, QString *error);

// A prop file: exactly 90,098 bytes is the old layout, any other size must be the current one.
using AnyPropRec = std::variant<PropRec, OldPropRec>;
std::optional<AnyPropRec> readAnyPropFile(const QString &path, QString *error);

// A prop file read in the current layout; an old-layout file is upgraded.
std::optional<PropRec> readPropFile(const QString &path, QString *error);
std::optional<BlobRec> readBlobFile(const QString &path, QString *error);

// The one builder of cache paths: Cache/<id><extension> ("\.prp", ".blb", ".qor") through the file
// name validator. IDs come from server lines and records; a refused one gives nothing, and the
// caller drops the operation with a chat-log line. An empty ID is no record and gives nothing. `cacheFolder` empty means AppDir's "Cache".
std::optional<QString> cachePath(QByteArrayView id, QByteArrayView extension, const QString &cacheFolder = {});

// Props and blobs in the cache, named by their IDs through cachePath. A refused ID gives nothing
// (or false) and an error naming the ID; no file outside the cache is ever read or written.
std::optional<PropRec> readCachedProp(QByteArrayView id, QString *error, const QString &cacheFolder = {});
bool writeCachedProp(const PropRec &rec, QString *error, const QString &cacheFolder = {});
std::optional<BlobRec> readCachedBlob(QByteArrayView id, QString *error, const QString &cacheFolder = {});
bool writeCachedBlob(const BlobRec &rec, QString *error, const QString &cacheFolder = {});

bool writePropFile(const QString &path, const PropRec &rec, QString *error);
bool writeBlobFile(const QString &path, const BlobRec &rec, QString *error);

} // namespace qo::avatars
