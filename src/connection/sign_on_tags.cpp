// SPDX-License-Identifier: GPL-3.0-or-later
// Sign-on and server-state tag handlers.
#include "connection/sign_on_tags.h"

#include "common/clock.h"
#include "common/numbers.h"
#include "connection/field_length.h"

#include <algorithm>

namespace qo::connection {

SignOnTags::SignOnTags(SessionState &session, SignOnHooks hooks)
    : m_session(session), m_hooks(std::move(hooks))
{
}

void SignOnTags::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

std::uint32_t SignOnTags::now() const
{
    return m_hooks.clock ? m_hooks.clock() : tickCount();
}

void SignOnTags::install(LineDispatcher &d)
{
    auto bind = [this](void (SignOnTags::*fn)(LineContext &)) {
        return [this, fn](LineContext &ctx) { (this->*fn)(ctx); };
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

    d.setHandler(tagRow("[AUTHPASSWD]"), [this](LineContext &ctx) {
        m_session.authChallenge = ctx.payload.toByteArray();
    });

    // The user table's rows (arrivals, the nameless-sender step) are the presence tags'.
}

void SignOnTags::welcome(LineContext &ctx)
{
    // 1. name and server from the raw line
    m_session.myName = ctx.decoded.welcomeName.toByteArray();
    m_session.secLevel = "0";
    m_session.serverName = ctx.decoded.welcomeServer.toByteArray();
    if (m_hooks.users)
        m_hooks.users->myName = m_session.myName;
    // 2.-7.
    if (m_hooks.setServerCaption)
        m_hooks.setServerCaption(m_session.serverName);
    if (m_hooks.clearServerLists)
        m_hooks.clearServerLists();
    m_session.mediaBaseUrl.clear();
    if (m_hooks.scripts)
        m_hooks.scripts->clearNamedGlobals();
    if (m_hooks.clearPendingDownloads)
        m_hooks.clearPendingDownloads();
    if (m_hooks.prepareMediaFolder)
        m_hooks.prepareMediaFolder(m_session.serverName);
    // 8. the request to enter the first room
    if (m_hooks.sender) {
        if (m_hooks.dialUpSpeed && m_hooks.dialUpSpeed())
            m_hooks.sender->sendLine("[DIALUPUSER]", {});
        m_hooks.sender->sendLine("[ARRIVEROOM]", "0");
    }
    // 9.-10.
    m_session.signOnPending = true;
    if (m_hooks.loadLoggedOnScript && m_hooks.scripts) {
        if (auto text = m_hooks.loadLoggedOnScript())
            m_hooks.scripts->runClientScript(*text, m_session.serverName, m_session.myName, {});
    }
}

void SignOnTags::basePort(LineContext &ctx)
{
    const int port = leadingDigits(ctx.payload);
    if (port > 0)
        m_session.mediaPort = port;
    else
        chat(QByteArray("Invalid Media Port: ") + ctx.payload.toByteArray() + " Assuming Default.");
}

void SignOnTags::baseUrl(LineContext &ctx)
{
    QByteArray url = ctx.payload.toByteArray();
    if (url.endsWith('/'))
        url.chop(1);
    if (url.left(4).toLower() != "http")
        url.prepend("http://");
    m_session.mediaBaseUrl = url;
    chat("BaseURL Enabled");
}

void SignOnTags::serverVersion(LineContext &ctx)
{
    chat(QByteArray("Server Version = ") + ctx.payload.toByteArray());
    m_session.serverVersion = ctx.payload.toByteArray();
}

void SignOnTags::status(LineContext &ctx)
{
    const qsizetype comma = ctx.payload.indexOf(',');
    m_session.usersOnServer = comma < 0 ? -1 : wholeNumber(ctx.payload.sliced(comma + 1));
    const int whispers = m_hooks.whisperCount ? m_hooks.whisperCount() : 0;
    if (m_hooks.showStatus)
        m_hooks.showStatus(ctx.payload.toByteArray(),
                           whispers == 0 ? QByteArray("Connected") : QByteArray("Whispering, click to stop."));
}

void SignOnTags::debugText(LineContext &ctx)
{
    if (m_hooks.sendTextToLog)
        m_hooks.sendTextToLog(QByteArray("Server Debug: ") + ctx.payload.toByteArray());
}

void SignOnTags::serverFull(LineContext &)
{
    chat("*** THE SERVER IS FULL ***");
    chat("*** TRY AGAIN IN A FEW MINUTES ***");
}

void SignOnTags::badPassword(LineContext &ctx)
{
    QByteArray text = QByteArray("*** System : Invalid Logon Attempt #") + ctx.payload.toByteArray();
    if (ctx.payload == QByteArrayView("2"))
        text += " warning, a 3rd failure will result in your being banned automatically.";
    chat(text);
}

void SignOnTags::newUser(LineContext &)
{
    if (!m_hooks.askNewUserName)
        return;
    const std::uint32_t attempt = m_session.connectGeneration;
    const std::optional<QByteArray> name = m_hooks.askNewUserName(); // runs a nested event loop
    // The dialog let other lines and ticks run: send only on the connection it was asked for.
    if (attempt != m_session.connectGeneration || !m_session.connected.load())
        return;
    if (name && !name->isEmpty() && m_hooks.sender) {
        const int nameY = m_hooks.myNameY ? m_hooks.myNameY() : 0;
        m_hooks.sender->sendLine("[NAMECHANGE]", QByteArray::number(nameY) + "," + *name);
    }
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

void SignOnTags::yourName(LineContext &ctx)
{
    RoomUsers *users = m_hooks.users;
    if (!users)
        return;
    RoomUserRec *me = users->at(users->myUserIndex());
    if (!me || me->name != m_session.myName)
        return;
    me->setName(ctx.payload);
    m_session.myName = ctx.payload.toByteArray();
    users->myName = m_session.myName;
    if (m_hooks.setConfigUserName)
        m_hooks.setConfigUserName(ctx.payload.toByteArray().left(40));
}

void SignOnTags::nameIsUsed(LineContext &ctx)
{
    chat(QByteArray("*** System *** ") + ctx.payload.toByteArray() + " is invalid or already in use.");
}

void SignOnTags::ping(LineContext &ctx)
{
    const std::uint32_t t = now();
    if (ctx.sender == QByteArrayView(m_session.myName) && !ctx.payload.isEmpty()) {
        // The mark is an unsigned 32-bit count and may exceed the signed range.
        bool ok = false;
        std::uint32_t sent = ctx.payload.toByteArray().trimmed().toUInt(&ok);
        if (!ok)
            sent = static_cast<std::uint32_t>(wholeNumber(ctx.payload));
        const std::uint32_t lag = t - sent;
        m_session.lagShown = (m_session.lagPrevious + lag) >> 1;
        m_session.lagPrevious = lag;
        const int lo = m_hooks.lagMinimum ? m_hooks.lagMinimum() : 0;
        const int hi = m_hooks.lagMaximum ? m_hooks.lagMaximum() : 10000;
        const std::uint32_t shown = std::clamp<std::uint32_t>(m_session.lagShown, static_cast<std::uint32_t>(std::max(lo, 0)),
                                                              static_cast<std::uint32_t>(std::max(hi, 0)));
        const std::uint32_t colour = shown < 3000 ? kLagGreen : shown < 6000 ? kLagYellow : kLagRed;
        if (m_hooks.showLag)
            m_hooks.showLag(static_cast<int>(shown), colour);
    }
    if (m_hooks.users && ctx.senderIndex >= 0) {
        if (RoomUserRec *u = m_hooks.users->at(ctx.senderIndex)) {
            u->inRoomMs = t - u->entryTime;
            u->entryTime = t;
        }
    }
}

} // namespace qo::connection
