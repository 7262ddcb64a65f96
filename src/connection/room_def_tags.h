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

#include <optional>

namespace qo {
class Prompts;
}

namespace qo::connection {

struct ClientContext;
class RoomView;
class TransferDisplay;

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
// AppDir/Media/<MediaFolderName(serverName)>: where a server's room media live.
QString mediaFolderPath(QByteArrayView serverName);

// What this client plays and fetches for the room; the room's media player keeps it current too.
struct RoomMediaState {
    QByteArray pendingWavFile;  // the sound whose download completion plays it
    QByteArray pendingMidiFile;
    QString lastWavFile;        // full path
    QString currentMidiFile;    // non-empty while a MIDI this client started may play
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

// What the definition and room-state tags set off beyond the context, the room view and its media:
// the room load, the spot states and sprites the room family and the script library keep, the room
// editor and the log window's lock icons. The composition root implements it.
class RoomDefActions {
public:
    virtual ~RoomDefActions() = default;
    // LoadRoom over the current record: pictures, media, script and web spots; never waits on the
    // network.
    virtual void loadRoom() = 0;
    // SetSpotStateFromServer: spot 1..52, state 0..200.
    virtual void setSpotStateFromServer(int spot, int state) = 0;
    // The script library's list forms of "[SET SPOTS ]" and "[SETSPTDLAS]" ("spot,value|...").
    virtual void setSpotsLocally(QByteArrayView list) = 0;
    virtual void setSpotDelaysLocally(QByteArrayView list) = 0;
    // The script library's sprites of `user`: picture 1..64, or all of them.
    virtual void clearUserSprite(int picture, QByteArrayView user) = 0;
    virtual void clearUserSprites(QByteArrayView user) = 0;
    // The room editor's four fields.
    virtual void fillRoomEditor(const RoomEditFields &fields) = 0;
    // The log window's lock icons; called when their places change.
    virtual void placeLockIcons(LockIconPlaces places) = 0;
};

class RoomDefTags {
public:
    RoomDefTags(ClientContext &ctx, RoomMediaState &media, RoomMedia &roomMedia, RoomView &view, Prompts &prompts,
                TransferDisplay &transfers, RoomDefActions &actions);

    void install(LineDispatcher &dispatcher);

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
    void playFile(const QString &path, MediaKind kind);

    ClientContext &m_ctx;
    RoomMediaState &m_media;
    RoomMedia &m_roomMedia;
    RoomView &m_view;
    Prompts &m_prompts;
    TransferDisplay &m_transfers;
    RoomDefActions &m_actions;
    std::optional<LockIconPlaces> m_lockIcons; // where they were placed last
};

} // namespace qo::connection
