// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's small controls on a real main window with stand-in tool windows: tool band zones and
// hints, the whisper switch-off, the About toggle, the AV selector, the room AV strip, the rename,
// "Prop Off" and the upgrade icon.
#include "shell/ui/main_window_controls.h"

#include "shell/main_controls.h"
#include "shell/ui/main_window.h"
#include "shell/ui/interface_colors.h"
#include "shell/ui/picture_button.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/scripted_prompts.h"
#include "shell/ui/sounds_form.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace qo::shell::ui {
namespace {

// Delivers a lone left-button release, with no press before it, to widgets that act on the
// release. sendEvent() runs the handlers before it returns, so a test can check the result on its
// next line.
void release(QWidget *w)
{
    // The held-buttons argument is NoButton because Qt leaves the button just let go out of that
    // set.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

// The controls' reach outside the main window, recorded.
struct RecordingActions : MainWindowActions {
    QList<QByteArray> calls;
    int propsTop = -200;
    QString hint;
    void showWindow(ToolWindow w) override { calls << "show " + QByteArray::number(int(w)); }
    void toggleLogWindow() override { calls << "log"; }
    void showMp3List() override { calls << "mp3s"; }
    void refreshDirectory() override { calls << "directory"; }
    void sendListRooms() override { calls << "rooms"; }
    void sendListUsers() override { calls << "users"; }
    void startInstallerDownload(const QUrl &url) override { calls << "installer " + url.toEncoded(); }
    void ownAvCommand(OwnAvCommand c) override { calls << "av " + QByteArray::number(int(c)); }
    void clearSprite(int n) override { calls << "clear sprite " + QByteArray::number(n); }
    void setPropsPanelTop(int top) override { propsTop = top; }
    void setRoomAvIndex(int i) override { calls << "index " + QByteArray::number(i); }
    // Answers for one key and gives an empty text for the others, so a single test can reach both
    // the caption file's text and the built-in fallback.
    QByteArray languageHint(const QByteArray &key) const override
    {
        return key == "SETUPICONHINT=" ? QByteArray("Optionen") : QByteArray();
    }
    void openUrl(const QUrl &url) override { calls << "open " + url.toEncoded(); }
    void showHint(const QPoint &, const QString &text, QWidget *) override { hint = text; }
};

// Builds the same text that showWindow() records; the two must stay alike or the comparisons fail
// for no fault of the controls.
QByteArray shown(ToolWindow w)
{
    return "show " + QByteArray::number(int(w));
}

// Two users: index 0 is the user at this machine and index 1 is Bob. The controls are built last,
// in the constructor body, because they take references to the window, the fakes and the settings
// store, which must exist by then.
struct Fixture : test::ContextFixture {
    MainWindow form1;
    RecordingActions actions;
    test::RecordingOwnAvatar ownAv;
    test::ScriptedPrompts prompts;
    SettingsStore writable;
    MainWindowControls *controls = nullptr;

    Fixture()
    {
        users[0].name = "Me";
        users[1].name = "Bob";
        // Bob's NameY anchor reappears in the rename line: "3Bob12,Robert" is the old name's
        // length 3, the old name, this 12, then the new name.
        users[1].av.props[0].setAnchor(avatars::Anchor::NameY, 12);
        // This is the highest index in use, not a count: 1 means the entries 0 and 1.
        users.setLastUserIndex(1);
        users.setMyUserIndex(0);
        controls = new MainWindowControls(form1, ctx, writable, ownAv, prompts, actions);
    }
};

} // namespace

TEST(MainWindowControls, ToolBandZonesOpenTheirWindowsAndShowTheirHints)
{
    Fixture f;
    // 15 and 16 lie on either side of the border between Connect and Setup, so a zone that shifts
    // by one pixel shows up here.
    for (int x : {15, 16, 40, 48, 64, 80})
        f.controls->toolBandPressed(x);
    // Six presses give eight calls: the user list and room list zones each show their window first
    // and then ask the server for its contents.
    EXPECT_EQ(f.actions.calls, (QList<QByteArray>{shown(ToolWindow::Connect), shown(ToolWindow::Setup), "log",
                                                  shown(ToolWindow::UserList), "users", shown(ToolWindow::RoomList),
                                                  "rooms", shown(ToolWindow::Props)}));

    // Hints: the caption file's text where it has one, else the built-in.
    f.controls->toolBandMoved(20, 3);
    EXPECT_EQ(f.actions.hint, QStringLiteral("Optionen"));
    EXPECT_EQ(f.form1.toolBand()->toolTip(), QStringLiteral("Optionen"));
    // x 3 is in the Connect zone, whose key the fake does not know, so the empty answer must bring
    // up the built-in text.
    f.controls->toolBandMoved(3, 3);
    EXPECT_EQ(f.actions.hint, QStringLiteral("Connect To Other Qo Servers."));
}

TEST(MainWindowControls, WhispersOffFromTheCaptionStripAndTheWhisperImage)
{
    Fixture f;
    // The caption button and the image must have the same effect. Both passes share one fixture,
    // so the loop body sets up the whisper list, the image and the chat again each time.
    for (QWidget *trigger : {static_cast<QWidget *>(f.form1.captionButton("JvCaptionButtonWhispersOff")),
                             f.form1.findChild<QWidget *>(QStringLiteral("WhisperImage"))}) {
        // Whisper names start at entry 1, so a count of 2 covers the entries 1 and 2.
        f.local.whispers.names[1] = "Bob";
        f.local.whispers.names[2] = "Ann";
        f.local.whispers.count = 2;
        f.form1.findChild<QWidget *>(QStringLiteral("WhisperImage"))->show();
        // Without this the second pass would find the first pass's message as well and the exact
        // list comparison would fail.
        f.chat.lines.clear();
        // A button is clicked through its own API; a trigger that is not a QAbstractButton has no
        // click() and gets a mouse release instead.
        if (auto *b = qobject_cast<QAbstractButton *>(trigger)) {
            b->click();
        } else {
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QCoreApplication::sendEvent(trigger, &up);
        }
        EXPECT_EQ(f.chat.lines, QList<QByteArray>{"You are no longer whispering."});
        EXPECT_EQ(f.local.whispers.count, 0);
        // The names must be blanked too, not just the count set to 0, so that no old name is left
        // behind in the entries.
        EXPECT_TRUE(f.local.whispers.names[1].isEmpty() && f.local.whispers.names[2].isEmpty());
        EXPECT_EQ(f.form1.findChild<QLabel *>(QStringLiteral("TransferStatusDisplay"))->text(),
                  QStringLiteral("You are no longer whispering."));
        // isHidden() reads the widget's own hide flag, so the check does not depend on whether the
        // main window is on screen.
        EXPECT_TRUE(f.form1.findChild<QWidget *>(QStringLiteral("WhisperImage"))->isHidden());
    }
}

TEST(MainWindowControls, AboutToggleTwiceReturnsTheBoxAndLeavesTheButtonUp)
{
    Fixture f;
    auto *toggle = f.form1.findChild<QAbstractButton *>(QStringLiteral("AboutBoxToggleSpeedButton"));
    QWidget *box = f.form1.aboutBox();
    // Closed means parked far to the left at x -1800, not hidden; open means x 10. The test
    // therefore reads the position and not the visibility.
    EXPECT_EQ(box->x(), -1800);
    toggle->click();
    EXPECT_EQ(box->x(), 10);
    // The button comes back up even while the box is open, so its checked state cannot be used to
    // tell whether the box is showing.
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    EXPECT_EQ(box->x(), -1800);
    EXPECT_FALSE(toggle->isChecked() || toggle->isDown());
}

TEST(MainWindowControls, AvSelectorOpensClosesAndSavesTheWornAv)
{
    Fixture f;
    f.form1.findChild<QAbstractButton *>(QStringLiteral("ViewAVsButton"))->click();
    // The selector is opened and closed by moving the props panel: top 698 while it is open, 590
    // when it is closed.
    EXPECT_EQ(f.actions.propsTop, 698);
    f.form1.findChild<QAbstractButton *>(QStringLiteral("CloseProps"))->click();
    EXPECT_EQ(f.actions.propsTop, 590);
    // Resets the recorded value, so the 590 expected below can come from nothing but the click on
    // the label.
    f.actions.propsTop = 0;
    // One event on the stack serves all three sends, since sendEvent() does not take ownership of
    // it; postEvent() would need a heap object for each.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(f.form1.findChild<QLabel *>(QStringLiteral("Label24")),
                                &up); // the S of CLOSE
    EXPECT_EQ(f.actions.propsTop, 590);
    QCoreApplication::sendEvent(f.form1.findChild<QLabel *>(QStringLiteral("Label19")), &up);
    // Label19 is the save control: it has the own avatar put its props and reports in the chat
    // when that succeeds.
    EXPECT_EQ(f.ownAv.calls, QByteArrayList{"put props"});
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"AV Saved To Prop Set."});
    // A failed save says so itself; no success line follows it.
    f.ownAv.putResult = false;
    QCoreApplication::sendEvent(f.form1.findChild<QLabel *>(QStringLiteral("Label19")), &up);
    // The chat is not cleared between the two saves, so the one line is the first save's; a
    // success line after the failed save would make it two.
    EXPECT_EQ(f.chat.lines.size(), 1);
}

TEST(MainWindowControls, RoomAvStripSendsOneFrameLinePerPropWithinTheRoomsAvs)
{
    Fixture f;
    // The room has AVs 1 and 2. AV 2 gets props in slots 1 and 4 with a gap between them, to show
    // that empty slots are skipped.
    f.room.setAvCount(2);
    f.room.setRoomAvPropId(2, 1, "P21");
    f.room.setRoomAvPropId(2, 4, "P24");
    // AV 18 is given a prop on purpose: if nothing is sent for it, the reason must be the room's
    // AV count and not an empty prop id.
    f.room.setRoomAvPropId(18, 1, "BEYOND");
    f.controls->roomAvStripReleased(60, 60); // AV 18: past the room's two
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.actions.calls.isEmpty());
    f.sender.connected = false; // a failing line is dropped, the next one still tried
    f.controls->roomAvStripReleased(60, 10);
    // The index is set even though neither frame line could be sent, so choosing the AV does not
    // depend on the connection.
    EXPECT_EQ(f.actions.calls, QList<QByteArray>{"index 2"});
    f.sender.connected = true;
    f.controls->roomAvStripReleased(60, 10);
    // Exactly two lines, so nothing from the failed try was kept for later. The number before the
    // comma is the prop's own slot: 4 stays 4 although it is the second line sent.
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[RMAVFRAME#]1,P21", "[RMAVFRAME#]4,P24"}));
}

TEST(MainWindowControls, ChangeNameTakesTheChatLineOrAsks)
{
    Fixture f;
    // Text waiting in the chat line is taken as the new name, which saves the question.
    f.form1.chatLine()->setText(QStringLiteral("Robert"));
    f.controls->changeName(1);
    // taken() hands over the sent lines and empties the list, so each later check sees just what
    // its own call sent.
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[CHANGENAME]3Bob12,Robert"});
    // The line is emptied once its text is used; otherwise the next rename would take "Robert"
    // again instead of asking.
    EXPECT_TRUE(f.form1.chatLine()->text().isEmpty());
    EXPECT_TRUE(f.prompts.asked.isEmpty());

    f.prompts.texts = {QByteArray("Bobby")};
    f.controls->changeName(1);
    EXPECT_EQ(f.prompts.asked, QStringList{QStringLiteral("Set Bob's name to another name.: Set Name To:")});
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[CHANGENAME]3Bob12,Bobby"});
    // An empty optional stands for Cancel and an optional holding "" for an empty answer. The two
    // differ in the prompt's result but must both send nothing.
    for (const std::optional<QByteArray> &nothing : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        f.prompts.texts = {nothing}; // Cancel, or an empty name
        f.controls->changeName(1);
        EXPECT_TRUE(f.sender.taken().isEmpty());
    }
    // Index 5 is beyond the last user, 1, so the call must end before anything is sent.
    f.controls->changeName(5); // nobody there
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

TEST(MainWindowControls, PropOffDropsTheLastPropOrGoesNaked)
{
    Fixture f;
    // Index 0 is the own user in this fixture, so this is the avatar that the command changes.
    f.users[0].av.setFrameCount(3);
    f.controls->propOff();
    // With more than one prop the count drops by one, 3 to 2, and the new avatar is announced to
    // the others.
    EXPECT_EQ(f.users[0].av.frameCount, 2);
    EXPECT_EQ(f.ownAv.calls, QByteArrayList{"announce"});
    f.ownAv.calls.clear();
    f.users[0].av.setFrameCount(1);
    f.controls->propOff();
    EXPECT_EQ(f.users[0].av.frameCount, 1); // not an AV of no props
    // At one prop the naked avatar is requested instead, and no announcement is made from here.
    EXPECT_EQ(f.ownAv.calls, QByteArrayList{"naked"});
}

TEST(MainWindowControls, MiniButtonsReachMyAvMenuTextToSpeechAndTheTutorials)
{
    Fixture f;
    // The speech toggle is in the list twice on purpose: the first release turns it on and the
    // second turns it off again.
    for (const char *name : {"miniFlip", "miniUpsideDown", "miniSmall", "miniZplus", "miniZminus", "miniPop",
                             "miniTTSToggle", "miniTTSToggle", "miniWebHelp"})
        release(f.form1.findChild<QWidget *>(QString::fromLatin1(name)));
    auto av = [](OwnAvCommand c) { return "av " + QByteArray::number(int(c)); };
    // Nine releases give seven calls, since the two speech toggles change a setting and write to
    // the chat without reaching the actions.
    EXPECT_EQ(f.actions.calls,
              (QList<QByteArray>{av(OwnAvCommand::Flip), av(OwnAvCommand::UpsideDown), av(OwnAvCommand::Small),
                                 av(OwnAvCommand::ZPlus), av(OwnAvCommand::ZMinus), av(OwnAvCommand::Pop),
                                 "open http://www.qochat.example/tutorials/"}));
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"** Turning TTS On.", "** Turning TTS Off.",
                                               "** Going to the Qo tutorials web page."}));
    // After the on and off pair the stored setting is off again, which shows that the toggle
    // writes to the settings store and does not just print its line.
    EXPECT_FALSE(f.writable.checked(Setting::EnableTextToSpeech));
    release(f.form1.findChild<QWidget *>(QStringLiteral("Image321")));
    EXPECT_EQ(f.actions.calls.last(), shown(ToolWindow::AvImporter));
}

TEST(MainWindowControls, UpgradeIconStartsTheInstallerDownloadAndStopsBlinking)
{
    Fixture f;
    auto *icon = f.form1.findChild<PictureButton *>(QStringLiteral("Toolbandu"));
    EXPECT_TRUE(icon->isHidden());
    EXPECT_FALSE(icon->isEnabled());
    // Puts the icon in the state of a pending offer by hand: the blink flag set and the icon
    // showing.
    f.controls->upgradeBlink = true;
    icon->show();
    // The handler is called directly, because show() does not enable the icon and Qt gives a
    // disabled widget no mouse input.
    f.controls->upgradeClicked();
    EXPECT_FALSE(f.controls->upgradeBlink);
    // Clearing the flag alone could leave the icon showing in the middle of a blink, so it has to
    // be hidden as well.
    EXPECT_TRUE(icon->isHidden());
    EXPECT_EQ(f.actions.calls, QList<QByteArray>{"installer http://www.qochat.example/setupqo.exe"});
}

TEST(MainWindowControls, SoundListRequestsLogTheirFailures)
{
    Fixture f;
    f.form1.captionButton("JvCaptionButtonWAVs")->click();
    f.form1.captionButton("JvCaptionButtonMIDIs")->click();
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[LISTSOUNDS]", "[LIST MIDIS]"}));
    // Both buttons open the same sounds window; the request that goes with each is what tells them
    // apart.
    EXPECT_EQ(f.actions.calls, (QList<QByteArray>{shown(ToolWindow::Sounds), shown(ToolWindow::Sounds)}));
    f.sender.connected = false;
    f.controls->sendListSounds();
    f.controls->sendListMidis();
    // These are the only chat lines, so the two successful requests above wrote nothing.
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"Error requesting sounds list.", "Error requesting midis list."}));
}

TEST(InterfaceColors, StoredByNameAndPaintedWhereTheControlsExist)
{
    MainWindow form1;
    ServerFavorite config = ServerFavorite::defaults();
    // The sounds window borrows the main window's directory grid by reference, so form1 has to be
    // declared first and is destroyed last.
    SoundsForm sounds(*form1.dirsGrid());
    QWidget *grid = sounds.findMp3sGrid();
    setInterfaceColors(config, &form1, &sounds, QColor(0, 0, 0), QColor(255, 0, 0));
    // A colour with a known name is stored by that name; the last check below covers one without.
    EXPECT_EQ(config.backColorName(), "clBlack");
    EXPECT_EQ(config.fontColorName(), "clRed");
    auto *status = form1.findChild<QLabel *>(QStringLiteral("TransferStatusDisplay"));
    // Each kind of widget is painted through its own palette roles: a label through Window and
    // WindowText, a table's background through Base, a button's caption through ButtonText.
    EXPECT_EQ(status->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(sounds.loadMp3DirsButton()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    setInterfaceColors(config, &form1, nullptr, QColor(1, 2, 3), QColor(4, 5, 6)); // no sounds window yet
    // The number holds blue, green, red from left to right, the reverse of QColor's arguments: red
    // 1, green 2, blue 3 becomes 03 02 01.
    EXPECT_EQ(config.backColorName(), "$00030201");
}

} // namespace qo::shell::ui
