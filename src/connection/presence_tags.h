// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the presence, talk and AV-state tags: arrivals and leaves, my room changes ordered by
// the server, movement and renaming, room talk, whispers, pages and notices, and every change of a
// user's AV and display state. The handlers live in three family files (presence_tags.cpp,
// talk_tags.cpp, av_state_tags.cpp) over one context and the interfaces below.
//
// Waits that the protocol puts between sends (200 ms before a prop request, 400 ms at my own
// arrival, 200 ms before a named room change, 1500 ms before a sprite offer is read) are timers:
// the handler keeps the line's hand-off token until its last step ran, so the reader hands over no
// further line meanwhile and the sends keep their order.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"
#include "connection/line_dispatcher.h"
#include "connection/room_users.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace qo {
class Prompts;
}

namespace qo::connection {

struct ClientContext;
class OwnAvatar;
class PresenceServices;
class RoomChange;
class RoomMedia;
class RoomView;
class ScriptCapture;
class Speech;
class StaffPowers;

// The room view the clamps of "[MOVE TO XY]" use, pixels.
inline constexpr int kRoomViewWidth = 1014;
inline constexpr int kRoomViewHeight = 694;

// Test seam: the folders the handlers read and write; empty, the program folder's own (the
// current folder, its "Cache" and its "blobs").
struct PresenceFolders {
    QString program; // defaultAV.prp
    QString cache;
    QString blobs;
};

class PresenceTags final : private ArrivalSteps {
public:
    PresenceTags(ClientContext &ctx, RoomView &view, RoomMedia &media, RoomChange &roomChange, OwnAvatar &own,
                 StaffPowers &staff, Speech &speech, ScriptCapture &capture, PresenceServices &services,
                 Prompts &prompts, PresenceFolders folders = {});
    ~PresenceTags() override;

    // Sets the rows this family owns: the user table's rows (arrivals and the nameless-sender
    // step) and every presence, talk and AV-state tag.
    void install(LineDispatcher &dispatcher);

    int roomCount() const { return m_roomCount; }
    const QByteArray &captureSender() const { return m_captureSender; }

    // presence_tags.cpp
    void arrival(EntryTag kind, LineContext &ctx);
    void leftRoom(LineContext &ctx);
    void signedOff(LineContext &ctx);
    void gotoRoom(LineContext &ctx, bool byName);
    void connectTo(LineContext &ctx);
    void moveSelfTo(LineContext &ctx);
    void moveToXy(LineContext &ctx);
    void nameChange(LineContext &ctx);
    void roomCountTag(LineContext &ctx);
    void dimRoom(LineContext &ctx);

    // talk_tags.cpp
    void roomSpeech(LineContext &ctx);
    void roomChat(LineContext &ctx);
    void whisper(LineContext &ctx);
    void page(LineContext &ctx);
    void whisperOff(LineContext &ctx);
    void sendData(LineContext &ctx);
    void roomPassword(LineContext &ctx);

    // av_state_tags.cpp
    void avFrames(LineContext &ctx);
    void avFrame(LineContext &ctx);
    void naked(LineContext &ctx, bool propOnItsWay);
    void avOffered(LineContext &ctx);
    void blobOffered(LineContext &ctx);
    void displayFlag(LineContext &ctx, std::uint8_t RoomUserRec::*flag, std::uint8_t value);
    void scaleTag(LineContext &ctx);
    void anchorPair(LineContext &ctx, avatars::Anchor x, avatars::Anchor y);
    void nameY(LineContext &ctx);
    void myZ(LineContext &ctx);
    void brb(LineContext &ctx, bool on);
    void byeMode(LineContext &ctx, bool on);

private:
    struct FramesRun;

    // The table's steps inside an arrival.
    std::optional<avatars::PropRec> blankProp() override;
    void loggedInSlotTaken(int slot, bool mine) override;

    // Shared steps.
    void chat(QByteArrayView text);
    // The parts one after the other, in one allocation: the chat lines of every talk and state
    // line are put together so.
    static QByteArray joined(std::initializer_list<QByteArrayView> parts);
    bool debugOn() const;
    void debugChat(QByteArrayView text);
    void presenceEcho(const LineContext &ctx);
    void redraw();
    void after(int ms, std::function<void()> fn);
    std::uint32_t now() const;
    void claimNameless(LineContext &ctx);
    RoomUserRec *slotOf(const LineContext &ctx);
    QByteArray roomName() const;
    bool ignored(const LineContext &ctx) const;
    bool shunned(const LineContext &ctx) const;
    bool propGagged(const LineContext &ctx) const;
    void clientScript(const char *file, const QByteArray &a, const QByteArray &b);
    void roomEvent(int event, const QByteArray &a, const QByteArray &b);
    void speechTriggers(QByteArrayView payload);
    void storeBalloon(RoomUserRec *u, QByteArrayView payload, std::uint8_t kind);
    // How the sender of a line to be spoken is named, or nothing when the line is not spoken:
    // text-to-speech off, a muted sender, or (with `mp3Rule`) a ";playmp3" line.
    std::optional<QByteArray> spokenSender(const QByteArray &sender, QByteArrayView payload, bool mp3Rule);
    bool send(QByteArrayView tag, QByteArrayView payload);
    std::optional<avatars::PropRec> defaultAvProp() const;
    void finishArrival(EntryTag kind, const QByteArray &sender, bool mine, std::uint32_t started,
                       std::shared_ptr<void> token);
    // The cached-or-request step for prop k (1..16) of the slot named `who`: true when cached.
    bool loadCachedProp(RoomUserRec &u, int k, QByteArrayView id, bool mine);
    void requestProp(const QByteArray &who, int k, const QByteArray &id);
    void runFrames(std::shared_ptr<FramesRun> run);

    ClientContext &m_ctx;
    RoomView &m_view;
    RoomMedia &m_media;
    RoomChange &m_roomChange;
    OwnAvatar &m_own;
    Speech &m_speech;
    ScriptCapture &m_capture;
    PresenceServices &m_services;
    Prompts &m_prompts;
    const PresenceFolders m_folders;
    const ArrivalLinks m_arrival;
    int m_roomCount = 0;
    QByteArray m_captureSender;
    // The "[LOGGED IN ]" line whose arrival the table is handling.
    const LineContext *m_arrivalLine = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace qo::connection
