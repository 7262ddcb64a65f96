// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites file "Qochat.cfg": TServerFavorite records of 432 bytes, record 0 being the
// client's own configuration (ConfigRec).
//
// TServerFavorite, little-endian, packed:
//   0    UserName          string[40]   "New User" until a name is chosen
//   41   TrustAndPassword  string[40]   "X" trusted / " " not, then the password field
//   82   BackColorName     string[40]   "clBlack" or "$00BBGGRR"
//   123  FontColorName     string[40]
//   164  Server            string[128]
//   293  ChatName          string[128]
//   422  padding           2 bytes, written 0
//   424  ChatPort          int32
//   428  MediaServerPort   int32
//
// The password after the trust character: older files hold it in plain text. What this client
// writes is a reference instead: the control byte 0x01, then the key under which the secret store
// keeps the password. An empty password is the trust character alone.
#pragma once

#include "platform/secret_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qo::shell {

inline constexpr qsizetype kServerFavoriteSize = 432;
inline constexpr char kNewUserName[] = "New User";
inline constexpr char kDefaultChatName[] = "Zi Dirivazuvi.";
inline constexpr int kDefaultChatPort = 9998;
inline constexpr int kDefaultMediaPort = 9999;
// The default chat server of a new file: a setting whose default lives here.
inline constexpr char kDefaultServerHost[] = "chat.qo-server.net";
// Marks a password field that holds a secret-store key, not the password itself.
inline constexpr char kSecretRefMarker = '\x01';

class ServerFavorite {
public:
    ServerFavorite(); // all 432 bytes zero
    static std::optional<ServerFavorite> fromBytes(QByteArrayView bytes); // exactly 432
    // The defaults of a new file: every byte not named by the defaults is 0.
    static ServerFavorite defaults(QByteArrayView server = kDefaultServerHost);

    const QByteArray &bytes() const { return m_bytes; }

    QByteArray userName() const;
    void setUserName(QByteArrayView v); // cut to 40
    // The raw field, trust character included.
    QByteArray trustAndPassword() const;
    void setTrustAndPassword(QByteArrayView v);
    bool trusted() const; // first character "X"; an empty field counts as " "
    void setTrusted(bool trusted);
    QByteArray backColorName() const;
    void setBackColorName(QByteArrayView v);
    QByteArray fontColorName() const;
    void setFontColorName(QByteArrayView v);
    QByteArray server() const;
    void setServer(QByteArrayView v); // cut to 128
    QByteArray chatName() const;
    void setChatName(QByteArrayView v);
    std::int32_t chatPort() const;
    void setChatPort(std::int32_t v);
    std::int32_t mediaServerPort() const;
    void setMediaServerPort(std::int32_t v);

    // The password to `done`: a plain field as stored, at once; or the secret the reference names
    // (empty when the store has none), as the store answers, at once or later.
    void password(platform::SecretStore &store, std::function<void(QByteArray password)> done) const;
    bool storesPasswordReference() const;
    // Stores the password in `store` under this record's key (a new one when the record has
    // none) and the reference in the field; an empty password clears both. The field changes at
    // once; the store's write is not awaited, and `done` learns whether it kept the secret.
    void setPassword(QByteArrayView password, platform::SecretStore &store, platform::SecretStore::WriteDone done = {});

    friend bool operator==(const ServerFavorite &a, const ServerFavorite &b) { return a.m_bytes == b.m_bytes; }

private:
    explicit ServerFavorite(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

// The file in the current folder (AppDir), found without regard to case. Every write goes through
// a temporary name and leaves the file 0600.
class FavouritesFile {
public:
    // `folder` is AppDir; empty means the current folder.
    explicit FavouritesFile(QString folder = {});

    QString path() const; // the existing file, matched case-blind, or folder/"Qochat.cfg"

    // Start-up load: "Qochat.cfg"; failing that, a copy of "Kel.cfg"; failing that, a new file
    // holding the defaults. A file under 432 bytes or unreadable fails with a message naming the
    // file, its size and the size expected, and is left as it is.
    std::optional<ServerFavorite> loadConfig(QString *error = nullptr);

    // Whole records only; a partial tail is not counted.
    int count() const;
    std::optional<QList<ServerFavorite>> list(QString *error = nullptr) const;
    std::optional<ServerFavorite> read(int index, QString *error = nullptr) const;
    // Replaces record `index` (0..count-1), or appends when index == count.
    bool save(int index, const ServerFavorite &fav, QString *error = nullptr);
    bool add(const ServerFavorite &fav, QString *error = nullptr);
    // Refuses an index out of range and the last remaining record (a start needs record 0).
    bool remove(int index, QString *error = nullptr);
    // The name prompt: `name` (cut to 40) into UserName of every record.
    bool setNameInEveryRecord(QByteArrayView name, QString *error = nullptr);

private:
    std::optional<QByteArray> readAll(QString *error) const;
    bool writeAll(const QByteArray &bytes, QString *error);
    QString m_folder;
};

} // namespace qo::shell
