// SPDX-License-Identifier: GPL-3.0-or-later
#include "room/web_spots.h"

#include "fake_resolver.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_room_windows.h"
#include "support/fakes/recording_web_view.h"

#include <gtest/gtest.h>

using namespace qo::room;

namespace {

// Drives the address check and the web spots from a fixed table of host names, with a log in place
// of the browser and Flash controls. A load goes from the spots to the address check, which asks
// the resolver if it does not know the name, and comes back as a "go" entry in the log only when
// the host is allowed. With deferAll set, look-ups stay open until the test calls answer(), which
// shows what may happen in between. The fixture joins these parts for the web spot tests, and
// refusals are seen as entries that do not appear.
struct FakeResolver : qo::test::FakeResolver {
    FakeResolver()
    {
        // The names cover public, private, link-local and unique local addresses. "rebind.example"
        // has one public and one loopback address, so a single bad address must refuse the whole
        // name. A name not listed has no address.
        table = {
            {"example.org", {QHostAddress("93.184.216.34")}},
            {"rebind.example", {QHostAddress("93.184.216.34"), QHostAddress("127.0.0.1")}},
            {"intranet.example", {QHostAddress("192.168.1.20")}},
            {"chat.example", {QHostAddress("10.0.0.5")}},
            {"v6local.example", {QHostAddress("fe80::1")}},
            {"ula.example", {QHostAddress("fd00::1")}},
            {"v6.example", {QHostAddress("2606:2800:220:1::1")}},
        };
    }
};

TEST(WebAddressCheck, TableOfAddresses)
{
    struct Case {
        const char *address;
        bool allowed;
    };
    FakeResolver resolver;
    WebAddressCheck check(resolver);
    // Given in mixed case on purpose: it must still match "chat.example" in the table below.
    check.setServerHost("Chat.Example");
    for (const Case &c : {
             Case{"http://example.org/page", true},
             Case{"HTTPS://EXAMPLE.ORG/", true},
             Case{"http://v6.example/", true},
             Case{"http://chat.example/room.htm", true}, // the server's own host may be private
             Case{"ftp://example.org/", false},
             Case{"file:///etc/passwd", false},
             Case{"javascript:alert(1)", false},
             Case{"http://LocalHost/", false},
             Case{"http://a.localhost/", false},
             Case{"http://127.0.0.1/", false},
             Case{"http://127.1/", false},
             Case{"http://2130706433/", false},
             Case{"http://0x7f.0.0.1/", false},
             Case{"http://0177.0.0.1/", false},
             Case{"http://0x7f000001/", false},
             Case{"http://[::1]/", false},
             Case{"http://[::ffff:127.0.0.1]/", false},
             Case{"http://[::]/", false},
             Case{"http://0.0.0.0/", false},
             Case{"http://169.254.169.254/latest", false},
             Case{"http://10.1.2.3/", false},
             Case{"http://172.16.0.1/", false},
             Case{"http://192.168.0.1./", false},
             Case{"http://intranet.example/", false},
             Case{"http://rebind.example/", false},
             Case{"http://v6local.example/", false},
             Case{"http://ula.example/", false},
             Case{"http://unknown.example/", false},
             Case{"http://93.184.216.34/", true},
         }) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(check.verdict(QByteArrayView(c.address)), c.allowed ? WebVerdict::Allowed : WebVerdict::Refused);
    }
    // Names that resolved are asked once per run; a name that did not is asked again.
    resolver.asked.clear();
    // Another path on a host already looked up above: the answer is kept for the host, not for the
    // whole address.
    check.verdict(QByteArrayView("http://example.org/again"));
    check.verdict(QByteArrayView("http://unknown.example/again"));
    EXPECT_EQ(resolver.asked, QStringList{"unknown.example"});
}

// The window never waits on a look-up: the verdict is Pending until the name answers, one look-up
// serves every check of that name, and a load waiting for it follows the answer.
TEST(WebAddressCheck, LookUpsDoNotWait)
{
    FakeResolver resolver;
    resolver.deferAll = true;
    WebAddressCheck check(resolver);
    QList<bool> answers;
    // Asking for a verdict starts the look-up itself; the check on the next line joins it, so
    // "example.org" is asked only once.
    EXPECT_EQ(check.verdict(QByteArrayView("http://example.org/a")), WebVerdict::Pending);
    check.check("http://example.org/b", [&](bool ok) { answers.append(ok); });
    check.check("http://intranet.example/", [&](bool ok) { answers.append(ok); });
    check.check("http://93.184.216.34/", [&](bool ok) { answers.append(ok); }); // no look-up needed
    // A numeric address is answered inside the call, ahead of the two checks made before it.
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_EQ(resolver.asked, (QStringList{"example.org", "intranet.example"}));
    resolver.answer();
    EXPECT_EQ(answers, (QList<bool>{true, true, false}));
    EXPECT_EQ(check.verdict(QByteArrayView("http://example.org/c")), WebVerdict::Allowed);
}

TEST(WebAddressCheck, Ipv4Spellings)
{
    // With fewer than four parts the last one fills all remaining bytes, so the 1 takes the low
    // three.
    EXPECT_EQ(parseIpv4Host("127.1"), 0x7F000001u);
    EXPECT_EQ(parseIpv4Host("0x7f.1"), 0x7F000001u);
    // 258 is 0x0102 and fills the last two bytes, giving 10.1.1.2.
    EXPECT_EQ(parseIpv4Host("10.1.258"), 0x0A010102u);
    // A part that is not the last stands for one byte, so 256 is too large.
    EXPECT_FALSE(parseIpv4Host("256.1.1.1"));
    EXPECT_FALSE(parseIpv4Host("1.2.3.4.5"));
    EXPECT_FALSE(parseIpv4Host("example"));
    EXPECT_FALSE(parseIpv4Host("08.1.1.1")); // 8 is no octal digit
}

// The member order matters: check takes the resolver, and spots takes the view, the check and the
// windows, so these must be built first and destroyed last.
struct Fixture : qo::test::ContextFixture {
    qo::test::RecordingWebView view;
    FakeResolver resolver;
    WebAddressCheck check{resolver};
    qo::test::RecordingRoomWindows windows; // the trust box
    WebSpots spots{ctx, view, check, windows};
    bool &trusted = windows.trusted;

    Fixture()
    {
        // The space and the "|" make each expanded address show whether the name was encoded.
        session.myName = "Joe Q|x";
        session.serverName = "Srv";
        room.setName("Hall");
        setEnabled(true);
    }
    // The web spots are built before the setting is turned on, and tests switch it later, so it
    // has to be read at each use.
    void setEnabled(bool on) { settings.setChecked(qo::Setting::EnableWebSpots, on); }
};

TEST(WebSpots, ExpandAndEncode)
{
    // A space becomes %20, while "|", brackets, the backslash, the control byte and the byte above
    // ASCII each become one "_". The "~" stays.
    EXPECT_EQ(encodeWebParam("a b|[c]\\\x01\xe9~"), "a%20b__c____~");
    WebSpotUser u{"Joe Q|x", "My Srv", "Hall", QByteArray("id3")};
    // The query takes the place of the placeholder, whatever its letter case, and so stays ahead
    // of "#top".
    EXPECT_EQ(expandWebSpotUrl("http://x.org/p<NSRI>#top", u), "http://x.org/p?N=Joe%20Q_x&S=My%20Srv&R=Hall&I=id3#top");
    u.ident3.reset();
    EXPECT_EQ(expandWebSpotUrl("http://x.org/<nsri><nsri>", u), "http://x.org/?N=Joe%20Q_x&S=My%20Srv&R=Hall&I=<nsri>");
    EXPECT_EQ(expandWebSpotUrl("http://x.org/", u), "http://x.org/");
}

TEST(WebSpots, PermissionRefusalAndControls)
{
    Fixture f;
    f.spots.link(1, "http://example.org/a");
    EXPECT_EQ(f.view.log, QList<QByteArray>{"go 1 http://example.org/a"});

    f.view.log.clear();
    f.spots.link(2, "http://LOCALHOST/x");
    f.spots.link(2, "http://10.0.0.1/x");
    // The address is fine, but there is no spot 5: spots are numbered 1 to 4.
    f.spots.link(5, "http://example.org/a");
    EXPECT_TRUE(f.view.log.isEmpty());
    EXPECT_TRUE(f.chat.lines.isEmpty()); // refusals report nothing

    // A width of 0 and a height of -5 are both raised to 1, and ".SWF" selects the Flash control
    // in upper case too.
    f.spots.activateBrowser(3, 10, 20, 0, -5, "http://example.org/MOVIE.SWF");
    EXPECT_EQ(f.view.log, (QList<QByteArray>{"flash 3 10,20 1x1", "load flash 3"}));
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{QByteArray("Shockwave Error: ") + kFlashUnavailable});

    f.view.log.clear();
    f.setEnabled(false);
    f.spots.link(1, "http://example.org/a");
    f.spots.activateBrowser(1, 0, 0, 5, 5, "http://example.org/a");
    EXPECT_TRUE(f.view.log.isEmpty());
    // Trust opens the web spots even though the setting is still off.
    f.trusted = true;
    f.spots.activateBrowser(1, 0, 0, 5, 5, "http://example.org/a");
    EXPECT_EQ(f.view.log, (QList<QByteArray>{"browser 1 0,0 5x5", "go 1 http://example.org/a"}));
}

TEST(WebSpots, LoadsFollowTheLookUp)
{
    Fixture f;
    f.resolver.deferAll = true;
    f.spots.link(1, "http://example.org/first");
    f.spots.link(1, "http://example.org/second"); // the later load of the spot wins
    f.spots.link(2, "http://intranet.example/x");
    f.spots.link(3, "http://example.org/gone");
    f.spots.forgetPending(); // a room without web spots
    EXPECT_TRUE(f.view.log.isEmpty());
    // Asked for after the pending loads were dropped, so it is the only one the answer may start,
    // although spot 3 waited for the same host.
    f.spots.link(4, "http://example.org/late");
    f.resolver.answer();
    EXPECT_EQ(f.view.log, (QList<QByteArray>{"go 4 http://example.org/late"}));
    EXPECT_TRUE(f.chat.lines.isEmpty());
    f.view.log.clear();
    // The host is known by now, so both loads start at once and neither replaces the other, even
    // with deferAll still set.
    f.spots.link(1, "http://example.org/second");
    f.spots.link(1, "http://example.org/first");
    EXPECT_EQ(f.view.log, (QList<QByteArray>{"go 1 http://example.org/second", "go 1 http://example.org/first"}));
}

TEST(WebSpots, FlashTestBeforeOrAfterExpansion)
{
    Fixture f;
    // A link tests the expanded address: the placeholder's query makes it no Flash address.
    f.spots.link(1, "http://example.org/m.swf<nsri>");
    // Expanded, the address reads "m.swf?N=..." and no longer ends in ".swf", so it goes to the
    // browser. The size is asserted first because the next line reads entry 0.
    ASSERT_EQ(f.view.log.size(), 1);
    EXPECT_TRUE(f.view.log[0].startsWith("go 1 "));
    // ActivateBrowser tests the address before expansion.
    f.view.log.clear();
    // Here the raw text, which ends in ".swf", decides, so the Flash control is placed.
    f.spots.activateBrowser(1, 0, 0, 5, 5, "http://example.org/x<nsri>.swf");
    EXPECT_EQ(f.view.log.first(), "flash 1 0,0 5x5");
}

TEST(WebSpots, RoomWebSpotsPlaceLocalPagesButNotLocalFlash)
{
    Fixture f;
    f.spots.roomWebSpot(1, QRect(1, 2, 30, 40), "http://localhost/page");
    f.spots.roomWebSpot(2, QRect(1, 2, 30, 40), "http://localhost/m.swf");
    f.spots.roomWebSpot(3, QRect(1, 2, 30, 40), "http://example.org/p");
    // Spot 1 is placed but gets no "go", as its local address is refused for loading. Spot 2
    // leaves no entry at all.
    EXPECT_EQ(f.view.log, (QList<QByteArray>{"browser 1 1,2 30x40", "browser 3 1,2 30x40", "go 3 http://example.org/p"}));
}

// The user's data come from the session, the room and my own slot once I have one.
TEST(WebSpots, UserFromTheSessionAndMySlot)
{
    Fixture f;
    EXPECT_EQ(expandWebSpotUrl("<nsri>", f.spots.user()), "?N=Joe%20Q_x&S=Srv&R=Hall&I=");
    // My slot has to be within the occupied ones, so the last user index is set first.
    f.users.setLastUserIndex(0);
    f.users.setMyUserIndex(0);
    f.users[0].ident3 = "three";
    EXPECT_EQ(f.spots.user().ident3, QByteArray("three"));
}

// Refresh reloads a browser page only while web spots are allowed, never a Flash spot; hiding
// drops the loads waiting for a look-up.
TEST(WebSpots, RefreshAndHide)
{
    Fixture f;
    f.spots.link(1, "http://example.org/a");
    f.spots.activateBrowser(2, 0, 0, 5, 5, "http://example.org/m.swf");
    f.view.log.clear();
    f.spots.refresh(1);
    // Spot 2 holds Flash and spot 5 does not exist, so only the refresh of spot 1 reaches the log.
    f.spots.refresh(2);
    f.spots.refresh(5);
    EXPECT_EQ(f.view.log, QByteArrayList{"reload 1"});
    f.setEnabled(false);
    f.spots.refresh(1);
    EXPECT_EQ(f.view.log, QByteArrayList{"reload 1"});

    f.setEnabled(true);
    f.resolver.deferAll = true;
    // This host would be allowed, so a missing "go 3" after the answer can only come from hideAll
    // dropping the load.
    f.spots.link(3, "http://v6.example/later"); // a name not looked up yet
    f.spots.hideAll();
    f.resolver.answer();
    EXPECT_EQ(f.view.log, (QByteArrayList{"reload 1", "hide all"}));
}

} // namespace

// DeActivateBrowser moves both controls of the spot away and drops its load still waiting for a
// host's look-up; numbers outside 1..4 do nothing.
TEST(WebSpots, DeactivateMovesTheSpotAwayAndDropsItsPendingLoad)
{
    Fixture f;
    f.resolver.deferAll = true;
    // The control is placed at once; only the load waits for the look-up.
    f.spots.activateBrowser(2, 5, 6, 100, 50, "http://example.org/");
    f.spots.deactivate(2);
    f.spots.deactivate(0);
    f.spots.deactivate(5);
    f.resolver.answer();
    // Both controls move to -1900,-1900 although only the browser was used, and no "go 2" follows
    // the answer.
    EXPECT_EQ(f.view.log, (QByteArrayList{"browser 2 5,6 100x50", "browser 2 -1900,-1900 1x1", "flash 2 -1900,-1900 1x1"}));
}
