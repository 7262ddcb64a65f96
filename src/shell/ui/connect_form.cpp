// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's controls.
#include "shell/ui/connect_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace qo::shell::ui {

ConnectForm::ConnectForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ConnectForm"));
    setWindowTitle(QStringLiteral("Connect"));
    auto *form = new QFormLayout(this);
    auto edit = [this, form](const char *name, const char *caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(caption), e);
        return e;
    };
    m_name = edit("NameEdit", "Name");
    m_password = edit("PasswordEdit", "Password");
    m_password->setEchoMode(QLineEdit::Password);
    m_server = edit("ServerEdit", "Server");
    m_port = edit("PortEdit", "Port");
    m_mediaPort = edit("MediaPortEdit", "Media port");
    m_chatName = edit("ChatNameEdit", "Chat name");
    m_startupServer = edit("StartupServer", "Start-up server");

    auto check = [this, form](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        form->addRow(b);
        return b;
    };
    m_trusted = check("TrustedServer", "Web Spots");
    m_autoConnect = check("AutoConnect", "Start in:");
    m_listGeneral = check("ListGeneral", "General");
    m_listAdult = check("ListAdult", "Adults Only");
    m_zeroUsers = check("ZeroUsers", "0 Users");
    m_showServers = {check("ShowServer1", "1"), check("ShowServer2", "2"), check("ShowServer3", "3")};

    auto button = [this, form](const char *name, const char *caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        form->addRow(b);
        return b;
    };
    m_connect = button("ConnectSpeedButton", "Connect");
    m_signOff = button("DissconnectSpeedButton", "Sign Off");
    m_refresh = button("RefreshDirectory", "Refresh");

    m_favourites = new QTableWidget(0, 2, this);
    m_favourites->setObjectName(QStringLiteral("FavoritesStringGrid"));
    m_favourites->setColumnHidden(1, true);
    m_favourites->horizontalHeader()->hide();
    m_favourites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_favourites->setSelectionBehavior(QAbstractItemView::SelectRows);
    form->addRow(m_favourites);
    m_new = button("FavoritesNewSpeedButton", "New");
    m_save = button("FavoritesSaveSpeedButton", "Save");
    m_delete = button("FavoritesDelSpeedButton", "Delete");
}

QCheckBox *ConnectForm::showServer(int n) const
{
    return n >= 1 && n <= 3 ? m_showServers[std::size_t(n - 1)] : nullptr;
}

} // namespace qo::shell::ui
