// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in the running client: its timer drives the main tick, its small controls (tool
// band, caption strip, AV selector, upgrade icon) act on the families, the update check shows the
// upgrade icon, and the close stops everything in order.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/main_window.h"
#include "app/not_available.h"
#include "app/own_avatar_control.h"
#include "app/link_router.h"
#include "app/shell_hosts.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "room/http_downloads.h"
#include "room/own_av.h"
#include "room/ui/own_av_menu.h"
#include "room/ui/room_av_strip.h"
#include "room/ui/user_context_menu.h"
#include "room/update_check.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "scripting/sprite_routines.h"
#include "shell/client_core.h"
#include "shell/main_controls.h"
#include "shell/show_sequence.h"
#include "shell/shutdown_sequence.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/log_window.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/tool_form_shells.h"
#include "avatars/ui/av_importer_form.h"
#include "avatars/ui/props_form.h"
#include "connection/client_context.h"
#include "shell/ui/interface_colors.h"
#include "shell/ui/sounds_form.h"
#include "shell/ui/setup_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/main_window_controls.h"
#include "shell/ui/picture_button.h"
#include "tools/ui/setup_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QToolTip>
#include <QAbstractButton>
#include <QUrl>

namespace qo::app {

namespace {

// The close: no reconnect notices, no script run, the reader let go; nothing waits for it.
void closing(ClientParts &p)
{
    // Both the close handler and aboutToQuit come through here, so one exit can run these two
    // lines twice; whatever is added must bear being repeated. The flag goes up before the scripts
    // stop, so nothing that happens while they stop finds a session that still looks open.
    p.core->session().shuttingDown = true;
    p.scripts->shutDown();
}

// The main window's controls' reach into the tool windows and the families.
class MainWindowActionsImpl final : public shell::ui::MainWindowActions {
public:
    explicit MainWindowActionsImpl(ClientParts &p) : m_parts(p) {}

    void showWindow(shell::ui::ToolWindow window) override
    {
        // toolWindow() gives null for a value outside its list, and then nothing happens. The
        // raise is needed because show() alone does not bring an already visible window to the
        // front.
        if (QWidget *w = toolWindow(window)) {
            w->show();
            w->raise();
        }
    }
    void toggleLogWindow() override
    {
        QWidget *log = m_parts.windows->logForm();
        log->setVisible(!log->isVisible());
    }
    // Turns the sounds window into the MP3 list without showing it; that takes a separate
    // showWindow call.
    void showMp3List() override
    {
        QWidget *sounds = m_parts.windows->soundsForm();
        sounds->setWindowTitle(QStringLiteral("MP3s List"));
        for (const char *panel : {"WavsPanel", "MidisPanel", "RadioPanel", "Mp3sPanel"}) {
            // The choice of panel is made by position alone: Mp3sPanel goes to x 0 and the other
            // three to x -800, past the left edge, each keeping its own y. A WavsPanel at (0, 40)
            // ends at (-800, 40). A panel not found by its object name is skipped.
            if (QWidget *w = sounds->findChild<QWidget *>(QString::fromLatin1(panel)))
                w->move(qstrcmp(panel, "Mp3sPanel") == 0 ? 0 : -800, w->y());
        }
    }
    void refreshDirectory() override
    {
        // The button is looked up by object name, so renaming it in the connect window breaks this
        // without a compile error; the "not available" line is then the only sign.
        auto *refresh = m_parts.windows->connectForm()->findChild<QAbstractButton *>(QStringLiteral("RefreshDirectory"));
        if (!refresh) {
            notAvailable(m_parts, "the server directory");
            return;
        }
        // click() does nothing on a disabled button, so it is enabled first. Clicking takes the
        // same path as the user's own press.
        refresh->setEnabled(true);
        refresh->click();
    }
    void sendListRooms() override { m_parts.lists->sendListRooms(); }
    void sendListUsers() override { m_parts.lists->sendListUsers(); }
    // Saved as setupqo.exe in AppDir and never started (the download completion says so).
    void startInstallerDownload(const QUrl &url) override
    {
        m_parts.downloads->get(url, room::DownloadKind::Installer, room::kInstallerFile);
    }
    void ownAvCommand(shell::ui::OwnAvCommand command) override
    {
        using C = shell::ui::OwnAvCommand;
        // Pop1 is the fallback of the chain, not a match: a value added to OwnAvCommand without
        // its own branch here would trigger Pop1.
        const char *item = command == C::Flip         ? "FlipAV1"
                           : command == C::UpsideDown ? "UpsideDownAV1"
                           : command == C::Small      ? "SmallAV1"
                           : command == C::ZPlus      ? "ZPlus1"
                           : command == C::ZMinus     ? "ZMinus1"
                                                      : "Pop1";
        if (m_parts.ownMenu)
            m_parts.ownMenu->trigger(QString::fromLatin1(item));
    }
    void clearSprite(int sprite) override { scripting::clearSprite(*m_parts.scriptServices, sprite); }
    // Only stores the wanted position. The panel itself moves in the tick handler of
    // bindMainControls, after the next tick.
    void setPropsPanelTop(int top) override { m_parts.core->tick().state().propsPanelTop = top; }
    void setRoomAvIndex(int index) override
    {
        if (m_parts.ownAv)
            m_parts.ownAv->roomAvIndex = index;
    }
    QByteArray languageHint(const QByteArray &key) const override
    {
        // The show sequence is made in bindShowAndClose, so before that there are no texts to look
        // in. An unknown key also gives an empty hint.
        return m_parts.show ? m_parts.show->hintTexts().value(key) : QByteArray();
    }
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
    void showHint(const QPoint &globalPos, const QString &text, QWidget *control) override
    {
        // An empty text hides a tip that is already on screen, as QToolTip defines it.
        QToolTip::showText(globalPos, text, control);
    }

private:
    QWidget *toolWindow(shell::ui::ToolWindow window) const
    {
        shell::ui::ClientWindows &w = *m_parts.windows;
        using T = shell::ui::ToolWindow;
        // There is no default case, so the compiler can warn when a ToolWindow value is added and
        // not handled. The null after the switch covers a value outside the enumeration.
        switch (window) {
        case T::Connect: return w.connectForm();
        case T::Setup: return w.setupForm();
        case T::UserList: return w.userListForm();
        case T::RoomList: return w.roomListForm();
        case T::Props: return w.propsForm();
        case T::Sounds: return w.soundsForm();
        case T::AvImporter: return w.avImporterForm();
        }
        return nullptr;
    }

    // Borrowed, not owned: the parts hold this object through mainActions, so they must stay in
    // place as long as it does.
    ClientParts &m_parts;
};

// Builds the controls of the main window and hangs two extra menu items and the AV selector on
// them. The windows, the context and the own avatar control must exist by now, since they are
// dereferenced unchecked; the two menus may be missing.
void bindMainControls(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    shell::ui::MainWindow *form1 = windows.mainWindow();
    // Made before the controls, which take a reference to it.
    p.mainActions = std::make_unique<MainWindowActionsImpl>(p);
    p.mainControls = new shell::ui::MainWindowControls(*form1, *p.context, p.settings, *p.ownAvatar, p.prompts(),
                                                       *p.mainActions);
    shell::ui::MainWindowControls *controls = p.mainControls;

    // "Prop Off" in my AV's menu, "Change Name" in the user menu's staff tools.
    if (room::OwnAvMenu *own = p.ownMenu) {
        QAction *propOff = own->menu()->addAction(QStringLiteral("Prop Off"));
        propOff->setObjectName(QStringLiteral("PropOff1"));
        // The controls are the connection's context object, so the menu item loses its effect when
        // they are destroyed instead of calling a dead pointer.
        QObject::connect(propOff, &QAction::triggered, controls, [controls] { controls->propOff(); });
    }
    if (room::UserContextMenu *users = p.userMenu) {
        // The submenu is found by its visible title, so that text must stay the same as where the
        // menu is built. The break after the first match keeps the item from being added twice;
        // without a match it is not added at all.
        for (QMenu *sub : users->menu()->findChildren<QMenu *>()) {
            if (sub->title() != QLatin1String("User Tools"))
                continue;
            QAction *rename = sub->addAction(QStringLiteral("Change Name"));
            rename->setObjectName(QStringLiteral("ChangeName1"));
            // The user index is read when the item is chosen, not when it is bound, so the rename
            // goes to the user the menu was opened on.
            QObject::connect(rename, &QAction::triggered, controls, [&p, controls] { controls->changeName(p.users.mouseUserIndex); });
            break;
        }
    }

    // After each tick: the AV selector where the tick's slide put it, showing the room's AVs.
    QObject::connect(form1, &shell::ui::MainWindow::tick, form1, [&p, form1] {
        // propsPanelTop is the one place the position is kept; the widget follows it. The
        // comparison avoids a move on each tick while the panel rests.
        const int top = p.core->tick().state().propsPanelTop;
        QWidget *panel = form1->propsPanel();
        if (panel->y() != top)
            panel->move(panel->x(), top);
        // Checked after the move, so the panel still gets to its hidden position, while raising it
        // and refreshing its picture are skipped there.
        if (top == shell::kPropsPanelHidden)
            return;
        // Repeated on each tick outside the hidden position, so a sibling widget raised in between
        // does not stay on top of the selector.
        panel->raise();
        const QImage &strip = p.pictures.propsStrip;
        shell::ui::PictureButton *image = form1->propsImage();
        // The image's cache key changes when its content does, so the conversion to a pixmap runs
        // once for each new strip and not on each tick. Before the first picture the property is
        // unset and reads as 0.
        if (!strip.isNull() && image->property("stripKey").toLongLong() != strip.cacheKey()) {
            image->setPixmap(QPixmap::fromImage(strip));
            image->setProperty("stripKey", strip.cacheKey());
        }
    });
}

} // namespace

// Needs the controls made by bindMainControls and returns quietly without them. Each call builds
// its own check and network manager, which remove themselves when the check is done.
void startUpdateCheck(ClientParts &p)
{
    if (!p.mainControls)
        return;
    shell::ui::MainWindow *form1 = p.windows->mainWindow();
    // The window is the parent, so the manager is freed with it if the check never gets to its
    // end.
    auto *network = new QNetworkAccessManager(form1);
    shell::ui::MainWindowControls *controls = p.mainControls;
    auto *check = new room::UpdateCheck(&p.chatLog, p.shell.clientVersionNumber, network, form1);
    QObject::connect(check, &room::UpdateCheck::upgradeAvailable, form1, [form1, controls] {
        form1->upgradeButton()->setEnabled(true);
        form1->upgradeButton()->show();
        // The blink goes on until the flag is cleared, as MiscCommandsControl::clearUpgradeOffer
        // does; the icon's visibility is separate.
        controls->upgradeBlink = true;
    });
    // The check is still emitting this signal when the handler runs, so both objects are deleted
    // later, from the event loop, and not on the spot.
    QObject::connect(check, &room::UpdateCheck::done, check, [check, network] {
        check->deleteLater();
        network->deleteLater();
    });
    // Started last, so a result that came at once would still find its handlers connected.
    check->start(text::fromWire(p.settings.text(Setting::UpdateServerEdit)));
}

// The settings window's requests of the other windows.
void bindSetupWindow(ClientParts &p)
{
    shell::ui::SetupWindow *setup = p.windows->setupForm();
    shell::ui::MainWindow *main = p.windows->mainWindow();
    ShellHosts &hosts = *p.hosts;
    // These connections use the main window as context, so they end when either window is
    // destroyed. The hosts and the parts are captured by reference and must outlive both.
    QObject::connect(setup, &shell::ui::SetupWindow::timerIntervalChanged, main,
                     [&hosts](int ms) { hosts.setTimerInterval(ms); });
    QObject::connect(setup, &shell::ui::SetupWindow::taskButtonsChanged, main, [&hosts] { hosts.updateTaskButtons(); });
    QObject::connect(setup, &shell::ui::SetupWindow::applyColorSchemeRequested, main,
                     [&hosts] { hosts.applyColorScheme(); });
    QObject::connect(setup, &shell::ui::SetupWindow::chatPositionChanged, main,
                     [&hosts](int controlsTop, int roomTop) { hosts.placeChatPanels(controlsTop, roomTop); });
    QObject::connect(setup, &shell::ui::SetupWindow::propsHeightRequested, main, [&p, &hosts](bool tall) {
        hosts.setPropsWindowHeight(tall ? p.shell.propsFormTallHeight : p.shell.propsFormShortHeight);
    });
    QObject::connect(setup, &shell::ui::SetupWindow::ttsAliasesLoaded, main, [&p] { p.shell.ttsAliasesLoaded = true; });
    QObject::connect(setup, &shell::ui::SetupWindow::interfaceColorsChosen, main,
                     [&p, main](const QColor &back, const QColor &text) {
                         shell::ui::setInterfaceColors(p.shell.configRec, main, p.windows->soundsForm(), back, text);
                     });
    QObject::connect(setup, &shell::ui::SetupWindow::floatLogChanged, main, [&p](bool stayOnTop) {
        QWidget *log = p.windows->logForm();
        // With a separate log window the stay-on-top choice is not applied to it.
        if (p.shell.logWindowSeparate)
            return;
        // Changing a window flag makes Qt hide the widget, so its visibility is noted first and a
        // shown log is shown again afterwards. A hidden log stays hidden.
        const bool shown = log->isVisible();
        log->setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
        if (shown)
            log->show();
    });
    // The cast gives null when the settings window is not the full SetupForm, and then these two
    // fields have nowhere to go. The chat log is lent as a pointer, not handed over.
    if (auto *form = qobject_cast<tools::ui::SetupForm *>(setup)) {
        form->programPath = p.options.programPath;
        form->chat = &p.chatLog;
    }
}

// The show and the close run the shell's sequences over the hosts; a second start's link arrives
// through the hand-off socket.
void bindShowAndClose(ClientParts &p)
{
    shell::ui::MainWindow *main = p.windows->mainWindow();
    p.show = std::make_unique<shell::ShowSequence>(p.shell, p.settings, p.startupLog, p.chatLog, *p.hosts);
    p.shutdown = std::make_unique<shell::ShutdownSequence>(p.shell, p.settings, p.shutdownLog, p.core->connection(),
                                                          *p.hosts, p.exit());
    // The question reaches the user only through this callback; mayClose decides from the settings
    // whether to call it.
    main->closeQuery = [&p] {
        return shell::mayClose(p.settings,
                               [&p](const QByteArray &question) { return p.prompts().askYesNo(text::fromWire(question)); });
    };
    main->closeHandler = [&p] {
        // Comes before the sequence, so the shutdown runs with the session already marked and the
        // scripts stopped.
        closing(p);
        p.shutdown->run();
    };
    main->laterShow = [&p] { p.show->run(p.options.parameters); };
    QObject::connect(&main->instanceServer(), &platform::InstanceServer::textReceived, main, [&p](const QByteArray &text) {
        // A link that arrives while the message map is not open is dropped, not queued.
        if (p.shell.messageMapOpen)
            p.links->dispatchUrl(shell::withoutTrailingSlash(text));
    });
    QObject::connect(main, &shell::ui::MainWindow::captionButtonClicked, main, [&p](const QByteArray &name) {
        if (name == "JvCaptionButtonSetup") {
            p.windows->setupForm()->show();
            p.windows->setupForm()->raise();
        }
    });
}

// Joins the main window to the rest of the client. The windows, the core and the hosts must be in
// place before it is called.
void attachMainWindow(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    shell::ui::MainWindow *form1 = windows.mainWindow();
    bindSetupWindow(p);
    bindShowAndClose(p);

    // Shutdown: the application's end closes the socket; nothing waits for it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form1, [&p] {
        // Covers an exit that does not pass through the window's close handler.
        closing(p);
        p.core->connection().shutdown();
    });
    QObject::connect(form1, &shell::ui::MainWindow::tick, form1, [&p] {
        shell::TickState &t = p.core->tick().state();
        // Set again on each tick from the room's present AV count, so the strip comes and goes as
        // rooms change without a call from the room code.
        if (p.avStrip)
            p.avStrip->setShown(p.room.avCount() > 0);
        // A new file name is taken only when the slot is empty, so a request still waiting is not
        // overwritten. It is taken before the core's tick, so that same tick can act on it.
        if (t.rerequestFile.isEmpty())
            t.rerequestFile = p.downloads->takeRerequest().value_or(QByteArray());
        p.core->tick().tick();
    });
    // Must stay after the tick connection above. Qt runs direct slots in the order they were
    // connected, so the AV selector reads the position that this tick has just set.
    bindMainControls(p);
}

} // namespace qo::app
