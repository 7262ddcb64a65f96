// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: two clients, each with its own data folder, in room 0 of the scripted server. A
// answers the server's upload requests for its worn prop and a sprite; the server checks the
// chunks and serves the same text to B, which pulls the prop part by part after a profile from A
// and asks for the sprite after A announced it. Waits run on a clock scaled down 20 times.
#include "test_server.h"
#include "transfer_script.h"

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"
#include "connection/prop_upload.h"
#include "connection/room_reset.h"
#include "connection/transfer_tags.h"
#include "shell/client_core.h"
#include "support/fakes/headless_presence.h"
#include "support/fakes/recording_sender.h"
#include "support/tick_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <chrono>
#include <thread>

using namespace qo;
using namespace qo::connection;
using qo::test::RecordingChatLog;
using qo::test::TestServer;

namespace {

// Transfers are paced, so these waits are longer than the shared default.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return qo::test::waitUntil(done, timeoutMs);
}

bool receivedFrom(const TestServer &server, const QByteArray &name, const QByteArray &prefix)
{
    for (const TestServer::Received &r : server.received()) {
        if (r.name == name && r.line.startsWith(prefix))
            return true;
    }
    return false;
}

// Quick prop chunks and profiles on.
struct Settings : test::QuietTickSettings {
    Settings()
    {
        setText(Setting::PropChunkDelay, "20");
        setChecked(Setting::SetupEnableProfileCheckBox, true);
    }
};

// The connection takes its prop uploader before the transfer tags exist.
class ForwardingUploader : public PropUploader {
public:
    void uploadProp(const QByteArray &id) override
    {
        if (target)
            target->uploadProp(id);
    }
    void writeRequestedProp(const QByteArray &id) override
    {
        if (target)
            target->writeRequestedProp(id);
    }
    PropUploader *target = nullptr;
};

struct Client {
    QTemporaryDir dir;
    ForwardingUploader uploader;
    std::unique_ptr<PropUpload> propUpload;
    RecordingChatLog chat;
    RoomUsers users;
    RoomLocalState local;
    RoomRec room;
    Settings settings;
    std::unique_ptr<shell::ClientCore> core;
    std::unique_ptr<TransferTags> tags;
    std::unique_ptr<test::HeadlessPresence> presence; // the arrivals into the user table
    QTimer timer;

    explicit Client(const QByteArray &name)
    {
        ConnectionSettings cs;
        cs.connectTimeoutMs = 3000;
        core = std::make_unique<shell::ClientCore>(shell::ClientCore::Parts{&chat, &users, nullptr, &uploader, {}, {}},
                                                   settings, shell::ClientIdentity{"1A2B3C4D", "DEADBEEF", ""});
        core->tick().state().mainWindowUnlocked = true;
        core->session().myName = name;
        TransferHooks h;
        h.chat = &chat;
        h.sender = &core->connection();
        h.users = &users;
        h.local = &local;
        h.room = &room;
        h.after = [](int ms, std::function<void()> fn) { QTimer::singleShot(ms / 20, std::move(fn)); };
        h.cacheFolder = dir.filePath("Cache");
        h.downloadsFolder = dir.filePath("Downloads");
        QDir().mkpath(h.cacheFolder);
        tags = std::make_unique<TransferTags>(core->session(), settings, h);
        tags->install(core->dispatcher());
        presence = std::make_unique<test::HeadlessPresence>(core->session(), users, local, room, core->connection(),
                                                            chat, core->dispatcher(), dir.filePath("Cache"));
        PropUpload::Hooks ph;
        ph.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 20)); };
        propUpload = std::make_unique<PropUpload>(*tags, &core->connection(), nullptr, ph);
        uploader.target = propUpload.get();
        QObject::connect(&timer, &QTimer::timeout, [this] { core->tick().tick(); });
        timer.start(10);
    }
    ~Client()
    {
        timer.stop();
        core->connection().shutdown();
        if (::testing::Test::HasFailure()) {
            for (const QByteArray &l : chat.lines)
                std::fprintf(stderr, "chat %s: %s\n", core->session().myName.constData(), l.constData());
        }
    }
    void connectTo(const TestServer &server)
    {
        ASSERT_TRUE(core->followServerLink("qoc://127.0.0.1:" + QByteArray::number(server.port()) + ":8090"));
    }
    QByteArray cached(const QString &name) const
    {
        QFile f(dir.filePath("Cache/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

avatars::PropRec wornProp()
{
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y * 3), std::uint8_t(x ^ y), std::uint8_t(x + y)});
    }
    p.setId("APROP1");
    p.setName("Top hat");
    return p;
}

} // namespace

TEST(TransferEndToEnd, PropsAndSpritesTravelBetweenTwoClients)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Client a("Alpha"), b("Beta");
    a.connectTo(server);
    ASSERT_TRUE(waitUntil([&] { return findUserByName(a.users, "Alpha") >= 0; }));
    b.connectTo(server);
    ASSERT_TRUE(waitUntil([&] { return findUserByName(b.users, "Alpha") >= 0 && findUserByName(b.users, "Beta") >= 0; }));

    // A wears a prop and holds a sprite in slot 3.
    RoomUserRec &me = a.users[findUserByName(a.users, "Alpha")];
    me.av.props[0] = wornProp();
    me.av.frameCount = 1;
    avatars::BlobRec sprite;
    sprite.setPixel(5, 6, {9, 8, 7, 255});
    sprite.setId("ASPRITE");
    me.blobs[2] = sprite;

    // The worn prop: 65 chunks and a final of 1,496 characters.
    server.inject(" ", "[SENDAPROP ]", "APROP1", "Alpha");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Alpha", "[PROPFINAL#]APROP1|||"); }));
    const auto up = qo::test::collectUpload(server, "Alpha", "APROP1", "[PROPSTART#]", "[PROPCHUNK#]", "[PROPFINAL#]");
    ASSERT_TRUE(up.complete);
    EXPECT_EQ(up.announcedLength, 267736);
    EXPECT_EQ(up.chunks, 65);
    EXPECT_TRUE(up.chunksWhole);
    EXPECT_EQ(up.finalLength, 1496);
    const QByteArray aProp = a.cached("APROP1.prp");
    ASSERT_EQ(aProp.size(), avatars::kPropRecSize);

    // The prop picture: the main thread answers "[PROP-ULING]", the reader thread uploads.
    server.inject(" ", "[SNDTHEPROP]", "APROP1", "Alpha");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Alpha", "[PRPULHEADR]APROP1|||"); }));
    const auto picture = qo::test::collectUpload(server, "Alpha", "APROP1", "[PRPULSTART]", "[PRPULCHUNK]", "[PRPULFINAL]");
    ASSERT_TRUE(picture.complete);
    EXPECT_TRUE(picture.chunksWhole);
    EXPECT_EQ(connection::decodeBase64Strict(picture.text), a.cached("APROP1.png"));
    QList<QByteArray> order;
    for (const TestServer::Received &r : server.received()) {
        if (r.name == "Alpha" && (r.line.startsWith("[PROP-ULING]") || r.line.startsWith("[PRPULSTART]")
                                  || r.line.startsWith("[PRPULHEADR]")))
            order.append(r.line.left(12));
    }
    EXPECT_EQ(order, (QList<QByteArray>{"[PROP-ULING]", "[PRPULSTART]", "[PRPULHEADR]"}));

    // B opens A's profile and pulls the prop part by part.
    server.inject("Alpha", "[USRPROFILE]", "0|APROP1|Alpha|a@example.org|http://example.org|1|2|3|4|5|1,2,3", "Beta");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Beta", "[SNDPRPTOME]Alpha|||-1,APROP1"); }));
    qo::test::PullServer pull(server, "Beta", "Alpha", "-1", "APROP1.prp", up.text);
    pull.start();
    ASSERT_TRUE(waitUntil([&] { return pull.serve() && b.cached("APROP1.prp").size() == avatars::kPropRecSize; }));
    EXPECT_EQ(pull.requests, 66);
    EXPECT_EQ(b.cached("APROP1.prp"), aProp);

    // The sprite: A uploads it and announces it; B asks for it and loads it into A's slot 3.
    server.inject(" ", "[SENDABLOB ]", "[ASPRITE]3", "Alpha");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Alpha", "[LOAD BLOB#][ASPRITE]3"); }));
    const auto blobUp = qo::test::collectUpload(server, "Alpha", "[ASPRITE]3", "[BLOBSTART#]", "[BLOBCHUNK#]", "[BLOBFINAL#]");
    ASSERT_TRUE(blobUp.complete);
    EXPECT_EQ(blobUp.chunks, 5);
    EXPECT_EQ(blobUp.finalLength, 1412);
    server.inject("Alpha", "[LOAD BLOB#]", "[ASPRITE]3", "Beta");
    const int alphaInB = findUserByName(b.users, "Alpha");
    const QByteArray ask = "[SEND BLOB ][" + QByteArray::number(alphaInB) + ",3]ASPRITE.blb";
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Beta", ask); }));
    server.inject(" ", "[BLOB START]", "[" + QByteArray::number(alphaInB) + ",3]ASPRITE.blb|" + blobUp.text, "Beta");
    ASSERT_TRUE(waitUntil([&] { return b.chat.lines.contains("File Downloaded: ASPRITE.blb"); }));
    const QByteArray aBlob = a.cached("ASPRITE.blb");
    ASSERT_EQ(aBlob.size(), avatars::kBlobRecSize);
    EXPECT_EQ(b.cached("ASPRITE.blb"), aBlob);
    EXPECT_EQ(b.users[alphaInB].blobs[2].bytes(), aBlob);

    // A stream cut off midway: no file, no "File Downloaded: ".
    const QByteArray file = connection::encodeBase64(QByteArray(9000, 'z'));
    server.inject(" ", "[MFILESTART]", "cut.bin|9000", "Beta");
    server.inject(" ", "[MFILECHUNK]", "cut.bin|" + file.left(4096), "Beta");
    server.inject(" ", "[MFILEFINAL]", "cut.bin|", "Beta");
    ASSERT_TRUE(waitUntil([&] {
        for (const QByteArray &l : b.chat.lines) {
            if (l.startsWith("Download cut.bin not saved"))
                return true;
        }
        return false;
    }));
    EXPECT_FALSE(QFile::exists(b.dir.filePath("Downloads/cut.bin")));
    EXPECT_FALSE(b.chat.lines.contains("File Downloaded: cut.bin"));
}
