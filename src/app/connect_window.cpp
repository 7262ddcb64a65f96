// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window in the running client: its favourites model over the session, the secret
// store and "Qochat.cfg", bound to the window's controls.
#include "app/client_parts.h"
#include "app/connect_window_control.h"
#include "app/install.h"
#include "app/room_media_control.h"
#include "app/room_view_control.h"
#include "connection/client_context.h"
#include "platform/secret_store.h"
#include "shell/client_core.h"
#include "shell/favourites_file.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "tools/connect_model.h"
#include "tools/ui/connect_binding.h"
#include "tools/ui/directory_binding.h"
#include "app/link_router.h"
#include "shell/ui/main_window.h"

#include <QLineEdit>

#include <QDir>

namespace qo::app {

bool ConnectWindowControl::connectionOpen() const
{
    return m_parts.core->connection().isOpen();
}

void ConnectWindowControl::closeConnection()
{
    m_parts.core->connection().disconnect();
}

QList<std::pair<QByteArray, QByteArray>> ConnectWindowControl::foundServers()
{
    QList<std::pair<QByteArray, QByteArray>> rows;
    if (!m_parts.directory)
        return rows;
    for (const tools::DirRow &row : m_parts.directory->found())
        rows.append({row[tools::DirName], row[tools::DirAddress]});
    return rows;
}

bool ConnectWindowControl::startedWithArgument() const
{
    return !m_parts.options.parameters.isEmpty();
}

void ConnectWindowControl::leaveForChat()
{
    m_parts.windows->connectForm()->hide();
    if (QLineEdit *chat = m_parts.windows->mainWindow()->chatLine())
        chat->setFocus();
}

void attachConnectWindow(ClientParts &p)
{
    shell::ui::ClientWindows &windows = *p.windows;
    // The own configuration is the connection data until the connect window or a link changes it.
    connection::SessionState &session = p.core->session();
    session.signOnName = p.shell.configRec.userName();
    session.serverAddress = p.shell.configRec.server();
    session.serverPortText = QByteArray::number(p.shell.configRec.chatPort());
    session.mediaPortText = QByteArray::number(p.shell.configRec.mediaServerPort());

    // The saved passwords of the favourites, for the connect window and server links.
    if (p.options.secrets) {
        p.secrets = p.options.secrets;
    } else {
        p.ownSecrets =
            platform::makeDefaultSecretStore(QDir::current().filePath(QString::fromLatin1(platform::kSecretsFile)));
        p.secrets = p.ownSecrets.get();
    }
    p.favourites = std::make_unique<shell::FavouritesFile>();
    p.connectPeers = std::make_unique<ConnectWindowControl>(p);
    p.connect = std::make_unique<tools::ConnectModel>(*p.context, *p.roomMedia, *p.roomView, *p.connectPeers,
                                                      p.shell.configRec, *p.favourites, *p.secrets);
    p.connect->fields.name = p.shell.configRec.userName();
    if (shell::ui::ConnectForm *form = windows.connectForm()) {
        new tools::ui::ConnectBinding(*form, *p.connect); // owned by the window
        auto *directory = new tools::ui::DirectoryBinding(*form, p.settings); // owned by the window
        p.directory = std::make_unique<tools::DirectoryModel>(*p.context, *directory, *p.connectPeers, *p.links);
        directory->bind(*p.directory);
    }
}

} // namespace qo::app
