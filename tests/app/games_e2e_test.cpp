// SPDX-License-Identifier: GPL-3.0-or-later
// The games window in the running client: the host says a scrambled word or a seeded multiple
// choice question to the room, players on the scripted server answer by talking, and only the
// first right answer scores and is announced.
#include "running_client.h"

#include "shell/ui/client_windows.h"
#include "tools/trivia_set.h"
#include "tools/ui/games_form.h"
#include "tools/ui/log_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::gridColumn;
using test::timesSent;

using test::RunningClient;
using test::sent;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

// Opens the window by the log window's own button, as a user would. The check inside is an EXPECT
// because ASSERT cannot be used in a function that returns a value, so a null pointer can come
// back and each caller must assert the result before using it.
tools::ui::GamesForm *openGames(RunningClient &c)
{
    c.client->logWindow()->button(QStringLiteral("GamesSpeedButton"))->click();
    auto *games = c.windows->gamesForm();
    EXPECT_TRUE(games && games->isVisible());
    return games;
}

} // namespace

TEST(GamesE2e, ScramblerScoresTheFirstRightAnswerOnce)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::ui::GamesForm *games = openGames(c);
    ASSERT_TRUE(games);
    c.server.inject("Bob", "[LOGGED IN ]", "0,IDBob||b2|||b3");
    c.server.inject("Cy", "[LOGGED IN ]", "0,IDCy||c2|||c3");

    games->button(QStringLiteral("ScramblerSpeedButton"))->click();
    QLineEdit *word = games->edit(QStringLiteral("ScramblerWord"));
    test::typeLine(word, QStringLiteral("lantern"));
    EXPECT_TRUE(word->text().isEmpty());
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]^Qo Word Scrambler: "));
    // The word was typed in small letters but is compared in capitals, the form the announcement
    // uses below. The size check expects all seven letters of LANTERN to be kept.
    const QByteArray scrambled = games->model().quiz().scrambledWord;
    EXPECT_NE(scrambled, "LANTERN");
    EXPECT_EQ(scrambled.size(), 7);

    // Three answers in a fixed order: "lanterns" holds the word but is not equal to it, "  Lantern
    // " counts despite its spaces and capital, and Bob's "lantern" is right but comes after the
    // round is won.
    c.server.inject("Bob", "[ROOMSPEACH]", "lanterns");
    c.server.inject("Cy", "[ROOMSPEACH]", "  Lantern ");
    c.server.inject("Bob", "[ROOMSPEACH]", "lantern");
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]Yes Cy it was LANTERN"));
    // The round trip gives Bob's late answer time to be handled; without it the count of one could
    // pass before a second "Yes" had gone out.
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(timesSent(c.server, "[ROOMSPEACH]Yes "), 1);
    QTableWidget *grid = games->grid(QStringLiteral("ScramblerGrid"));
    // Comparing the whole column also proves that Bob got no row.
    EXPECT_EQ(gridColumn(grid, 0), QStringList{"Cy"});
    EXPECT_EQ(gridColumn(grid, 1), QStringList{"1"});

    games->button(QStringLiteral("ScramblerScoresButton"))->click();
    EXPECT_TRUE(sent(c.server, "[ROOMSPEACH]Qo Word Scrambler Top Scores: Cy - 1"));
}

// A multiple-choice question sent with a fixed seed: the letter the answer landed on scores, a
// wrong letter does not, and the points of the question go to the winner's row.
TEST(GamesE2e, SeededMultipleChoiceQuestionScoresItsLetter)
{
    RunningClient c;
    c.adjustOptions = [](app::ClientOptions &o) { o.gameSeed = 1234; };
    ASSERT_NO_FATAL_FAILURE(c.start());
    tools::TriviaSet set;
    set.at(1).question = "Which is a fruit?";
    set.at(1).answer = "Apple";
    set.at(1).choiceA = "Brick";
    set.at(1).choiceB = "Cloud";
    set.at(1).choiceC = "Spoon";
    // Both values are indexes, not amounts: type 2 goes out as "Multiple Choice" and points 2 pays
    // the 25 seen in the players grid.
    set.at(1).typeIndex = 2;
    set.at(1).pointsIndex = 2;
    QString error;
    ASSERT_TRUE(tools::writeTriviaSet(c.dir.file("fruit.set"), set, &error));
    // Queued before the load button is clicked, since the file prompt takes its answer from this
    // list.
    c.prompts.paths.push_back(c.dir.file("fruit.set"));

    tools::ui::GamesForm *games = openGames(c);
    ASSERT_TRUE(games);
    c.server.inject("Bob", "[LOGGED IN ]", "0,IDBob||b2|||b3");
    c.server.inject("Cy", "[LOGGED IN ]", "0,IDCy||c2|||c3");
    games->button(QStringLiteral("TriviaLoadButton"))->click();
    EXPECT_TRUE(games->button(QStringLiteral("TQUpButton"))->isEnabled());
    games->button(QStringLiteral("TriviaSendButton"))->click();
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]Question [1 of 10]: Multiple Choice (A,B,C or D): Which is a fruit?"));
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]A: "));
    QByteArray choices;
    for (const test::TestServer::Received &r : c.server.received())
        if (r.line.contains("[ROOMSPEACH]A: "))
            choices = r.line.mid(r.line.indexOf("A: "));
    // The letter stands just before the colon: in "C: Apple" the match begins at the colon and the
    // character before it is C. A place of 0 or -1 would leave no letter to read, hence the
    // assert.
    const qsizetype at = choices.indexOf(": Apple");
    ASSERT_GT(at, 0) << choices.constData();
    const QByteArray letter = choices.mid(at - 1, 1);
    EXPECT_EQ(games->model().quiz().triviaAnswer, letter);
    // Any letter but the right one will do: B when the answer is A, otherwise A.
    const QByteArray wrong = letter == "A" ? "B" : "A";

    c.server.inject("Bob", "[ROOMSPEACH]", wrong.toLower());
    c.server.inject("Cy", "[ROOMSPEACH]", letter.toLower());
    c.server.inject("Bob", "[ROOMSPEACH]", letter);
    ASSERT_TRUE(sent(c.server, "[ROOMSPEACH]Yes Cy it was " + letter));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(timesSent(c.server, "[ROOMSPEACH]Yes "), 1);
    QTableWidget *grid = games->grid(QStringLiteral("TriviaPlayersGrid"));
    EXPECT_EQ(gridColumn(grid, 0), QStringList{"Cy"});
    EXPECT_EQ(gridColumn(grid, 1), QStringList{"25"});
    // The right answer to question 1 moves the window on to question 2.
    EXPECT_EQ(games->findChild<QLabel *>(QStringLiteral("ActiveQ"))->text(), QStringLiteral("2"));
}
