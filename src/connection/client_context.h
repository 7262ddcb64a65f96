// SPDX-License-Identifier: GPL-3.0-or-later
// The one context every tag family and room service works on: the state of the connection and of
// the room in view, the writer of lines, the chat log, the script host, the live settings, the
// timers and what the main tick is asked to do. Everything here belongs to the main thread; the composition root owns it.
#pragma once

namespace qo {
class ChatLog;
class LineSender;
class SettingsStore;
class Timers;
} // namespace qo

namespace qo::connection {

struct SessionState;
class RoomUsers;
struct RoomLocalState;
class RoomRec;
class ScriptHost;
struct TickRequests;

struct ClientContext {
    SessionState &session;
    RoomUsers &users;
    RoomLocalState &local;
    RoomRec &room; // CurrentRoom
    LineSender &sender;
    ChatLog &chat;
    ScriptHost &scripts;
    const SettingsStore &settings;
    Timers &timers;
    TickRequests &tick; // countdowns and requests for the main tick
};

} // namespace qo::connection
