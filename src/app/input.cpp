// SPDX-License-Identifier: GPL-3.0-or-later
// Input in the running client: the room view widget and its mouse (spot clicks, doors, the user
// menus), the keyboard of the whole main window, the chat line with its commands, input history
// and paste, and the small controls beside it (key capture, quick blobs, whisper labels).
#include "app/client_parts.h"
#include "app/install.h"
#include "app/link_router.h"
#include "app/room_web_views.h"
#include "app/rooms.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "connection/presence_tags.h"
#include "connection/transfer_tags.h"
#include "room/key_codes.h"
#include "room/keyboard_input.h"
#include "room/media_player.h"
#include "room/own_av.h"
#include "room/quick_blobs.h"
#include "room/room_text.h"
#include "room/spot_states.h"
#include "room/step_sequencer.h"
#include "room/ui/own_av_menu.h"
#include "room/ui/quick_blobs_panel.h"
#include "room/ui/movie_widget.h"
#include "room/ui/room_view_widget.h"
#include "room/ui/user_context_menu.h"
#include "room/welcome_screen.h"
#include "scripting/client_script_finder.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "scripting/sprite_routines.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/form1.h"
#include "shell/ui/setup_window.h"
#include "shell/ui/sounds_form.h"
#include "tools/connect_model.h"
#include "tools/ui/log_form.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRandomGenerator>

namespace qo::app {

namespace {

// The chat line's commands; the help command also switches the room view's help screen.
class ViewChatLineCommands : public shell::ChatLineCommands {
public:
    ViewChatLineCommands(Hooks hooks, room::FrameComposer &frame) : ChatLineCommands(std::move(hooks)), m_frame(frame) {}

    void showCommandHelp(QByteArray &line) override
    {
        if (const std::optional<bool> on = room::helpIconsSwitch(line))
            m_frame.setHelpScreenShown(*on);
        ChatLineCommands::showCommandHelp(line);
    }

private:
    room::FrameComposer &m_frame;
};

// The main chat line Edit1: characters and Enter go through the chat input's key press, the arrows
// through its key up (the history walk).
class ChatLineKeys : public QObject {
public:
    ChatLineKeys(QLineEdit *edit, shell::ChatInput &input) : QObject(edit), m_edit(edit), m_input(input)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        m_input.shiftDown = mods & Qt::ShiftModifier;
        m_input.ctrlDown = mods & Qt::ControlModifier;
        m_input.altDown = mods & Qt::AltModifier;
        if (event->type() == QEvent::KeyRelease) {
            const int vk = key->key() == Qt::Key_Up ? shell::kKeyUp : key->key() == Qt::Key_Down ? shell::kKeyDown : 0;
            if (vk == 0 || key->isAutoRepeat())
                return false;
            if (const auto text = m_input.keyUp(vk, m_input.shiftDown, m_input.ctrlDown, m_input.altDown))
                m_edit->setText(text::fromWire(*text));
            return false;
        }
        char typed = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed = shell::kEnterKey;
        else if (const QByteArray wire = text::toWire(key->text()); wire.size() == 1)
            typed = wire[0];
        if (typed == 0)
            return false;
        QByteArray text = text::toWire(m_edit->text());
        const QByteArray before = text;
        const char left = m_input.keyPress(typed, text);
        if (text != before)
            m_edit->setText(text::fromWire(text));
        return left == 0 || typed == shell::kEnterKey;
    }

private:
    QLineEdit *m_edit;
    shell::ChatInput &m_input;
};

// Sees the key events of every widget of one window before the widget does.
class WindowKeys : public QObject {
public:
    WindowKeys(QWidget *window, room::KeyboardInput &keys) : QObject(window), m_window(window), m_keys(keys)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(target);
        if (!widget || widget->window() != m_window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat())
                m_keys.keyUp();
            return false;
        }
        const Qt::KeyboardModifiers mods = key->modifiers();
        const std::uint16_t vk = room::virtualKeyFor(key->key(), mods & Qt::KeypadModifier);
        if (vk == 0)
            return false;
        const room::Modifiers held{bool(mods & Qt::ShiftModifier), bool(mods & Qt::ControlModifier),
                                   bool(mods & Qt::AltModifier)};
        return m_keys.keyDown(vk, held, key->isAutoRepeat());
    }

private:
    QWidget *m_window;
    room::KeyboardInput &m_keys;
};

// Runs `run` when `control` is clicked, whether it is a button or a plain picture label.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget *control, std::function<void(Qt::MouseButton)> run) : QObject(control), m_run(std::move(run))
    {
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { m_run(Qt::LeftButton); });
            return;
        }
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_run(static_cast<QMouseEvent *>(event)->button());
        return false;
    }

private:
    std::function<void(Qt::MouseButton)> m_run;
};

// Ctrl+V in the chat line: a text of several lines goes in as one line, each line followed by a
// blank, in place of the selection. The lines are joined in a copy: the clipboard keeps its text.
class PasteAsOneLine : public QObject {
public:
    explicit PasteAsOneLine(QLineEdit *edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_V || !(key->modifiers() & Qt::ControlModifier))
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString text = clipboard->text();
        if (text.isEmpty())
            return false;
        m_edit->insert(room::joinPastedLines(text));
        return true;
    }

private:
    QLineEdit *m_edit;
};

int randomBelow(int n)
{
    return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
}

void showWhisperImage(ClientParts &p, bool shown)
{
    shell::ui::Form1 *main = p.windows->form1();
    if (QWidget *w = main->findChild<QWidget *>(QStringLiteral("WhisperImage")))
        w->setVisible(shown);
}

// A visible label with a link: its text's box in the composition surface's font, which is back at
// 8 points after every label.
std::optional<QRect> labelBox(const ClientParts &p, int label)
{
    const connection::RoomRec &room = p.room;
    if (room.labelByte(label, connection::LabelByte::Visible) == 0 || !room.labelUrlIndex(label))
        return std::nullopt;
    const QFontMetrics metrics(room::RoomFonts::font(8));
    const QString text = text::fromWire(room.labelText(label));
    return QRect(room.labelX(label), room.labelY(label), metrics.horizontalAdvance(text), metrics.height());
}

// My own AV has its own menu; everyone else gets the user menu.
void rightClick(ClientParts &p, room::RoomViewWidget *view, int x, int y)
{
    const QPoint at = view->mapToGlobal(QPoint(x, y));
    if (p.mouseUser != -1 && p.mouseUser == p.users.myUserIndex()) {
        if (p.ownMenu)
            p.ownMenu->popup(at);
    } else if (p.mouseUser != -1) {
        p.userMenu->popup(p.mouseUser, at);
    }
}

// The connect window's name and ConfigRec's user name, for Change My Name.
void setMyName(ClientParts &p, const QByteArray &name)
{
    shell::ui::ClientWindows &windows = *p.windows;
    p.shell.configRec.setUserName(name);
    if (p.connect)
        p.connect->fields.name = name;
    if (shell::ui::ConnectForm *connect = windows.connectForm())
        connect->nameEdit()->setText(text::fromWire(name));
}

// The Ctrl shortcuts that open windows or ask for lists.
void shortcut(ClientParts &p, room::Shortcut s)
{
    shell::ui::ClientWindows &windows = *p.windows;
    auto raise = [](QWidget *w) {
        if (w) {
            w->show();
            w->raise();
        }
    };
    auto show = [&windows, raise](const char *name) { raise(windows.window(name)); };
    auto request = [&p](const char *tag, const char *failure) {
        if (!p.core->connection().sendLine(tag, ""))
            p.chatLog.addChatLine(failure);
    };
    switch (s) {
    case room::Shortcut::RoomList: p.lists->sendListRooms(); break;
    case room::Shortcut::UserList: p.lists->sendListUsers(); break;
    case room::Shortcut::Sounds: request("[LISTSOUNDS]", "Error requesting sounds list."); break;
    case room::Shortcut::Midis: request("[LIST MIDIS]", "Error requesting midis list."); break;
    case room::Shortcut::Settings: raise(windows.setupForm()); break;
    case room::Shortcut::Props: show("PropsForm"); break;
    case room::Shortcut::Connect: raise(windows.connectForm()); break;
    case room::Shortcut::ToggleLog:
        if (QWidget *w = windows.logForm())
            w->setVisible(!w->isVisible());
        break;
    case room::Shortcut::ScriptEditor: show("vseditor"); break;
    case room::Shortcut::Mp3Panel:
        if (shell::ui::SoundsForm *sounds = windows.soundsForm())
            sounds->showMode(shell::ui::SoundsForm::Mode::Mp3s);
        break;
    case room::Shortcut::AvEditor: show("AVEditorForm"); break;
    case room::Shortcut::Import:
        if (QWidget *w = windows.window("AVEditorForm"))
            if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("ImportSpeedButton")))
                b->click();
        break;
    case room::Shortcut::Back:
    case room::Shortcut::Forward:
        if (s == room::Shortcut::Back)
            room::goBack(p.history, *p.roomChange);
        else
            room::goForward(p.history, *p.roomChange);
        break;
    case room::Shortcut::None: break;
    }
}

void makeMenus(ClientParts &p, room::RoomViewWidget *view, QLineEdit *edit)
{
    room::UserMenuHooks uh;
    uh.sender = &p.core->connection();
    uh.chat = &p.chatLog;
    uh.users = &p.users;
    uh.local = &p.local;
    uh.connected = [&p] { return p.core->session().connected.load(); };
    uh.roomGeneration = [&p] { return p.roomGeneration; };
    uh.takeChatInput = [edit] {
        const QString text = edit->text();
        edit->clear();
        return text;
    };
    uh.requestRedraw = [&p] { p.frame.requestRedraw(); };
    uh.showWhisperImage = [&p](bool shown) { showWhisperImage(p, shown); };
    uh.sequencer = p.steps.get();
    scripting::HostServices *hs = p.scriptServices.get();
    uh.createSprite = [hs](const QByteArray &name, int n) { scripting::createSpriteByName(*hs, name, n); };
    p.userMenu = new room::UserContextMenu(std::move(uh), view);
    p.userMenu->setObjectName(QStringLiteral("PopupMenu1"));

    room::OwnAvMenuHooks oh;
    oh.sender = &p.core->connection();
    oh.chat = &p.chatLog;
    oh.users = &p.users;
    oh.connected = [&p] { return p.core->session().connected.load(); };
    oh.connectionGeneration = [&p] { return p.core->session().connectGeneration; };
    oh.setMyName = [&p](const QByteArray &name) { setMyName(p, name); };
    oh.pop = [&p] { room::popOutAndBackIn(*p.steps, *p.roomChange); };
    oh.removeRoomImage = [&p, view] {
        p.pictures.roomImage = room::removedRoomImage(view->size(), QDir::currentPath());
        showRoomPictures(p);
    };
    oh.deleteRoomImage = [&p] { room::deleteRoomImage(p.loader->mediaFolder(), p.room.image(), p.chatLog); };
    oh.requestRedraw = [&p] { p.frame.requestRedraw(); };
    p.ownMenu = new room::OwnAvMenu(std::move(oh), view);
    p.ownMenu->setObjectName(QStringLiteral("PopupMenu2"));
}

void leftClick(ClientParts &p, room::RoomViewWidget *view, int x, int y, bool dragged)
{
    room::ClickState click;
    click.mx = x;
    click.my = y;
    click.spotEdgeDragged = dragged;
    click.viewWidth = view->width();
    click.viewHeight = view->height();
    click.myNameY = myNameY(p);
    click.mouseUser = p.mouseUser;
    if (p.mouseUser >= 0 && p.mouseUser <= p.users.lastUserIndex())
        click.mouseUserName = p.users[p.mouseUser].name;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    click.ctrl = mods & Qt::ControlModifier;
    click.alt = mods & Qt::AltModifier;
    room::ClickHooks h;
    h.sender = &p.core->connection();
    h.chat = &p.chatLog;
    h.connected = [&p] { return p.core->session().connected.load(); };
    h.roomScriptReady = [&p] { return p.core->session().roomScriptReady; };
    h.runRoomScript = [&p](int event, const QByteArray &a, const QByteArray &b) {
        p.scripts->runRoomScript(event, a, b, {});
    };
    h.setSpotState = [&p](int spot, int state) { p.spots->setSpotState(spot, state); };
    h.dispatchUrl = [&p](const QByteArray &link) { p.links->dispatchUrl(link); };
    h.randomBelow = randomBelow;
    h.requestRedraw = [&p] { p.frame.requestRedraw(); };
    h.takeDoor = [&p](int room) { room::takeDoor(*p.roomChange, room); };
    h.focusJoystick = [&p] {
        if (p.joystickGrid)
            p.joystickGrid->setFocus();
    };
    h.showWhisperStatus = [&p] { p.transferDisplay->setStatus(room::kWhisperStatusText); };
    h.showWhisperImage = [&p](bool shown) { showWhisperImage(p, shown); };
    h.labelBox = [&p](int label) { return labelBox(p, label); };
    room::leftButtonReleased(*p.steps, p.room, p.users, p.local, click, h);
}

void bindMouse(ClientParts &p, room::RoomViewWidget *view)
{
    QObject::connect(view, &room::RoomViewWidget::pressed, view,
                     [&p](int, int, Qt::MouseButton button, Qt::KeyboardModifiers) {
                         if (button == Qt::LeftButton)
                             p.pointer.mouseLeftDown = true;
                     });
    QObject::connect(view, &room::RoomViewWidget::moved, view, [&p, view](int x, int y) {
        if (p.pointer.mouseLeftDown && room::dragSpotEdges(p.room, p.spotEditor, x, y)) {
            p.pointer.spotEdgeDragged = true;
            p.frame.requestRedraw();
        }
        p.pointer.mouseX = x;
        p.pointer.mouseY = y;
        p.mouseUser = room::userUnderPointer(p.users, x, y);
        p.users.mouseUserIndex = p.mouseUser;
        const bool hand = p.mouseUser != -1 && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
        view->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    QObject::connect(view, &room::RoomViewWidget::left, view, [&p] { p.pointer.left(); });
    QObject::connect(view, &room::RoomViewWidget::released, view, [&p, view](int x, int y, Qt::MouseButton button) {
        const bool dragged = p.pointer.spotEdgeDragged;
        p.pointer.mouseLeftDown = false;
        p.pointer.spotEdgeDragged = false;
        if (button == Qt::RightButton)
            rightClick(p, view, x, y);
        if (button != Qt::LeftButton) {
            p.frame.requestRedraw();
            return;
        }
        leftClick(p, view, x, y, dragged);
    });
}

void bindKeys(ClientParts &p, QWidget *mainWindow, QLineEdit *edit)
{
    room::KeyboardHooks h;
    h.sender = &p.core->connection();
    h.chat = &p.chatLog;
    h.users = &p.users;
    h.connected = [&p] { return p.core->session().connected.load(); };
    h.roomScriptReady = [&p] { return p.core->session().roomScriptReady; };
    h.runRoomScript = [&p](int event, const QByteArray &a, const QByteArray &b) {
        p.scripts->runRoomScript(event, a, b, {});
    };
    h.escapePressed = [&p] { p.local.escapePressed = true; };
    h.chatInputFocusedWithText = [edit] { return edit->hasFocus() && !edit->text().isEmpty(); };
    h.requestRedraw = [&p] { p.frame.requestRedraw(); };
    h.myNameY = [&p] { return myNameY(p); };
    h.wearMacro = [&p](int n) {
        if (p.ownAv)
            p.ownAv->wearAvMacroSlot(n);
    };
    h.saveMacro = [&p](int n) {
        connection::RoomUsers &users = p.users;
        const connection::RoomUserRec *me =
            users.myUserIndex() <= users.lastUserIndex() ? users.at(users.myUserIndex()) : nullptr;
        if (me)
            room::saveCurrentAvAsMacro(*me, p.shell.avMacros, n);
    };
    h.flipAv = [&p] {
        if (p.ownMenu)
            p.ownMenu->trigger(QStringLiteral("FlipAV1"));
    };
    h.shortcut = [&p](room::Shortcut s) { shortcut(p, s); };
    p.keys = std::make_unique<room::KeyboardInput>(*p.steps, std::move(h));
    new WindowKeys(mainWindow, *p.keys); // owned by the window
}

// The key-capture button (JoystickGrid), the quick blobs button (MicroBlob) with its strip, and
// the paste and click of the chat line.
void bindControls(ClientParts &p, QWidget *controls, QLineEdit *edit1, QWidget *menuHost)
{
    p.controls = controls;
    QWidget *window = controls->window();
    // The key-capture button shows its lit picture while capturing, the dark one otherwise.
    auto showCapture = [&p] {
        if (auto *label = qobject_cast<QLabel *>(p.joystickGrid.data())) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setPixmap(QPixmap::fromImage(room::joystickPicture(p.keys && p.keys->keyCaptureOn)));
        } else if (p.joystickGrid) {
            p.joystickGrid->update();
        }
    };
    if (QWidget *grid = window->findChild<QWidget *>(QStringLiteral("JoystickGrid"))) {
        p.joystickGrid = grid;
        grid->setFocusPolicy(Qt::StrongFocus);
        showCapture();
        new ClickFilter(grid, [&p, showCapture](Qt::MouseButton) {
            if (p.keys)
                p.keys->keyCaptureOn = true;
            showCapture();
        });
    }
    new PasteAsOneLine(edit1);
    // A click into the chat line ends key capture.
    new ClickFilter(edit1, [&p, showCapture](Qt::MouseButton) {
        if (p.keys)
            p.keys->keyCaptureOn = false;
        showCapture();
    });
    QWidget *blobButton = window->findChild<QWidget *>(QStringLiteral("MicroBlob"));
    if (!blobButton)
        return;
    p.quickBlobs = std::make_unique<room::QuickBlobs>(QDir::current().filePath(QString::fromLatin1(names::kBlobsDir)));
    QPointer<QLineEdit> edit = edit1;
    p.blobsPanel = new room::QuickBlobsPanel(*p.quickBlobs, &p.chatLog, [edit](const QString &text) {
        if (edit)
            edit->setText(edit->text() + text);
    }, menuHost);
    p.blobsPanel->setObjectName(QStringLiteral("QuickBlobsPanel"));
    new ClickFilter(blobButton, [&p](Qt::MouseButton) {
        if (p.blobsPanel)
            p.blobsPanel->toggle(p.settings.checked(Setting::TextBoxOnTop) ? 20 : 648);
    });
}

} // namespace

void installChatLine(ClientParts &p)
{
    LineSender *sender = &p.core->connection();
    shell::ChatLineCommands::Hooks ch;
    ch.chat = &p.chatLog;
    ch.sender = sender;
    ch.users = &p.users;
    ch.requestRedraw = [&p] { p.frame.requestRedraw(); };
    ch.scrollLogToEnd = [&p] {
        if (p.logForm)
            p.logForm->scrollLogToEnd();
    };
    p.commands = std::make_unique<ViewChatLineCommands>(std::move(ch), p.frame);

    connection::SessionState &session = p.core->session();
    shell::ChatInput::Hooks ih;
    ih.sender = sender;
    ih.scripts = p.scripts.get();
    ih.commands = p.commands.get();
    ih.room = &p.room;
    ih.whispers = &p.local.whispers;
    ih.roomScriptReady = [&session] { return session.roomScriptReady; };
    ih.myName = [&session] { return session.myName; };
    ih.loadClientScript = [](const QByteArray &name) {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), name);
    };
    p.chatInput = std::make_unique<shell::ChatInput>(std::move(ih));
}

void attachRoomView(ClientParts &p)
{
    shell::ui::Form1 *form1 = p.windows->form1();
    auto *view = new room::RoomViewWidget(p.frame, form1->roomPanel());
    view->setObjectName(QStringLiteral("RoomView"));
    form1->addRoomView(view); // below the AV selector and the About box
    p.view = view;
    QLineEdit *edit = form1->edit1();

    makeMenus(p, view, edit);
    p.webViews->setArea(view->parentWidget());
    // MovieImage: hidden on the room panel until a movie plays.
    auto *movie = new room::ui::MovieWidget(view->parentWidget());
    movie->setObjectName(QStringLiteral("MovieImage"));
    movie->setGeometry(-1800, 0, room::kViewWidth, room::kViewHeight);
    movie->hide();
    p.movieImage = movie;
    bindMouse(p, view);
    bindKeys(p, form1, edit);
    // The quick blobs strip lies over the room panel, beside the menus' host.
    QWidget *host = view->parentWidget() ? view->parentWidget() : form1;
    bindControls(p, form1->controlsPanel(), edit, host);

    p.frame.hooks().repaint = [view] { view->update(); };
    p.frame.hooks().roomCount = [&p] { return p.presence->roomCount(); };
    p.frame.hooks().log = [&p](QByteArrayView line) { p.chatLog.addChatLine(line); };
    new ChatLineKeys(edit, *p.chatInput);
}

} // namespace qo::app
