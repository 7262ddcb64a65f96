// SPDX-License-Identifier: GPL-3.0-or-later
// What the script library works on: the client's state and services, shared by the host, every
// run and the code of the client that calls library routines directly. The pointed-to objects
// belong to the main thread and are used there only; the stores below them carry their own locks
// or atomics. The host and every run hold this by shared pointer, so it outlives the last run.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "scripting/game_state.h"
#include "scripting/high_scores.h"
#include "scripting/key_capture.h"
#include "scripting/named_globals.h"
#include "scripting/script_client_view.h"
#include "scripting/script_room_media.h"
#include "scripting/record_files.h"
#include "scripting/script_caps.h"
#include "scripting/script_own_av.h"
#include "scripting/script_pictures.h"
#include "scripting/script_room_view.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace qo {
class Prompts;
class SettingsStore;
} // namespace qo
namespace qo::connection {
struct RoomLocalState;
}

namespace qo::scripting {

// -1800 in both coordinates: no position saved.
inline constexpr int kNoSavedPosition = -1800;

struct HostServices {
    // Main thread only; any may be null (the routine then does nothing).
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    ScriptRoomView *room = nullptr;
    connection::RoomRec *currentRoom = nullptr;
    connection::RoomUsers *users = nullptr;
    connection::SessionState *session = nullptr;
    QString appDir; // empty: the current directory, which the client keeps at AppDir

    // The saved position of the wear routines, which the walking click uses and clears.
    int savedPosX = kNoSavedPosition;
    int savedPosY = kNoSavedPosition;
    HighScores highScores;

    // Shared with script threads.
    NamedGlobals globals;
    GameState game;
    KeyCapture keys;

    // Set by the host's close: handed-off work that arrives later does nothing.
    std::atomic<bool> detached{false};

    // Own AV, sprites, pictures and record files. Main thread only, any may be null: my AV's
    // props-window side, the room's pictures, the room sprites with their blobs, the questions,
    // the live settings, and the current room visit.
    ScriptOwnAv *ownAv = nullptr;
    ScriptPictures *pictures = nullptr;
    connection::RoomLocalState *local = nullptr;
    Prompts *prompts = nullptr;
    const SettingsStore *settings = nullptr;
    RoomVisit visit;
    // Shared with script threads: the room scripts' caps and the record files with their lock.
    ScriptCaps caps;
    RecordFiles records;

    ScriptRoomView &roomView() { return room ? *room : m_nullRoom; }
    void chatLine(QByteArrayView text)
    {
        if (chat)
            chat->addChatLine(text);
    }
    bool send(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr)
    {
        return sender && sender->sendLine(tag, payload, error);
    }
    bool connected() const { return session && session->connected.load(); }
    QString path(const QString &relative) const { return appDir.isEmpty() ? relative : appDir + '/' + relative; }

    // The windows' facts the routines read, and the room's media; main thread only, may be null
    // (the stand-ins below then answer).
    ScriptClientView *client = nullptr;
    ScriptRoomMedia *media = nullptr;
    ScriptClientView &clientView() { return client ? *client : m_nullClient; }
    ScriptRoomMedia &roomMedia() { return media ? *media : m_nullMedia; }

private:
    NullRoomView m_nullRoom;
    NullClientView m_nullClient;
    NullRoomMedia m_nullMedia;
};

} // namespace qo::scripting
