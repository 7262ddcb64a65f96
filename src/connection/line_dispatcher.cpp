// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the line dispatcher: decoding, sender look-up, debug echo and the ordered pass.
#include "connection/line_dispatcher.h"

#include "connection/client_context.h"
#include "connection/room_reset.h"
#include "connection/session_state.h"
#include "connection/tag_row_index.h"

#include <algorithm>
#include <exception>

namespace qo::connection {

namespace {

// Tags whose payload holds room or staff passwords, or the staff challenge.
constexpr std::array<std::string_view, 5> kSecretPayloadTags = {
    "[RMUL START]", "[UPDATEROOM]", "[ROOM EDIT ]", "[ADD STAFF ]", "[AUTHPASSWD]"};

// Only `text` is folded to upper case, so `prefix` has to be given in capitals: "Connected to"
// matches "CONNECTED TO", while a small letter in `prefix` would match nothing. The folding covers
// a to z alone and ignores the locale.
bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

void LineContext::setPayload(QByteArray payload)
{
    // The context keeps the bytes because the public `payload` is only a view. Taking the argument
    // by value lets a handler build it from the current payload before the store is replaced;
    // views of an earlier rewrite end here.
    m_payloadStore = std::move(payload);
    this->payload = m_payloadStore;
}

LineDispatcher::LineDispatcher(SessionState &session, const RoomUsers &users, ChatLog &chat,
                               const SettingsStore &settings)
    : m_session(session), m_users(users), m_chat(chat), m_settings(settings)
{
}

LineDispatcher::LineDispatcher(ClientContext &ctx) : LineDispatcher(ctx.session, ctx.users, ctx.chat, ctx.settings) {}

void LineDispatcher::setHandler(std::size_t row, TagHandler handler)
{
    // A row outside the table is ignored without a report. An empty function is accepted and makes
    // the pass skip that row.
    if (row < m_handlers.size())
        m_handlers[row] = std::move(handler);
}

bool LineDispatcher::hasHandler(std::size_t row) const
{
    return row < m_handlers.size() && static_cast<bool>(m_handlers[row]);
}

void LineDispatcher::addChatLine(QByteArrayView text)
{
    m_chat.addChatLine(text);
}

QByteArray LineDispatcher::maskedEcho(const IncomingLine &line)
{
    if (line.framed) {
        for (std::string_view secret : kSecretPayloadTags) {
            if (line.tag == QByteArrayView(secret.data(), static_cast<qsizetype>(secret.size()))) {
                // The payload is the tail of the text, so the difference in sizes is the length of
                // the part that may be shown: 40 bytes with a payload of 12 keep the first 28.
                const qsizetype keep = line.text.size() - line.payload.size();
                return line.text.first(keep).toByteArray() + "***";
            }
        }
    }
    return line.text.toByteArray();
}

// Tests the context and not the line as read, so tag and payload rewrites by earlier handlers
// count. Welcome is the exception: it looks at the decoded line.
bool LineDispatcher::rowMatches(const TagRow &row, const LineContext &ctx)
{
    const QByteArrayView rowTag(row.tag.data(), static_cast<qsizetype>(row.tag.size()));
    switch (row.match) {
    case Match::Exact:
        return ctx.tag == rowTag;
    case Match::Prefix:
        return ctx.tag.view().startsWith(rowTag);
    case Match::WithPayload:
        return ctx.tag == rowTag && (ctx.payload == QByteArrayView("ON") || ctx.payload == QByteArrayView("OFF"));
    case Match::Welcome:
        return ctx.decoded.welcome;
    case Match::Always:
        return true;
    }
    return false;
}

void LineDispatcher::processServerLine(QByteArrayView line, std::shared_ptr<void> token)
{
    LineContext ctx;
    // The context holds the token for the whole pass, early returns included; a handler's copy
    // extends that beyond it.
    ctx.m_token = std::move(token);
    ctx.decoded = decodeIncomingLine(line);
    if (ctx.decoded.text.isEmpty())
        return;

    // The echo comes before the framing test, so unframed lines show up too.
    if (m_settings.checked(Setting::RunInDebugMode) && !ctx.decoded.text.contains("[STATUS")
        && !ctx.decoded.text.contains("[PING"))
        addChatLine(maskedEcho(ctx.decoded));

    // An unframed line has no tag to look up and never reaches the handlers.
    if (!ctx.decoded.framed) {
        if (startsWithNoCase(ctx.decoded.text, "CONNECTED TO")) {
            addChatLine("Connected, now logging in.");
            // A new connection's room script is compiled afresh.
            m_session.roomScriptReady = false;
        }
        return;
    }

    ctx.sender = ctx.decoded.sender;
    if (ctx.decoded.fromSystem())
        ctx.senderIndex = -2;
    else
        ctx.senderIndex = findUserByName(m_users, ctx.sender);
    ctx.tag = ctx.decoded.tag;
    ctx.payload = ctx.decoded.payload;

    // The rows that can match, in table order: those of the line's tag merged with those that
    // match otherwise. A handler that rewrites the tag moves the rest of the pass to the rows of
    // the new tag after its own.
    const TagRowIndex &index = TagRowIndex::table();
    const std::vector<std::uint16_t> &untagged = index.untaggedRows();
    // A pointer, because a changed tag makes the pass go on in another row list.
    const std::vector<std::uint16_t> *tagged = &index.rowsFor(ctx.tag.view());
    WireTag passTag = ctx.tag;
    std::size_t a = 0, b = 0;
    while (a < tagged->size() || b < untagged.size()) {
        // Takes the lower row number of the two lists, or whatever is left once one has run out:
        // tagged 3 and 9 with untagged 5 run as 3, 5, 9.
        const bool fromTagged = b >= untagged.size() || (a < tagged->size() && (*tagged)[a] < untagged[b]);
        const std::size_t i = fromTagged ? (*tagged)[a++] : untagged[b++];
        // The index only narrows the candidates. The match is tested at the moment of the call,
        // since an earlier handler may have changed the payload it depends on.
        if (!m_handlers[i] || !rowMatches(kTagRows[i], ctx))
            continue;
        try {
            m_handlers[i](ctx);
        } catch (const std::exception &e) {
            // Name the tag and the error only: payloads may hold passwords.
            const std::string_view rowTag = kTagRows[i].tag.empty() ? "(every line)" : kTagRows[i].tag;
            addChatLine(QByteArray("Error handling ") + QByteArray(rowTag.data(), static_cast<qsizetype>(rowTag.size()))
                        + ": " + e.what());
            // A handler that throws ends the pass; the rows behind it do not see the line.
            return;
        } catch (...) {
            addChatLine(QByteArray("Error handling ") + ctx.tag.view().toByteArray());
            return;
        }
        if (!(ctx.tag == passTag.view())) {
            passTag = ctx.tag;
            tagged = &index.rowsFor(ctx.tag.view());
            // Goes on at the first row of the new tag above the current one: after row 7, a list
            // of 2, 7, 11 resumes at 11. The untagged position stays, so no row runs twice.
            a = static_cast<std::size_t>(std::upper_bound(tagged->begin(), tagged->end(), i) - tagged->begin());
        }
    }
}

} // namespace qo::connection
