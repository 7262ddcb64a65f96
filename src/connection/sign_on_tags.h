// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the sign-on and server-state tags: the greeting, media port and address, server
// version, status, debug text, the refusals, the name tags and the ping echo that drives the lag
// meter. Also wires the arrival rows to the user table and "[AUTHPASSWD]" to the session.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/line_dispatcher.h"
#include "connection/room_users.h"
#include "connection/script_host.h"
#include "connection/session_state.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qo::connection {

// Lag gauge colours, BGR as the gauge takes them.
inline constexpr std::uint32_t kLagGreen = 32768;
inline constexpr std::uint32_t kLagYellow = 65535;
inline constexpr std::uint32_t kLagRed = 255;

// What the handlers need of windows and other subsystems. Every member may be empty.
struct SignOnHooks {
    ChatLog *chat = nullptr;
    LineSender *sender = nullptr;
    RoomUsers *users = nullptr;
    ScriptHost *scripts = nullptr;
    std::function<std::uint32_t()> clock;                 // milliseconds; qo::tickCount by default
    std::function<void(const QByteArray &serverName)> setServerCaption;
    std::function<void()> clearServerLists;               // sounds, rooms, users lists
    std::function<void()> clearPendingDownloads;
    std::function<void(const QByteArray &serverName)> prepareMediaFolder; // Media/<server>/, empty files removed
    std::function<bool()> dialUpSpeed;
    std::function<std::optional<QByteArray>()> loadLoggedOnScript; // Scripts/LoggedOn.pas when it exists
    std::function<void(const QByteArray &text)> sendTextToLog;
    std::function<void(const QByteArray &status, const QByteArray &transfer)> showStatus;
    std::function<int()> whisperCount;
    std::function<void(int value, std::uint32_t colourBgr)> showLag;
    std::function<int()> lagMinimum, lagMaximum;          // the gauge's range, 0..10000 by default
    std::function<std::optional<QByteArray>()> askNewUserName; // nested dialog; nothing when cancelled
    std::function<int()> myNameY;                          // my prop 1's name anchor
    std::function<void()> requestRedraw;
    std::function<void(const QByteArray &name)> setConfigUserName; // ConfigRec.UserName (cut to 40)
};

class SignOnTags {
public:
    SignOnTags(SessionState &session, SignOnHooks hooks);

    // Sets the rows this family owns.
    void install(LineDispatcher &dispatcher);

    // The handlers, for tests and callers that replace a row but keep its step.
    void welcome(LineContext &ctx);
    void basePort(LineContext &ctx);
    void baseUrl(LineContext &ctx);
    void serverVersion(LineContext &ctx);
    void status(LineContext &ctx);
    void debugText(LineContext &ctx);
    void serverFull(LineContext &ctx);
    void badPassword(LineContext &ctx);
    void newUser(LineContext &ctx);
    void yourName(LineContext &ctx);
    void nameIsUsed(LineContext &ctx);
    void ping(LineContext &ctx);

private:
    void chat(QByteArrayView text);
    std::uint32_t now() const;

    SessionState &m_session;
    SignOnHooks m_hooks;
};

} // namespace qo::connection
