// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's small controls (see main_window_controls.h).
#include "shell/ui/main_window_controls.h"

#include "common/text_codec.h"
#include "room/user_menu_commands.h"
#include "shell/main_controls.h"
#include "shell/ui/form1.h"
#include "shell/ui/picture_button.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QToolTip>

namespace qo::shell::ui {

namespace {

// The caption strip's buttons: the window they show, and the list request they send first or after.
struct CaptionAction {
    const char *button;
    const char *window;
};

constexpr CaptionAction kCaptionWindows[] = {
    {"JvCaptionButtonRooms", "RoomListForm"},     {"JvCaptionButtonUsers", "UserListForm"},
    {"JvCaptionButtonAVs", "PropsForm"},          {"JvCaptionButtonWAVs", "SoundsForm"},
    {"JvCaptionButtonMIDIs", "SoundsForm"},       {"JvCaptionButtonMP3s", "SoundsForm"},
    {"JvCaptionButtonMakeAVs", "AVImporterForm"},
};

constexpr const char *kMiniButtonNames[] = {"miniFlip", "miniUpsideDown", "miniSmall",     "miniZplus", "miniZminus",
                                            "Image321", "miniWebHelp",    "miniTTSToggle", "miniPop"};

} // namespace

MainWindowControls::MainWindowControls(Form1 &form1, MainWindowHooks hooks)
    : QObject(&form1), m_form1(form1), m_hooks(std::move(hooks))
{
    PictureButton *band = form1.toolBand();
    connect(band, &PictureButton::pressed, this, [this](int x, int, Qt::MouseButton) { toolBandPressed(x); });
    connect(band, &PictureButton::moved, this, [this](int x, int y) { toolBandMoved(x, y); });
    if (auto *upgrade = form1.control<PictureButton>("Toolbandu"))
        connect(upgrade, &PictureButton::released, this, [this](int, int, Qt::MouseButton b) {
            if (b == Qt::LeftButton)
                upgradeClicked();
        });
    connect(&form1, &Form1::captionButtonClicked, this, &MainWindowControls::captionButtonClicked);
    for (const char *name : kMiniButtonNames) {
        if (auto *mini = form1.control<PictureButton>(name)) {
            const QByteArray n(name);
            connect(mini, &PictureButton::released, this,
                    [this, n](int, int, Qt::MouseButton) { miniButtonReleased(n); });
        }
    }
    if (auto *preview = form1.control<QAbstractButton>("PreviewOff"))
        connect(preview, &QAbstractButton::clicked, this, [this] {
            if (m_hooks.clearSprite)
                m_hooks.clearSprite(1);
        });
    if (auto *whisper = form1.control<PictureButton>("WhisperImage"))
        connect(whisper, &PictureButton::released, this, [this](int, int, Qt::MouseButton) { stopWhispering(); });
    if (auto *about = form1.control<QAbstractButton>("AboutBoxToggleSpeedButton"))
        connect(about, &QAbstractButton::clicked, this, &MainWindowControls::toggleAboutBox);
    for (const auto &[name, path] : {std::pair{"AboutLabel12", kHomePage}, std::pair{"Label10", kHomePage},
                                     std::pair{"Label1", kTutorialsIndexPage}}) {
        if (auto *link = form1.control<QLabel>(name))
            connect(link, &QLabel::linkActivated, this, [this, path = path] { openPage(path); });
    }
    if (auto *view = form1.control<QAbstractButton>("ViewAVsButton"))
        connect(view, &QAbstractButton::clicked, this, &MainWindowControls::viewRoomAvs);
    if (auto *close = form1.control<QAbstractButton>("CloseProps"))
        connect(close, &QAbstractButton::clicked, this, &MainWindowControls::closeProps);
    connect(form1.propsImage(), &PictureButton::released, this,
            [this](int x, int y, Qt::MouseButton) { roomAvStripReleased(x, y); });
    // The panel's letters and texts are clickable labels: an event filter on each.
    for (const char *name : {"Label22", "Label24", "Label25", "Label26", "Label27", "Label17", "Label19", "Label20"})
        if (QLabel *l = form1.control<QLabel>(name))
            l->installEventFilter(this);
    form1.propsPanel()->installEventFilter(this);
}

bool MainWindowControls::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const QString name = watched->objectName();
    if (name == QLatin1String("Label17") || name == QLatin1String("Label19") || name == QLatin1String("Label20") ||
        name == QLatin1String("PropsPanel")) {
        saveWornAv();
        return true;
    }
    if (name.startsWith(QLatin1String("Label2"))) {
        if (auto *close = m_form1.control<QAbstractButton>("CloseProps"))
            close->click();
        return true;
    }
    return false;
}

QWidget *MainWindowControls::window(const char *name) const
{
    return m_hooks.window ? m_hooks.window(name) : nullptr;
}

void MainWindowControls::showWindow(const char *name)
{
    if (QWidget *w = window(name)) {
        w->show();
        w->raise();
    }
}

void MainWindowControls::chat(QByteArrayView line)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(line);
}

void MainWindowControls::clickButton(QWidget *in, const char *name, bool enable)
{
    auto *b = in ? in->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
    if (!b)
        return;
    if (enable)
        b->setEnabled(true);
    b->click();
}

void MainWindowControls::openPage(const char *path)
{
    const QUrl url = QUrl::fromEncoded(webPage(path));
    if (m_hooks.openUrl)
        m_hooks.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

bool MainWindowControls::send(const QByteArray &line)
{
    return m_hooks.sender && m_hooks.sender->sendLine(QByteArrayView(line).first(12), QByteArrayView(line).sliced(12));
}

void MainWindowControls::toolBandPressed(int x)
{
    switch (toolBandZone(x)) {
    case ToolBandZone::Connect: showWindow("ConnectForm"); break;
    case ToolBandZone::Setup: showWindow("SetupForm"); break;
    case ToolBandZone::LogToggle:
        if (QWidget *log = window("LogForm"))
            log->setVisible(!log->isVisible());
        break;
    case ToolBandZone::UsersList:
        showWindow("UserListForm");
        if (m_hooks.sendListUsers)
            m_hooks.sendListUsers();
        break;
    case ToolBandZone::RoomsList:
        showWindow("RoomListForm");
        if (m_hooks.sendListRooms)
            m_hooks.sendListRooms();
        break;
    case ToolBandZone::PropSets: showWindow("PropsForm"); break;
    }
}

void MainWindowControls::toolBandMoved(int x, int y)
{
    const ToolBandHint hint = toolBandHint(toolBandZone(x));
    const QByteArray language = m_hooks.languageHint ? m_hooks.languageHint(hint.languageKey) : QByteArray();
    const QString text = language.isEmpty() ? QString::fromLatin1(hint.defaultText) : text::fromWire(language);
    PictureButton *band = m_form1.toolBand();
    band->setToolTip(text);
    showHintAtControl(x, y, band);
}

void MainWindowControls::showHintAtControl(int x, int y, QWidget *control)
{
    const QPoint at = control->mapToGlobal(QPoint(x + 1, y + 1));
    if (m_hooks.showHint)
        m_hooks.showHint(at, control->toolTip(), control);
    else
        QToolTip::showText(at, control->toolTip(), control);
}

void MainWindowControls::upgradeClicked()
{
    upgradeBlink = false;
    if (auto *icon = m_form1.control<QWidget>("Toolbandu"))
        icon->hide();
    if (m_hooks.startInstallerDownload)
        m_hooks.startInstallerDownload(QUrl::fromEncoded(webPage(kInstallerPage)));
}

void MainWindowControls::captionButtonClicked(const QByteArray &name)
{
    if (name == "JvCaptionButtonDir") {
        showWindow("ConnectForm");
        clickButton(window("ConnectForm"), "RefreshDirectory", true);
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
    for (const CaptionAction &c : kCaptionWindows)
        if (name == c.button)
            showWindow(c.window);
    if (name == "JvCaptionButtonRooms" && m_hooks.sendListRooms)
        m_hooks.sendListRooms();
    else if (name == "JvCaptionButtonUsers" && m_hooks.sendListUsers)
        m_hooks.sendListUsers();
    else if (name == "JvCaptionButtonMP3s") {
        QWidget *sounds = window("SoundsForm");
        if (!sounds)
            return;
        sounds->setWindowTitle(QStringLiteral("MP3s List"));
        for (const char *panel : {"WavsPanel", "MidisPanel", "RadioPanel", "Mp3sPanel"}) {
            if (QWidget *p = sounds->findChild<QWidget *>(QString::fromLatin1(panel)))
                p->move(qstrcmp(panel, "Mp3sPanel") == 0 ? 0 : -800, p->y());
        }
    }
}

void MainWindowControls::miniButtonReleased(const QByteArray &name)
{
    if (name == "miniFlip" || name == "miniUpsideDown" || name == "miniSmall") {
        if (m_hooks.ownAvItem)
            m_hooks.ownAvItem(name == "miniFlip" ? "FlipAV1" : name == "miniSmall" ? "SmallAV1" : "UpsideDownAV1");
    } else if (name == "miniZplus" || name == "miniZminus") {
        // The same Z step as the log window's Z+ and Z- buttons.
        if (m_hooks.ownAvItem)
            m_hooks.ownAvItem(name == "miniZplus" ? "ZPlus1" : "ZMinus1");
    } else if (name == "Image321") {
        showWindow("AVImporterForm");
    } else if (name == "miniWebHelp") {
        chat(kGoingToTutorials);
        openPage(kTutorialsPage);
    } else if (name == "miniTTSToggle") {
        const bool on = m_hooks.textToSpeechOn && m_hooks.textToSpeechOn();
        chat(on ? kTtsOff : kTtsOn);
        if (m_hooks.setTextToSpeech)
            m_hooks.setTextToSpeech(!on);
    } else if (name == "miniPop") {
        if (m_hooks.ownAvItem)
            m_hooks.ownAvItem("Pop1"); // PopOutAndBackIn
    }
}

void MainWindowControls::stopWhispering()
{
    chat(kNoLongerWhispering);
    if (m_hooks.whispers)
        shell::stopWhispering(*m_hooks.whispers);
    if (auto *status = m_form1.control<QLabel>("TransferStatusDisplay"))
        status->setText(QString::fromLatin1(kNoLongerWhispering));
    if (auto *image = m_form1.control<QWidget>("WhisperImage"))
        image->hide();
}

void MainWindowControls::toggleAboutBox()
{
    QWidget *box = m_form1.aboutBox();
    box->move(aboutBoxToggledLeft(box->x()), box->y());
    box->raise();
    if (auto *button = m_form1.control<QAbstractButton>("AboutBoxToggleSpeedButton")) {
        button->setChecked(false);
        button->setDown(false);
    }
}

void MainWindowControls::viewRoomAvs()
{
    if (m_hooks.setPropsPanelTop)
        m_hooks.setPropsPanelTop(kPropsPanelOpening);
}

void MainWindowControls::closeProps()
{
    if (m_hooks.setPropsPanelTop)
        m_hooks.setPropsPanelTop(kPropsPanelClosing);
}

void MainWindowControls::saveWornAv()
{
    clickButton(window("PropsForm"), "PutProp");
    chat(kAvSavedToPropSet);
}

void MainWindowControls::roomAvStripReleased(int x, int y)
{
    if (!m_hooks.room)
        return;
    const int index = roomAvStripIndex(x, y);
    if (index < 1 || index > m_hooks.room->avCount() || index > connection::kRoomAvCount)
        return;
    if (m_hooks.setRoomAvIndex)
        m_hooks.setRoomAvIndex(index);
    for (const QByteArray &line : roomAvFrameLines(*m_hooks.room, index))
        send(line); // a failed line is dropped; the next one is tried
}

void MainWindowControls::propOff()
{
    connection::RoomUsers *users = m_hooks.users;
    connection::RoomUserRec *me = users ? users->at(users->myUserIndex()) : nullptr;
    if (me && shell::propOff(me->av) == PropOffResult::OneFewer) {
        if (m_hooks.sendAvChange)
            m_hooks.sendAvChange();
        return;
    }
    clickButton(window("PropsForm"), "GetNaked2");
}

void MainWindowControls::changeName(int slot)
{
    if (!m_hooks.users)
        return;
    std::optional<room::MenuTarget> target = room::bindTarget(*m_hooks.users, slot);
    if (!target)
        return;
    QByteArray name;
    QLineEdit *edit = m_form1.edit1();
    if (!edit->text().isEmpty()) {
        name = text::toWire(edit->text());
        edit->clear();
    } else {
        const QByteArray caption = changeNameCaption(target->name);
        std::optional<QByteArray> answer;
        if (m_hooks.askText) {
            answer = m_hooks.askText(caption, kChangeNamePrompt);
        } else {
            QPointer<Form1> alive(&m_form1);
            bool ok = false;
            const QString typed =
                QInputDialog::getText(&m_form1, text::fromWire(caption), QString::fromLatin1(kChangeNamePrompt),
                                      QLineEdit::Normal, QString(), &ok);
            if (!alive)
                return;
            if (ok)
                answer = text::toWire(typed);
        }
        if (!answer || answer->isEmpty())
            return;
        name = *answer;
    }
    // The dialog ran a nested loop: the user may have left, or another may hold the slot.
    const std::optional<int> now = room::resolveTarget(*m_hooks.users, *target);
    if (!now) {
        chat(room::kTargetGoneLine);
        return;
    }
    const connection::RoomUserRec &u = (*m_hooks.users)[*now];
    if (const auto line = changeNameLine(u.name, u.av.props[0].anchor(avatars::Anchor::NameY), name))
        send(*line); // a failure is ignored
}

void MainWindowControls::sendListSounds()
{
    if (!send("[LISTSOUNDS]"))
        chat(kListSoundsError);
}

void MainWindowControls::sendListMidis()
{
    if (!send("[LIST MIDIS]"))
        chat(kListMidisError);
}

} // namespace qo::shell::ui
