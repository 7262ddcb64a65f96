// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers end to end: the running client, built by the composition root, in room 0 of the
// scripted server with Alpha, a user the server plays. The client answers the server's upload
// requests for its worn prop, the prop's picture and a sprite, each followed by its announce; it
// pulls Alpha's profile prop part by part, asks for and loads Alpha's sprite, and writes file
// streams into Downloads/ with the main window's gauge and status label.
#include "running_client.h"
#include "transfer_script.h"

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "connection/chunk_codec.h"
#include "connection/room_users.h"
#include "shell/ui/main_window.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace qo;
using namespace qo::connection;
using qo::test::TestServer;

namespace {

// Transfers are paced, so these waits are longer than the shared default.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 30000)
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

// The prefixes the client's lines start with, in the order the lines arrived.
QList<QByteArray> order(const TestServer &server, const QByteArray &name, const QList<QByteArray> &prefixes)
{
    QList<QByteArray> out;
    for (const TestServer::Received &r : server.received()) {
        for (const QByteArray &p : prefixes) {
            if (r.name == name && r.line.startsWith(p))
                out.append(p);
        }
    }
    return out;
}

bool endsWith(const QList<QByteArray> &list, const QList<QByteArray> &tail)
{
    return list.size() >= tail.size() && list.mid(list.size() - tail.size()) == tail;
}

avatars::PropRec prop(const QByteArray &id, int seed)
{
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x + seed), std::uint8_t(y * 3), std::uint8_t(x ^ y), std::uint8_t(x + y)});
    }
    p.setId(id);
    p.setName("Top hat");
    return p;
}

// The running client with quick prop chunks, signed on with Alpha in the room.
struct TransferClient : test::RunningClient {
    TransferClient()
    {
        settings = "PROPCHUNKDELAY=1\r\n";
        server.addScriptedUser("Alpha", "IDAlpha||ab|||cd");
    }
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(test::RunningClient::start());
        connection::RoomUsers &users = client->users();
        ASSERT_TRUE(waitUntil([&] {
            const int me = users.myUserIndex();
            return findUserByName(users, "Alpha") >= 0 && me >= 0 && me <= users.lastUserIndex()
                   && users[me].av.frameCount > 0;
        }));
        // My arrival's last steps (the default AV worn) are done once the server's next line is.
        ASSERT_NO_FATAL_FAILURE(roundTrip());
    }
    RoomUserRec &me() { return client->users()[client->users().myUserIndex()]; }
};

} // namespace

TEST(TransferEndToEnd, UploadsTheServerAsksForAndAnnouncesMyAvAfterEach)
{
    TransferClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    TestServer &server = c.server;
    c.me().av.props[0] = prop("APROP1", 0);
    c.me().av.setFrameCount(1);
    avatars::BlobRec sprite;
    sprite.setPixel(5, 6, {9, 8, 7, 255});
    sprite.setId("ASPRITE");
    c.me().blobs[2] = sprite;

    // The worn prop: 65 chunks and a final of 1,496 characters, then my AV is announced.
    server.inject(" ", "[SENDAPROP ]", "APROP1", "Tester");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Tester", "[PROPFINAL#]APROP1|||"); }));
    const auto up = test::collectUpload(server, "Tester", "APROP1", "[PROPSTART#]", "[PROPCHUNK#]", "[PROPFINAL#]");
    ASSERT_TRUE(up.complete);
    EXPECT_EQ(up.announcedLength, 267736);
    EXPECT_EQ(up.chunks, 65);
    EXPECT_TRUE(up.chunksWhole);
    EXPECT_EQ(up.finalLength, 1496);
    EXPECT_EQ(connection::decodeBase64Strict(up.text), c.dir.read("Cache/APROP1.prp"));
    const QList<QByteArray> announced = {"[PROPFINAL#]", "[MYAVFRAMES]"};
    ASSERT_TRUE(waitUntil([&] { return endsWith(order(server, "Tester", announced), announced); }));

    // The prop picture: the main thread answers "[PROP-ULING]", the reader thread uploads, and the
    // announce follows the header.
    server.inject(" ", "[SNDTHEPROP]", "APROP1", "Tester");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Tester", "[PRPULHEADR]APROP1|||"); }));
    const auto picture = test::collectUpload(server, "Tester", "APROP1", "[PRPULSTART]", "[PRPULCHUNK]", "[PRPULFINAL]");
    ASSERT_TRUE(picture.complete);
    EXPECT_TRUE(picture.chunksWhole);
    EXPECT_EQ(connection::decodeBase64Strict(picture.text), c.dir.read("Cache/APROP1.png"));
    const QList<QByteArray> steps = {"[PROP-ULING]", "[PRPULSTART]", "[PRPULHEADR]", "[MYAVFRAMES]"};
    ASSERT_TRUE(waitUntil([&] { return endsWith(order(server, "Tester", steps), steps); }));

    // The sprite: its chunks, then its announce; the gauge stays as it was.
    server.inject(" ", "[SENDABLOB ]", "[ASPRITE]3", "Tester");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Tester", "[LOAD BLOB#][ASPRITE]3"); }));
    const auto blobUp = test::collectUpload(server, "Tester", "[ASPRITE]3", "[BLOBSTART#]", "[BLOBCHUNK#]", "[BLOBFINAL#]");
    ASSERT_TRUE(blobUp.complete);
    EXPECT_EQ(blobUp.chunks, 5);
    EXPECT_EQ(blobUp.finalLength, 1412);
    EXPECT_EQ(connection::decodeBase64Strict(blobUp.text), c.dir.read("Cache/ASPRITE.blb"));
}

TEST(TransferEndToEnd, ProfilePropSpritesAndFileStreamsArrive)
{
    TransferClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    TestServer &server = c.server;
    connection::RoomUsers &users = c.client->users();
    const int alpha = findUserByName(users, "Alpha");

    // Alpha's profile: the window shows it, and its prop is pulled part by part.
    const avatars::PropRec bprop = prop("BPROP", 7);
    server.inject("Alpha", "[USRPROFILE]", "0|BPROP|Alpha A|a@example.org|http://example.org|1|2|3|4|5|1,2,3", "Tester");
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Tester", "[SNDPRPTOME]Alpha|||-1,BPROP"); }));
    QWidget *profile = c.windows->window("UserProfileForm");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->windowTitle(), QStringLiteral("Profile for: Alpha"));
    EXPECT_EQ(profile->findChild<QLabel *>(QStringLiteral("ProfileName"))->text(), QStringLiteral("Alpha A"));
    const QByteArray text = connection::encodeBase64(bprop.bytes());
    test::PullServer pull(server, "Tester", "Alpha", "-1", "BPROP.prp", text, 32000);
    pull.start();
    ASSERT_TRUE(waitUntil([&] { return pull.serve() && c.dir.read("Cache/BPROP.prp").size() == avatars::kPropRecSize; }));
    EXPECT_EQ(pull.requests, 9);
    EXPECT_EQ(avatars::readPropFile(c.dir.file("Cache/BPROP.prp"), nullptr)->pixel(9, 4), bprop.pixel(9, 4));

    // Alpha's sprite: asked for by Alpha's slot, loaded into Alpha's sprite slot 2.
    avatars::BlobRec sprite;
    sprite.setPixel(1, 2, {3, 4, 5, 255});
    sprite.setId("BSPRITE.blb");
    server.inject("Alpha", "[LOAD BLOB#]", "[BSPRITE]2", "Tester");
    const QByteArray ask = "[SEND BLOB ][" + QByteArray::number(alpha) + ",2]BSPRITE.blb";
    ASSERT_TRUE(waitUntil([&] { return receivedFrom(server, "Tester", ask); }));
    server.inject(" ", "[BLOB START]",
                  "[" + QByteArray::number(alpha) + ",2]BSPRITE.blb|" + connection::encodeBase64(sprite.bytes()),
                  "Tester");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("File Downloaded: BSPRITE.blb")); }));
    EXPECT_EQ(users[alpha].blobs[1], sprite);

    // A whole file stream: written, its size on the status label, the gauge hidden again.
    auto *status = c.windows->mainWindow()->findChild<QLabel *>(QStringLiteral("TransferStatusDisplay"));
    auto *gauge = c.windows->mainWindow()->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    ASSERT_TRUE(status && gauge);
    const QByteArray whole(9000, 'w');
    const QByteArray wholeText = connection::encodeBase64(whole);
    server.inject(" ", "[MFILESTART]", "whole.bin|9000", "Tester");
    server.inject(" ", "[MFILECHUNK]", "whole.bin|" + wholeText.left(4096), "Tester");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_TRUE(gauge->isVisibleTo(c.windows->mainWindow()));
    EXPECT_EQ(gauge->maximum(), 9000);
    server.inject(" ", "[MFILEFINAL]", "whole.bin|" + wholeText.mid(4096), "Tester");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("File Downloaded: whole.bin")); }));
    EXPECT_EQ(c.dir.read("Downloads/whole.bin"), whole);
    EXPECT_EQ(status->text(), QStringLiteral("Transfered 9000 bytes"));
    EXPECT_FALSE(gauge->isVisibleTo(c.windows->mainWindow()));

    // A stream cut off midway: no file, no "File Downloaded: ".
    const QByteArray cut = connection::encodeBase64(QByteArray(9000, 'z'));
    server.inject(" ", "[MFILESTART]", "cut.bin|9000", "Tester");
    server.inject(" ", "[MFILECHUNK]", "cut.bin|" + cut.left(4096), "Tester");
    server.inject(" ", "[MFILEFINAL]", "cut.bin|", "Tester");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Download cut.bin not saved")); }));
    EXPECT_FALSE(QFile::exists(c.dir.file("Downloads/cut.bin")));
    EXPECT_FALSE(c.logged(QStringLiteral("File Downloaded: cut.bin")));
}
