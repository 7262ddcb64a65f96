// SPDX-License-Identifier: GPL-3.0-or-later
// What the log window's menus, task buttons, links and second chat line ask of the rest of the
// client: the main window's chat line, the other windows, and the actions of other subsystems.
// The client's composition root implements all three; a window or action that later work brings
// says so there, never nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qo::tools {

// The main window's chat line, which the log window's own line and typing feed.
class MainChatLine {
public:
    virtual ~MainChatLine() = default;
    // The main line's Enter with this text, which it adds to the shared history once.
    virtual void enterLine(const QByteArray &line) = 0;
    // A text command ("'HELP ALL") run through the main line's Enter; the main line's text is kept.
    virtual void runTextCommand(const QByteArray &command) = 0;
    // Text typed into the log: appended to the main line, which takes the focus.
    virtual void typeIntoMainChat(const QString &typed) = 0;
};

// The tool windows the log window opens.
enum class ToolWindow {
    Directory,  // the connect window with the server directory
    Buddies,
    PropSets,
    RoomList,
    UserList,
    AvImporter,
    AvEditor,
    ScriptEditor,
    Settings,
    Games,
    AdminWindow, // the server administration window
    StaffDialog, // the staff sign-on dialog
    RoomEditor,  // the room editor, opened on the room I stand in
};
// A settings window panel that a menu command opens with the window.
enum class SettingsPanel { Profile, Friends, TextMacros };
// The sounds window's panels.
enum class SoundsPanel { Wavs, Midis, Mp3s, Radio };

class ToolWindows {
public:
    virtual ~ToolWindows() = default;
    // Shows and raises the window.
    virtual void showWindow(ToolWindow window) = 0;
    // Shows the settings window on one of its panels.
    virtual void showSettingsPanel(SettingsPanel panel) = 0;
    // Shows the sounds window with one panel in view.
    virtual void showSounds(SoundsPanel panel) = 0;
    // The main window's About box shown or hidden, and the main window focused.
    virtual void toggleAboutBox() = 0;
};

// The actions of other subsystems that the log window's commands run.
class LogWindowActions {
public:
    virtual ~LogWindowActions() = default;
    // A qoc://, rm: or prop: link, to the client's link dispatcher.
    virtual void followLink(const QByteArray &link) = 0;
    // The desktop opens a checked web or mail address, or a local file the window wrote.
    virtual void openUrl(const QUrl &url) = 0;
    // The server's lists: each request writes its own error line when it cannot be sent.
    virtual void requestRoomList() = 0;
    virtual void requestUserList() = 0;
    virtual void requestSoundList() = 0;
    virtual void requestMidiList() = 0;
    // The room's sounds stopped: the WAV output, and MIDI.
    virtual void stopWav() = 0;
    virtual void stopMidi() = 0;
    // Leaves the room and comes back in.
    virtual void popOutAndBackIn() = 0;
    // The props window's "Naked" and "save my AV to the prop set".
    virtual void goNaked() = 0;
    virtual void saveAvToPropSet() = 0;
};

} // namespace qo::tools
