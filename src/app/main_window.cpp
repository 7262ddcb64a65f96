// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in the running client: its timer drives the main tick, its small controls (tool
// band, caption strip, AV selector, upgrade icon) act on the families, the update check shows the
// upgrade icon, the chat log writer learns its debug copy and MP3 folders, and the close stops
// everything in order.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/main_window.h"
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
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "shell/ui/main_window_controls.h"
#include "shell/ui/picture_button.h"
#include "tools/ui/setup_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QUrl>

namespace qo::app {

namespace {

// The close: no reconnect notices, no script run, the reader let go; nothing waits for it.
void closing(ClientParts &p)
{
    p.core->session().shuttingDown = true;
    p.scripts->shutDown();
}

void bindChatLog(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    shell::ChatLogWriter::Hooks &h = p.chatLog.hooks();
    h.shuttingDown = &windows.state().shuttingDown;
    h.debugMode = [&p] { return p.settings.checked(Setting::RunInDebugMode); };
    h.debugLog = [&windows](const QByteArray &text) { windows.startupLog().debug(text); };
    h.playMp3s = [&p] { return p.settings.checked(Setting::PlayMP3S); };
    h.preservePlayingMp3s = [&p] { return p.settings.checked(Setting::PreservePlayingMP3s); };
    h.logSongInfo = [&p] { return p.settings.checked(Setting::LogSongInfo); };
    h.mp3Folders = [&windows] {
        QStringList folders;
        for (const QByteArray &f : windows.mp3Folders())
            folders << text::fromWire(f);
        return folders;
    };
    h.openSoundFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}


void bindMainControls(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    shell::ui::Form1 *form1 = windows.form1();
    shell::ui::MainWindowHooks h;
    h.chat = &p.chatLog;
    h.sender = &p.core->connection();
    h.room = &p.room;
    h.users = &p.users;
    h.whispers = &p.local.whispers;
    h.window = [&windows](const char *name) { return windows.window(name); };
    h.languageHint = [&windows](const QByteArray &key) {
        const shell::HintTexts *hints = windows.hintTexts();
        return hints ? hints->value(key) : QByteArray();
    };
    h.sendListRooms = [&p] { p.lists->sendListRooms(); };
    h.sendListUsers = [&p] { p.lists->sendListUsers(); };
    // Saved as setupqo.exe in AppDir and never started (the download completion says so).
    h.startInstallerDownload = [&p](const QUrl &url) {
        p.downloads->get(url, room::DownloadKind::Installer, room::kInstallerFile);
    };
    // My AV's menu items by name (FlipAV1, ZPlus1, Pop1...).
    h.ownAvItem = [&p](const char *item) {
        QMenu *menu = p.ownMenu ? p.ownMenu->menu() : nullptr;
        if (QAction *a = menu ? menu->findChild<QAction *>(QString::fromLatin1(item)) : nullptr)
            a->trigger();
    };
    h.clearSprite = [&p](int n) { scripting::clearSprite(*p.scriptServices, n); };
    h.textToSpeechOn = [&p] { return p.settings.checked(Setting::EnableTextToSpeech); };
    h.setTextToSpeech = [&p](bool on) { p.settings.setChecked(Setting::EnableTextToSpeech, on); };
    h.sendAvChange = [&p] { p.ownAv->sendAvChange(); };
    h.setPropsPanelTop = [&p](int top) { p.core->tick().state().propsPanelTop = top; };
    h.setRoomAvIndex = [&p](int index) { p.ownAv->roomAvIndex = index; };
    h.askText = [&p](const QByteArray &caption, const QByteArray &prompt) {
        return p.prompts().askText(caption, prompt, false);
    };
    p.mainControls = new shell::ui::MainWindowControls(*form1, std::move(h));
    if (auto *setup = qobject_cast<tools::ui::SetupForm *>(windows.setupForm())) {
        setup->programPath = windows.programPath();
        setup->chat = &p.chatLog;
    }
    shell::ui::MainWindowControls *controls = p.mainControls;

    // "Prop Off" in my AV's menu, "Change Name" in the user menu's staff tools.
    if (room::OwnAvMenu *own = p.ownMenu) {
        QAction *propOff = own->menu()->addAction(QStringLiteral("Prop Off"));
        propOff->setObjectName(QStringLiteral("PropOff1"));
        QObject::connect(propOff, &QAction::triggered, controls, [controls] { controls->propOff(); });
    }
    if (room::UserContextMenu *users = p.userMenu) {
        for (QMenu *sub : users->menu()->findChildren<QMenu *>()) {
            if (sub->title() != QLatin1String("User Tools"))
                continue;
            QAction *rename = sub->addAction(QStringLiteral("Change Name"));
            rename->setObjectName(QStringLiteral("ChangeName1"));
            QObject::connect(rename, &QAction::triggered, controls, [&p, controls] { controls->changeName(p.users.mouseUserIndex); });
            break;
        }
    }

    // After each tick: the AV selector where the tick's slide put it, showing the room's AVs.
    QObject::connect(form1, &shell::ui::Form1::tick, form1, [&p, form1] {
        const int top = p.core->tick().state().propsPanelTop;
        QWidget *panel = form1->propsPanel();
        if (panel->y() != top)
            panel->move(panel->x(), top);
        if (top == shell::kPropsPanelHidden)
            return;
        panel->raise();
        const QImage &strip = p.pictures.propsStrip;
        shell::ui::PictureButton *image = form1->propsImage();
        if (!strip.isNull() && image->property("stripKey").toLongLong() != strip.cacheKey()) {
            image->setPixmap(QPixmap::fromImage(strip));
            image->setProperty("stripKey", strip.cacheKey());
        }
    });
}

} // namespace

void startUpdateCheck(ClientParts &p)
{
    if (!p.mainControls)
        return;
    shell::ui::Form1 *form1 = p.windows->form1();
    auto *network = new QNetworkAccessManager(form1);
    shell::ui::MainWindowControls *controls = p.mainControls;
    auto *check = new room::UpdateCheck(
        &p.chatLog, p.windows->state().clientVersionNumber,
        [form1, controls] {
            if (QWidget *icon = form1->control<QWidget>("Toolbandu")) {
                icon->setEnabled(true);
                icon->show();
            }
            controls->upgradeBlink = true;
        },
        network, form1);
    QObject::connect(check, &room::UpdateCheck::done, check, [check, network] {
        check->deleteLater();
        network->deleteLater();
    });
    check->start(text::fromWire(p.settings.text(Setting::UpdateServerEdit)));
}

void attachMainWindow(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    shell::ui::Form1 *form1 = windows.form1();
    bindChatLog(p);

    // Shutdown: the close handler sets the flags first, before its own steps (its sign-off still
    // goes out on the open connection); the application's end closes the socket.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form1, [&p] {
        closing(p);
        p.core->connection().shutdown();
    });
    std::function<void()> close = form1->closeHandler;
    form1->closeHandler = [&p, close] {
        closing(p);
        if (close)
            close();
    };
    QObject::connect(form1, &shell::ui::Form1::tick, form1, [&p, &windows] {
        // The show sequence's parental lock gates the tick.
        shell::TickState &t = p.core->tick().state();
        t.mainWindowUnlocked = windows.state().mainWindowUnlocked;
        t.parentalLockFailed = windows.state().parentalLockFailed;
        if (p.avStrip)
            p.avStrip->setShown(p.room.avCount() > 0);
        if (t.rerequestFile.isEmpty())
            t.rerequestFile = p.downloads->takeRerequest().value_or(QByteArray());
        p.core->tick().tick();
    });
    bindMainControls(p);
}

} // namespace qo::app
