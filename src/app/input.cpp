// SPDX-License-Identifier: GPL-3.0-or-later
// Input in the running client: the room view widget and its mouse (spot clicks, doors, the user
// menus), the keyboard of the whole main window, the chat line with its commands, input history
// and paste, and the small controls beside it (key capture, quick blobs). What they reach of the
// windows is InputWindows.
#include "app/client_parts.h"
#include "app/command_desktop_control.h"
#include "app/command_families_control.h"
#include "app/input_windows.h"
#include "app/install.h"
#include "app/own_avatar_control.h"
#include "app/room_view_control.h"
#include "app/room_web_views.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "room/key_codes.h"
#include "room/keyboard_input.h"
#include "room/media_player.h"
#include "room/own_av.h"
#include "room/quick_blobs.h"
#include "room/step_sequencer.h"
#include "room/ui/own_av_menu.h"
#include "room/ui/quick_blobs_panel.h"
#include "room/ui/movie_widget.h"
#include "room/ui/room_view_widget.h"
#include "room/ui/user_context_menu.h"
#include "scripting/host_services.h"
#include "shell/chat_input.h"
#include "shell/commands/av_commands.h"
#include "shell/commands/help_commands.h"
#include "shell/commands/misc_commands.h"
#include "shell/commands/script_commands.h"
#include "scripting/text_commands.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace qo::app {

namespace {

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

// Sees the key events of every widget of one window before the widget does. A key event that no
// one accepts is handed by Qt from the widget it was sent to up to each parent in turn, and an
// application filter sees every one of those deliveries: only the first acts, so one key press is
// one action however deep the focused widget sits.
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
        if (handedUp(event, widget))
            return false;
        const bool consumed = handle(static_cast<QKeyEvent *>(event));
        remember(event, widget); // a key event sent while handling this one had its own chain
        return consumed;
    }

private:
    bool handle(QKeyEvent *key)
    {
        if (key->type() == QEvent::KeyRelease) {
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

    // True when `event` is the one last seen, now delivered to the parent of the widget it was last
    // delivered to.
    bool handedUp(const QEvent *event, QWidget *widget)
    {
        const bool up = event == m_lastEvent && event->type() == m_lastType && m_lastWidget
                        && m_lastWidget->parentWidget() == widget;
        remember(event, widget);
        return up;
    }
    void remember(const QEvent *event, QWidget *widget)
    {
        m_lastEvent = event;
        m_lastType = event->type();
        m_lastWidget = widget;
    }

    QWidget *m_window;
    room::KeyboardInput &m_keys;
    const QEvent *m_lastEvent = nullptr; // compared, never dereferenced
    QEvent::Type m_lastType = QEvent::None;
    QPointer<QWidget> m_lastWidget;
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

// My own AV has its own menu; everyone else gets the user menu.
void rightClick(ClientParts &p, room::RoomViewWidget *view, int x, int y)
{
    const QPoint at = view->mapToGlobal(QPoint(x, y));
    const int user = p.users.mouseUserIndex;
    if (user != -1 && user == p.users.myUserIndex())
        p.ownMenu->popup(at);
    else if (user != -1)
        p.userMenu->popup(user, at);
}

void makeMenus(ClientParts &p, room::RoomViewWidget *view)
{
    InputWindows &w = *p.inputWindows;
    p.userMenu = new room::UserContextMenu(*p.context, *p.roomView, p.prompts(), *p.steps, w, w, w, *p.scriptServices,
                                           view);
    p.userMenu->setObjectName(QStringLiteral("PopupMenu1"));
    p.ownMenu = new room::OwnAvMenu(*p.context, *p.roomView, p.prompts(), *p.ownAvatar, w, w, *p.steps, *p.roomChange,
                                    view);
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
    const int user = p.users.mouseUserIndex;
    click.mouseUser = user;
    if (user >= 0 && user <= p.users.lastUserIndex())
        click.mouseUserName = p.users[user].name;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    click.ctrl = mods & Qt::ControlModifier;
    click.alt = mods & Qt::AltModifier;
    p.mouse->leftButtonReleased(click);
}

void bindMouse(ClientParts &p, room::RoomViewWidget *view)
{
    QObject::connect(view, &room::RoomViewWidget::pressed, view,
                     [&p](int, int, Qt::MouseButton button, Qt::KeyboardModifiers) {
                         if (button == Qt::LeftButton)
                             p.pointer.mouseLeftDown = true;
                     });
    QObject::connect(view, &room::RoomViewWidget::moved, view, [&p, view](int x, int y) {
        if (p.pointer.mouseLeftDown && room::dragSpotEdges(p.room, &p.roomEditor, x, y)) {
            p.pointer.spotEdgeDragged = true;
            p.frame.requestRedraw();
        }
        p.pointer.mouseX = x;
        p.pointer.mouseY = y;
        p.users.mouseUserIndex = room::userUnderPointer(p.users, x, y);
        const bool hand =
            p.users.mouseUserIndex != -1 && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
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

void bindKeys(ClientParts &p, QWidget *mainWindow)
{
    InputWindows &w = *p.inputWindows;
    p.keys = std::make_unique<room::KeyboardInput>(*p.context, *p.steps, p.scriptServices->keys, *p.ownAv, w, w, w,
                                                   *p.roomView);
    new WindowKeys(mainWindow, *p.keys); // owned by the window
}

// The key-capture button (JoystickGrid), the quick blobs button (MicroBlob) with its strip, and
// the paste and click of the chat line.
void bindControls(ClientParts &p, shell::ui::MainWindow &form1, QWidget *menuHost)
{
    QLabel *grid = form1.joystickGrid();
    // The key-capture button shows its lit picture while capturing, the dark one otherwise.
    auto showCapture = [&p, grid] {
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->setPixmap(QPixmap::fromImage(room::joystickPicture(p.keys->keyCaptureOn)));
    };
    grid->setFocusPolicy(Qt::StrongFocus);
    showCapture();
    new ClickFilter(grid, [&p, showCapture](Qt::MouseButton) {
        p.keys->keyCaptureOn = true;
        showCapture();
    });
    QLineEdit *edit1 = form1.chatLine();
    new PasteAsOneLine(edit1);
    // A click into the chat line ends key capture.
    new ClickFilter(edit1, [&p, showCapture](Qt::MouseButton) {
        p.keys->keyCaptureOn = false;
        showCapture();
    });
    p.quickBlobs = std::make_unique<room::QuickBlobs>(QDir::current().filePath(QString::fromLatin1(names::kBlobsDir)));
    p.blobsPanel = new room::QuickBlobsPanel(*p.quickBlobs, p.chatLog, *p.inputWindows, menuHost);
    p.blobsPanel->setObjectName(QStringLiteral("QuickBlobsPanel"));
    new ClickFilter(form1.microBlob(), [&p](Qt::MouseButton) {
        if (p.blobsPanel)
            p.blobsPanel->toggle(p.settings.checked(Setting::TextBoxOnTop) ? 20 : 648);
    });
}

} // namespace

void installChatLine(ClientParts &p)
{
    p.inputWindows = std::make_unique<InputWindows>(p);
    InputWindows &w = *p.inputWindows;
    p.commandDesktop = std::make_unique<CommandDesktopControl>();
    p.commandContext = std::make_unique<shell::CommandContext>(
        shell::CommandContext{*p.context, p.prompts(), *p.commandDesktop});
    installCommandFamilies(p);
    installEverydayCommands(p);
    const scripting::CommandFamilies families{*p.miscCommands,   *p.scriptCommands, *p.setPositionCommands,
                                              *p.goCommands,     *p.helpCommands,   *p.debugCommands,
                                              *p.staffCommands,  *p.avCommands};
    p.commands = std::make_unique<shell::ChatLineCommands>(families, *p.commandWaits, *p.context, *p.roomView,
                                                           *p.ownAvatar, w, *p.scriptServices);
    p.chatInput = std::make_unique<shell::ChatInput>(*p.context, *p.commands, w, w);
}

void attachRoomView(ClientParts &p)
{
    shell::ui::MainWindow *form1 = p.windows->mainWindow();
    auto *view = new room::RoomViewWidget(p.frame, form1->roomPanel());
    view->setObjectName(QStringLiteral("RoomView"));
    form1->addRoomView(view); // below the AV selector and the About box
    p.view = view;

    makeMenus(p, view);
    p.webViews->setArea(view->parentWidget());
    // MovieImage: hidden on the room panel until a movie plays.
    auto *movie = new room::ui::MovieWidget(view->parentWidget());
    movie->setObjectName(QStringLiteral("MovieImage"));
    movie->setGeometry(-1800, 0, room::kViewWidth, room::kViewHeight);
    movie->hide();
    p.movieImage = movie;
    InputWindows &w = *p.inputWindows;
    p.mouse = std::make_unique<room::MouseInput>(*p.context, *p.steps, *p.roomChange, w, w, *p.roomView);
    bindMouse(p, view);
    bindKeys(p, form1);
    // The quick blobs strip lies over the room panel, beside the menus' host.
    QWidget *host = view->parentWidget() ? view->parentWidget() : form1;
    bindControls(p, *form1, host);
    new ChatLineKeys(form1->chatLine(), *p.chatInput);
}

} // namespace qo::app
