// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor in the running client: the room-editor icon after "[CARPENTER ]", the server's
// "[ROOM EDIT ]" answer, the test room, and the editor as the room view sees it.
#include "server/running_client.h"
#include "server/url_recorder.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "tools/room_editor_model.h"
#include "tools/ui/room_editor_form.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace qo {
namespace {

using test::RunningClient;

// The form exists before it is first shown: the first test asks it for isVisible() while the icon
// is still hidden. It belongs to the client, so the pointer is good only while `c` lives.
tools::ui::RoomEditorForm *editorOf(RunningClient &c)
{
    return c.client->parts().roomEditor.window();
}

// Grants the author's rights and presses the room-editor icon.
void openEditor(RunningClient &c)
{
    c.server.inject(" ", "[CARPENTER ]", "");
    // The grant has to be handled by the client before the icon is looked at. A fatal failure in
    // this helper only returns from the helper, which is why callers wrap openEditor() in
    // ASSERT_NO_FATAL_FAILURE as well.
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QAction *icon = c.client->logWindow()->staffAction(QStringLiteral("AuthorIcon"));
    ASSERT_TRUE(icon->isVisible());
    icon->trigger();
}

// Takes one client through three stages: an icon without rights, an editor filled from the room in
// view, and edits overwritten by the server's answer. The room is changed before the icon is
// pressed, because the edits are expected to show it on opening.
TEST(RoomEditorE2e, TheIconOpensTheEditorOnMyRoomAndTheAnswerFillsItsFourEdits)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    // Without the author's rights the icon stays hidden and does nothing.
    c.client->logWindow()->staffAction(QStringLiteral("AuthorIcon"))->trigger();
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_FALSE(editorOf(c)->isVisible());

    p.room.setName("Main Hall");
    // Four different numbers, so a mixed-up field shows: the width edit must read 30, the third of
    // x, y, width and height.
    p.room.setSpotRect(1, {10, 20, 30, 40});
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->objectName(), QStringLiteral("RoomEditorForm"));
    EXPECT_EQ(c.windows->roomEditorForm(), editor);
    EXPECT_TRUE(test::sent(c.server, "[ROOM EDIT ]"));
    EXPECT_EQ(editor->edit("SRRoomName")->text(), QStringLiteral("Main Hall"));
    EXPECT_EQ(editor->edit("RmSpotWidthEdit")->text(), QStringLiteral("30"));
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("SREditorRoomNumber"))->text(),
              QString::number(p.users.myRoomNumber));

    // The answer comes under the same tag as the request, its fields divided by '|'. The first,
    // second, fourth and seventh fill the edits; the empty ones between must still be counted, or
    // "Keeper" and "New Name" would land in the wrong place.
    c.server.inject(" ", "[ROOM EDIT ]", "upw|opw||Keeper|||New Name");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(editor->edit("SRRoomUserPassword")->text(), QStringLiteral("upw"));
    EXPECT_EQ(editor->edit("SRRoomOwnerPassword")->text(), QStringLiteral("opw"));
    EXPECT_EQ(editor->edit("SRRoomOwner")->text(), QStringLiteral("Keeper"));
    EXPECT_EQ(editor->edit("SRRoomName")->text(), QStringLiteral("New Name"));
    EXPECT_EQ(editor->edit("SRRoomUserPassword")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(c.logged(QStringLiteral("Not available yet")));
    // The password came in with the answer but must not be written to the log.
    EXPECT_FALSE(c.logged(QStringLiteral("upw")));
}

// Enter in a spot edit copies the editor's values into the room in view, and nowhere else. The
// test looks at the room, the redraw flag and the lines sent, then shows that one bad edit stops
// the whole copy.
TEST(RoomEditorE2e, EnterInASpotEditTestsTheRoomInTheViewWithoutSendingIt)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    // The default state and the current one differ, so a restart of the spot is visible as a
    // change from 5 to 2.
    p.room.setSpotByte(1, connection::SpotByte::DefaultState, 2);
    p.room.setSpotByte(1, connection::SpotByte::State, 5);
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    const int linesBefore = int(c.server.received().size());

    QLineEdit *x = editor->edit("RmSpotXEdit");
    x->setFocus();
    // The old number is selected so that the typed one replaces it and is not added to it.
    x->selectAll();
    test::typeLine(x, QStringLiteral("123"));
    EXPECT_EQ(p.room.spotRect(1).x, 123);
    EXPECT_EQ(p.room.spotByte(1, connection::SpotByte::State), 2) << "restarted at its default state";
    EXPECT_TRUE(p.frame.redrawFlag());
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    // Other traffic may go on, so only lines with "[RMUL", the start of the tags a saved room is
    // sent under, count as a failure. The search begins at the lines that came after the editor
    // was opened.
    for (qsizetype i = linesBefore; i < c.server.received().size(); ++i)
        EXPECT_FALSE(c.server.received()[i].line.contains("[RMUL")) << "nothing sent";

    // A non-number stops the test before the room in view changes.
    editor->edit("RmSpotTargetEdit")->clear();
    test::typeLine(editor->edit("RmSpotTargetEdit"), QStringLiteral("zz"));
    // Enter after "zz" has already started a test of its own. Its message is dropped here, so the
    // list below holds just the one caused by Enter in the x edit.
    c.prompts.messages.clear();
    x->selectAll();
    test::typeLine(x, QStringLiteral("77"));
    EXPECT_EQ(c.prompts.messages, QStringList{QStringLiteral("'zz' is not a valid integer value")});
    // 77 is a valid number, yet x stays 123: an error in another edit keeps the good values out of
    // the room too.
    EXPECT_EQ(p.room.spotRect(1).x, 123);
}

// Calls the room view's drag function directly with pointer positions, passing the room editor as
// the one that decides whether a spot may be dragged and that shows the result.
TEST(RoomEditorE2e, DraggingTheEditedSpotShowsItsRectangleInTheEditor)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    // The right edge lies at 100 + 50 = 150 and the middle of the height at 100 + 25 = 125, which
    // gives the handle's point.
    p.room.setSpotRect(1, {100, 100, 50, 50});
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    ASSERT_TRUE(p.roomEditor.roomEditMode());
    // The right edge's handle at (150, 125) dragged to x 170.
    ASSERT_TRUE(room::dragSpotEdges(p.room, &p.roomEditor, 150, 125));
    EXPECT_EQ(editor->edit("RmSpotXEdit")->text(), QStringLiteral("100"));
    EXPECT_EQ(editor->edit("RmSpotWidthEdit")->text(), QStringLiteral("50"));
    // The edge follows the pointer: 152 - 100 gives the width 52, while x stays put.
    ASSERT_TRUE(room::dragSpotEdges(p.room, &p.roomEditor, 152, 125));
    EXPECT_EQ(editor->edit("RmSpotWidthEdit")->text(), QStringLiteral("52"));

    // Closing ends the edit mode; the spot is no longer dragged.
    editor->close();
    EXPECT_FALSE(p.roomEditor.roomEditMode());
    // The same point was accepted while the editor was open, so the refusal comes from the ended
    // edit mode and not from a missed handle.
    EXPECT_FALSE(room::dragSpotEdges(p.room, &p.roomEditor, 152, 125));
}

// Follows a save all the way round: the edits, the lines sent, the same lines coming back from the
// server, and the definition the client then caches, which is compared with the editor's own room.
TEST(RoomEditorE2e, SaveSendsTheChangedSpotsLinesInOrderEndingWithTheUid)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    // Set to true so that the check after the click can see the save clear it.
    c.session().roomScriptReady = true;
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    test::typeLine(editor->edit("SRRoomUserPassword"), QStringLiteral("sekrit"));
    editor->edit("RmSpotWidthEdit")->selectAll();
    test::typeLine(editor->edit("RmSpotWidthEdit"), QStringLiteral("9"));
    QToolButton *save = editor->button("SRSAVESpeedButton");
    save->click();
    // The run goes on after click() returns. The disabled button keeps a second run from being
    // started from it in the meantime.
    EXPECT_FALSE(save->isEnabled()) << "off until the run ends";
    EXPECT_FALSE(c.session().roomScriptReady);
    const QByteArray uid = editor->model().room().uid();
    ASSERT_EQ(uid.size(), 23);
    EXPECT_TRUE(uid.startsWith(p.hardwareId));
    // The end line is the last of the run, so once it has arrived the others can be collected
    // without further waiting.
    ASSERT_TRUE(test::sent(c.server, "[RMULBITEND]" + uid));
    EXPECT_TRUE(test::waitUntil([&] { return save->isEnabled(); }));
    // Kept in the order of arrival, so the indexes used below check the order as well as the
    // content.
    QList<QByteArray> room;
    for (const test::TestServer::Received &r : c.server.received())
        if (r.line.startsWith("[RMUL"))
            room << r.line;
    // The head, the label part (a reset room's labels carry their colours), spot 1, the end.
    ASSERT_EQ(room.size(), 4);
    EXPECT_TRUE(room[0].startsWith("[RMUL START]" + uid + "|"));
    EXPECT_TRUE(room[0].contains("|sekrit|")) << "the server needs the user password";
    EXPECT_TRUE(room[1].startsWith("[RMULBIT004]" + uid + "|"));
    // The values after "N" are x, y, width and height. Only the width was typed, so it alone is
    // not 0.
    EXPECT_TRUE(room[2].startsWith("[RMULBIT011]" + uid + "|N|0|0|9|0|"));
    // Compared whole: nothing follows the uid in the end line.
    EXPECT_EQ(room[3], "[RMULBITEND]" + uid);
    EXPECT_FALSE(c.logged(QStringLiteral("sekrit")));

    // Relayed back as the server does, the lines give a cached definition equal to what was saved.
    for (const QByteArray &line : room)
        c.server.inject(" ", line.left(12), line.mid(12));
    // Each line went back split after its first 12 characters, the length of a tag such as "[RMUL
    // START]". The round trip lets the client take in all four before the cache is read.
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    QString error;
    const std::optional<connection::RoomRec> cached = connection::readRoomCache(uid, &error);
    ASSERT_TRUE(cached.has_value()) << error.toStdString();
    const connection::RoomRec &saved = editor->model().room();
    EXPECT_EQ(cached->uid(), uid);
    EXPECT_EQ(cached->userPassword(), "sekrit");
    EXPECT_EQ(cached->spotRect(1).w, 9);
    // Labels and spots count from 1 to 64. Those that were not edited are compared too, because
    // their defaults must survive the trip as well.
    for (int i = 1; i <= 64; ++i) {
        EXPECT_EQ(cached->labelByte(i, connection::LabelByte::Z), saved.labelByte(i, connection::LabelByte::Z));
        EXPECT_EQ(cached->labelByte(i, connection::LabelByte::Size), saved.labelByte(i, connection::LabelByte::Size));
        EXPECT_EQ(cached->spotBytes(i), saved.spotBytes(i)) << "spot " << i;
    }
    EXPECT_EQ(cached->landingX(), saved.landingX());
    EXPECT_EQ(cached->maxOccupants(), saved.maxOccupants());
    EXPECT_FALSE(c.logged(QStringLiteral("sekrit")));
}

// The editor works on its own copy of the room. Export writes that copy, and the clear button
// empties a spot in it while the room in view keeps its picture name.
TEST(RoomEditorE2e, ExportAndTheClearButtonsWorkFromTheWindow)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    p.room.setSpotRect(1, {5, 6, 7, 8});
    p.room.setImageName(1, "one.png");
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);

    const QString file = QDir::current().filePath(QStringLiteral("mine.qor"));
    // The answer the faked file dialog will give when the export button asks for a path.
    c.prompts.paths = {file};
    editor->button("SRExportSpeedButton")->click();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The file is the room record byte for byte, with nothing added before or after it.
    EXPECT_EQ(exported.readAll(), editor->model().room().bytes());

    // The clear actions ask first: No changes nothing, Yes clears.
    c.prompts.yesNo = {false, true};
    editor->button("SRSpotClear")->click();
    EXPECT_EQ(editor->edit("RmSpotWidthEdit")->text(), QStringLiteral("7"));
    EXPECT_EQ(c.prompts.asked.last(), QStringLiteral("Do you really want to clear the Spot?"));
    editor->button("SRSpotClear")->click();
    EXPECT_EQ(editor->edit("RmSpotWidthEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(editor->model().room().imageName(1), "");
    EXPECT_EQ(p.room.imageName(1), "one.png") << "the room in view changes only by Test";
}

// An upload takes four steps: the request with the file's path, the server's grant under the same
// tag, the data, and an end line with the bare name. A grant without the request before it must
// lead to nothing.
TEST(RoomEditorE2e, AnOfferedPictureIsGrantedAndSentAndAnUnaskedGrantSendsNothing)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    const QString asked = QDir::current().filePath(QStringLiteral("hall.png"));
    const QString other = QDir::current().filePath(QStringLiteral("other.png"));
    // Both files really exist, so when other.png is not sent, a missing file cannot be the reason.
    for (const QString &f : {asked, other}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'p'));
    }
    c.server.inject(" ", "[SEND MEDIA]", QFile::encodeName(other));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());

    c.prompts.paths = {asked};
    c.prompts.yesNo = {true};
    editor->button("SRLoadRoomImage1")->click();
    EXPECT_EQ(c.prompts.asked.last(), QStringLiteral("Do you want to upload hall.png?"));
    // The edit gets the bare file name, while the request to the server carries the full path.
    EXPECT_EQ(editor->edit("SRRoomImage1")->text(), QStringLiteral("hall.png"));
    ASSERT_TRUE(test::sent(c.server, "[SEND MEDIA]" + QFile::encodeName(asked)));
    c.server.inject(" ", "[SEND MEDIA]", QFile::encodeName(asked));
    ASSERT_TRUE(test::sent(c.server, "[ENDMEDIAUP]hall.png"));
    // Checked after the granted upload has ended, so a transfer started late by the unasked grant
    // would be seen too.
    for (const test::TestServer::Received &r : c.server.received())
        EXPECT_FALSE(r.line.contains("other.png")) << r.line.constData();

    // A name longer than its field is refused before anything is asked or sent.
    const QString longName = QDir::current().filePath(QString(40, u'n') + QStringLiteral(".png"));
    // The name has 40 + 4 = 44 characters. No such file is created, as the refusal depends on the
    // name alone.
    c.prompts.paths = {longName};
    c.prompts.messages.clear();
    editor->button("SRLoadRoomImage1")->click();
    ASSERT_EQ(c.prompts.messages.size(), 1);
    EXPECT_TRUE(c.prompts.messages[0].startsWith(QStringLiteral("File name refused: ")));
    // The refused name leaves the earlier choice in place.
    EXPECT_EQ(editor->edit("SRRoomImage1")->text(), QStringLiteral("hall.png"));
}

// The restore takes its prop from the room's stored AV and not from the editor's grid, so both are
// given different ids and only the stored one may be worn or sent.
TEST(RoomEditorE2e, RestoreWearsTheStoredRoomAvAndSendsIt)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    app::ClientParts &p = c.client->parts();
    avatars::PropRec prop = avatars::newSetBlankProp();
    prop.setId("RESTOREID1");
    QString error;
    // Writing the prop to the cache first means that the restore finds it at once and does not
    // have to wait for it.
    ASSERT_TRUE(avatars::writeCachedProp(prop, &error)) << error.toStdString();
    p.room.setRoomAvPropId(1, 1, "RESTOREID1");
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    editor->model().setGridRow(0, QStringLiteral("GRIDONLY")); // not stored: the restore ignores it
    QToolButton *restore = editor->button("RefreshProps");
    restore->click();
    EXPECT_FALSE(restore->isEnabled());
    // A cached prop needs no pause: slot 1 is worn and announced within the click (what the
    // server answers later is its own business).
    const connection::RoomUserRec &me = p.users[p.users.myUserIndex()];
    // Slot 1 in the log line is index 0 of the worn props.
    EXPECT_EQ(me.av.props[0].id(), "RESTOREID1");
    EXPECT_EQ(me.av.frameCount, 1);
    ASSERT_TRUE(test::sent(c.server, "RESTOREID1|"));
    EXPECT_TRUE(c.logged(QStringLiteral("AV Slot #1 please stand by")));
    for (const test::TestServer::Received &r : c.server.received())
        EXPECT_FALSE(r.line.contains("GRIDONLY"));
}

// The same button is pressed with a bad name and then with a good one. The name is checked before
// anything else is done, so the existing file must come through the first press unchanged.
TEST(RoomEditorE2e, ZipPacksTheRoomAndAWrongNameDeletesNothing)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    const QByteArray favourites = c.dir.read("Qochat.cfg");
    // An empty file would make the comparison below meaningless, since a lost file could look the
    // same.
    ASSERT_FALSE(favourites.isEmpty());
    // Every question is answered with yes, so only the check of the name can keep the file from
    // being deleted.
    c.prompts.defaultYes = true;
    editor->model().setText("ZipFileEdit", QStringLiteral("Qochat.cfg"));
    editor->button("ZipRoomSpeedButton")->click();
    EXPECT_TRUE(c.logged(QString::fromLatin1(tools::kInvalidZipName)));
    EXPECT_EQ(c.dir.read("Qochat.cfg"), favourites) << "checked before anything is deleted";

    editor->model().setText("ZipFileEdit", QStringLiteral("Room1.ZIP"));
    // Typed so that the last check has a password to look for in the log.
    test::typeLine(editor->edit("SRRoomUserPassword"), QStringLiteral("zipsecret"));
    QToolButton *zip = editor->button("ZipRoomSpeedButton");
    zip->click();
    EXPECT_FALSE(zip->isEnabled());
    EXPECT_TRUE(c.logged(QStringLiteral("Creating: Room1.ZIP")));
    // Packing goes on after the click. The button comes back on when it has finished, and only
    // then are the archive and its log line looked for.
    ASSERT_TRUE(test::waitUntil([&] { return zip->isEnabled(); }));
    EXPECT_TRUE(c.logged(QStringLiteral("Added: Room1.qor")));
    EXPECT_TRUE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Room1.ZIP"))));
    EXPECT_FALSE(c.logged(QStringLiteral("zipsecret")));
}

TEST(RoomEditorE2e, TheChatLineSpeaksWalksTheHistoryAndTheTutorialOpensOnTheSite)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_NO_FATAL_FAILURE(openEditor(c));
    tools::ui::RoomEditorForm *editor = editorOf(c);
    auto *line = editor->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    ASSERT_TRUE(line);
    test::typeLine(line, QStringLiteral("hello from the editor"));
    // The text follows the tag directly, with no separator.
    EXPECT_TRUE(test::sent(c.server, "[ROOMSPEACH]hello from the editor"));
    EXPECT_TRUE(line->text().isEmpty());
    // Up shows the line just spoken, and Enter on it does not press Test Room.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &up);
    EXPECT_EQ(line->text(), QStringLiteral("hello from the editor"));

    // The recorder has to be in place before the help button is pressed, so that it collects the
    // address the client opens.
    test::UrlRecorder opener;
    editor->button("RoomEditorHelp")->click();
    ASSERT_EQ(opener.opened.size(), 1);
    // Only the end of the address is compared, so the test does not depend on the site's host
    // name.
    EXPECT_TRUE(opener.opened[0].toString().endsWith(QStringLiteral("/tutorials/authoring.html")));
    EXPECT_TRUE(c.logged(QStringLiteral("** Going to: Qo room editor tutorial")));
}

} // namespace
} // namespace qo
