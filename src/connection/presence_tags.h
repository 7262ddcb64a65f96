// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the presence, talk and AV-state tags: arrivals and leaves, my room changes ordered by
// the server, movement and renaming, room talk, whispers, pages and notices, and every change of a
// user's AV and display state. The handlers live in three family files (presence_tags.cpp,
// talk_tags.cpp, av_state_tags.cpp) over one set of hooks.
//
// Waits that the protocol puts between sends (200 ms before a prop request, 400 ms at my own
// arrival, 200 ms before a named room change, 1500 ms before a sprite offer is read) are timers:
// the handler keeps the line's hand-off token until its last step ran, so the reader hands over no
// further line meanwhile and the sends keep their order.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/line_dispatcher.h"
#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/script_host.h"
#include "connection/session_state.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qo::connection {

// The room view the clamps of "[MOVE TO XY]" use, pixels.
inline constexpr int kRoomViewWidth = 1014;
inline constexpr int kRoomViewHeight = 694;

// What the handlers need of windows and other subsystems. Every member may be empty: a missing
// hook does nothing or answers false / nothing.
struct PresenceHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    RoomUsers *users = nullptr;
    RoomLocalState *local = nullptr; // lists, notices, whispers
    RoomRec *room = nullptr;         // CurrentRoom
    ScriptHost *scripts = nullptr;

    std::function<void(int ms, std::function<void()>)> after; // ordered timers; QTimer by default
    std::function<std::uint32_t()> clock;                     // ms; qo::tickCount by default
    std::function<bool()> debugMode;                          // RunInDebugMode
    std::function<bool()> presenceDebug;                      // PresenceDebug (DEBUG1 / DEBUG0)
    std::function<void()> requestRedraw;                      // RedrawFlag := "True"

    // Files of the program folder. `cacheFolder` empty means AppDir's "Cache".
    QString cacheFolder;
    QString blobsFolder; // empty: AppDir's "blobs"
    // Scripts/<name> when it exists; the caller's side also clears vsmessages and Memo1.
    std::function<std::optional<QByteArray>(const QByteArray &name)> loadClientScript;
    std::function<void(const QByteArray &file)> chime;        // settings and movie checks inside

    // Speech output. `speakableSymbols` names the sender in log lines; `speak` is MakeSpeakable,
    // which normalises the text and hands it to the voice.
    std::function<QByteArray(QByteArrayView)> speakableSymbols;
    std::function<void(const QByteArray &)> speak;
    std::function<bool()> textToSpeech;                        // EnableTextToSpeech
    std::function<QByteArray(const QByteArray &name)> spokenName; // TTSAliasesGrid; the name itself when absent

    std::function<void(int spot, int state)> setSpotToStateLocally;
    std::function<bool()> captureScripts;                     // CaptureScriptsCheckBox
    std::function<void()> clearScriptEditor;
    std::function<void(const QByteArray &line)> addScriptEditorLine;
    std::function<int()> noticeSpeed;                         // GaugeBar3 position

    // Arrivals.
    std::function<QByteArray()> arrivalAvMacro;               // ArrivalAVMacro's text
    std::function<void(int ticks)> setArrivalMacroCountdown;
    std::function<void()> goNaked;
    std::function<std::optional<avatars::PropRec>()> loadDefaultAvProp; // defaultAV.prp
    std::function<QByteArray()> avHash;                       // GetAVHash
    std::function<void(bool)> setLocalAvChanged;
    std::function<void()> clearRoomScriptLoadPending;

    // Server changes.
    std::function<bool(const QByteArray &link)> dispatchUrl; // DispatchURL

    // Names and room state.
    std::function<void(const QByteArray &name)> setConfigUserName; // ConfigRec.UserName, cut to 40
    std::function<void(int opacity)> setRoomDimming;                // AlphaFilterImage: black at 255 - v

    // Nested dialogs; each runs an event loop.
    std::function<bool(const QString &question)> askYesNo;
    std::function<std::optional<QByteArray>()> askRoomPassword; // masked; nothing when cancelled
    // The blob save dialog in `folder` with `fileName` proposed, overwrite confirmed inside.
    std::function<std::optional<QString>(const QString &folder, const QString &fileName)> askBlobSavePath;
    std::function<void()> putPropsInSet;                        // TPropsForm.PutPropClick
};

class PresenceTags {
public:
    PresenceTags(SessionState &session, PresenceHooks hooks, RoomChange &roomChange);
    ~PresenceTags();

    // Sets the rows this family owns, the three arrival rows included (they replace the plain
    // table step with the one that carries the tag's own steps).
    void install(LineDispatcher &dispatcher);

    PresenceHooks &hooks() { return m_hooks; }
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

    // Shared steps.
    void chat(QByteArrayView text);
    bool debugOn() const;
    void debugChat(QByteArrayView text);
    void redraw();
    void after(int ms, std::function<void()> fn);
    std::uint32_t now() const;
    RoomUserRec *slotOf(const LineContext &ctx);
    QByteArray roomName() const;
    bool ignored(const LineContext &ctx) const;
    bool shunned(const LineContext &ctx) const;
    bool propGagged(const LineContext &ctx) const;
    void clientScript(const char *file, const QByteArray &a, const QByteArray &b);
    void roomEvent(int event, const QByteArray &a, const QByteArray &b);
    void speechTriggers(QByteArrayView payload);
    void storeBalloon(RoomUserRec *u, QByteArrayView payload, std::uint8_t kind);
    QByteArray symbols(QByteArrayView name) const;
    QByteArray spokenName(const QByteArray &name) const;
    bool speechSilenced(const QByteArray &spoken, QByteArrayView payload, bool mp3Rule) const;
    void say(const QByteArray &text);
    bool send(QByteArrayView tag, QByteArrayView payload);
    void loggedInAvSteps(int slot, bool mine);
    void finishArrival(EntryTag kind, const QByteArray &sender, bool mine, std::uint32_t started,
                       std::shared_ptr<void> token);
    // The cached-or-request step for prop k (1..16) of the slot named `who`: true when cached.
    bool loadCachedProp(RoomUserRec &u, int k, QByteArrayView id, bool mine);
    void requestProp(const QByteArray &who, int k, const QByteArray &id);
    void runFrames(std::shared_ptr<FramesRun> run);

    SessionState &m_session;
    PresenceHooks m_hooks;
    RoomChange &m_roomChange;
    int m_roomCount = 0;
    QByteArray m_captureSender;
    // The line whose arrival the user table's AV hook belongs to.
    const LineContext *m_arrivalLine = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace qo::connection
