// SPDX-License-Identifier: GPL-3.0-or-later
// The file-backed secret store.
#include "platform/secret_store.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qo::platform;

TEST(SecretStore, FileStoreRoundTripIsOwnerOnly)
{
    qo::test::TempAppDir dir;
    FileSecretStore store(dir.file(kSecretsFile));
    EXPECT_FALSE(store.read("k1"));
    const QByteArray secret("pa=ss\r\nword\0x", 13);
    ASSERT_TRUE(store.write("k1", secret));
    ASSERT_TRUE(store.write("k2", "two"));
    EXPECT_EQ(*store.read("k1"), secret);
    EXPECT_FALSE(dir.read(kSecretsFile).contains("pa=ss"));
    const auto perms = QFile::permissions(dir.file(kSecretsFile));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));

    FileSecretStore again(dir.file(kSecretsFile));
    ASSERT_TRUE(again.remove("k1"));
    EXPECT_FALSE(store.read("k1"));
    EXPECT_EQ(*store.read("k2"), QByteArray("two"));
}

TEST(SecretStore, WithoutASessionBusTheFileIsUsed)
{
    qo::test::TempAppDir dir;
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto store = makeDefaultSecretStore(dir.file(kSecretsFile));
    ASSERT_TRUE(store->write("k", "v"));
    EXPECT_EQ(*FileSecretStore(dir.file(kSecretsFile)).read("k"), QByteArray("v"));
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}
