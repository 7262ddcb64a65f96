// SPDX-License-Identifier: GPL-3.0-or-later
// The file-backed secret store.
#include "platform/secret_store.h"
#include "support/temp_app_dir.h"
#include "support/wait_until.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qo::platform;

namespace {

// The file store answers inside the call; this takes that answer.
std::optional<QByteArray> readAtOnce(SecretStore &store, const QString &key)
{
    bool answered = false;
    std::optional<QByteArray> out;
    // The callback writes to locals by reference, which works only because the file store calls it
    // before read returns. A store that answers later needs the waiting used in the session bus
    // test.
    store.read(key, [&](std::optional<QByteArray> secret) {
        answered = true;
        out = std::move(secret);
    });
    // Tells a missing answer from an answer without a secret, as both leave the result empty.
    // ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(answered) << "the file store answers at once";
    return out;
}

bool writeAtOnce(SecretStore &store, const QString &key, const QByteArray &secret)
{
    // Stays false if the callback has not run by the return, so a late answer counts as a failed
    // write.
    bool kept = false;
    store.write(key, secret, [&](bool ok, const QString &) { kept = ok; });
    return kept;
}

} // namespace

TEST(SecretStore, FileStoreRoundTripIsOwnerOnly)
{
    qo::test::TempAppDir dir;
    FileSecretStore store(dir.file(kSecretsFile));
    EXPECT_FALSE(readAtOnce(store, "k1"));
    // The length is given because the secret holds a NUL: 5 bytes, CR LF, 4 letters, the NUL and
    // the x make 13. The equals sign, line break and NUL would each upset a plain line of key and
    // value.
    const QByteArray secret("pa=ss\r\nword\0x", 13);
    ASSERT_TRUE(writeAtOnce(store, "k1", secret));
    ASSERT_TRUE(writeAtOnce(store, "k2", "two"));
    EXPECT_EQ(*readAtOnce(store, "k1"), secret);
    EXPECT_FALSE(dir.read(kSecretsFile).contains("pa=ss"));
    const auto perms = QFile::permissions(dir.file(kSecretsFile));
    // Only the bits of group and others are tested; the owner's are left open.
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));

    // A second store on the same file removes the key, and the first must notice. A store that
    // kept its own copy from the earlier reads would still answer with k1.
    FileSecretStore again(dir.file(kSecretsFile));
    bool removed = false;
    again.remove("k1", [&](bool ok, const QString &) { removed = ok; });
    ASSERT_TRUE(removed);
    EXPECT_FALSE(readAtOnce(store, "k1"));
    EXPECT_EQ(*readAtOnce(store, "k2"), QByteArray("two"));
    // Writes need no callback.
    store.write("k3", "three");
    EXPECT_EQ(store.readFromFile("k3"), QByteArray("three"));
}

TEST(SecretStore, FileStoreReportsAWriteItCannotKeep)
{
    qo::test::TempAppDir dir;
    FileSecretStore store(dir.file("missing-folder/" + QString::fromLatin1(kSecretsFile)));
    bool answered = false;
    // Starts as true, so the false expected below can only come from the callback.
    bool kept = true;
    QString error;
    store.write("k", "v", [&](bool ok, const QString &e) {
        answered = true;
        kept = ok;
        error = e;
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(error.isEmpty());
}

TEST(SecretStore, WithoutASessionBusTheFileIsUsed)
{
    qo::test::TempAppDir dir;
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // This has to happen before the store is made, since the factory is what picks the file when
    // there is no bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto store = makeDefaultSecretStore(dir.file(kSecretsFile));
    ASSERT_TRUE(writeAtOnce(*store, "k", "v"));
    // A separate file store reads the secret back, which shows that it reached the file and not
    // just the memory of the first store.
    EXPECT_EQ(*FileSecretStore(dir.file(kSecretsFile)).readFromFile("k"), QByteArray("v"));
    EXPECT_EQ(*readAtOnce(*store, "k"), QByteArray("v"));
    // An unset variable also reads as empty, and it then stays unset.
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

// Runs where a session bus is (for example under dbus-run-session); a secret service may or may
// not answer on it. Either way the calls return at once and the answers come through the loop.
TEST(SecretStore, KeychainOrItsFileKeepsTheSecretAndAReadSeesAWriteStillOnItsWay)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    qo::test::TempAppDir dir;
    auto store = makeDefaultSecretStore(dir.file(kSecretsFile));
    const QString key = QStringLiteral("qo-secret-store-test");
    int writes = 0;
    bool kept = false;
    store->write(key, "v1", [&](bool ok, const QString &) {
        ++writes;
        kept = ok;
    });
    std::optional<QByteArray> seen;
    // Asked before the event loop has run, so the write may still be under way. The read must give
    // v1 all the same, not the state before the write.
    store->read(key, [&](std::optional<QByteArray> secret) { seen = std::move(secret); });
    ASSERT_TRUE(qo::test::waitUntil([&] { return writes == 1 && seen; }, 15000));
    EXPECT_TRUE(kept);
    EXPECT_EQ(*seen, QByteArray("v1"));

    // After the write: from the keychain, or from the file the refused write went to.
    seen.reset();
    // The placeholder makes an answer without a secret count as an answer; an empty optional would
    // look like no answer yet and run into the time limit.
    store->read(key, [&](std::optional<QByteArray> secret) { seen = secret.value_or("(none)"); });
    ASSERT_TRUE(qo::test::waitUntil([&] { return seen.has_value(); }, 15000));
    EXPECT_EQ(*seen, QByteArray("v1"));

    bool removed = false;
    store->remove(key, [&](bool ok, const QString &) { removed = ok; });
    // A refused removal also leaves the flag false, so it shows up here as a timeout.
    ASSERT_TRUE(qo::test::waitUntil([&] { return removed; }, 15000));
    seen.reset();
    store->read(key, [&](std::optional<QByteArray> secret) { seen = secret.value_or("(none)"); });
    ASSERT_TRUE(qo::test::waitUntil([&] { return seen.has_value(); }, 15000));
    EXPECT_EQ(*seen, QByteArray("(none)"));
}
