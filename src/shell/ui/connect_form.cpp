// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's controls.
#include "shell/ui/connect_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

namespace qo::shell::ui {

// Builds the window once, from top to bottom, in one form layout. The lambdas for edits, check
// boxes and buttons each append a row as they create the control, so the order of the calls is the
// order on screen. No signals are connected here; callers reach the controls through the
// accessors.
ConnectForm::ConnectForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ConnectForm"));
    setWindowTitle(QStringLiteral("Connect"));
    auto *form = new QFormLayout(this);
    // The layout makes the caption's QLabel itself and gives it no object name, so a lookup by
    // name finds the edit alone.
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
    // A braced list is evaluated from left to right, so the rows appear as 1, 2, 3 and the box for
    // number n lands at index n - 1.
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
    // Hiding removes the column from view only; its items stay readable, so a selected row can
    // still be traced to its record number.
    m_favourites->setColumnHidden(1, true);
    m_favourites->horizontalHeader()->hide();
    m_favourites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_favourites->setSelectionBehavior(QAbstractItemView::SelectRows);
    form->addRow(m_favourites);
    m_new = button("FavoritesNewSpeedButton", "New");
    m_save = button("FavoritesSaveSpeedButton", "Save");
    m_delete = button("FavoritesDelSpeedButton", "Delete");

    // The directory half.
    auto label = [this](const char *name, const char *caption) {
        // Unlike the lambdas above, this adds no row, because the three titles share one line and
        // the picture and status are placed later by the constructor.
        auto *l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_find = edit("DirectoryFindEdit", "Find");
    m_find->setText(QStringLiteral("*"));
    auto *titles = new QHBoxLayout;
    m_users = label("UsersLabel", "Users");
    m_minutes = label("Label9", "Min");
    m_chats = label("ChatsLabel", "Chats");
    for (QLabel *l : {m_users, m_minutes, m_chats}) {
        // The cursor only makes a title look clickable: QLabel has no click signal, and no action
        // is attached here.
        l->setCursor(Qt::PointingHandCursor);
        titles->addWidget(l);
    }
    form->addRow(titles);
    // The found list is placed by hand inside its panel, so that its Left can mark a load.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("DirectoryPanel"));
    // The panel has no layout to derive a size from, so without a fixed size its row could
    // collapse.
    panel->setFixedSize(340, 200);
    m_found = new QTableWidget(1, 7, panel);
    m_found->setObjectName(QStringLiteral("DirFoundServers"));
    // Starts in the load position: at Left -900 and 336 wide, the right edge is at -564, so the
    // panel clips the whole list until it is moved in.
    m_found->setGeometry(-900, 0, 336, 200);
    m_found->horizontalHeader()->hide();
    m_found->verticalHeader()->hide();
    m_found->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_found->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_found->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette dark = m_found->palette();
    dark.setColor(QPalette::Base, Qt::black);
    m_found->setPalette(dark);
    QFont font = m_found->font();
    font.setPointSize(11);
    m_found->setFont(font);
    // The visible widths add up to 304 of the list's 336, which leaves 32 for the frame and a
    // vertical scroll bar.
    const int widths[] = {32, 252, 20};
    for (int c = 0; c < 3; ++c)
        m_found->setColumnWidth(c, widths[c]);
    // Columns 3 to 6 can still hold data for each row without being shown.
    for (int c = 3; c < 7; ++c)
        m_found->setColumnHidden(c, true);
    form->addRow(panel);
    m_image = label("DirServerImage", "");
    m_image->setFixedSize(160, 120);
    // A picture of any size is stretched to 160 by 120, without keeping its proportions, so the
    // rows below do not move.
    m_image->setScaledContents(true);
    form->addRow(m_image);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("DirDescription"));
    m_description->setReadOnly(true);
    form->addRow(m_description);
    m_status = label("DirStatus", "");
    form->addRow(m_status);
}

QCheckBox *ConnectForm::showServer(int n) const
{
    // The range is checked before the cast, so 0 or a negative number never becomes a huge index;
    // 3 gives index 2, and 4 gives null.
    return n >= 1 && n <= 3 ? m_showServers[std::size_t(n - 1)] : nullptr;
}

} // namespace qo::shell::ui
