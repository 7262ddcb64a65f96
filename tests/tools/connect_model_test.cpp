// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/connect_model.h"

#include "support/fakes/context_fixture.h"
#include "support/fakes/held_secret_store.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <deque>

using namespace qo;
using namespace qo::tools;
using qo::test::RecordingChatLog;
using qo::test::RecordingSender;

namespace {

// Drives the connect model through its public calls and checks what it leaves in the edit fields,
// the session state and the favourites file. Each test builds a Fixture, which hands the model
// fakes for the connection, the directory and the password store; tests seed records with
// writeFile, act on the model, then read the fakes' logs. Nothing runs in the background: timers
// move when a test advances them, and held password reads finish when a test answers them, so a
// test picks the exact order of events.
shell::ServerFavorite favourite(const QByteArray &chat, const QByteArray &server, int port, const QByteArray &plainPassword = {})
{
    shell::ServerFavorite f;
    f.setUserName("User " + chat);
    f.setChatName(chat);
    f.setServer(server);
    f.setChatPort(port);
    f.setMediaServerPort(port + 1);
    f.setBackColorName("clBlack");
    f.setTrustAndPassword("X" + plainPassword);
    return f;
}

// The memory store answers inside the call.
QByteArray passwordOf(const shell::ServerFavorite &f, platform::SecretStore &store)
{
    // The marker tells a callback that never ran from one that gave an empty password. The lambda
    // writes to a local by reference, so this helper must not be used with a store that answers
    // after the call.
    QByteArray out = "(no answer)";
    f.password(store, [&](QByteArray password) { out = std::move(password); });
    return out;
}

// Closing is only logged and leaves `open` as it was, so a test that wants a closed connection
// must set `open` to false itself.
struct FakePeers : ConnectPeers {
    bool connectionOpen() const override { return open; }
    void closeConnection() override { events.append("close"); }
    QList<std::pair<QByteArray, QByteArray>> foundServers() override { return found; }
    bool open = true;
    QList<QByteArray> events;
    QList<std::pair<QByteArray, QByteArray>> found;
};

// Member order matters: `session`, `chat`, `sender`, `events` and `found` are references into
// members declared above them, and `model` comes last so that it is destroyed before everything it
// was given.
struct Fixture {
    test::TempAppDir dir;
    test::ContextFixture c;
    connection::SessionState &session = c.session;
    RecordingChatLog &chat = c.chat;
    RecordingSender &sender = c.sender;
    shell::ServerFavorite config;
    shell::FavouritesFile file{dir.path()};
    platform::MemorySecretStore secrets;
    test::HeldSecretStore heldSecrets; // the model's store when reads are held
    FakePeers peers;
    QList<QByteArray> &events = peers.events;
    QList<std::pair<QByteArray, QByteArray>> &found = peers.found;
    std::unique_ptr<ConnectModel> model;

    explicit Fixture(bool holdReads = false)
    {
        // The cast gives both branches the type SecretStore, so the model gets a reference to the
        // chosen member.
        model = std::make_unique<ConnectModel>(c.ctx, c.media, c.view, peers, config, file,
                                               holdReads ? static_cast<platform::SecretStore &>(heldSecrets) : secrets);
    }
    // Records are joined in list order with nothing between them, so a record's place in the list
    // is the index that select, remove and file.read take.
    void writeFile(const QList<shell::ServerFavorite> &records)
    {
        QByteArray bytes;
        for (const auto &r : records)
            bytes += r.bytes();
        dir.write(QStringLiteral("Qochat.cfg"), bytes);
    }
};

} // namespace

TEST(ConnectModel, ConnectFillsTheSessionAndRequestsTheTick)
{
    struct Case {
        QByteArray server, port, mediaPort;
        QByteArray address, portText, mediaText;
        QList<QByteArray> chat;
    };
    // The two ports treat bad text differently. The chat port keeps its leading digits, so "7000x"
    // becomes 7000 and "abc" becomes 0, while a media port that is not wholly a number, or is
    // empty, falls back to 8090. A server text with a comment in it is cut where the comment
    // starts, and that case alone writes a chat line.
    const Case cases[] = {
        {"host.example", "7000", "7001", "host.example", "7000", "7001", {}},
        {"host.example", "7000x", "7001x", "host.example", "7000", "8090", {}},
        {"real.host<!-- proxy -->fake", "1", "2", "real.host", "1", "2", {"Going to Proxied Server: real.host:1:2"}},
        {"h", "abc", "", "h", "0", "8090", {}},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each case keeps chat lines and media calls from adding up across
        // cases.
        Fixture f;
        f.model->fields.name = "Me";
        f.model->fields.server = c.server;
        f.model->fields.port = c.port;
        f.model->fields.mediaPort = c.mediaPort;
        f.model->fields.password = "secret";
        f.model->connect();
        EXPECT_EQ(f.session.serverAddress, c.address);
        EXPECT_EQ(f.session.serverPortText, c.portText);
        EXPECT_EQ(f.session.mediaPortText, c.mediaText);
        EXPECT_EQ(f.model->fields.port, c.portText);
        EXPECT_EQ(f.chat.lines, c.chat);
        // The password moves rather than being copied: the session holds it and the edit field is
        // left empty.
        EXPECT_EQ(f.session.connectPassword, "secret");
        EXPECT_TRUE(f.model->fields.password.isEmpty());
        EXPECT_TRUE(f.session.connectRequested);
        EXPECT_TRUE(f.session.disconnectExpected);
        EXPECT_EQ(f.config.chatPort(), c.portText.toInt());
        EXPECT_EQ(f.config.server(), c.address);
        EXPECT_EQ(f.c.media.calls, QStringList{QStringLiteral("stop room media")});
    }
}

TEST(ConnectModel, SignOffInOrderWithItsPauseAsATimer)
{
    Fixture f;
    // Set to values that sign-off has to change, so the checks below cannot pass on defaults.
    f.session.reconnectAttempts = 3;
    f.session.sessionUp = true;
    f.session.connected = true;
    f.model->signOff();
    // The good-bye and the session flags are checked before any timer moves: they belong to the
    // call itself, and only the close is put off, by 350 ms.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[BYE       ]"});
    EXPECT_TRUE(f.session.disconnectExpected);
    EXPECT_EQ(f.session.reconnectAttempts, 0);
    EXPECT_FALSE(f.session.sessionUp);
    f.c.timers.advance(349); // the close waits for the pause
    EXPECT_TRUE(f.events.isEmpty());
    f.c.timers.advance(1);
    EXPECT_EQ(f.events, QList<QByteArray>{"close"});
    // Clearing the view is a later step than the close, so at 350 ms it has not happened yet.
    EXPECT_TRUE(f.c.view.calls.isEmpty());
    f.c.timers.runAll();
    EXPECT_FALSE(f.session.connected);
    EXPECT_EQ(f.session.pingCountdown, 40);
    EXPECT_EQ(f.c.view.calls, QByteArrayList{"clear view"}); // the room picture opaque black

    // Closed already: no good-bye; a connection started during the pause is left alone.
    f.peers.open = false;
    f.model->signOff();
    EXPECT_TRUE(f.sender.taken().isEmpty());
    // Raising the generation plays a new connection begun during the pause. The single event
    // counted below is the close from the first sign-off.
    ++f.session.connectGeneration;
    f.c.timers.runAll();
    EXPECT_EQ(f.events.size(), 1);
}

TEST(ConnectModel, FavouritesNewSaveDeleteInPlace)
{
    Fixture f;
    // No file: nothing happens.
    EXPECT_TRUE(f.model->favourites().isEmpty());
    EXPECT_FALSE(f.model->addNew());
    EXPECT_FALSE(f.model->select(0));

    f.writeFile({favourite("Own", "own.host", 100), favourite("Old", "old.host", 200, "plainpw")});
    // Each pair is the chat name shown and the index of its record in the file.
    EXPECT_EQ(f.model->favourites(), (QList<std::pair<QByteArray, int>>{{"Own", 0}, {"Old", 1}}));

    // A clear-text password is read, and replaced by a reference on the next write.
    ASSERT_TRUE(f.model->select(1));
    EXPECT_EQ(f.model->fields.password, "plainpw");
    EXPECT_TRUE(f.model->fields.trusted);
    f.model->fields.port = "201x"; // not a number: stored as 0
    ASSERT_TRUE(f.model->save());
    auto saved = f.file.read(1);
    ASSERT_TRUE(saved);
    // The file now holds only a reference, and the password itself is found through the secret
    // store. The colour, which this test never edits, must survive the save.
    EXPECT_TRUE(saved->storesPasswordReference());
    EXPECT_FALSE(saved->bytes().contains("plainpw"));
    EXPECT_EQ(passwordOf(*saved, f.secrets), "plainpw");
    EXPECT_EQ(saved->chatPort(), 0);
    EXPECT_EQ(saved->backColorName(), "clBlack");

    // New describes the current connection, with the chat name of the edit.
    f.session.signOnName = "Me";
    f.session.serverAddress = "new.host";
    f.session.serverPortText = "300";
    f.session.mediaPortText = "301";
    f.session.connectPassword = "newpw";
    f.model->fields.chatName = "Fresh";
    // The new record goes to the end, after records 0 and 1, and becomes the current one; its
    // server and password come from the session, not from the edit.
    ASSERT_TRUE(f.model->addNew());
    EXPECT_EQ(f.model->currentFavoriteIndex, 2);
    EXPECT_EQ(f.model->fields.server, "new.host");
    EXPECT_EQ(f.model->fields.password, "newpw");
    EXPECT_EQ(f.file.count(), 3);

    // Delete row 0: the next record becomes record 0; its secret stays, the deleted one's goes.
    ASSERT_TRUE(f.model->remove(1));
    // "Fresh" moves up from index 2 to 1. Two secrets were stored, by the save of "Old" and by
    // addNew, and removing "Old" leaves just the one for "Fresh".
    EXPECT_EQ(f.model->favourites(), (QList<std::pair<QByteArray, int>>{{"Own", 0}, {"Fresh", 1}}));
    EXPECT_EQ(f.secrets.entries.size(), 1);
    ASSERT_TRUE(f.model->remove(0));
    EXPECT_EQ(f.model->favourites(), (QList<std::pair<QByteArray, int>>{{"Fresh", 0}}));
    // After a removal the fields show the record that took the deleted one's place.
    EXPECT_EQ(f.model->fields.chatName, "Fresh");
    // The last record stays.
    EXPECT_FALSE(f.model->remove(0));
    EXPECT_EQ(f.file.count(), 1);
}

TEST(ConnectModel, SelectFollowsTheDirectoryAddress)
{
    Fixture f;
    f.writeFile({favourite("Own", "own.host", 100), favourite("Moved", "old.host", 200)});
    // The entry is matched by chat name, so "Moved" takes the new host and both ports in place of
    // old.host, 200 and 201.
    f.found = {{"Moved", "qoc://new.host:5000:5001"}, {"Other", "qoc://x:1:2"}};
    ASSERT_TRUE(f.model->select(1));
    EXPECT_EQ(f.model->fields.server, "new.host");
    EXPECT_EQ(f.model->fields.port, "5000");
    EXPECT_EQ(f.model->fields.mediaPort, "5001");
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"qoc://new.host:5000:5001", "new.host:5000:5001"}));
    // The double-click skips the directory and connects.
    f.chat.lines.clear();
    // Reaching old.host also shows that select changed the fields only and did not write the
    // directory's address into the record.
    ASSERT_TRUE(f.model->connectTo(1));
    EXPECT_EQ(f.session.serverAddress, "old.host");
    EXPECT_TRUE(f.session.connectRequested);
}

TEST(ConnectModel, ARecordsPasswordThatComesLaterFillsTheFieldsOnlyWhileItIsStillTheOneRead)
{
    Fixture f(true);
    shell::ServerFavorite saved = favourite("Saved", "saved.host", 200);
    saved.setPassword("saved pw", f.heldSecrets);
    shell::ServerFavorite other = favourite("Other", "other.host", 300);
    other.setPassword("other pw", f.heldSecrets);
    f.writeFile({favourite("Own", "own.host", 100), saved, other});

    // The double-click connects once the password is in, with that record's password.
    int connected = 0;
    // connectTo returns true once the record is read, although the password is still to come; the
    // connect and the callback wait for the answer.
    ASSERT_TRUE(f.model->connectTo(1, [&] { ++connected; }));
    EXPECT_FALSE(f.session.connectRequested);
    EXPECT_TRUE(f.model->passwordPending());
    f.heldSecrets.answerNext();
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(f.session.connectRequested);
    EXPECT_EQ(f.session.serverAddress, "saved.host");
    EXPECT_EQ(f.session.connectPassword, "saved pw");

    // A later click wins over an answer still on its way; so does Connect.
    f.session.connectRequested = false;
    int shown = 0;
    ASSERT_TRUE(f.model->connectTo(1, [&] { ++connected; }));
    ASSERT_TRUE(f.model->select(2, [&] { ++shown; }));
    // Both reads are answered here, but only the later one, for record 2, may fill the fields and
    // run its callback.
    f.heldSecrets.answerAll();
    EXPECT_EQ(connected, 1);
    EXPECT_FALSE(f.session.connectRequested);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.model->fields.server, "other.host");
    EXPECT_EQ(f.model->fields.password, "other pw");
    ASSERT_TRUE(f.model->select(1, [&] { ++shown; }));
    f.model->fields.password = "typed";
    // Connecting drops the read begun by select(1): its late answer neither replaces "typed" nor
    // runs the callback, so `shown` stays at 1.
    f.model->connect();
    f.heldSecrets.answerAll();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.session.connectPassword, "typed");

    // Save before the password came keeps the stored one: the edit never showed it.
    ASSERT_TRUE(f.model->select(2));
    ASSERT_TRUE(f.model->save());
    // Saving does not cancel the read, so the password still reaches the field afterwards. Two
    // entries, as at the start, mean that the save neither added nor lost a secret.
    f.heldSecrets.answerAll();
    EXPECT_EQ(f.model->fields.password, "other pw");
    EXPECT_EQ(f.heldSecrets.entries.size(), 2);
}
