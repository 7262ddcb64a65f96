// SPDX-License-Identifier: GPL-3.0-or-later
// The connection core inside the running client.
#include "tools/ui/connection_wiring.h"

#include "common/text_codec.h"
#include "connection/server_link.h"
#include "shell/settings_store.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "shell/ui/log_form.h"
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/connect_binding.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>

namespace qo::tools::ui {

ConnectionWiring::ConnectionWiring()
{
    shell::TickHooks tickHooks;
    tickHooks.messageBox = [](const QString &text) { QMessageBox::information(nullptr, QStringLiteral("Qo"), text); };
    tickHooks.showConnectWindow = [this] {
        if (QWidget *w = m_windows ? m_windows->window("ConnectForm") : nullptr)
            w->show();
    };
    tickHooks.resetForConnect = [this] {
        // Of the connect step's resets, the staff dialog's fields: a new server gets no old answer.
        if (QWidget *w = m_windows ? m_windows->window("AUthenticateForm") : nullptr) {
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                e->clear();
        }
    };
    tickHooks.setInterval = [this](int ms) {
        if (m_windows)
            m_windows->setTimerInterval(ms);
    };
    m_core = std::make_unique<shell::ClientCore>(shell::ClientCore::Parts{&m_chat, &m_users, nullptr, nullptr, {}, {}},
                                                 m_settings, shell::ClientIdentity::fromMachine(), std::move(tickHooks));
}

ConnectionWiring::~ConnectionWiring() = default;

void ConnectionWiring::syncSettings()
{
    if (!m_windows)
        return;
    const shell::SettingsStore &s = m_windows->store();
    auto on = [&s](const char *name) { return s.has(name) && s.checked(name); };
    m_settings.runInDebugMode = on("RunInDebugMode");
    m_settings.whisperModeInTextBox = on("WhisperModeInTextBox");
    m_settings.autoReconnect = on("AutoReconnect");
    m_settings.popInEffect = on("PopInEffect");
    m_settings.timeStampLog = on("TimeStampLog");
    m_settings.checkForUpdates = on("CheckForUpdates");
    m_settings.enableWebSpots = on("EnableWebSpots");
    m_settings.monitorWinamp = on("MonitorWinamp");
    m_settings.timerDebugMode = on("TimerDebugMode");
    m_settings.autoSynch = on("AutoSynch");
    m_settings.arrivalAvMacro = s.has("ArrivalAVMacro") ? s.text("ArrivalAVMacro") : QByteArray();
    // The show sequence's parental lock gates the tick.
    shell::TickState &t = m_core->tick().state();
    t.mainWindowUnlocked = m_windows->state().mainWindowUnlocked;
    t.parentalLockFailed = m_windows->state().parentalLockFailed;
}

void ConnectionWiring::attach(shell::ui::ClientWindows &windows)
{
    m_windows = &windows;
    m_chat.target = windows.logForm();
    m_core->session().myName = windows.state().configRec.userName();

    m_secrets = platform::makeDefaultSecretStore(QDir::current().filePath(QString::fromLatin1(platform::kSecretsFile)));
    m_favourites = std::make_unique<shell::FavouritesFile>();
    ConnectHooks hooks;
    hooks.chat = &m_chat;
    hooks.sender = &m_core->connection();
    hooks.isOpen = [this] { return m_core->connection().isOpen(); };
    hooks.closeConnection = [this] { m_core->connection().disconnect(); };
    QWidget *connectForm = windows.window("ConnectForm");
    hooks.hideWindow = [connectForm] {
        if (connectForm)
            connectForm->hide();
    };
    m_connect = std::make_unique<ConnectModel>(m_core->session(), windows.state().configRec, *m_favourites, *m_secrets,
                                               std::move(hooks));
    m_connect->fields.name = windows.state().configRec.userName();
    if (connectForm)
        new ConnectBinding(connectForm, *m_connect); // owned by the window

    if (QWidget *staff = windows.window("AUthenticateForm")) {
        AuthenticateBinding::Hooks h;
        h.challenge = [this] { return m_core->session().authChallenge; };
        h.badge = [&windows] { return windows.state().myBadge; };
        h.answerCipher = &windows.babylon4();
        h.sender = &m_core->connection();
        h.connected = [this] { return m_core->session().connected.load(); };
        h.chat = &m_chat;
        shell::ui::Form1 *main = windows.form1();
        h.focusMainWindow = [main] {
            if (main)
                main->activateWindow();
        };
        new AuthenticateBinding(staff, std::move(h));
    }

    // Shutdown: no reconnect notices, the reader let go, the socket closed; nothing waits for it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] {
        m_core->session().shuttingDown = true;
        m_core->connection().shutdown();
    });

    if (shell::ui::Form1 *form1 = windows.form1()) {
        QObject::connect(form1, &shell::ui::Form1::tick, form1, [this] {
            syncSettings();
            m_core->tick().tick();
        });
    }
}

void ConnectionWiring::dispatchUrl(QByteArrayView url)
{
    if (connection::serverLinkTarget(url)) {
        connection::ServerLinkHooks hooks;
        hooks.passwordForHost = [this](const QByteArray &host) -> QByteArray {
            // The saved favourite of that host, or no password at all.
            if (!m_favourites || !m_secrets)
                return {};
            const auto list = m_favourites->list();
            if (!list)
                return {};
            for (const shell::ServerFavorite &f : *list) {
                if (f.server().toLower() == host)
                    return f.password(*m_secrets);
            }
            return {};
        };
        m_core->followServerLink(url, hooks);
        return;
    }
    if (roomLinks)
        roomLinks->dispatchUrl(url);
}

} // namespace qo::tools::ui
