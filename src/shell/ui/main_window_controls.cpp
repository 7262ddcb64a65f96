// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's small controls (see main_window_controls.h).
#include "shell/ui/main_window_controls.h"

#include "common/text_codec.h"
#include "room/user_menu_commands.h"
#include "shell/main_controls.h"
#include "shell/ui/main_window.h"
#include "shell/ui/picture_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qo::shell::ui {

namespace {

// The caption strip's buttons and the window each shows.
struct CaptionAction {
    const char *button;
    // Three sound buttons share one window. The Dir and WhispersOff buttons need no row, because
    // captionButtonClicked() deals with them and returns before it searches the table.
    ToolWindow window;
};

constexpr CaptionAction kCaptionWindows[] = {
    {"JvCaptionButtonRooms", ToolWindow::RoomList}, {"JvCaptionButtonUsers", ToolWindow::UserList},
    {"JvCaptionButtonAVs", ToolWindow::Props},      {"JvCaptionButtonWAVs", ToolWindow::Sounds},
    {"JvCaptionButtonMIDIs", ToolWindow::Sounds},   {"JvCaptionButtonMP3s", ToolWindow::Sounds},
    {"JvCaptionButtonMakeAVs", ToolWindow::AvImporter},
};

} // namespace

// Wires the window's finished controls to the handlers below. The object is a child of form1 and
// goes with it; the other arguments are kept as references and must outlive it.
MainWindowControls::MainWindowControls(MainWindow &form1, connection::ClientContext &ctx, SettingsStore &settings,
                                       connection::OwnAvatar &ownAv, Prompts &prompts, MainWindowActions &actions)
    : QObject(&form1), m_form1(form1), m_ctx(ctx), m_settings(settings), m_ownAv(ownAv), m_prompts(prompts),
      m_actions(actions)
{
    PictureButton *band = form1.toolBand();
    connect(band, &PictureButton::pressed, this, [this](int x, int, Qt::MouseButton) { toolBandPressed(x); });
    connect(band, &PictureButton::moved, this, [this](int x, int y) { toolBandMoved(x, y); });
    // Only the left button starts an upgrade; the mini buttons and the whisper image take a
    // release of whichever button is reported.
    connect(form1.upgradeButton(), &PictureButton::released, this, [this](int, int, Qt::MouseButton b) {
            if (b == Qt::LeftButton)
                upgradeClicked();
        });
    connect(&form1, &MainWindow::captionButtonClicked, this, &MainWindowControls::captionButtonClicked);
    for (PictureButton *mini : form1.miniButtons()) {
        // Each lambda keeps its own copy of the object name, by which miniButtonReleased() tells
        // the buttons apart. A button renamed in the window's table would match no branch there.
        const QByteArray n = mini->objectName().toLatin1();
        connect(mini, &PictureButton::released, this, [this, n](int, int, Qt::MouseButton) { miniButtonReleased(n); });
    }
    connect(form1.previewOffButton(), &QAbstractButton::clicked, this, [this] { m_actions.clearSprite(1); });
    connect(form1.whisperImage(), &PictureButton::released, this, [this](int, int, Qt::MouseButton) { stopWhispering(); });
    connect(form1.aboutToggleButton(), &QAbstractButton::clicked, this, &MainWindowControls::toggleAboutBox);
    // Two of the links open the same HomePage setting. The capture page = page makes a copy, since
    // a structured binding cannot be captured by plain name before C++20.
    for (const auto &[link, page] : {std::pair{form1.homePageLink(), Setting::HomePage},
                                     std::pair{form1.webSiteLink(), Setting::HomePage},
                                     std::pair{form1.tutorialsLink(), Setting::TutorialsPage}})
        connect(link, &QLabel::linkActivated, this, [this, page = page] { openPage(page); });
    connect(form1.viewAvsButton(), &QAbstractButton::clicked, this, &MainWindowControls::viewRoomAvs);
    connect(form1.closePropsButton(), &QAbstractButton::clicked, this, &MainWindowControls::closeProps);
    connect(form1.propsImage(), &PictureButton::released, this,
            [this](int x, int y, Qt::MouseButton) { roomAvStripReleased(x, y); });
    // The panel's letters and texts are clickable labels: an event filter on each.
    for (const QList<QLabel *> &labels : {form1.propsCloseLetters(), form1.propsSaveTexts()})
        for (QLabel *l : labels)
            l->installEventFilter(this);
    // The panel is watched as well, so a release on its bare area saves just as one on the texts
    // does.
    form1.propsPanel()->installEventFilter(this);
}

// Makes clicks out of mouse releases on widgets that have no click signal. Other event types pass
// through untouched.
bool MainWindowControls::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // Null when the panel itself is watched, as it is a QFrame and not a QLabel; the first test
    // below covers that case by comparing pointers.
    auto *label = qobject_cast<QLabel *>(watched);
    if (watched == m_form1.propsPanel() || m_form1.propsSaveTexts().contains(label)) {
        saveWornAv();
        // Ends the event here. A plain label ignores mouse buttons, so the release would otherwise
        // go on to the panel, and this filter would save a second time.
        return true;
    }
    if (m_form1.propsCloseLetters().contains(label)) {
        // Goes through the real button, so the letters and the X share one path to closeProps().
        m_form1.closePropsButton()->click();
        return true;
    }
    return false;
}

void MainWindowControls::chat(QByteArrayView line)
{
    m_ctx.chat.addChatLine(line);
}

// The setting holds the address as encoded bytes, so it is parsed with fromEncoded and its percent
// escapes are kept.
void MainWindowControls::openPage(Setting page)
{
    m_actions.openUrl(QUrl::fromEncoded(m_settings.text(page)));
}

// Splits a line into its 12-byte head and the rest. The line must have at least 12 bytes, as
// first() and sliced() require it; "[LISTSOUNDS]" has exactly 12, which leaves an empty rest.
bool MainWindowControls::send(const QByteArray &line)
{
    return m_ctx.sender.sendLine(QByteArrayView(line).first(12), QByteArrayView(line).sliced(12));
}

// Only x matters. The zone comes from the same toolBandZone() that toolBandMoved() uses, so the
// action fits the hint shown at that spot.
void MainWindowControls::toolBandPressed(int x)
{
    switch (toolBandZone(x)) {
    case ToolBandZone::Connect: m_actions.showWindow(ToolWindow::Connect); break;
    case ToolBandZone::Setup: m_actions.showWindow(ToolWindow::Setup); break;
    case ToolBandZone::LogToggle: m_actions.toggleLogWindow(); break;
    case ToolBandZone::UsersList:
        m_actions.showWindow(ToolWindow::UserList);
        m_actions.sendListUsers();
        break;
    case ToolBandZone::RoomsList:
        m_actions.showWindow(ToolWindow::RoomList);
        m_actions.sendListRooms();
        break;
    case ToolBandZone::PropSets: m_actions.showWindow(ToolWindow::Props); break;
    }
}

// The band is one widget with several icons, so its single tool tip is replaced as the pointer
// moves from zone to zone.
void MainWindowControls::toolBandMoved(int x, int y)
{
    const ToolBandHint hint = toolBandHint(toolBandZone(x));
    const QByteArray language = m_actions.languageHint(hint.languageKey);
    // A text from the language source wins; an empty one falls back to the built-in default.
    const QString text = language.isEmpty() ? QString::fromLatin1(hint.defaultText) : text::fromWire(language);
    PictureButton *band = m_form1.toolBand();
    // Must come before the next call, which reads the text back from the control's tool tip.
    band->setToolTip(text);
    showHintAtControl(x, y, band);
}

void MainWindowControls::showHintAtControl(int x, int y, QWidget *control)
{
    // x and y are relative to the control. The hint is placed one pixel right and down, so (10, 5)
    // becomes (11, 6) before it is mapped to the screen.
    m_actions.showHint(control->mapToGlobal(QPoint(x + 1, y + 1)), control->toolTip(), control);
}

void MainWindowControls::upgradeClicked()
{
    upgradeBlink = false;
    // The icon goes away before the download starts, so it does not stay up to be clicked again.
    m_form1.upgradeButton()->hide();
    m_actions.startInstallerDownload(QUrl::fromEncoded(m_settings.text(Setting::InstallerAddress)));
}

void MainWindowControls::captionButtonClicked(const QByteArray &name)
{
    if (name == "JvCaptionButtonDir") {
        m_actions.showWindow(ToolWindow::Connect);
        m_actions.refreshDirectory();
        return;
    }
    if (name == "JvCaptionButtonWhispersOff") {
        stopWhispering();
        return;
    }
    if (name == "JvCaptionButtonWAVs")
        sendListSounds();
    else if (name == "JvCaptionButtonMIDIs")
        sendListMidis();
    // Each button has one row at most, so the loop opens no more than one window even without a
    // break.
    for (const CaptionAction &c : kCaptionWindows)
        if (name == c.button)
            m_actions.showWindow(c.window);
    // Rooms and users are asked for after their window is shown, the same order as in
    // toolBandPressed().
    if (name == "JvCaptionButtonRooms")
        m_actions.sendListRooms();
    else if (name == "JvCaptionButtonUsers")
        m_actions.sendListUsers();
    else if (name == "JvCaptionButtonMP3s")
        m_actions.showMp3List();
}

void MainWindowControls::miniButtonReleased(const QByteArray &name)
{
    if (name == "miniFlip" || name == "miniUpsideDown" || name == "miniSmall") {
        m_actions.ownAvCommand(name == "miniFlip"    ? OwnAvCommand::Flip
                               : name == "miniSmall" ? OwnAvCommand::Small
                                                     : OwnAvCommand::UpsideDown);
    } else if (name == "miniZplus" || name == "miniZminus") {
        // The same Z step as the log window's Z+ and Z- buttons.
        m_actions.ownAvCommand(name == "miniZplus" ? OwnAvCommand::ZPlus : OwnAvCommand::ZMinus);
    } else if (name == "Image321") {
        m_actions.showWindow(ToolWindow::AvImporter);
    } else if (name == "miniWebHelp") {
        chat(kGoingToTutorials);
        openPage(Setting::TutorialsPage);
    } else if (name == "miniTTSToggle") {
        // This is the state before the click: if speech is on, the chat says kTtsOff and the
        // setting becomes false.
        const bool on = m_settings.checked(Setting::EnableTextToSpeech);
        chat(on ? kTtsOff : kTtsOn);
        m_settings.setChecked(Setting::EnableTextToSpeech, !on);
    } else if (name == "miniPop") {
        m_actions.ownAvCommand(OwnAvCommand::Pop);
    }
}

// Shared by the whisper image and the caption strip's button. It does not test whether whispering
// was on, so the chat line appears either way.
void MainWindowControls::stopWhispering()
{
    chat(kNoLongerWhispering);
    // The shell:: prefix picks the free function; the bare name would find this method instead.
    shell::stopWhispering(m_ctx.local.whispers);
    m_form1.transferStatusDisplay()->setText(QString::fromLatin1(kNoLongerWhispering));
    m_form1.whisperImage()->hide();
}

void MainWindowControls::toggleAboutBox()
{
    QWidget *box = m_form1.aboutBox();
    // The box's own x is the open or closed state: the new left edge is worked out from the
    // current one, and y is kept.
    box->move(aboutBoxToggledLeft(box->x()), box->y());
    box->raise();
    // The button is checkable, so a click leaves it checked. Resetting it makes it look released
    // whether the box has just opened or closed.
    m_form1.aboutToggleButton()->setChecked(false);
    m_form1.aboutToggleButton()->setDown(false);
}

// Opening and closeProps() are the same request with different constants; the panel is moved by
// m_actions, not here.
void MainWindowControls::viewRoomAvs()
{
    m_actions.setPropsPanelTop(kPropsPanelOpening);
}

void MainWindowControls::closeProps()
{
    m_actions.setPropsPanelTop(kPropsPanelClosing);
}

void MainWindowControls::saveWornAv()
{
    // The chat line appears only when the save reports success; otherwise nothing is said.
    if (m_ownAv.putPropsInSet())
        chat(kAvSavedToPropSet);
}

void MainWindowControls::roomAvStripReleased(int x, int y)
{
    const int index = roomAvStripIndex(x, y);
    // The index counts from 1. It must lie within both the room's current AV count and the fixed
    // kRoomAvCount: with 5 AVs in the room, index 6 is dropped.
    if (index < 1 || index > m_ctx.room.avCount() || index > connection::kRoomAvCount)
        return;
    m_actions.setRoomAvIndex(index);
    for (const QByteArray &line : roomAvFrameLines(m_ctx.room, index))
        send(line); // a failed line is dropped; the next one is tried
}

void MainWindowControls::propOff()
{
    connection::RoomUsers &users = m_ctx.users;
    connection::RoomUserRec *me = users.at(users.myUserIndex());
    // at() may give null for the own user. That case, like a result other than OneFewer, ends in
    // goNaked() below.
    if (me && shell::propOff(me->av) == PropOffResult::OneFewer) {
        m_ownAv.sendAvChange();
        return;
    }
    m_ownAv.goNaked();
}

void MainWindowControls::changeName(int slot)
{
    connection::RoomUsers &users = m_ctx.users;
    // Binds the user before the dialog opens, so the same person can be found again afterwards
    // even if slots have changed.
    std::optional<room::MenuTarget> target = room::bindTarget(users, slot);
    if (!target)
        return;
    QByteArray name;
    QLineEdit *edit = m_form1.chatLine();
    // Text already in the chat line serves as the new name without a dialog, and the line is then
    // emptied so the text is not left there as a chat message.
    if (!edit->text().isEmpty()) {
        name = text::toWire(edit->text());
        edit->clear();
    } else {
        const QByteArray caption = changeNameCaption(target->name);
        const std::optional<QByteArray> answer = m_prompts.askText(caption, kChangeNamePrompt, false);
        // A cancelled dialog and an empty answer both end here without sending.
        if (!answer || answer->isEmpty())
            return;
        name = *answer;
    }
    // The dialog ran a nested loop: the user may have left, or another may hold the slot.
    const std::optional<int> now = room::resolveTarget(users, *target);
    if (!now) {
        chat(room::kTargetGoneLine);
        return;
    }
    // Taken from the slot resolved just now; the slot passed in may be out of date after the
    // dialog.
    const connection::RoomUserRec &u = users[*now];
    // changeNameLine() may give no line, and then nothing is sent.
    if (const auto line = changeNameLine(u.name, u.av.props[0].anchor(avatars::Anchor::NameY), name))
        send(*line); // a failure is ignored
}

void MainWindowControls::sendListSounds()
{
    // The whole command is the 12-byte head that send() cuts off. Unlike the frame lines of the
    // room AV strip, a failure here is reported in the chat.
    if (!send("[LISTSOUNDS]"))
        chat(kListSoundsError);
}

void MainWindowControls::sendListMidis()
{
    if (!send("[LIST MIDIS]"))
        chat(kListMidisError);
}

} // namespace qo::shell::ui
