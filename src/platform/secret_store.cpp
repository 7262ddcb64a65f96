// SPDX-License-Identifier: GPL-3.0-or-later
// The secret store: QtKeychain with a 0600 file behind it.
#include "platform/secret_store.h"

#include "common/atomic_file.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace qo::platform {

namespace {
constexpr char kService[] = "Qo";
constexpr int kKeychainTimeoutMs = 5000;
} // namespace

FileSecretStore::FileSecretStore(QString path) : m_path(std::move(path))
{
}

QMap<QString, QByteArray> FileSecretStore::load() const
{
    QMap<QString, QByteArray> out;
    QList<QByteArray> lines;
    if (!files::readLines(m_path, &lines))
        return out;
    for (const QByteArray &line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        out.insert(QString::fromLatin1(line.first(eq)), QByteArray::fromBase64(line.sliced(eq + 1)));
    }
    return out;
}

bool FileSecretStore::save(const QMap<QString, QByteArray> &entries, QString *error) const
{
    QList<QByteArray> lines;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        lines.append(it.key().toLatin1() + '=' + it.value().toBase64());
    return files::writeLines(m_path, lines, files::Access::Secret, error);
}

bool FileSecretStore::write(const QString &key, const QByteArray &secret, QString *error)
{
    auto entries = load();
    entries.insert(key, secret);
    return save(entries, error);
}

std::optional<QByteArray> FileSecretStore::read(const QString &key)
{
    const auto entries = load();
    auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

bool FileSecretStore::remove(const QString &key, QString *error)
{
    auto entries = load();
    if (entries.remove(key) == 0)
        return true;
    return save(entries, error);
}

namespace {

// Runs a keychain job to its end on a local event loop, bounded by a timeout.
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kKeychainTimeoutMs, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!done)
        loop.exec();
    return done && job.error() == QKeychain::NoError;
}

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &fallbackPath) : m_file(fallbackPath) {}

    bool write(const QString &key, const QByteArray &secret, QString *error) override
    {
        QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        job.setBinaryData(secret);
        if (runJob(job)) {
            m_file.remove(key); // an older copy in the file must not outlive the new secret
            return true;
        }
        return m_file.write(key, secret, error);
    }

    std::optional<QByteArray> read(const QString &key) override
    {
        QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        if (runJob(job))
            return job.binaryData();
        return m_file.read(key);
    }

    bool remove(const QString &key, QString *error) override
    {
        QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
        job.setKey(key);
        runJob(job);
        return m_file.remove(key, error);
    }

private:
    FileSecretStore m_file;
};

} // namespace

std::unique_ptr<SecretStore> makeDefaultSecretStore(const QString &fallbackPath)
{
    // Without a session bus no secret service can answer; do not wait on one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::make_unique<FileSecretStore>(fallbackPath);
    return std::make_unique<KeychainSecretStore>(fallbackPath);
}

} // namespace qo::platform
