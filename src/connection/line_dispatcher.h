// SPDX-License-Identifier: GPL-3.0-or-later
// ProcessServerLine: decodes one incoming line and runs it through every row of the tag table.
// Main thread only. Each family sets the handlers of its rows; that every row has one in the
// running client is a test of the composition root.
#pragma once

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "connection/tag_table.h"
#include "connection/wire_line.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <functional>
#include <memory>

namespace qo::connection {

struct ClientContext;
class RoomUsers;
struct SessionState;

// One line in handling. Views point into the line or into this context, which outlive the pass.
class LineContext {
public:
    IncomingLine decoded;      // the line as read; the greeting's fields for the Welcome row
    QByteArrayView sender;
    int senderIndex = -1;      // -2 the server, -1 a sender not in the room
    WireTag tag;
    QByteArrayView payload;

    // Rewrites for the rows after the current one.
    void setTag(QByteArrayView tag12) { tag = WireTag(tag12); }
    void setPayload(QByteArray payload);

    // While a copy is held, the reader that handed the line over waits: a handler that goes on
    // in a timer keeps one until its last step ran.
    std::shared_ptr<void> handOffToken() const { return m_token; }

private:
    friend class LineDispatcher;
    QByteArray m_payloadStore;
    std::shared_ptr<void> m_token;
};

using TagHandler = std::function<void(LineContext &)>;

class LineDispatcher {
public:
    // The banner "CONNECTED TO" clears `session`'s RoomScriptReady; senders are looked up in
    // `users`; the chat log gets the banner, the handlers' errors and, with RunInDebugMode checked
    // in `settings`, the debug echo of every line.
    LineDispatcher(SessionState &session, const RoomUsers &users, ChatLog &chat, const SettingsStore &settings);
    explicit LineDispatcher(ClientContext &ctx);

    // Replaces the handler of one row (a slot of tag_table.h).
    void setHandler(std::size_t row, TagHandler handler);
    bool hasHandler(std::size_t row) const;

    // Handles one line; `token` is released when the handling, timers included, ends.
    void processServerLine(QByteArrayView line, std::shared_ptr<void> token = {});

    // The debug echo's text: the line, with the payload of tags that carry passwords or the staff
    // challenge replaced by "***".
    static QByteArray maskedEcho(const IncomingLine &line);

private:
    static bool rowMatches(const TagRow &row, const LineContext &ctx);
    void addChatLine(QByteArrayView text);

    SessionState &m_session;
    const RoomUsers &m_users;
    ChatLog &m_chat;
    const SettingsStore &m_settings;
    std::array<TagHandler, kTagRowCount> m_handlers;
};

} // namespace qo::connection
