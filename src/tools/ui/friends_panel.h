// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's friends panel over "friends.dat": FriendsGrid (name, red, green, blue;
// the colour columns hidden), the name edit, the colour choice and Add, Del, Load, Save. The chat
// log colours a friend's lines by the grid.
#pragma once

#include "shell/chat_log_writer.h"
#include "tools/settings_panels_host.h"

#include <QList>
#include <QObject>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace qo::tools::ui {

class ColourPicker;

class FriendsPanel : public QObject {
    Q_OBJECT
public:
    // Builds the controls on `panel` and loads "friends.dat" from the current folder.
    FriendsPanel(QWidget *panel, SettingsPanelsHost &host);

    QList<shell::FriendColour> friends() const; // every grid row
    // The name edit and the colour labels as another window fills them before pressing Add.
    void fillEdits(const QByteArray &name, const QByteArray &red, const QByteArray &green, const QByteArray &blue);
    void addFriend();              // AddFriendClick
    void deleteFriend();           // DeleteFriendClick
    void loadFriends();            // LoadFriendsClick
    void saveFriends();            // SaveFriendsClick
    void rowClicked(int row);      // FriendsGridClick

private:
    void setRow(int row, const shell::FriendColour &f);
    QByteArray cell(int row, int column) const;

    SettingsPanelsHost &m_host;
    QLineEdit *m_name = nullptr;
    QTableWidget *m_grid = nullptr;
    ColourPicker *m_colour = nullptr;
};

} // namespace qo::tools::ui
