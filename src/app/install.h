// SPDX-License-Identifier: GPL-3.0-or-later
// The install functions of the composition root, one file per family. Each builds its family's
// parts over the state in ClientParts and connects them to the dispatcher and the others; the
// client calls them in this order.
#pragma once

#include "shell/ui/client_windows.h"

class QWidget;

namespace qo::shell::ui {
class LogWindow;
}

namespace qo::app {

struct ClientParts;

// Before the windows.
void installScripts(ClientParts &p);    // scripts.cpp: the script host and the library's services
void installConnection(ClientParts &p); // sign_on.cpp: connection, dispatcher, sign-on tags, tick, links
void installTransfers(ClientParts &p);  // transfers.cpp
void installLists(ClientParts &p);      // lists.cpp
void installPresence(ClientParts &p);   // presence.cpp: presence, talk and AV-state tags, speech
void installRooms(ClientParts &p);      // rooms.cpp: definitions, loading, spots, links, media
void installDownloads(ClientParts &p);  // downloads.cpp
void installStaff(ClientParts &p);      // staff.cpp
void installChatLine(ClientParts &p);   // input.cpp: the chat line's commands and input
void installEverydayCommands(ClientParts &p); // everyday_commands_install.cpp: misc, script, AV commands
// command_families_install.cpp: the help, position, web page, debug and staff commands, called by
// installChatLine once the command context exists.
void installCommandFamilies(ClientParts &p);
void installScriptLibrary(ClientParts &p); // script_library.cpp: own AV, pictures, sprites, caps
// settings_panels.cpp: the settings window's panels' host and the text macro player.
void installSettingsPanels(ClientParts &p);

// The log window, made as the second window of the creation table (log_window.cpp).
shell::ui::LogWindow *makeLogWindow(ClientParts &p, QWidget *mainWindow, bool separate);

// The tool windows' factories over their models (tool_windows.cpp), handed to the window creation.
shell::ui::ToolWindowFactories toolWindowFactories(ClientParts &p);

// After the windows exist.
void attachConnectWindow(ClientParts &p); // connect_window.cpp: the connect window and its favourites
void attachTransferWindows(ClientParts &p); // transfers.cpp: the main window's transfer gauge
void attachListWindows(ClientParts &p);   // lists.cpp: the lists' windows, grids and controls
void attachStaffWindows(ClientParts &p);  // staff.cpp: the staff dialog and the user list's menu
void attachOwnAv(ClientParts &p);         // own_av.cpp: my AV, its macros and the room AV strip
void attachPropsWindow(ClientParts &p);   // props_window_control.cpp: wearing from the props window
void attachRoomView(ClientParts &p);      // input.cpp: the room view, mouse, keys, menus
void attachToolWindows(ClientParts &p);  // tool_windows.cpp: the sounds window's behaviour
void attachMainWindow(ClientParts &p);    // main_window.cpp: the tick, controls, update check, close

} // namespace qo::app
