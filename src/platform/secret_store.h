// SPDX-License-Identifier: GPL-3.0-or-later
// Where passwords live: the desktop's secret store when one runs, else a 0600 file in AppDir.
// Keys are short ASCII names; secrets are bytes and are never logged.
#pragma once

#include "common/file_names.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace qo::platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool write(const QString &key, const QByteArray &secret, QString *error = nullptr) = 0;
    // Nothing when the key is unknown or the store cannot be read.
    virtual std::optional<QByteArray> read(const QString &key) = 0;
    virtual bool remove(const QString &key, QString *error = nullptr) = 0;
};

// A file of "key=base64" lines written 0600 through a temporary name. Base64 is framing, not
// protection: the mode is the protection, as for the settings file.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString path);
    bool write(const QString &key, const QByteArray &secret, QString *error = nullptr) override;
    std::optional<QByteArray> read(const QString &key) override;
    bool remove(const QString &key, QString *error = nullptr) override;

private:
    QMap<QString, QByteArray> load() const;
    bool save(const QMap<QString, QByteArray> &entries, QString *error) const;
    QString m_path;
};

// In memory only; for tests and for a process that must not touch the disk.
class MemorySecretStore : public SecretStore {
public:
    bool write(const QString &key, const QByteArray &secret, QString *) override
    {
        entries[key] = secret;
        return true;
    }
    std::optional<QByteArray> read(const QString &key) override
    {
        auto it = entries.constFind(key);
        if (it == entries.constEnd())
            return std::nullopt;
        return *it;
    }
    bool remove(const QString &key, QString *) override
    {
        entries.remove(key);
        return true;
    }
    QMap<QString, QByteArray> entries;
};

// The desktop secret store (QtKeychain, service "Qo") with the file store as fallback: a write the
// keychain refuses goes to the file, a read looks in the keychain first, then the file. Calls
// block on a local event loop; a keychain without a running service fails fast.
std::unique_ptr<SecretStore> makeDefaultSecretStore(const QString &fallbackPath);

// The fallback file's name inside AppDir.
inline constexpr const char *kSecretsFile = names::kSecretsFile;

} // namespace qo::platform
