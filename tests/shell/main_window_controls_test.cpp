// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's small controls on a real Form1 with stand-in tool windows: tool band zones and
// hints, the whisper switch-off, the About toggle, the AV selector, the room AV strip, the rename,
// "Prop Off" and the upgrade icon.
#include "shell/ui/main_window_controls.h"

#include "shell/main_controls.h"
#include "shell/ui/form1.h"
#include "shell/ui/interface_colors.h"
#include "shell/ui/picture_button.h"
#include "shell/ui/sounds_form.h"
#include "support/fakes/recording_sender.h"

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

void release(QWidget *w)
{
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

struct Fixture {
    Form1 form1;
    test::RecordingSender sender;
    test::RecordingChatLog chat;
    connection::RoomRec room;
    connection::RoomUsers users;
    connection::WhisperList whispers;
    std::map<std::string, std::unique_ptr<QWidget>> windows;
    QList<QByteArray> calls;
    std::optional<QByteArray> answer;
    QList<QByteArray> asked;
    int propsTop = -200;
    QString hint;
    bool tts = false;
    MainWindowControls *controls = nullptr;

    Fixture()
    {
        for (const char *name : {"ConnectForm", "SetupForm", "LogForm", "UserListForm", "RoomListForm", "PropsForm",
                                 "SoundsForm", "AVImporterForm"}) {
            auto w = std::make_unique<QWidget>();
            w->setObjectName(QString::fromLatin1(name));
            windows[name] = std::move(w);
        }
        auto *naked = new QPushButton(windows["PropsForm"].get());
        naked->setObjectName(QStringLiteral("GetNaked2"));
        QObject::connect(naked, &QPushButton::clicked, [this] { calls << "naked"; });
        auto *put = new QPushButton(windows["PropsForm"].get());
        put->setObjectName(QStringLiteral("PutProp"));
        QObject::connect(put, &QPushButton::clicked, [this] { calls << "put"; });

        users[0].name = "Me";
        users[1].name = "Bob";
        users[1].av.props[0].setAnchor(avatars::Anchor::NameY, 12);
        users.setLastUserIndex(1);
        users.setMyUserIndex(0);

        MainWindowHooks h;
        h.chat = &chat;
        h.sender = &sender;
        h.room = &room;
        h.users = &users;
        h.whispers = &whispers;
        h.window = [this](const char *name) {
            auto it = windows.find(name);
            return it == windows.end() ? nullptr : it->second.get();
        };
        h.languageHint = [](const QByteArray &key) {
            return key == "SETUPICONHINT=" ? QByteArray("Optionen") : QByteArray();
        };
        h.sendListRooms = [this] { calls << "rooms"; };
        h.sendListUsers = [this] { calls << "users"; };
        h.startInstallerDownload = [this](const QUrl &url) { calls << "installer " + url.toEncoded(); };
        h.sendAvChange = [this] { calls << "avchange"; };
        h.setPropsPanelTop = [this](int top) { propsTop = top; };
        h.setRoomAvIndex = [this](int i) { calls << "index " + QByteArray::number(i); };
        h.askText = [this](const QByteArray &caption, const QByteArray &prompt) {
            asked << caption << prompt;
            return answer;
        };
        h.showHint = [this](const QPoint &, const QString &text, QWidget *) { hint = text; };
        h.ownAvItem = [this](const char *item) { calls << QByteArray(item); };
        h.textToSpeechOn = [this] { return tts; };
        h.setTextToSpeech = [this](bool on) { tts = on; };
        h.openUrl = [this](const QUrl &url) {
            calls << "open " + url.toEncoded();
            return true;
        };
        controls = new MainWindowControls(form1, std::move(h));
    }

    QWidget *window(const char *name) { return windows[name].get(); }
};

TEST(MainWindowControls, ToolBandZonesOpenTheirWindowsAndShowTheirHints)
{
    Fixture f;
    const std::pair<int, const char *> zones[] = {
        {15, "ConnectForm"}, {16, "SetupForm"}, {48, "UserListForm"}, {64, "RoomListForm"}, {80, "PropsForm"}};
    for (const auto &[x, window] : zones) {
        f.controls->toolBandPressed(x);
        EXPECT_TRUE(f.window(window)->isVisible()) << x;
        f.window(window)->hide();
    }
    EXPECT_EQ(f.calls, (QList<QByteArray>{"users", "rooms"}));
    // The log zone toggles the log window.
    f.controls->toolBandPressed(40);
    EXPECT_TRUE(f.window("LogForm")->isVisible());
    f.controls->toolBandPressed(40);
    EXPECT_FALSE(f.window("LogForm")->isVisible());

    // Hints: the caption file's text where it has one, else the built-in.
    f.controls->toolBandMoved(20, 3);
    EXPECT_EQ(f.hint, QStringLiteral("Optionen"));
    EXPECT_EQ(f.form1.toolBand()->toolTip(), QStringLiteral("Optionen"));
    f.controls->toolBandMoved(3, 3);
    EXPECT_EQ(f.hint, QStringLiteral("Connect To Other Qo Servers."));
}

TEST(MainWindowControls, WhispersOffFromTheCaptionStripAndTheWhisperImage)
{
    Fixture f;
    for (QWidget *trigger : {static_cast<QWidget *>(f.form1.captionButton("JvCaptionButtonWhispersOff")),
                             f.form1.control<QWidget>("WhisperImage")}) {
        f.whispers.names[1] = "Bob";
        f.whispers.names[2] = "Ann";
        f.whispers.count = 2;
        f.form1.control<QWidget>("WhisperImage")->show();
        f.chat.lines.clear();
        if (auto *b = qobject_cast<QAbstractButton *>(trigger)) {
            b->click();
        } else {
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QCoreApplication::sendEvent(trigger, &up);
        }
        EXPECT_EQ(f.chat.lines, QList<QByteArray>{"You are no longer whispering."});
        EXPECT_EQ(f.whispers.count, 0);
        EXPECT_TRUE(f.whispers.names[1].isEmpty() && f.whispers.names[2].isEmpty());
        EXPECT_EQ(f.form1.control<QLabel>("TransferStatusDisplay")->text(),
                  QStringLiteral("You are no longer whispering."));
        EXPECT_TRUE(f.form1.control<QWidget>("WhisperImage")->isHidden());
    }
}

TEST(MainWindowControls, AboutToggleTwiceReturnsTheBoxAndLeavesTheButtonUp)
{
    Fixture f;
    auto *toggle = f.form1.control<QAbstractButton>("AboutBoxToggleSpeedButton");
    QWidget *box = f.form1.aboutBox();
    EXPECT_EQ(box->x(), -1800);
    toggle->click();
    EXPECT_EQ(box->x(), 10);
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    EXPECT_EQ(box->x(), -1800);
    EXPECT_FALSE(toggle->isChecked() || toggle->isDown());
}

TEST(MainWindowControls, AvSelectorOpensClosesAndSavesTheWornAv)
{
    Fixture f;
    f.form1.control<QAbstractButton>("ViewAVsButton")->click();
    EXPECT_EQ(f.propsTop, 698);
    f.form1.control<QAbstractButton>("CloseProps")->click();
    EXPECT_EQ(f.propsTop, 590);
    f.propsTop = 0;
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(f.form1.control<QLabel>("Label24"),
                                &up); // the S of CLOSE
    EXPECT_EQ(f.propsTop, 590);
    QCoreApplication::sendEvent(f.form1.control<QLabel>("Label19"), &up);
    EXPECT_EQ(f.calls, QList<QByteArray>{"put"});
    EXPECT_EQ(f.chat.lines, QList<QByteArray>{"AV Saved To Prop Set."});
}

TEST(MainWindowControls, RoomAvStripSendsOneFrameLinePerPropWithinTheRoomsAvs)
{
    Fixture f;
    f.room.setAvCount(2);
    f.room.setRoomAvPropId(2, 1, "P21");
    f.room.setRoomAvPropId(2, 4, "P24");
    f.room.setRoomAvPropId(18, 1, "BEYOND");
    f.controls->roomAvStripReleased(60, 60); // AV 18: past the room's two
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.calls.isEmpty());
    f.sender.connected = false; // a failing line is dropped, the next one still tried
    f.controls->roomAvStripReleased(60, 10);
    EXPECT_EQ(f.calls, QList<QByteArray>{"index 2"});
    f.sender.connected = true;
    f.controls->roomAvStripReleased(60, 10);
    EXPECT_EQ(f.sender.lines, (QList<QByteArray>{"[RMAVFRAME#]1,P21", "[RMAVFRAME#]4,P24"}));
}

TEST(MainWindowControls, ChangeNameTakesTheChatLineOrAsks)
{
    Fixture f;
    f.form1.edit1()->setText(QStringLiteral("Robert"));
    f.controls->changeName(1);
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[CHANGENAME]3Bob12,Robert"});
    EXPECT_TRUE(f.form1.edit1()->text().isEmpty());
    EXPECT_TRUE(f.asked.isEmpty());

    f.answer = QByteArray("Bobby");
    f.controls->changeName(1);
    EXPECT_EQ(f.asked, (QList<QByteArray>{"Set Bob's name to another name.", "Set Name To:"}));
    EXPECT_EQ(f.sender.taken(), QList<QByteArray>{"[CHANGENAME]3Bob12,Bobby"});
    for (const std::optional<QByteArray> &nothing : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        f.answer = nothing; // Cancel, or an empty name
        f.controls->changeName(1);
        EXPECT_TRUE(f.sender.taken().isEmpty());
    }
    f.controls->changeName(5); // nobody there
    EXPECT_TRUE(f.sender.taken().isEmpty());
}

TEST(MainWindowControls, PropOffDropsTheLastPropOrGoesNaked)
{
    Fixture f;
    f.users[0].av.setFrameCount(3);
    f.controls->propOff();
    EXPECT_EQ(f.users[0].av.frameCount, 2);
    EXPECT_EQ(f.calls, QList<QByteArray>{"avchange"});
    f.calls.clear();
    f.users[0].av.setFrameCount(1);
    f.controls->propOff();
    EXPECT_EQ(f.users[0].av.frameCount, 1); // not an AV of no props
    EXPECT_EQ(f.calls, QList<QByteArray>{"naked"});
}

TEST(MainWindowControls, MiniButtonsReachMyAvMenuTextToSpeechAndTheTutorials)
{
    Fixture f;
    for (const char *name : {"miniFlip", "miniUpsideDown", "miniSmall", "miniZplus", "miniZminus", "miniPop",
                             "miniTTSToggle", "miniTTSToggle", "miniWebHelp"})
        release(f.form1.control<QWidget>(name));
    EXPECT_EQ(f.calls, (QList<QByteArray>{"FlipAV1", "UpsideDownAV1", "SmallAV1", "ZPlus1", "ZMinus1", "Pop1",
                                          "open http://www.qochat.example/tutorials/"}));
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"** Turning TTS On.", "** Turning TTS Off.",
                                               "** Going to the Qo tutorials web page."}));
    EXPECT_FALSE(f.tts);
    release(f.form1.control<QWidget>("Image321"));
    EXPECT_TRUE(f.window("AVImporterForm")->isVisible());
}

TEST(MainWindowControls, UpgradeIconStartsTheInstallerDownloadAndStopsBlinking)
{
    Fixture f;
    auto *icon = f.form1.control<PictureButton>("Toolbandu");
    EXPECT_TRUE(icon->isHidden());
    EXPECT_FALSE(icon->isEnabled());
    f.controls->upgradeBlink = true;
    icon->show();
    f.controls->upgradeClicked();
    EXPECT_FALSE(f.controls->upgradeBlink);
    EXPECT_TRUE(icon->isHidden());
    EXPECT_EQ(f.calls, QList<QByteArray>{"installer http://www.qochat.example/setupqo.exe"});
}

TEST(MainWindowControls, SoundListRequestsLogTheirFailures)
{
    Fixture f;
    f.form1.captionButton("JvCaptionButtonWAVs")->click();
    f.form1.captionButton("JvCaptionButtonMIDIs")->click();
    EXPECT_EQ(f.sender.taken(), (QList<QByteArray>{"[LISTSOUNDS]", "[LIST MIDIS]"}));
    EXPECT_TRUE(f.window("SoundsForm")->isVisible());
    f.sender.connected = false;
    f.controls->sendListSounds();
    f.controls->sendListMidis();
    EXPECT_EQ(f.chat.lines, (QList<QByteArray>{"Error requesting sounds list.", "Error requesting midis list."}));
}

TEST(InterfaceColors, StoredByNameAndPaintedWhereTheControlsExist)
{
    Form1 form1;
    ServerFavorite config = ServerFavorite::defaults();
    SoundsForm sounds(*form1.dirsGrid());
    QWidget *grid = sounds.findMp3sGrid();
    setInterfaceColors(config, &form1, &sounds, QColor(0, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(config.backColorName(), "clBlack");
    EXPECT_EQ(config.fontColorName(), "clRed");
    auto *status = form1.control<QLabel>("TransferStatusDisplay");
    EXPECT_EQ(status->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(sounds.loadMp3DirsButton()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    setInterfaceColors(config, &form1, nullptr, QColor(1, 2, 3), QColor(4, 5, 6)); // no sounds window yet
    EXPECT_EQ(config.backColorName(), "$00030201");
}

} // namespace
} // namespace qo::shell::ui
