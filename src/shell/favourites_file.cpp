// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites file and its records.
#include "shell/favourites_file.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/record_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace qo::shell {

namespace {

// Keeps a client's own settings and its favourite servers as fixed-size records in one file. A
// record object wraps the raw bytes, and its accessors read and write at the offsets below. The
// file object holds only the folder: a change reads the file, edits whole records in memory and
// writes the result back in one go. Setting a field or a password alters the record in memory, not
// the file, so the caller must pass it to save() or add() to keep it.
constexpr qsizetype kUserName = 0, kTrust = 41, kBackColor = 82, kFontColor = 123, kServer = 164,
                    kChatName = 293, kChatPort = 424, kMediaPort = 428; // 422: two padding bytes, 0
// Capacities without the length byte in front of each string: 0 + 1 + 40 gives offset 41, and 293
// + 1 + 128 gives 422, where the padding starts.
constexpr int kShort = 40, kLong = 128;

QString sizeError(const QString &path, qsizetype size)
{
    return QStringLiteral("%1: %2 bytes, expected at least %3 bytes").arg(path).arg(size).arg(kServerFavoriteSize);
}

// The key has a fixed 20 characters: 255 becomes "fav-00000000000000ff". With the trust character
// and the marker that makes 22, which fits the 40 of the field, so a reference is not cut.
QByteArray newSecretKey()
{
    quint64 v = QRandomGenerator::system()->generate64();
    return "fav-" + QByteArray::number(v, 16).rightJustified(16, '0');
}

} // namespace

// Every constructor path must leave m_bytes at exactly 432 bytes, because the accessors index into
// it without a check.
ServerFavorite::ServerFavorite() : m_bytes(kServerFavoriteSize, '\0')
{
}

std::optional<ServerFavorite> ServerFavorite::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != kServerFavoriteSize)
        return std::nullopt;
    return ServerFavorite(bytes.toByteArray());
}

ServerFavorite ServerFavorite::defaults(QByteArrayView server)
{
    ServerFavorite f;
    f.setUserName(kNewUserName);
    f.setTrustAndPassword(" ");
    f.setBackColorName("clBlack");
    f.setFontColorName("clYellow");
    f.setServer(server);
    f.setChatName(kDefaultChatName);
    f.setChatPort(kDefaultChatPort);
    f.setMediaServerPort(kDefaultMediaPort);
    return f;
}

// The getter and setter share one offset and capacity, so the two cannot drift apart. An offset
// must come from the table above, since a wrong one would overwrite the neighbouring field.
#define QO_FAV_STRING(getter, setter, offset, length)                                                 \
    QByteArray ServerFavorite::getter() const { return rec::shortString(m_bytes.constData(), offset, length); } \
    void ServerFavorite::setter(QByteArrayView v) { rec::setShortString(m_bytes.data(), offset, length, v); }

QO_FAV_STRING(userName, setUserName, kUserName, kShort)
QO_FAV_STRING(trustAndPassword, setTrustAndPassword, kTrust, kShort)
QO_FAV_STRING(backColorName, setBackColorName, kBackColor, kShort)
QO_FAV_STRING(fontColorName, setFontColorName, kFontColor, kShort)
QO_FAV_STRING(server, setServer, kServer, kLong)
QO_FAV_STRING(chatName, setChatName, kChatName, kLong)
#undef QO_FAV_STRING

std::int32_t ServerFavorite::chatPort() const { return rec::i32(m_bytes.constData(), kChatPort); }
void ServerFavorite::setChatPort(std::int32_t v) { rec::setI32(m_bytes.data(), kChatPort, v); }
std::int32_t ServerFavorite::mediaServerPort() const { return rec::i32(m_bytes.constData(), kMediaPort); }
void ServerFavorite::setMediaServerPort(std::int32_t v) { rec::setI32(m_bytes.data(), kMediaPort, v); }

bool ServerFavorite::trusted() const
{
    const QByteArray f = trustAndPassword();
    return !f.isEmpty() && f[0] == 'X';
}

// Only the first character changes; a plain password or key reference behind it is kept.
void ServerFavorite::setTrusted(bool on)
{
    QByteArray f = trustAndPassword();
    // An empty field has no character 0 to assign, so it first becomes the untrusted form.
    if (f.isEmpty())
        f = " ";
    f[0] = on ? 'X' : ' ';
    setTrustAndPassword(f);
}

bool ServerFavorite::storesPasswordReference() const
{
    const QByteArray f = trustAndPassword();
    return f.size() >= 2 && f[1] == kSecretRefMarker;
}

// Calls `done` once on each path. Under two characters there is only a trust character or nothing,
// so the answer is empty and the store is not asked.
void ServerFavorite::password(platform::SecretStore &store, std::function<void(QByteArray)> done) const
{
    const QByteArray f = trustAndPassword();
    if (f.size() < 2) {
        done({});
        return;
    }
    if (f[1] != kSecretRefMarker) {
        done(f.mid(1)); // the plain form older files hold
        return;
    }
    // The key starts at 2, after the trust character and the marker. A missing secret reaches the
    // caller as an empty password, not as an error.
    store.read(QString::fromLatin1(f.mid(2)),
               [done = std::move(done)](std::optional<QByteArray> secret) { done(secret.value_or(QByteArray())); });
}

void ServerFavorite::setPassword(QByteArrayView password, platform::SecretStore &store,
                                 platform::SecretStore::WriteDone done)
{
    // The trust flag and the old key are copied out before the field is overwritten, because both
    // live in it. Reusing the key replaces the secret already stored instead of leaving a second
    // entry.
    const QByteArray trust = trusted() ? "X" : " ";
    const QByteArray f = trustAndPassword();
    QByteArray key = storesPasswordReference() ? f.mid(2) : QByteArray();
    if (password.isEmpty()) {
        setTrustAndPassword(trust);
        // The field spans bytes 41 to 81: length at 41, trust character at 42, so 39 bytes from 43
        // are cleared. The replacement is equally long, which keeps the record size.
        m_bytes.replace(kTrust + 2, kShort - 1, QByteArray(kShort - 1, '\0')); // no stale key bytes
        if (!key.isEmpty())
            store.remove(QString::fromLatin1(key), std::move(done));
        else if (done)
            done(true, {});
        return;
    }
    if (key.isEmpty())
        key = newSecretKey();
    // Clear the old field first so no byte of an earlier plain password stays behind its length.
    m_bytes.replace(kTrust + 1, kShort, QByteArray(kShort, '\0'));
    setTrustAndPassword(trust + kSecretRefMarker + key);
    store.write(QString::fromLatin1(key), password.toByteArray(), std::move(done));
}

FavouritesFile::FavouritesFile(QString folder) : m_folder(folder.isEmpty() ? QStringLiteral(".") : std::move(folder))
{
}

// Looked up anew on each call, so a file created meanwhile is found.
QString FavouritesFile::path() const
{
    return paths::findNoCase(m_folder, QString::fromLatin1(names::kFavouritesFile));
}

// On success the result holds at least one record and its size is a multiple of 432; the callers'
// index arithmetic relies on that.
std::optional<QByteArray> FavouritesFile::readAll(QString *error) const
{
    const QString p = path();
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be read (%2)").arg(p, f.errorString());
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (bytes.size() < kServerFavoriteSize) {
        if (error)
            *error = sizeError(p, bytes.size());
        return std::nullopt;
    }
    // A file of 1000 bytes is cut by 1000 % 432 = 136 to 864, two records. A change then writes
    // back without the tail.
    bytes.truncate(bytes.size() - bytes.size() % kServerFavoriteSize); // whole records only
    return bytes;
}

bool FavouritesFile::writeAll(const QByteArray &bytes, QString *error)
{
    return files::writeAtomically(path(), bytes, files::Access::Secret, error);
}

// An existing file is never replaced here, even when it is damaged. The template is copied without
// looking at its size; read(0) at the end applies the size check to whichever file is then in
// place.
std::optional<ServerFavorite> FavouritesFile::loadConfig(QString *error)
{
    if (!QFileInfo::exists(path())) {
        const QString kel = paths::findNoCase(m_folder, QString::fromLatin1(names::kFavouritesTemplate));
        if (QFileInfo::exists(kel)) {
            QFile src(kel);
            if (!src.open(QIODevice::ReadOnly)) {
                if (error)
                    *error = QStringLiteral("%1: cannot be read (%2)").arg(kel, src.errorString());
                return std::nullopt;
            }
            if (!files::writeAtomically(path(), src.readAll(), files::Access::Secret, error))
                return std::nullopt;
        } else if (!writeAll(ServerFavorite::defaults().bytes(), error)) {
            return std::nullopt;
        }
    }
    return read(0, error);
}

// Works from the file size alone: 1000 bytes give 2, and a missing file or one under 432 bytes
// gives 0.
int FavouritesFile::count() const
{
    const QFileInfo info(path());
    return info.exists() ? static_cast<int>(info.size() / kServerFavoriteSize) : 0;
}

std::optional<QList<ServerFavorite>> FavouritesFile::list(QString *error) const
{
    auto bytes = readAll(error);
    if (!bytes)
        return std::nullopt;
    QList<ServerFavorite> out;
    // Each slice is exactly one record long, so fromBytes() cannot return nullopt here.
    for (qsizetype o = 0; o + kServerFavoriteSize <= bytes->size(); o += kServerFavoriteSize)
        out.append(*ServerFavorite::fromBytes(QByteArrayView(*bytes).sliced(o, kServerFavoriteSize)));
    return out;
}

std::optional<ServerFavorite> FavouritesFile::read(int index, QString *error) const
{
    auto bytes = readAll(error);
    if (!bytes)
        return std::nullopt;
    // With 864 bytes, index 1 ends at 864 and is accepted, while index 2 would end at 1296 and is
    // refused.
    if (index < 0 || qsizetype(index + 1) * kServerFavoriteSize > bytes->size()) {
        if (error)
            *error = QStringLiteral("%1: no record %2").arg(path()).arg(index);
        return std::nullopt;
    }
    return ServerFavorite::fromBytes(QByteArrayView(*bytes).sliced(qsizetype(index) * kServerFavoriteSize,
                                                                   kServerFavoriteSize));
}

bool FavouritesFile::save(int index, const ServerFavorite &fav, QString *error)
{
    QByteArray bytes;
    // A missing file counts as empty, so only index 0 can be saved. An existing file that cannot
    // be read stops the save, so it is not overwritten.
    if (QFileInfo::exists(path())) {
        auto all = readAll(error);
        if (!all)
            return false;
        bytes = *all;
    }
    const int n = static_cast<int>(bytes.size() / kServerFavoriteSize);
    if (index < 0 || index > n) {
        if (error)
            *error = QStringLiteral("%1: no record %2").arg(path()).arg(index);
        return false;
    }
    QByteArray record = fav.bytes();
    record[422] = record[423] = '\0'; // the padding is written as 0
    if (index == n)
        bytes += record;
    else
        bytes.replace(qsizetype(index) * kServerFavoriteSize, kServerFavoriteSize, record);
    return writeAll(bytes, error);
}

// A file too short for one record counts as 0, but save() then fails while reading it, so nothing
// is appended.
bool FavouritesFile::add(const ServerFavorite &fav, QString *error)
{
    return save(count(), fav, error);
}

bool FavouritesFile::remove(int index, QString *error)
{
    auto bytes = readAll(error);
    if (!bytes)
        return false;
    const int n = static_cast<int>(bytes->size() / kServerFavoriteSize);
    if (index < 0 || index >= n || n < 2) {
        if (error)
            *error = n < 2 ? QStringLiteral("%1: the last favourite cannot be deleted").arg(path())
                           : QStringLiteral("%1: no record %2").arg(path()).arg(index);
        return false;
    }
    // Later records move down by one, so indexes held by a caller are stale after this. Removing
    // index 0 makes the next record the client's configuration.
    bytes->remove(qsizetype(index) * kServerFavoriteSize, kServerFavoriteSize);
    return writeAll(*bytes, error);
}

bool FavouritesFile::setNameInEveryRecord(QByteArrayView name, QString *error)
{
    auto bytes = readAll(error);
    if (!bytes)
        return false;
    // All names are changed in memory and written once, so a failed write does not leave some
    // records renamed.
    for (qsizetype o = 0; o + kServerFavoriteSize <= bytes->size(); o += kServerFavoriteSize)
        rec::setShortString(bytes->data() + o, kUserName, kShort, name);
    return writeAll(*bytes, error);
}

} // namespace qo::shell
