// SPDX-License-Identifier: GPL-3.0-or-later
// The tours window and the log window's tour band in the running client: a tour chosen in the
// window is asked for, its rooms arrive from the scripted server, and the band steps forward and
// back through them with the exact lines, refusing to step past either end.
#include "running_client.h"

#include "shell/ui/client_windows.h"
#include "tools/ui/log_form.h"
#include "tools/ui/tours_form.h"

#include <QTableWidget>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::RunningClient;
using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

// Matches on the end of each received line, so whatever stands before the tag is ignored. The
// count runs over everything the server has received, so a caller needs a total or a baseline to
// subtract.
int timesSentEndingWith(test::TestServer &server, const QByteArray &line)
{
    int n = 0;
    for (const test::TestServer::Received &r : server.received())
        n += r.line.endsWith(line) ? 1 : 0;
    return n;
}

// Only x picks the band's action; y stays at 5.
void press(QWidget *band, int x)
{
    test::mouse(band, QEvent::MouseButtonPress, QPointF(x, 5));
    test::mouse(band, QEvent::MouseButtonRelease, QPointF(x, 5));
}

} // namespace

TEST(ToursE2e, ChosenTourStepsForwardAndBackWithTheExactLines)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    c.server.inject(" ", "[BEG TOURS ]", "");
    c.server.inject(" ", "[ADD TOURS ]", "garden walk");
    c.server.inject(" ", "[END TOURS ]", "");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    tools::ui::ToursForm *tours = c.windows->toursForm();
    ASSERT_TRUE(tours->isVisible());
    tours->chooseTour(0);
    // The name was injected as "garden walk" and goes out with its first letter in upper case.
    ASSERT_TRUE(sent(c.server, "[SEND TOUR ]Garden walk"));
    EXPECT_TRUE(c.logged(QStringLiteral("Requesting Tour: Garden walk")));
    EXPECT_EQ(c.client->logWindow()->windowTitle(), QStringLiteral("Log - Garden walk"));
    EXPECT_FALSE(tours->isVisible());

    QWidget *band = c.client->logWindow()->findChild<QWidget *>(QStringLiteral("TourToolBand"));
    ASSERT_NE(band, nullptr);
    // Until a tour's rooms have arrived the band sits above its parent's top edge, at a negative
    // y.
    EXPECT_LT(band->y(), 0);
    const int leftBefore = timesSentEndingWith(c.server, "[LEFT ROOM ]");
    c.server.inject(" ", "[BEGIN TOUR]", "");
    for (const char *room : {"Lobby", "Garden", "Attic"})
        c.server.inject(" ", "[ADD TOURRM]", room);
    c.server.inject(" ", "[END TOURRM]", "");
    // The end of the room list alone sends the client to the first room, with no press on the
    // band.
    ASSERT_TRUE(sent(c.server, "[GOTORMNAME]Lobby"));
    EXPECT_TRUE(c.logged(QStringLiteral("Room 1 of 3")));
    EXPECT_EQ(band->y(), 17);

    // Presses at 4 and 11 step back, those at 12 and 20 forward, so 11 and 12 test both sides of
    // the boundary.
    press(band, 4);
    EXPECT_TRUE(c.logged(QStringLiteral("You are already in the first room in the tour!")));
    press(band, 12);
    ASSERT_TRUE(sent(c.server, "[GOTORMNAME]Garden"));
    EXPECT_TRUE(c.logged(QStringLiteral("Room 2 of 3")));
    press(band, 20);
    ASSERT_TRUE(sent(c.server, "[GOTORMNAME]Attic"));
    press(band, 20);
    EXPECT_TRUE(c.logged(QStringLiteral("You are already in the last room in the tour!")));
    press(band, 11);
    // Garden was already requested on the way forward, so only a second copy of the line proves
    // the step back.
    ASSERT_TRUE(waitUntil([&] { return timesSentEndingWith(c.server, "[GOTORMNAME]Garden") == 2; }));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(timesSentEndingWith(c.server, "[GOTORMNAME]Attic"), 1);
    EXPECT_EQ(timesSentEndingWith(c.server, "[GOTORMNAME]Lobby"), 1);
    // Four moves, to Lobby, Garden, Attic and Garden again, each leave a room once; the two
    // refused presses add nothing.
    EXPECT_EQ(timesSentEndingWith(c.server, "[LEFT ROOM ]") - leftBefore, 4);
}
