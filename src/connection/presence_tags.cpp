// SPDX-License-Identifier: GPL-3.0-or-later
// Presence tags: arrivals, leaves, my room changes, movement, renaming, room count and dimming;
// also the steps every family file of this set shares, and the rows it installs.
#include "connection/presence_tags.h"

#include "avatars/record_file.h"
#include "common/clock.h"
#include "common/numbers.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace qo::connection {

PresenceTags::PresenceTags(SessionState &session, PresenceHooks hooks, RoomChange &roomChange)
    : m_session(session), m_hooks(std::move(hooks)), m_roomChange(roomChange)
{
    if (m_hooks.users) {
        m_hooks.users->hooks().loggedInAvSteps = [this](int slot, bool mine) { loggedInAvSteps(slot, mine); };
    }
}

PresenceTags::~PresenceTags()
{
    if (m_hooks.users)
        m_hooks.users->hooks().loggedInAvSteps = {};
}

void PresenceTags::install(LineDispatcher &d)
{
    auto bind = [this](void (PresenceTags::*fn)(LineContext &)) {
        return [this, fn](LineContext &ctx) { (this->*fn)(ctx); };
    };
    d.setHandler(tagRow("[LOGGED IN ]"), [this](LineContext &c) { arrival(EntryTag::LoggedIn, c); });
    d.setHandler(tagRow("[USERINROOM]"), [this](LineContext &c) { arrival(EntryTag::UserInRoom, c); });
    d.setHandler(tagRow("[ENTERED RM]"), [this](LineContext &c) { arrival(EntryTag::EnteredRoom, c); });
    d.setHandler(tagRow("[LEFT ROOM ]"), bind(&PresenceTags::leftRoom));
    d.setHandler(tagRow("[CONNECT TO]"), bind(&PresenceTags::connectTo));
    d.setHandler(tagRow("[GOTO ROOM ]"), [this](LineContext &c) { gotoRoom(c, false); });
    d.setHandler(tagRow("[SEND DATA ]"), bind(&PresenceTags::sendData));
    d.setHandler(tagRow("[RMPASSWORD]"), bind(&PresenceTags::roomPassword));
    d.setHandler(tagRow("[SIGNED OFF]"), bind(&PresenceTags::signedOff));
    d.setHandler(tagRow("[WHISPER TO]"), bind(&PresenceTags::whisper));
    d.setHandler(tagRow("[ROOM CHAT ]"), bind(&PresenceTags::roomChat));
    d.setHandler(tagRow("[ROOM COUNT]"), bind(&PresenceTags::roomCountTag));
    d.setHandler(tagRow("[DIM ROOM  ]"), bind(&PresenceTags::dimRoom));
    d.setHandler(kTalkRow, bind(&PresenceTags::roomSpeech));
    d.setHandler(tagRow("[AV FRAME #]"), bind(&PresenceTags::avFrame));
    d.setHandler(tagRow("[AV FRAMES ]", 1), bind(&PresenceTags::avFrames));
    d.setHandler(tagRow("[WHISPEROFF]"), bind(&PresenceTags::whisperOff));
    d.setHandler(tagRow("[MOVESELFTO]"), bind(&PresenceTags::moveSelfTo));
    d.setHandler(tagRow("[MOVETOROOM]"), [this](LineContext &c) { gotoRoom(c, true); });
    d.setHandler(tagRow("[MOVE TO XY]"), bind(&PresenceTags::moveToXy));
    d.setHandler(tagRow("[BLBOFFERED]"), bind(&PresenceTags::blobOffered));
    d.setHandler(tagRow("[AV OFFERED]"), bind(&PresenceTags::avOffered));
    d.setHandler(tagRow("[NAKED PROP]"), [this](LineContext &c) { naked(c, true); });
    d.setHandler(tagRow("[NAKED     ]"), [this](LineContext &c) { naked(c, false); });
    d.setHandler(tagRow("[PAGE      ]"), bind(&PresenceTags::page));

    auto flag = [this](std::uint8_t RoomUserRec::*f, std::uint8_t v) {
        return [this, f, v](LineContext &c) { displayFlag(c, f, v); };
    };
    d.setHandler(tagRow("[UPSIDE ON ]"), flag(&RoomUserRec::upsideDown, 1));
    d.setHandler(tagRow("[UPSIDE OFF]"), flag(&RoomUserRec::upsideDown, 0));
    d.setHandler(tagRow("[SMALL ON  ]"), flag(&RoomUserRec::small, 1));
    d.setHandler(tagRow("[SMALL OFF ]"), flag(&RoomUserRec::small, 0));
    d.setHandler(tagRow("[SCALE     ]"), bind(&PresenceTags::scaleTag));
    d.setHandler(tagRow("[FLIP ON   ]"), flag(&RoomUserRec::flip, 1));
    d.setHandler(tagRow("[FLIP OFF  ]"), flag(&RoomUserRec::flip, 0));
    d.setHandler(tagRow("[BYEMODE   ]"), [this](LineContext &c) { byeMode(c, true); });
    d.setHandler(tagRow("[UNBYEMODE ]"), [this](LineContext &c) { byeMode(c, false); });
    d.setHandler(tagRow("[BRB       ]"), [this](LineContext &c) { brb(c, true); });
    d.setHandler(tagRow("[UNBRB     ]"), [this](LineContext &c) { brb(c, false); });
    d.setHandler(tagRow("[SET NAME Y]"), bind(&PresenceTags::nameY));
    d.setHandler(tagRow("[SET MY Z  ]"), bind(&PresenceTags::myZ));
    using avatars::Anchor;
    d.setHandler(tagRow("[SET TALKXY]"), [this](LineContext &c) { anchorPair(c, Anchor::TalkX, Anchor::TalkY); });
    d.setHandler(tagRow("[SETTHINKXY]"), [this](LineContext &c) { anchorPair(c, Anchor::ThinkX, Anchor::ThinkY); });
    d.setHandler(tagRow("[SETSTICKXY]"), [this](LineContext &c) { anchorPair(c, Anchor::StickyX, Anchor::StickyY); });
    d.setHandler(tagRow("[NAMECHANGE]"), bind(&PresenceTags::nameChange));
}

// --- shared steps ---

void PresenceTags::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

bool PresenceTags::debugOn() const
{
    return m_hooks.debugMode && m_hooks.debugMode();
}

void PresenceTags::debugChat(QByteArrayView text)
{
    if (debugOn())
        chat(text);
}

void PresenceTags::redraw()
{
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

void PresenceTags::after(int ms, std::function<void()> fn)
{
    // A timer that fires after the handlers are gone does nothing.
    fn = [alive = std::weak_ptr<int>(m_alive), fn = std::move(fn)] {
        if (alive.lock())
            fn();
    };
    if (m_hooks.after)
        m_hooks.after(ms, std::move(fn));
    else
        QTimer::singleShot(ms, std::move(fn));
}

std::uint32_t PresenceTags::now() const
{
    return m_hooks.clock ? m_hooks.clock() : tickCount();
}

RoomUserRec *PresenceTags::slotOf(const LineContext &ctx)
{
    if (!m_hooks.users || ctx.senderIndex < 0 || ctx.senderIndex > m_hooks.users->lastUserIndex())
        return nullptr;
    return m_hooks.users->at(ctx.senderIndex);
}

QByteArray PresenceTags::roomName() const
{
    return m_hooks.room ? m_hooks.room->name() : QByteArray();
}

// The filters of the dispatcher: the tests on the sender's slot against the local lists. A sender
// without a slot is on no list.
bool PresenceTags::ignored(const LineContext &ctx) const
{
    if (!m_hooks.users || ctx.senderIndex < 0)
        return false;
    if (m_hooks.local)
        return isIgnored(*m_hooks.users, ctx.senderIndex, *m_hooks.local);
    const RoomUserRec *u = m_hooks.users->at(ctx.senderIndex);
    return u && u->ignored;
}

bool PresenceTags::shunned(const LineContext &ctx) const
{
    if (!m_hooks.users || ctx.senderIndex < 0)
        return false;
    if (m_hooks.local)
        return isShunned(*m_hooks.users, ctx.senderIndex, *m_hooks.local);
    const RoomUserRec *u = m_hooks.users->at(ctx.senderIndex);
    return u && u->shunned;
}

bool PresenceTags::propGagged(const LineContext &ctx) const
{
    if (!m_hooks.users || ctx.senderIndex < 0)
        return false;
    if (m_hooks.local)
        return isPropGagged(*m_hooks.users, ctx.senderIndex, *m_hooks.local);
    const RoomUserRec *u = m_hooks.users->at(ctx.senderIndex);
    return u && u->propGagged;
}

void PresenceTags::clientScript(const char *file, const QByteArray &a, const QByteArray &b)
{
    if (!m_hooks.loadClientScript || !m_hooks.scripts)
        return;
    if (std::optional<QByteArray> text = m_hooks.loadClientScript(QByteArray(file)))
        m_hooks.scripts->runClientScript(*text, a, b, {});
}

void PresenceTags::roomEvent(int event, const QByteArray &a, const QByteArray &b)
{
    if (m_session.roomScriptReady && m_hooks.scripts)
        m_hooks.scripts->runRoomScript(event, a, b, {});
}

bool PresenceTags::send(QByteArrayView tag, QByteArrayView payload)
{
    return m_hooks.sender && m_hooks.sender->sendLine(tag, payload);
}

QByteArray PresenceTags::symbols(QByteArrayView name) const
{
    return m_hooks.speakableSymbols ? m_hooks.speakableSymbols(name) : name.toByteArray();
}

QByteArray PresenceTags::spokenName(const QByteArray &name) const
{
    return m_hooks.spokenName ? m_hooks.spokenName(name) : name;
}

bool PresenceTags::speechSilenced(const QByteArray &spoken, QByteArrayView payload, bool mp3Rule) const
{
    if (!m_hooks.textToSpeech || !m_hooks.textToSpeech())
        return true;
    if (spoken.toLower() == "mute")
        return true;
    return mp3Rule && payload.first(std::min<qsizetype>(8, payload.size())).toByteArray().toLower() == ";playmp3";
}

void PresenceTags::say(const QByteArray &text)
{
    if (m_hooks.speak)
        m_hooks.speak(text);
}

// --- arrivals ---

void PresenceTags::arrival(EntryTag kind, LineContext &ctx)
{
    if (!m_hooks.users)
        return;
    const std::uint32_t started = now();
    const QByteArray sender = ctx.sender.toByteArray();
    const bool mine = sender == m_session.myName;
    m_arrivalLine = &ctx;
    const AddResult r = m_hooks.users->addRoomUser(kind, ctx.sender, ctx.payload);
    m_arrivalLine = nullptr;
    if (r == AddResult::Dropped) {
        ctx.tag.clear(); // no later row acts on the line
        return;
    }
    if (kind != EntryTag::LoggedIn && m_hooks.presenceDebug && m_hooks.presenceDebug())
        chat(QByteArray("*** Debug: ") + ctx.decoded.text.toByteArray());
    if (kind == EntryTag::EnteredRoom) {
        chat("*** System *** " + sender + " has just entered the room.");
        if (m_hooks.chime)
            m_hooks.chime("ENTERRM.MID");
        if (m_hooks.room && !m_hooks.room->script().isEmpty() && m_session.roomScriptReady) {
            if (m_hooks.clearRoomScriptLoadPending)
                m_hooks.clearRoomScriptLoadPending();
            debugChat("Executing Room Script: RERoomEnter in [ENTERED RM]");
            roomEvent(5, sender, sender);
        }
        debugChat("Executing Script: UserEntered.pas");
        clientScript("UserEntered.pas", sender, sender);
    } else if (kind == EntryTag::LoggedIn) {
        finishArrival(kind, sender, mine, started, ctx.handOffToken());
    }
}

// Steps of "[LOGGED IN ]" that need the slot taken but not yet named: the chat line, the chime,
// the AV of the new slot, and for my own entry the sign-on room event.
void PresenceTags::loggedInAvSteps(int slot, bool mine)
{
    RoomUsers *users = m_hooks.users;
    RoomUserRec *u = users ? users->at(slot) : nullptr;
    if (!u || !m_arrivalLine)
        return;
    const QByteArray sender = m_arrivalLine->sender.toByteArray();
    if (m_hooks.presenceDebug && m_hooks.presenceDebug())
        chat(QByteArray("*** Debug: ") + m_arrivalLine->decoded.text.toByteArray());
    chat("*** System *** " + sender + " has just logged in.");
    if (m_hooks.chime)
        m_hooks.chime("ENTER.MID");

    auto wearFirst = [u](const std::optional<avatars::PropRec> &p) {
        if (!p)
            return;
        u->av.props[0] = *p;
        u->av.currentFrame = u->av.frameCount = u->animFrame = 1;
        u->animTick = 0;
    };
    if (mine) {
        if (m_hooks.setArrivalMacroCountdown)
            m_hooks.setArrivalMacroCountdown(30);
        const QByteArray macro = m_hooks.arrivalAvMacro ? m_hooks.arrivalAvMacro().trimmed() : QByteArray();
        if (macro.isEmpty()) {
            if (m_hooks.loadDefaultAvProp)
                wearFirst(m_hooks.loadDefaultAvProp());
        } else if (m_hooks.goNaked) {
            // Naked acts on my slot, which is this new one already (the user table names it
            // mine again once the entry is done).
            users->setMyUserIndex(slot);
            m_hooks.goNaked();
        }
    } else if (users->hooks().loadBlankProp) {
        wearFirst(users->hooks().loadBlankProp());
    }

    avatars::PropRec &prop1 = u->av.props[0];
    if (prop1.id().isEmpty()) {
        chat(sender + " AV= " + prop1.id());
        if (m_hooks.avHash)
            prop1.setId(m_hooks.avHash());
    }
    debugChat(sender + " AV: " + prop1.id());
    if (std::optional<QString> path = avatars::cachePath(prop1.id(), ".prp", m_hooks.cacheFolder)) {
        if (!QFile::exists(*path)) {
            QString error;
            if (!avatars::writePropFile(*path, prop1, &error))
                chat(QByteArray("Error caching prop: ") + error.toUtf8());
        }
    }
    if (mine && m_hooks.setLocalAvChanged)
        m_hooks.setLocalAvChanged(false);

    if (mine && m_session.roomScriptReady && m_hooks.room && !m_hooks.room->script().isEmpty()) {
        debugChat("Executing Room Script: RESignOn in [LOGGED IN ]");
        roomEvent(11, roomName(), m_session.myName);
    }
}

// The rest of "[LOGGED IN ]" after the table steps: my own entry waits 400 ms after the sign-on
// event and 400 ms after the room-enter event, keeping the line's hand-off meanwhile.
void PresenceTags::finishArrival(EntryTag, const QByteArray &sender, bool mine, std::uint32_t started,
                                 std::shared_ptr<void> token)
{
    auto tail = [this, sender, started] {
        clientScript("UserEntered.pas", sender, sender);
        debugChat("Login Processing: " + QByteArray::number(now() - started) + "ms.");
    };
    const bool scripted = m_session.roomScriptReady && m_hooks.room && !m_hooks.room->script().isEmpty();
    if (mine && scripted) {
        const std::uint32_t generation = m_session.connectGeneration;
        after(400, [this, token, tail, generation] {
            if (generation != m_session.connectGeneration)
                return;
            debugChat("Executing Room Script: RERoomEnter in [LOGGED IN ]");
            roomEvent(5, m_session.myName, m_session.myName);
            after(400, [this, token, tail, generation] {
                if (generation == m_session.connectGeneration)
                    tail();
            });
        });
        return;
    }
    if (!mine && scripted) {
        debugChat("Executing Room Script: RERoomEnter in [LOGGED IN ] for other users.");
        roomEvent(5, sender, sender);
    }
    tail();
}

// --- leaving ---

void PresenceTags::leftRoom(LineContext &ctx)
{
    const QByteArray sender = ctx.sender.toByteArray();
    if (m_hooks.presenceDebug && m_hooks.presenceDebug())
        chat(QByteArray("*** Debug: ") + ctx.decoded.text.toByteArray());
    clientScript("UserLeft.pas", roomName(), sender);
    if (m_hooks.chime)
        m_hooks.chime("LEFTROOM.MID");
    chat("*** System *** " + sender + " left the room at " + ctx.payload.toByteArray());
    if (m_hooks.users)
        m_hooks.users->removeRoomUser(LeaveTag::LeftRoom, ctx.sender);
}

void PresenceTags::signedOff(LineContext &ctx)
{
    redraw();
    if (m_hooks.presenceDebug && m_hooks.presenceDebug())
        chat(QByteArray("*** Debug: ") + ctx.decoded.text.toByteArray());
    if (!slotOf(ctx))
        return;
    const QByteArray sender = ctx.sender.toByteArray();
    if (m_hooks.chime)
        m_hooks.chime("EXIT.MID");
    chat("*** System *** " + sender + " logged out at " + ctx.payload.toByteArray());
    m_hooks.users->removeRoomUser(LeaveTag::SignedOff, ctx.sender);
    clientScript("UserLeft.pas", roomName(), sender);
}

// --- my room changes ---

void PresenceTags::gotoRoom(LineContext &ctx, bool byName)
{
    m_roomChange.prepare(RoomChange::LeaveEvent::RoomThenSender, ctx.sender.toByteArray());
    m_roomChange.sendLeft(); // an unsent leave does not stop the move the server ordered
    m_roomChange.finishLeave();
    const QByteArray payload = ctx.payload.toByteArray();
    if (!byName) {
        send("[ENTER ROOM]", payload);
        redraw();
        return;
    }
    std::shared_ptr<void> token = ctx.handOffToken();
    const std::uint32_t generation = m_session.connectGeneration;
    after(200, [this, token, payload, generation] {
        if (generation != m_session.connectGeneration)
            return;
        m_session.roomScriptReady = false;
        send("[GOTORMNAME]", payload);
        redraw();
    });
}

void PresenceTags::connectTo(LineContext &ctx)
{
    // Only server links are followed: a peer must not make the client open web, mail or file links.
    const QByteArray link = ctx.payload.toByteArray();
    const QByteArray lower = link.toLower();
    if (!lower.startsWith("qoc://") && !lower.startsWith("kel")) {
        chat("*** System *** A server link that is not a qoc:// address was ignored.");
        return;
    }
    if (m_hooks.dispatchUrl)
        m_hooks.dispatchUrl(link);
}

void PresenceTags::moveSelfTo(LineContext &ctx)
{
    if (m_session.connected.load())
        send("[MOVE TO XY]", ctx.payload);
    const qsizetype comma = ctx.payload.indexOf(',');
    if (comma <= 0 || !m_hooks.users)
        return;
    RoomUsers *users = m_hooks.users;
    users->myPosX = wholeNumber(ctx.payload.first(comma));
    users->myPosY = wholeNumber(ctx.payload.sliced(comma + 1));
    if (RoomUserRec *me = users->at(users->myUserIndex())) {
        me->x = users->myPosX;
        me->y = users->myPosY;
    }
}

void PresenceTags::moveToXy(LineContext &ctx)
{
    if (shunned(ctx))
        return;
    const qsizetype comma = ctx.payload.indexOf(',');
    if (comma <= 0)
        return;
    int x = wholeNumber(ctx.payload.first(comma));
    int y = wholeNumber(ctx.payload.sliced(comma + 1));
    RoomUserRec *u = slotOf(ctx);
    if (u)
        y = std::min(y, kRoomViewHeight - (u->av.props[0].anchor(avatars::Anchor::NameY) + 15));
    x = std::max(std::min(x, kRoomViewWidth - 25), -25);
    y = std::max(y, -25);
    const QByteArray received = ctx.payload.toByteArray();
    clientScript("UserMoved.pas", received, ctx.sender.toByteArray());
    if (u) {
        u->x = x;
        u->y = y;
    }
    redraw();
}

void PresenceTags::nameChange(LineContext &ctx)
{
    const qsizetype comma = ctx.payload.indexOf(',');
    if (comma <= 0)
        return;
    const QByteArray oldName = ctx.sender.toByteArray();
    const QByteArray newName = ctx.payload.sliced(comma + 1).toByteArray();
    if (!shunned(ctx))
        chat("*** System *** " + oldName + " changed name to " + newName);
    if (RoomUserRec *u = slotOf(ctx)) {
        if (u->name == m_session.myName) {
            m_session.myName = newName;
            m_hooks.users->myName = newName;
            if (m_hooks.setConfigUserName)
                m_hooks.setConfigUserName(newName.left(40));
        }
        u->av.props[0].setAnchor(avatars::Anchor::NameY,
                                 static_cast<std::uint8_t>(wholeNumber(ctx.payload.first(comma))));
        u->setName(newName);
    }
    if (WhisperList *w = m_hooks.local ? &m_hooks.local->whispers : nullptr) {
        w->count = std::clamp(w->count, 0, kWhisperSlots);
        for (int k = 1; k <= w->count; ++k) {
            if (w->names[std::size_t(k)] == oldName)
                w->names[std::size_t(k)] = newName.left(kWhisperNameLength);
        }
    }
    clientScript("NameChanged.pas", newName, oldName);
    redraw();
}

void PresenceTags::roomCountTag(LineContext &ctx)
{
    m_roomCount = wholeNumber(ctx.payload);
}

void PresenceTags::dimRoom(LineContext &ctx)
{
    if (ignored(ctx) || shunned(ctx))
        return;
    const int v = std::clamp(wholeNumber(ctx.payload), 0, 255);
    chat("*** " + ctx.sender.toByteArray() + " set the room brightness. ***");
    if (m_hooks.setRoomDimming)
        m_hooks.setRoomDimming(255 - v);
    redraw();
}

} // namespace qo::connection
