// SPDX-License-Identifier: GPL-3.0-or-later
// The secret store: QtKeychain with a 0600 file behind it.
#include "platform/secret_store.h"

#include "common/atomic_file.h"

#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <utility>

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

bool FileSecretStore::writeToFile(const QString &key, const QByteArray &secret, QString *error)
{
    auto entries = load();
    entries.insert(key, secret);
    return save(entries, error);
}

std::optional<QByteArray> FileSecretStore::readFromFile(const QString &key) const
{
    const auto entries = load();
    auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

bool FileSecretStore::removeFromFile(const QString &key, QString *error)
{
    auto entries = load();
    if (entries.remove(key) == 0)
        return true;
    return save(entries, error);
}

void FileSecretStore::read(const QString &key, ReadDone done)
{
    done(readFromFile(key));
}

void FileSecretStore::write(const QString &key, const QByteArray &secret, WriteDone done)
{
    QString error;
    const bool ok = writeToFile(key, secret, &error);
    if (done)
        done(ok, error);
}

void FileSecretStore::remove(const QString &key, WriteDone done)
{
    QString error;
    const bool ok = removeFromFile(key, &error);
    if (done)
        done(ok, error);
}

namespace {

// Starts a keychain job; `finished` runs once on the main thread, through `context`: with true when
// the job ended without error, with false when it failed or gave no answer within the time-out.
// The job deletes itself when it ends, also after a time-out.
void startJob(QKeychain::Job *job, QObject *context, std::function<void(bool ok)> finished)
{
    auto answered = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, answered, finished] {
        if (!std::exchange(*answered, true))
            finished(job->error() == QKeychain::NoError);
    });
    QTimer::singleShot(kKeychainTimeoutMs, context, [answered, finished] {
        if (!std::exchange(*answered, true))
            finished(false);
    });
    job->setAutoDelete(true);
    job->start();
}

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &fallbackPath)
        : m_file(fallbackPath), m_context(std::make_unique<QObject>())
    {
    }

    void write(const QString &key, const QByteArray &secret, WriteDone done) override
    {
        notePending(key, secret);
        auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
        job->setKey(key);
        job->setBinaryData(secret);
        startJob(job, m_context.get(), [this, key, secret, done](bool ok) {
            QString error;
            if (ok)
                m_file.removeFromFile(key); // an older copy in the file must not outlive the new secret
            else
                ok = m_file.writeToFile(key, secret, &error);
            endPending(key);
            if (done)
                done(ok, error);
        });
    }

    void read(const QString &key, ReadDone done) override
    {
        // A write or removal still on its way decides what a later read sees.
        if (auto it = m_pending.constFind(key); it != m_pending.constEnd()) {
            done(it->value);
            return;
        }
        auto *job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
        job->setKey(key);
        startJob(job, m_context.get(), [this, job, key, done](bool ok) {
            // `job` is only followed on success, which comes from its own finished signal.
            done(ok ? std::optional<QByteArray>(job->binaryData()) : m_file.readFromFile(key));
        });
    }

    void remove(const QString &key, WriteDone done) override
    {
        notePending(key, std::nullopt);
        auto *job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
        job->setKey(key);
        startJob(job, m_context.get(), [this, key, done](bool) {
            QString error;
            const bool ok = m_file.removeFromFile(key, &error);
            endPending(key);
            if (done)
                done(ok, error);
        });
    }

private:
    // The keychain runs its jobs in the order they were started; until the last one for a key has
    // ended, the value it will leave is known here.
    struct Pending {
        int jobs = 0;
        std::optional<QByteArray> value;
    };
    void notePending(const QString &key, std::optional<QByteArray> value)
    {
        Pending &p = m_pending[key];
        ++p.jobs;
        p.value = std::move(value);
    }
    void endPending(const QString &key)
    {
        auto it = m_pending.find(key);
        if (it != m_pending.end() && --it->jobs <= 0)
            m_pending.erase(it);
    }

    FileSecretStore m_file;
    QMap<QString, Pending> m_pending;
    std::unique_ptr<QObject> m_context; // last: goes first, and with it every answer still due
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
