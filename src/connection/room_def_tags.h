// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the room definition download (head, parts, end line, cached UID) and of the
// room-state tags: spot states, labels, user and room sprites, the room lock, and the sounds and
// MIDI played for everyone.
//
// Definition lines are read with a cursor over the payload: a per-spot line carries 2,025 fields,
// and no field copies the rest of the line. The 200 ms pause after a definition is stored is a
// timer holding the line's hand-off token, so the next line waits but the window does not.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/line_dispatcher.h"
#include "connection/room_media.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace qo::connection {

// Reads "|"-separated fields one at a time from a payload without copying it.
class FieldCursor {
public:
    explicit FieldCursor(QByteArrayView text, char separator = '|') : m_text(text), m_sep(separator) {}
    // The text up to the next separator (or the end), stepping past the separator. At the end of
    // the text every further field is empty.
    QByteArrayView next();
    QByteArrayView rest() const { return m_text.sliced(m_pos); }
    bool atEnd() const { return m_pos >= m_text.size(); }

private:
    QByteArrayView m_text;
    char m_sep;
    qsizetype m_pos = 0;
};

// MediaFolderName: every byte that is not an ASCII letter or digit becomes "_".
QByteArray mediaFolderName(QByteArrayView serverName);

// What this client plays and fetches for the room; the room's media player keeps it current too.
struct RoomMediaState {
    QByteArray pendingWavFile;  // the sound whose download completion plays it
    QByteArray pendingMidiFile;
    QString lastWavFile;        // full path
    QString currentMidiFile;    // non-empty while a MIDI this client started may play
};

// The check boxes of the settings window that the sound tags read.
struct SoundSettings {
    bool playWavs = true, askDlWavs = true, dlWavs = true;
    bool playMidis = true, askDlMidis = true, dlMidis = true;
};

// The room editor's four fields filled by "[ROOM EDIT ]".
struct RoomEditFields {
    QByteArray userPassword, ownerPassword, owner, roomName;
};

// Left edges of the log window's two lock icons; -20 is out of view.
struct LockIconPlaces {
    int locked = -20;
    int unlocked = -20;
    friend bool operator==(const LockIconPlaces &, const LockIconPlaces &) = default;
};

// What the handlers need of the room view, media, windows and scripting. A missing hook does
// nothing or answers false / nothing.
struct RoomDefHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    RoomUsers *users = nullptr;
    RoomLocalState *local = nullptr;
    RoomRec *room = nullptr;           // CurrentRoom
    RoomMediaState *media = nullptr;

    QString cacheFolder;               // empty: AppDir's "Cache"
    QString appDir;                    // empty: AppDir; Media/ and Sounds/ live in it

    std::function<void(int ms, std::function<void()>)> after; // ordered timers; QTimer by default
    std::function<bool()> debugMode;                          // RunInDebugMode
    std::function<void()> requestRedraw;                      // RedrawFlag := "True"
    std::function<void()> loadRoom;                           // LoadRoom: never waits on the network
    std::function<void(const QByteArray &text)> transferStatus; // TransferStatusDisplay, painted at once

    // Spot states: the room view's SetSpotStateFromServer, and the scripting library's list forms.
    std::function<void(int spot, int state)> setSpotStateFromServer;
    std::function<void(QByteArrayView list)> setSpotsLocally;
    std::function<void(QByteArrayView list)> setSpotDelaysLocally;
    std::function<void(int picture, QByteArrayView user)> clearUserSprite;
    std::function<void(QByteArrayView user)> clearUserSprites;

    std::function<void(const RoomEditFields &)> roomEditFields;
    std::function<void(LockIconPlaces)> placeLockIcons;

    // Media.
    std::function<SoundSettings()> soundSettings;
    std::function<void(const QString &path)> playWav;
    std::function<void(const QString &path)> playMidi; // AlternateChimes is the player's concern
    std::function<void()> stopMidi;
    // Starts the download of a room medium from the server's media address; its completion plays it.
    std::function<void(const QByteArray &file, MediaKind kind)> requestMedia;
    // A modal question; runs a nested event loop.
    std::function<bool(const QString &question)> askYesNo;
};

class RoomDefTags {
public:
    RoomDefTags(SessionState &session, RoomDefHooks hooks);

    void install(LineDispatcher &dispatcher);
    RoomDefHooks &hooks() { return m_hooks; }

    enum class HeadTag { RoomListStart, UpdateRoom, RoomStart }; // "[RMUL START]", "[UPDATEROOM]", "[ROOM-START]"
    void head(HeadTag kind, LineContext &ctx);
    void part(int which, LineContext &ctx); // 1..6: "[RMULBIT001]".."[RMULBIT006]"
    void spotPart(LineContext &ctx);        // "[RMULBIT0" + spot + 10 + "]"
    void end(LineContext &ctx);             // "[RMULBITEND]", "[RM-PARTEND]"
    void roomEdit(LineContext &ctx);
    void lock(LineContext &ctx, bool locked);
    void lockIcons(LineContext &ctx);
    void spotState(LineContext &ctx);
    void labelTag(LineContext &ctx, int kind);
    void userSprites(LineContext &ctx, bool single, bool withZ);
    void clearBlob(LineContext &ctx);
    void clearBlobs(LineContext &ctx);
    void roomSprites(LineContext &ctx, bool single);
    void clearRoomBlob(LineContext &ctx);
    void clearRoomBlobs(LineContext &ctx);
    void playSound(LineContext &ctx, MediaKind kind);

    // The head's fields stored into `room` (the room's record); `withWeb` for the two long forms.
    static void storeHead(RoomRec &room, QByteArrayView payload, bool withWeb);
    static void storePart(RoomRec &room, int which, QByteArrayView payload);
    // A per-spot line's fields after the UID into spot 1..64.
    static void storeSpot(RoomRec &room, int spot, QByteArrayView fields);

private:
    void chat(QByteArrayView text);
    void redraw();
    bool filtered(const LineContext &ctx) const; // ignored or shunned sender
    QString mediaFolder() const;

    SessionState &m_session;
    RoomDefHooks m_hooks;
};

} // namespace qo::connection
