// SPDX-License-Identifier: GPL-3.0-or-later
// Where passwords live: the desktop's secret store when one runs, else a 0600 file in AppDir.
// Keys are short ASCII names; secrets are bytes and are never logged.
#pragma once

#include "common/file_names.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qo::platform {

// No call blocks or runs an event loop: each answers through its callback on the main thread, at
// once (inside the call) or later, and never after the store is gone. Callers that may see the
// answer later check, when it comes, that what they asked for still holds.
class SecretStore {
public:
    // Nothing when the key is unknown or the store cannot be read.
    using ReadDone = std::function<void(std::optional<QByteArray> secret)>;
    // Whether the secret (or its removal) was kept, in the store or in its fallback.
    using WriteDone = std::function<void(bool ok, const QString &error)>;

    virtual ~SecretStore() = default;
    virtual void read(const QString &key, ReadDone done) = 0;
    // Not awaited: a read of the key asked for after the call answers with the new secret.
    virtual void write(const QString &key, const QByteArray &secret, WriteDone done = {}) = 0;
    virtual void remove(const QString &key, WriteDone done = {}) = 0;
};

// A file of "key=base64" lines written 0600 through a temporary name. Base64 is framing, not
// protection: the mode is the protection, as for the settings file. It answers at once.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString path);
    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QByteArray &secret, WriteDone done = {}) override;
    void remove(const QString &key, WriteDone done = {}) override;

    std::optional<QByteArray> readFromFile(const QString &key) const;
    bool writeToFile(const QString &key, const QByteArray &secret, QString *error = nullptr);
    bool removeFromFile(const QString &key, QString *error = nullptr);

private:
    QMap<QString, QByteArray> load() const;
    bool save(const QMap<QString, QByteArray> &entries, QString *error) const;
    QString m_path;
};

// In memory only, answering at once; for tests and for a process that must not touch the disk.
class MemorySecretStore : public SecretStore {
public:
    void read(const QString &key, ReadDone done) override
    {
        auto it = entries.constFind(key);
        done(it == entries.constEnd() ? std::nullopt : std::optional<QByteArray>(*it));
    }
    void write(const QString &key, const QByteArray &secret, WriteDone done = {}) override
    {
        entries[key] = secret;
        if (done)
            done(true, {});
    }
    void remove(const QString &key, WriteDone done = {}) override
    {
        entries.remove(key);
        if (done)
            done(true, {});
    }
    QMap<QString, QByteArray> entries;
};

// The desktop secret store (QtKeychain, service "Qo") with the file store as fallback: a write the
// keychain refuses goes to the file, a read looks in the keychain first, then the file. Jobs run
// asynchronously; one that gets no answer within its time-out counts as refused.
std::unique_ptr<SecretStore> makeDefaultSecretStore(const QString &fallbackPath);

// The fallback file's name inside AppDir.
inline constexpr const char *kSecretsFile = names::kSecretsFile;

} // namespace qo::platform
