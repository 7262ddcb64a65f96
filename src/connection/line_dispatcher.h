// SPDX-License-Identifier: GPL-3.0-or-later
// ProcessServerLine: decodes one incoming line and runs it through every row of the tag table.
// Main thread only. Rows without a handler are skipped; later families fill their slots.
#pragma once

#include "common/chat_log.h"
#include "connection/tag_table.h"
#include "connection/wire_line.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <functional>
#include <memory>

namespace qo::connection {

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
    struct Hooks {
        ChatLog *chat = nullptr;
        std::function<bool()> debugEcho;                  // the RunInDebugMode check box
        std::function<int(QByteArrayView name)> findUser; // FindUserByName: slot or -1
        std::function<void()> connectionBanner;           // after "Connected, now logging in."
    };

    LineDispatcher();
    explicit LineDispatcher(Hooks hooks);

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

    Hooks m_hooks;
    std::array<TagHandler, kTagRowCount> m_handlers;
};

} // namespace qo::connection
