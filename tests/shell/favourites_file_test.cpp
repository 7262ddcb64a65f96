// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites file, its password field and the colour-name codec.
#include "shell/color_names.h"
#include "shell/favourites_file.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qo::shell;

namespace {

// Checks the favourites file down to single bytes, then its operations on records, the password
// field and the colour names. Records have a fixed size of 432 bytes and lie one after another, so
// an index is a position in the file and record 0 is the user's own configuration. The helpers
// build small records with known names, and the tests compare either raw file bytes or what a
// fresh read returns. Passwords go through a store in memory, while the record keeps just a
// reference to them.
ServerFavorite favourite(const char *name, const char *chat)
{
    ServerFavorite f = ServerFavorite::defaults("host.example");
    f.setUserName(name);
    f.setChatName(chat);
    return f;
}

QByteArray threeRecords()
{
    return favourite("a", "A").bytes() + favourite("b", "B").bytes() + favourite("c", "C").bytes();
}

// The memory store answers inside the call.
QByteArray passwordOf(const ServerFavorite &f, qo::platform::SecretStore &store)
{
    // The start value tells a callback that never ran from one that delivered an empty password.
    QByteArray out = "(no answer)";
    f.password(store, [&](QByteArray password) { out = std::move(password); });
    return out;
}

} // namespace

TEST(FavouritesFile, RecordLayout)
{
    const ServerFavorite d = ServerFavorite::defaults("srv");
    const QByteArray b = d.bytes();
    ASSERT_EQ(b.size(), 432);
    // Text fields are a length byte followed by the text. The first one takes 41 bytes, 1 for the
    // length and 40 for text, so the next starts at 41.
    EXPECT_EQ(b.mid(0, 9), QByteArray("\x08New User"));
    EXPECT_EQ(b.mid(41, 2), QByteArray("\x01 "));
    // Split because the c of the name is a hex digit and would be drawn into the escape.
    EXPECT_EQ(b.mid(82, 8), QByteArray("\x07" "clBlack"));
    EXPECT_EQ(b.mid(123, 9), QByteArray("\x08" "clYellow"));
    EXPECT_EQ(b.mid(164, 4), QByteArray("\x03srv"));
    EXPECT_EQ(b.mid(293, 15), QByteArray("\x0EZi Dirivazuvi."));
    // Two filler bytes, so that the 4-byte port numbers start at 424, a multiple of four.
    EXPECT_EQ(b.mid(422, 2), QByteArray(2, '\0'));
    // The ports are stored low byte first: 0E 27 is 0x270E, which is 9998. The length is given
    // because the literal contains zero bytes.
    EXPECT_EQ(b.mid(424, 8), QByteArray("\x0E\x27\0\0\x0F\x27\0\0", 8)); // 9998, 9999
    // Every byte the defaults do not name is zero.
    EXPECT_EQ(b.mid(1 + 8, 41 - 9), QByteArray(32, '\0'));

    // The fixed seed makes the same bytes in every run. Whatever a record holds, reading its
    // fields must not change what is written back.
    QRandomGenerator rng(5);
    QByteArray raw(432, '\0');
    for (auto &c : raw)
        c = char(rng.bounded(256));
    auto f = ServerFavorite::fromBytes(raw);
    ASSERT_TRUE(f);
    (void)f->userName(), (void)f->server(), (void)f->chatPort();
    EXPECT_EQ(f->bytes(), raw);
    raw[0] = char(200);
    // A length byte beyond the field is limited to its 40 characters, so a damaged record cannot
    // read into the next field.
    EXPECT_EQ(ServerFavorite::fromBytes(raw)->userName().size(), 40);
}

TEST(FavouritesFile, NewFileHoldsTheDefaults)
{
    qo::test::TempAppDir dir;
    FavouritesFile file;
    QString error;
    auto config = file.loadConfig(&error);
    ASSERT_TRUE(config) << error.toStdString();
    EXPECT_EQ(dir.read("Qochat.cfg").size(), 432);
    EXPECT_EQ(config->userName(), QByteArray("New User"));
    EXPECT_EQ(config->chatPort(), 9998);
    EXPECT_EQ(config->mediaServerPort(), 9999);
    EXPECT_EQ(config->server(), QByteArray(kDefaultServerHost));
    const auto perms = QFile::permissions(dir.file("Qochat.cfg"));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther));
}

TEST(FavouritesFile, TemplateIsCopiedAndNameMatchedCaseBlind)
{
    qo::test::TempAppDir dir;
    // With no Qochat.cfg in the folder, Kel.cfg serves as the template and all of its records are
    // copied, not just the first.
    dir.write("Kel.cfg", threeRecords());
    FavouritesFile file;
    auto config = file.loadConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->userName(), QByteArray("a"));
    EXPECT_EQ(dir.read("Qochat.cfg"), threeRecords());
    EXPECT_EQ(file.list()->size(), 3);

    qo::test::TempAppDir other;
    other.write("QOCHAT.CFG", threeRecords());
    FavouritesFile upper;
    EXPECT_EQ(upper.loadConfig()->userName(), QByteArray("a"));
    // The file was found under its upper-case name, so no second one may appear beside it.
    EXPECT_FALSE(QFile::exists(other.file("Qochat.cfg")));
}

TEST(FavouritesFile, ShortFileFailsAndIsLeftAlone)
{
    qo::test::TempAppDir dir;
    // One byte short of a record. The error has to name the file and both sizes, and the content
    // must survive.
    dir.write("Qochat.cfg", QByteArray(431, 'x'));
    QString error;
    EXPECT_FALSE(FavouritesFile().loadConfig(&error));
    EXPECT_TRUE(error.contains(QLatin1String("Qochat.cfg")) && error.contains(QLatin1String("431")) &&
                error.contains(QLatin1String("432")));
    EXPECT_EQ(dir.read("Qochat.cfg"), QByteArray(431, 'x'));
}

TEST(FavouritesFile, ListSaveAddDeleteAndRename)
{
    qo::test::TempAppDir dir;
    // The four extra bytes are less than a record: they neither count as one nor make the file
    // invalid.
    dir.write("Qochat.cfg", threeRecords() + "tail");
    FavouritesFile file;
    EXPECT_EQ(file.count(), 3);
    QByteArray padded = favourite("B2", "BB").bytes();
    // Puts a stray byte into the filler at offset 422; saving must write it back as zero.
    padded[422] = 'p';
    ASSERT_TRUE(file.save(1, *ServerFavorite::fromBytes(padded)));
    EXPECT_EQ(file.read(1)->bytes().mid(422, 2), QByteArray(2, '\0'));
    ASSERT_TRUE(file.add(favourite("d", "D")));
    // save() replaces an existing record and does not extend the file, so index 9 of four records
    // is refused.
    EXPECT_FALSE(file.save(9, favourite("x", "X")));
    EXPECT_EQ(file.read(1)->userName(), QByteArray("B2"));
    EXPECT_EQ(file.count(), 4);
    ASSERT_TRUE(file.remove(0));
    EXPECT_EQ(file.read(0)->userName(), QByteArray("B2"));
    // Three records are left, with indexes 0 to 2, so 3 is just past the end.
    EXPECT_FALSE(file.remove(3));

    // The name is ten characters longer than the field holds and is cut to 40. The chat names stay
    // as they were, as the last record shows.
    ASSERT_TRUE(file.setNameInEveryRecord(QByteArray(50, 'G')));
    const auto all = file.list();
    ASSERT_TRUE(all);
    for (const auto &f : *all)
        EXPECT_EQ(f.userName(), QByteArray(40, 'G'));
    EXPECT_EQ(file.read(2)->chatName(), QByteArray("D"));

    while (file.count() > 1)
        ASSERT_TRUE(file.remove(0));
    EXPECT_FALSE(file.remove(0)); // the own configuration stays
}

TEST(FavouritesFile, PasswordSafeFormAndPlainFormRead)
{
    qo::platform::MemorySecretStore store;
    ServerFavorite f = ServerFavorite::defaults();
    // The leading X is the trust mark and not part of the password; the rest is the plain form,
    // which can still be read.
    f.setTrustAndPassword("Xplainpass");
    EXPECT_TRUE(f.trusted());
    EXPECT_EQ(passwordOf(f, store), QByteArray("plainpass"));

    // From here on the field holds the X, the marker and a reference, and the password itself lies
    // in the store.
    f.setPassword("s3cret", store);
    const QByteArray field = f.trustAndPassword();
    EXPECT_EQ(field[0], 'X');
    EXPECT_EQ(field[1], kSecretRefMarker);
    EXPECT_FALSE(field.contains("s3cret"));
    EXPECT_FALSE(f.bytes().contains("plainpass")); // no stale bytes of the old field
    EXPECT_EQ(passwordOf(f, store), QByteArray("s3cret"));
    EXPECT_EQ(store.entries.size(), 1);

    f.setPassword("changed", store);
    // A new key for each change would leave the old password behind as an orphan in the store.
    EXPECT_EQ(store.entries.size(), 1); // the same key is reused
    EXPECT_EQ(passwordOf(f, store), QByteArray("changed"));

    bool removed = false;
    // An empty password deletes the stored entry and reports through the callback, and the field
    // shrinks to the trust mark alone.
    f.setPassword("", store, [&](bool ok, const QString &) { removed = ok; });
    EXPECT_TRUE(removed);
    EXPECT_EQ(f.trustAndPassword(), QByteArray("X"));
    EXPECT_TRUE(store.entries.isEmpty());
    EXPECT_EQ(passwordOf(f, store), QByteArray());

    f.setTrustAndPassword({});
    EXPECT_FALSE(f.trusted());
    f.setTrusted(true);
    EXPECT_EQ(f.trustAndPassword(), QByteArray("X"));
}

TEST(ColorNames, NamesAndHex)
{
    // Values are laid out as blue, green, red from the high byte down, so 0x00FFFF is yellow. A
    // value without a name is written as $ and eight hex digits.
    const std::pair<ColorValue, const char *> cases[] = {
        {0x000000, "clBlack"}, {0x00FFFF, "clYellow"}, {0xFFFFFF, "clWhite"}, {0xF0CAA6, "clSkyBlue"},
        {0x123456, "$00123456"}, {0x00000001, "$00000001"}};
    for (auto [value, name] : cases) {
        EXPECT_EQ(colorToName(value), QByteArray(name));
        EXPECT_EQ(colorFromName(name), value);
    }
    EXPECT_EQ(colorFromName("CLBLACK"), 0u);
    // An alias that can be read; names are also accepted in any case, and plain decimal numbers
    // work as well.
    EXPECT_EQ(colorFromName("clLtGray"), 0xC0C0C0u);
    EXPECT_EQ(colorFromName("255"), 255u);
    EXPECT_FALSE(colorFromName("clNothing"));
    EXPECT_FALSE(colorFromName("$zz"));
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    // Red 1 goes to the lowest byte and blue 3 to the highest of the three, giving 0x030201.
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x030201u);
}
