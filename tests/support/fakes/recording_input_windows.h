// SPDX-License-Identifier: GPL-3.0-or-later
// What the room's input reaches of the windows, in headless tests: one recorder of every call, as
// "<member> <arguments>", for the chat line, the small controls, the room's actions, the other
// windows, the shortcuts' lists and history and the room-image commands.
#pragma once

#include "connection/room_record.h"
#include "room/chat_line.h"
#include "room/keyboard_input.h"
#include "room/room_actions.h"
#include "room/room_controls.h"
#include "room/tool_windows.h"
#include "room/ui/own_av_menu.h"

#include <QByteArrayList>

namespace qo::test {

// One object stands in for six interfaces, so calls arriving through different ones land in a
// single list in the order they were made, and a test can check that order across interfaces. The
// chat line methods are the exception: they work on the text and focus fields and leave no entry.
// A spot change leaves an entry and can also reach a room record. Taking the list empties it, so
// the next check sees just the calls made since.
class RecordingInputWindows : public room::ChatLine,
                              public room::RoomControls,
                              public room::RoomActions,
                              public room::ToolWindows,
                              public room::RoomShortcuts,
                              public room::RoomImageCommands {
public:
    // The exchange leaves the line empty, so a second take with no append between them returns an
    // empty string.
    QString takeText() override { return std::exchange(chatLine, {}); }
    void append(const QString &text) override { chatLine += text; }
    bool focusedWithText() const override { return chatLineFocused && !chatLine.isEmpty(); }

    void showWhisperImage(bool shown) override { calls << (shown ? "whisper image shown" : "whisper image hidden"); }
    void showWhisperStatus() override { calls << "whisper status"; }
    void focusKeyCapture() override { calls << "focus key capture"; }

    void setSpotState(int spot, int state) override
    {
        // The entry keeps the full int, while the record gets the state cut to eight bits: state
        // 256 on spot 3 is logged as "spot 3=256" but stored as 0.
        calls << "spot " + QByteArray::number(spot) + "=" + QByteArray::number(state);
        if (room)
            room->setSpotByte(spot, connection::SpotByte::State, static_cast<std::uint8_t>(state));
    }
    void followLink(QByteArrayView url) override { calls << "link " + url.toByteArray(); }

    // Logged as the enumerator's number, so reordering ToolWindow changes the text that tests
    // compare with.
    void showWindow(room::ToolWindow w) override { calls << "window " + QByteArray::number(int(w)); }
    void toggleLogWindow() override { calls << "toggle log"; }
    void showSoundsWindow(std::span<const room::PanelPlace> panels) override
    {
        // Panels a at left 10 and b at left 40 give "sounds a=10 b=40"; an empty span gives just
        // "sounds".
        QByteArray line = "sounds";
        for (const room::PanelPlace &p : panels)
            line += QByteArray(" ") + p.panel + "=" + QByteArray::number(p.left);
        calls << line;
    }
    void clickAvImport() override { calls << "import"; }
    void scrollLogToEnd() override { calls << "scroll log"; }
    void setMyName(const QByteArray &name) override { calls << "my name " + name; }
    void addToBuddies(QByteArrayView name, QByteArrayView ident3) override
    {
        // The views are copied into the entry, so it stays valid after the caller's buffers are
        // gone.
        calls << "buddy " + name.toByteArray() + " " + ident3.toByteArray();
    }
    void showAvMacroThumb(int n, const avatars::PropRec &prop) override
    {
        calls << "macro thumb " + QByteArray::number(n) + " " + prop.id();
    }

    void requestRoomList() override { calls << "room list"; }
    void requestUserList() override { calls << "user list"; }
    void goBack() override { calls << "back"; }
    void goForward() override { calls << "forward"; }

    void removeRoomImage() override { calls << "remove room image"; }
    void deleteRoomImage() override { calls << "delete room image"; }

    QByteArrayList taken() { return std::exchange(calls, {}); }

    QString chatLine;
    bool chatLineFocused = false;
    // Not owned: the record must outlive its use here.
    connection::RoomRec *room = nullptr; // when set, spot states change in it
    QByteArrayList calls;
};

} // namespace qo::test
