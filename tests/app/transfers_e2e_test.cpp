// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles and prop pictures end to end: the running client, built by the composition root,
// against the scripted server and a loopback media server. A profile request is refused while
// "Enable Profile" is off and answered with my profile while it is on; a prop header from another
// user fetches the prop's picture from the media port, and the picture's planes reach that user's
// worn prop.
#include "http_media_server.h"
#include "running_client.h"

#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "connection/prop_header.h"
#include "connection/room_users.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

avatars::PropRec prop(const QByteArray &id)
{
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(255 - y), std::uint8_t(x ^ y), std::uint8_t(x + y)});
    }
    p.setId(id);
    p.setName("Hat");
    return p;
}

} // namespace

// A new settings store has "Enable Profile" off: the request is refused. Turned on, my profile
// goes out; a new profile record (made at the settings window's creation) is the blank one.
TEST(ProfileEndToEnd, RequestsFollowEnableProfile)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    test::TestServer &server = c.server;

    server.inject(" ", "[SNDPROFILE]", "Alice");
    ASSERT_TRUE(sent(server, "[NO PROFILE]Alice"));
    EXPECT_FALSE(sent(server, "[MY PROPROP]", 0));

    c.client->settings().setChecked(Setting::SetupEnableProfileCheckBox, true);
    c.client->settings().setChecked(Setting::RunInDebugMode, true);
    server.inject(" ", "[SNDPROFILE]", "Bob");
    ASSERT_TRUE(sent(server, "|||Bob"));
    QList<QByteArray> answer;
    for (const test::TestServer::Received &r : server.received()) {
        if (r.line.startsWith("[MY PROPROP]") || r.line.startsWith("[MY PROFILE]"))
            answer << r.line;
    }
    EXPECT_EQ(answer, (QList<QByteArray>{"[MY PROPROP] ", "[MY PROFILE]N0| | | | | | | | | |0,0,0|||Bob"}));
    EXPECT_FALSE(sent(server, "[NO PROFILE]Bob", 0));
    EXPECT_EQ(c.dir.read("profile.dat").size(), 892);
    EXPECT_FALSE(c.logged(QStringLiteral("Not available yet")));
}

TEST(ProfileEndToEnd, PropHeaderFetchesThePictureFromTheMediaPort)
{
    const avatars::PropRec hat = prop("HP1");
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(avatars::propToImage(hat).save(&buffer, "PNG"));
    media.serve("/%5BPROP%5DHP1.png", png);

    test::RunningClient c;
    c.server.addScriptedUser("Alpha", "IDAlpha||ab|||cd");
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    connection::RoomUsers &users = c.client->users();
    ASSERT_TRUE(waitUntil([&] { return connection::findUserByName(users, "Alpha") >= 0; }));
    const int alpha = connection::findUserByName(users, "Alpha");

    // The header alone: Alpha wears the prop at once, its planes empty until the picture comes.
    c.server.inject(" ", "[PRPHEADDER]", "Alpha|||2,HP1|||" + connection::propHeaderText(hat));
    ASSERT_TRUE(waitUntil([&] { return media.requests.contains("/%5BPROP%5DHP1.png"); }));
    EXPECT_TRUE(waitUntil([&] {
        const avatars::PropRec &worn = users[alpha].av.props[1];
        return worn.id() == "HP1" && worn.pixel(30, 40) == hat.pixel(30, 40);
    }));
    EXPECT_EQ(users[alpha].av.frameCount, 2);
    const auto cached = avatars::readPropFile(c.dir.file("Cache/HP1.prp"), nullptr);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->pixel(200, 7), hat.pixel(200, 7));
}
