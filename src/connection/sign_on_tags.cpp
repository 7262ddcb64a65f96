// SPDX-License-Identifier: GPL-3.0-or-later
// Sign-on and server-state tag handlers.
#include "connection/sign_on_tags.h"

#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/script_host.h"
#include "connection/session_state.h"

#include <algorithm>

namespace qo::connection {

namespace {

// Where a name sits over an AV whose first prop gives no anchor yet (no slot of mine).
constexpr int kDefaultNameY = 80;

} // namespace

SignOnTags::SignOnTags(ClientContext &ctx, SignOnWindow &window, SignOnServices &services, RoomView &view,
                       Prompts &prompts)
    : m_ctx(ctx), m_window(window), m_services(services), m_view(view), m_prompts(prompts)
{
}

void SignOnTags::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

int SignOnTags::myNameY() const
{
    const RoomUsers &users = m_ctx.users;
    const int me = users.myUserIndex();
    if (me < 0 || me > users.lastUserIndex() || me >= kMaxRoomUsers)
        return kDefaultNameY;
    return users[me].av.props[0].anchor(avatars::Anchor::NameY);
}

void SignOnTags::install(LineDispatcher &d)
{
    auto bind = [this](void (SignOnTags::*fn)(LineContext &)) {
        return [this, fn](LineContext &line) { (this->*fn)(line); };
    };
    d.setHandler(kWelcomeRow, bind(&SignOnTags::welcome));
    d.setHandler(tagRow("[BASE PORT=]"), bind(&SignOnTags::basePort));
    d.setHandler(tagRow("[BASE URL= ]"), bind(&SignOnTags::baseUrl));
    d.setHandler(tagRow("[SERVER VER]"), bind(&SignOnTags::serverVersion));
    d.setHandler(tagRow("[STATUS    ]"), bind(&SignOnTags::status));
    d.setHandler(tagRow("[DEBUG     ]"), bind(&SignOnTags::debugText));
    d.setHandler(tagRow("[SERVERFULL]"), bind(&SignOnTags::serverFull));
    d.setHandler(tagRow("[BADPASSWRD]"), bind(&SignOnTags::badPassword));
    d.setHandler(tagRow("[NEW USER  ]"), bind(&SignOnTags::newUser));
    d.setHandler(tagRow("[YOUR NAME ]"), bind(&SignOnTags::yourName));
    d.setHandler(tagRow("[NAMEISUSED]"), bind(&SignOnTags::nameIsUsed));
    d.setHandler(tagRow("[PING      ]"), bind(&SignOnTags::ping));

    d.setHandler(tagRow("[AUTHPASSWD]"), [this](LineContext &line) {
        m_ctx.session.authChallenge = line.payload.toByteArray();
    });

    // The user table's rows (arrivals, the nameless-sender step) are the presence tags'.
}

void SignOnTags::welcome(LineContext &line)
{
    SessionState &s = m_ctx.session;
    // The server names me (perhaps otherwise than I signed on) and itself. Only myName changes:
    // the next sign-on still sends the sign-on name.
    s.myName = line.decoded.welcomeName.toByteArray();
    s.secLevel = "0";
    s.serverName = line.decoded.welcomeServer.toByteArray();
    m_ctx.users.myName = s.myName;
    // What the last server left behind goes: its caption, lists, media address, script globals,
    // transfers; its media folder is made ready for this one.
    m_window.showServerCaption(s.serverName);
    m_window.clearServerLists();
    s.mediaBaseUrl.clear();
    m_ctx.scripts.clearNamedGlobals();
    m_services.dropPendingDownloads();
    m_services.prepareMediaFolder(s.serverName);
    // The request to enter the server's first room, after the slow line's notice.
    if (m_ctx.settings.checked(Setting::DialUpSpeed))
        m_ctx.sender.sendLine("[DIALUPUSER]", {});
    m_ctx.sender.sendLine("[ARRIVEROOM]", "0");
    // The room's sign-on event waits for the first room; the sign-on script runs now.
    s.signOnPending = true;
    m_ctx.scripts.runClientScriptFile("LoggedOn.pas", s.serverName, s.myName, {});
}

void SignOnTags::basePort(LineContext &line)
{
    const int port = leadingDigits(line.payload);
    if (port > 0)
        m_ctx.session.mediaPort = port;
    else
        chat(QByteArray("Invalid Media Port: ") + line.payload.toByteArray() + " Assuming Default.");
}

void SignOnTags::baseUrl(LineContext &line)
{
    QByteArray url = line.payload.toByteArray();
    if (url.endsWith('/'))
        url.chop(1);
    if (url.left(4).toLower() != "http")
        url.prepend("http://");
    m_ctx.session.mediaBaseUrl = url;
    chat("BaseURL Enabled");
}

void SignOnTags::serverVersion(LineContext &line)
{
    chat(QByteArray("Server Version = ") + line.payload.toByteArray());
    m_ctx.session.serverVersion = line.payload.toByteArray();
}

void SignOnTags::status(LineContext &line)
{
    // "in room,on server": only the second count is kept.
    const qsizetype comma = line.payload.indexOf(',');
    m_ctx.session.usersOnServer = comma < 0 ? -1 : wholeNumber(line.payload.sliced(comma + 1));
    const bool whispering = m_ctx.local.whispers.count != 0;
    m_window.showStatus(line.payload.toByteArray(),
                        whispering ? QByteArray("Whispering, click to stop.") : QByteArray("Connected"));
}

void SignOnTags::debugText(LineContext &line)
{
    m_window.appendPlainLogLine(QByteArray("Server Debug: ") + line.payload.toByteArray());
}

void SignOnTags::serverFull(LineContext &)
{
    chat("*** THE SERVER IS FULL ***");
    chat("*** TRY AGAIN IN A FEW MINUTES ***");
}

void SignOnTags::badPassword(LineContext &line)
{
    QByteArray text = QByteArray("*** System : Invalid Logon Attempt #") + line.payload.toByteArray();
    if (line.payload == QByteArrayView("2"))
        text += " warning, a 3rd failure will result in your being banned automatically.";
    chat(text);
}

void SignOnTags::newUser(LineContext &)
{
    SessionState &s = m_ctx.session;
    const std::uint32_t attempt = s.connectGeneration;
    // A nested event loop: other lines and ticks run while the box is open.
    const std::optional<QByteArray> name =
        m_prompts.askText("New User Name Entry", "Please enter a name to use:", false);
    // Sent only on the connection it was asked for; a failed send is not reported.
    if (attempt != s.connectGeneration || !s.connected.load())
        return;
    if (name && !name->isEmpty())
        m_ctx.sender.sendLine("[NAMECHANGE]", QByteArray::number(myNameY()) + "," + *name);
    m_view.requestRedraw();
}

void SignOnTags::yourName(LineContext &line)
{
    RoomUsers &users = m_ctx.users;
    SessionState &s = m_ctx.session;
    RoomUserRec *me = users.at(users.myUserIndex());
    if (!me || me->name != s.myName)
        return;
    me->setName(line.payload);
    s.myName = line.payload.toByteArray();
    users.myName = s.myName;
    m_services.storeUserName(line.payload.toByteArray().left(40));
}

void SignOnTags::nameIsUsed(LineContext &line)
{
    chat(QByteArray("*** System *** ") + line.payload.toByteArray() + " is invalid or already in use.");
}

void SignOnTags::ping(LineContext &line)
{
    SessionState &s = m_ctx.session;
    const std::uint32_t t = m_ctx.timers.now();
    if (line.sender == QByteArrayView(s.myName) && !line.payload.isEmpty()) {
        // The mark is the sender's unsigned 32-bit clock and may exceed the signed range; the lag
        // shown is the mean of the last two.
        bool ok = false;
        std::uint32_t sent = line.payload.toByteArray().trimmed().toUInt(&ok);
        if (!ok)
            sent = static_cast<std::uint32_t>(wholeNumber(line.payload));
        const std::uint32_t lag = t - sent;
        s.lagShown = (s.lagPrevious + lag) >> 1;
        s.lagPrevious = lag;
        const auto lo = static_cast<std::uint32_t>(std::max(m_window.lagMinimum(), 0));
        const auto hi = static_cast<std::uint32_t>(std::max(m_window.lagMaximum(), 0));
        const std::uint32_t shown = std::clamp<std::uint32_t>(s.lagShown, lo, std::max(lo, hi));
        const std::uint32_t colour = shown < 3000 ? kLagGreen : shown < 6000 ? kLagYellow : kLagRed;
        m_window.showLag(static_cast<int>(shown), colour);
    }
    if (RoomUserRec *u = line.senderIndex >= 0 ? m_ctx.users.at(line.senderIndex) : nullptr) {
        u->inRoomMs = t - u->entryTime;
        u->entryTime = t;
    }
}

} // namespace qo::connection
