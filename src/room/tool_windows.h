// SPDX-License-Identifier: GPL-3.0-or-later
// What the room's input asks of the client's other windows: the ones the Ctrl shortcuts open, the
// log window, the connect window's name and the settings window's buddies. The client's
// composition root implements it; a window that is not built yet says so in the debug line.
#pragma once

#include "avatars/prop_record.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace qo::room {

// The tool windows shortcuts and "wo:" links show.
enum class ToolWindow { Connect, ScriptEditor, AvImporter, AvEditor, Settings, Props, Log, UserList, RoomList };

// The window's object name.
constexpr const char *toolWindowName(ToolWindow window)
{
    switch (window) {
    case ToolWindow::Connect: return "ConnectForm";
    case ToolWindow::ScriptEditor: return "vseditor";
    case ToolWindow::AvImporter: return "AVImporterForm";
    case ToolWindow::AvEditor: return "AVEditorForm";
    case ToolWindow::Settings: return "SetupForm";
    case ToolWindow::Props: return "PropsForm";
    case ToolWindow::Log: return "LogForm";
    case ToolWindow::UserList: return "UserListForm";
    case ToolWindow::RoomList: return "RoomListForm";
    }
    return "";
}

// One panel of the sounds window and the left edge it moves to (-1800: out of sight).
struct PanelPlace {
    const char *panel; // its object name
    int left;
};

class ToolWindows {
public:
    virtual ~ToolWindows() = default;
    virtual void showWindow(ToolWindow window) = 0;
    // The log window hidden when it shows, else shown.
    virtual void toggleLogWindow() = 0;
    // The sounds window shown with its panels moved to the given left edges.
    virtual void showSoundsWindow(std::span<const PanelPlace> panels) = 0;
    // The AV editor's ImportSpeedButton clicked: the importer opens.
    virtual void clickAvImport() = 0;
    // The log window scrolled to its last line, unless the user holds the scroll.
    virtual void scrollLogToEnd() = 0;
    // My new name where the next sign-on takes it from: the connect window's name and the
    // favourites record it stands for.
    virtual void setMyName(const QByteArray &name) = 0;
    // Add To Buddies on the settings window's buddies grid (room::addToBuddies decides the row).
    virtual void addToBuddies(QByteArrayView name, QByteArrayView ident3) = 0;
    // The log window's AV macro strip shows `prop` as macro n's thumbnail (room::drawAvMacroThumb).
    virtual void showAvMacroThumb(int n, const avatars::PropRec &prop) = 0;
};

} // namespace qo::room
