// SPDX-License-Identifier: GPL-3.0-or-later
// Staff, notice, settings and usage tag handlers.
#include "connection/staff_tags.h"

#include "common/numbers.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/room_def_tags.h"
#include "connection/room_users.h"
#include "connection/session_state.h"

#include <tuple>
#include <vector>

namespace qo::connection {

namespace {

// Wraps the characters without copying them; the tables' texts are literals and outlive every view
// of them.
QByteArrayView view(std::string_view s)
{
    return QByteArrayView(s.data(), static_cast<qsizetype>(s.size()));
}

// Y-flag payload: the first character "Y" checks, anything else unchecks; the text follows it.
std::pair<bool, QByteArray> yFlag(QByteArrayView payload)
{
    // The empty case is split off because slicing from 1 needs at least one character. "Yabc"
    // gives true and "abc"; "N" gives false and an empty text.
    return {payload.startsWith('Y'), payload.isEmpty() ? QByteArray() : payload.sliced(1).toByteArray()};
}

} // namespace

// Text before the first "[" is ignored, and everything after the matching "]" is kept as it
// stands, further brackets included: "x[1][2]" gives "1" and "[2]".
std::optional<std::pair<QByteArray, QByteArray>> bracketPair(QByteArrayView payload)
{
    const qsizetype open = payload.indexOf('[');
    if (open < 0)
        return std::nullopt;
    // The search starts behind the "[", so a "]" that comes earlier cannot make the length below
    // negative.
    const qsizetype close = payload.indexOf(']', open + 1);
    if (close < 0)
        return std::nullopt;
    return std::pair{payload.sliced(open + 1, close - open - 1).toByteArray(), payload.sliced(close + 1).toByteArray()};
}

// Only references are kept, so all five objects must outlive this one.
StaffTags::StaffTags(ClientContext &ctx, StaffState &staff, ServerSettingsModel &settings, RoomView &view,
                     StaffWindows &windows)
    : m_ctx(ctx), m_staff(staff), m_settings(settings), m_view(view), m_windows(windows)
{
}

void StaffTags::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

// Every handler captures this object, so it must stay alive and in place for as long as the
// dispatcher may call them.
void StaffTags::install(LineDispatcher &d)
{
    d.setHandler(tagRow("[EMPOWERED ]"), [this](LineContext &ctx) { empowered(ctx); });
    d.setHandler(tagRow("[NEMPOWERED]"), [this](LineContext &ctx) { notEmpowered(ctx); });
    d.setHandler(tagRow("[REPOWER UP]"), [this](LineContext &ctx) { repowered(ctx); });
    auto enable = [this](std::initializer_list<StaffControl> controls) {
        // The controls are copied into a vector because the array behind an initializer_list is
        // gone once the enable call's expression ends, long before a line arrives.
        return [this, list = std::vector<StaffControl>(controls)](LineContext &) {
            for (StaffControl c : list)
                m_windows.enableStaffControl(c);
        };
    };
    d.setHandler(tagRow("[MODERATOR ]"), enable({StaffControl::ModerationMenus, StaffControl::ToolBandB}));
    d.setHandler(tagRow("[ADMINISTER]"), enable({StaffControl::AdminIcon, StaffControl::ToolBandB}));
    d.setHandler(tagRow("[CARPENTER ]"), enable({StaffControl::AuthorIcon, StaffControl::RoomMoveToolBand}));
    d.setHandler(tagRow("[SECLEVEL= ]"), [this](LineContext &ctx) { m_ctx.session.secLevel = ctx.payload.toByteArray(); });
    // Capturing the row by reference holds beyond the loop, since it refers to an element of a
    // constant table with static storage and not to a loop copy.
    for (const NoticeRow &row : kNoticeRows)
        d.setHandler(tagRow(row.tag), [this, &row](LineContext &) { notice(row); });
    for (const UsageRow &row : kUsageRows) {
        d.setHandler(tagRow(row.tag), [this, &row](LineContext &ctx) {
            chat(view(row.text).toByteArray() + ctx.payload.toByteArray());
        });
    }
    // All these tags share one handler, which picks the field by the line's tag. A new setting
    // needs an entry here and a branch in setting().
    for (std::string_view tag : {"[SERVERNAME]", "[DIR SERVER]", "[DIRSERVER2]", "[DIRSERVER3]", "[DIRPIC URL]",
                                 "[DIRDESCURL]", "[SETQOPORTS]", "[SET UPAGES]", "[SETULPAGES]", "[SERVER PIN]",
                                 "[BASE URL  ]", "[ADIRSERVER]", "[SET OWNER ]", "[SET ADMIN ]", "[SET AUTHOR]",
                                 "[SET MODRTR]", "[SET HOST  ]", "[SET MEMBER]"})
        d.setHandler(tagRow(tag), [this](LineContext &ctx) { setting(ctx); });
}

// The range is checked before the slot is read, and a negative sender is refused before it could
// equal an unset index of mine. An empty name of mine never matches, so a nameless slot is not
// taken for me.
bool StaffTags::senderIsMe(const LineContext &ctx) const
{
    const RoomUsers &users = m_ctx.users;
    if (ctx.senderIndex < 0 || ctx.senderIndex != users.myUserIndex() || ctx.senderIndex >= kMaxRoomUsers)
        return false;
    return !users.myName.isEmpty() && users[ctx.senderIndex].name == users.myName;
}

// Two records are kept: the sender's row in the user table, for whichever user it is, and my own
// staff state, which changes only if the sender is me.
void StaffTags::empowered(LineContext &ctx)
{
    const int badge = leadingDigits(ctx.payload);
    if (ctx.senderIndex >= 0 && ctx.senderIndex < kMaxRoomUsers) {
        auto &u = m_ctx.users[ctx.senderIndex];
        u.staff = 1;
        u.badge = badge;
    }
    if (senderIsMe(ctx)) {
        m_staff.empowered = true;
        m_staff.myBadge = badge;
    }
    m_view.requestRedraw();
}

// The reverse of empowered() for both records. Staff controls that were switched on stay as they
// are.
void StaffTags::notEmpowered(LineContext &ctx)
{
    if (ctx.senderIndex >= 0 && ctx.senderIndex < kMaxRoomUsers) {
        auto &u = m_ctx.users[ctx.senderIndex];
        u.staff = 0;
        u.badge = 0;
    }
    if (senderIsMe(ctx)) {
        m_staff.empowered = false;
        m_staff.myBadge = 0;
    }
    m_view.requestRedraw();
}

// Updates the sender's row only: my own staff state is left alone even if the sender is me, and no
// redraw is requested.
void StaffTags::repowered(LineContext &ctx)
{
    if (ctx.senderIndex >= 0 && ctx.senderIndex < kMaxRoomUsers) {
        auto &u = m_ctx.users[ctx.senderIndex];
        u.staff = 1;
        u.badge = leadingDigits(ctx.payload);
    }
}

void StaffTags::notice(const NoticeRow &row)
{
    // Set before signOff() below, so that anything run by the closing link already finds the
    // disconnect expected. Killed sets the same two fields but does not sign off from here.
    if (row.effect == NoticeEffect::Kicked || row.effect == NoticeEffect::Killed) {
        m_ctx.session.disconnectExpected = true;
        m_ctx.session.reconnectAttempts = 0;
    }
    chat(view(row.text));
    switch (row.effect) {
    case NoticeEffect::Kicked:
        m_windows.signOff();
        break;
    case NoticeEffect::Pinned:
    case NoticeEffect::Unpinned:
        // One assignment serves both cases: true for Pinned, false for Unpinned. It then falls
        // through to share the redraw.
        m_staff.iAmPinned = row.effect == NoticeEffect::Pinned;
        [[fallthrough]];
    case NoticeEffect::Redraw:
        m_view.requestRedraw();
        break;
    default:
        break;
    }
}

// Writes the one field or group that the tag names, then tells the window once at the end.
// Branches that return early have changed nothing, so the window is not asked to read again.
void StaffTags::setting(LineContext &ctx)
{
    const QByteArrayView tag = ctx.tag.view();
    const QByteArrayView p = ctx.payload;
    ServerSettingsModel &s = m_settings;
    auto role = [&](Role r) {
        // The role's number is its index in the array, so the order of Role and the array's size
        // belong together. Without a bracket pair the role keeps its earlier values.
        if (auto pair = bracketPair(p))
            s.roles[static_cast<std::size_t>(r)] = RoleSetting{pair->first, pair->second};
    };
    if (tag == "[SERVERNAME]") {
        auto [on, text] = yFlag(p);
        s.srPrivateServerCheckBox = on;
        s.chatNameEdit = mediaFolderName(text); // the name as a file-name safe folder
    } else if (tag == "[DIR SERVER]") {
        // The flag and the text are assigned together from one payload: "Yabc" sets the flag and
        // stores "abc".
        std::tie(s.logDirUpdates, s.dirServerEdit1) = yFlag(p);
    } else if (tag == "[DIRSERVER2]") {
        s.dirServerEdit2 = p.toByteArray();
    } else if (tag == "[DIRSERVER3]") {
        s.dirServerEdit3 = p.toByteArray();
    } else if (tag == "[DIRPIC URL]") {
        std::tie(s.adultServer, s.picUrlEdit) = yFlag(p);
    } else if (tag == "[DIRDESCURL]") {
        std::tie(s.autoDetectIpCheckBox, s.descUrlEdit) = yFlag(p);
    } else if (tag == "[SETQOPORTS]") {
        // Expects "[domain]port,mediaport": "[a]80,90" stores "a", "80" and "90". Nothing is
        // written until both the brackets and the comma are found, so a malformed line cannot
        // leave the three fields half updated.
        auto pair = bracketPair(p);
        if (!pair)
            return;
        const qsizetype comma = pair->second.indexOf(',');
        if (comma < 0)
            return;
        s.sDomainEdit = pair->first;
        s.sPortEdit = pair->second.first(comma);
        s.sMediaPortEdit = pair->second.sliced(comma + 1);
    } else if (tag == "[SET UPAGES]" || tag == "[SETULPAGES]") {
        // ON and OFF match case exactly; anything else leaves the box alone.
        bool &box = tag == "[SET UPAGES]" ? s.srArrivalPageCheckBox : s.exitPages;
        if (p == "ON")
            box = true;
        else if (p == "OFF")
            box = false;
        else
            return;
    } else if (tag == "[SERVER PIN]") {
        s.srPinProp = p.toByteArray();
    } else if (tag == "[BASE URL  ]") {
        s.srBaseUrl = p.toByteArray();
    } else if (tag == "[ADIRSERVER]") {
        // Anything but exactly "N" switches this on, an empty payload included, whereas the Y-flag
        // lines need a leading "Y".
        s.actAsADirServer = p != "N";
    } else if (tag == "[SET OWNER ]") {
        role(Role::Owner);
    } else if (tag == "[SET ADMIN ]") {
        role(Role::Administrator);
    } else if (tag == "[SET AUTHOR]") {
        role(Role::Author);
    } else if (tag == "[SET MODRTR]") {
        role(Role::Moderator);
    } else if (tag == "[SET HOST  ]") {
        role(Role::Host);
    } else if (tag == "[SET MEMBER]") {
        role(Role::Member);
    } else {
        // install() routes no other tag here, so this is reached only by a direct call with a
        // foreign tag.
        return;
    }
    m_windows.serverSettingsChanged();
}

} // namespace qo::connection
