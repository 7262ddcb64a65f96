// SPDX-License-Identifier: GPL-3.0-or-later
// Presence tags: arrivals, leaves, my room changes, movement, renaming, room count and dimming;
// also the steps every family file of this set shares, and the rows it installs.
#include "connection/presence_tags.h"

#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/own_avatar.h"
#include "connection/presence_services.h"
#include "connection/room_change.h"
#include "connection/room_media.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/script_host.h"
#include "connection/session_state.h"
#include "connection/speech.h"
#include "connection/tick_requests.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace qo::connection {

// Turns decoded server lines into changes of the user table, chat lines, sounds, script runs and
// redraws. install() hands the handlers to the dispatcher; many of them find the sender through
// the slot number in the line's context, and some first test the local ignore and shun lists. An
// arrival runs in two parts: the user table calls back into loggedInSlotTaken() through m_arrival
// while it adds the user, and finishArrival() does the rest. Steps that must wait go through
// after(), carrying the line's hand-off token and the connection generation, so that they hold
// back the reader and lapse after a reconnect.
PresenceTags::PresenceTags(ClientContext &ctx, RoomView &view, RoomMedia &media, RoomChange &roomChange,
                           OwnAvatar &own, StaffPowers &staff, Speech &speech, ScriptCapture &capture,
                           PresenceServices &services, Prompts &prompts, PresenceFolders folders)
    : m_ctx(ctx), m_view(view), m_media(media), m_roomChange(roomChange), m_own(own), m_speech(speech),
      m_capture(capture), m_services(services), m_prompts(prompts), m_folders(std::move(folders)),
      m_arrival{ctx, own, view, staff, *this}
{
}

PresenceTags::~PresenceTags() = default;

void PresenceTags::install(LineDispatcher &d)
{
    // Wraps a member function as a handler. The handlers hold a plain this, so the object must
    // live as long as the dispatcher may call them.
    auto bind = [this](void (PresenceTags::*fn)(LineContext &)) {
        return [this, fn](LineContext &ctx) { (this->*fn)(ctx); };
    };
    d.setHandler(kNamelessTalkRow, bind(&PresenceTags::claimNameless));
    d.setHandler(kNamelessFramesRow, bind(&PresenceTags::claimNameless));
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

    // These six tags differ only in the field they write and its value, so a pointer to the
    // RoomUserRec member and a 1 or 0 are enough to tell them apart.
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
    m_ctx.chat.addChatLine(text);
}

QByteArray PresenceTags::joined(std::initializer_list<QByteArrayView> parts)
{
    // The sizes are summed first so that the result is allocated once.
    qsizetype size = 0;
    for (QByteArrayView p : parts)
        size += p.size();
    QByteArray out;
    out.reserve(size);
    for (QByteArrayView p : parts)
        out.append(p);
    return out;
}

bool PresenceTags::debugOn() const
{
    return m_ctx.settings.checked(Setting::RunInDebugMode);
}

void PresenceTags::debugChat(QByteArrayView text)
{
    if (debugOn())
        chat(text);
}

void PresenceTags::presenceEcho(const LineContext &ctx)
{
    // This switch is separate from the debug-mode setting that debugChat() tests; either can be on
    // without the other.
    if (m_ctx.local.presenceDebug)
        chat(QByteArray("*** Debug: ") + ctx.decoded.text.toByteArray());
}

void PresenceTags::redraw()
{
    m_view.requestRedraw();
}

void PresenceTags::after(int ms, std::function<void()> fn)
{
    // A timer that fires after the handlers are gone does nothing.
    m_ctx.timers.after(ms, [alive = std::weak_ptr<int>(m_alive), fn = std::move(fn)] {
        // The functions passed in capture a plain this; lock() fails once m_alive is gone, before
        // that pointer is used.
        if (alive.lock())
            fn();
    });
}

std::uint32_t PresenceTags::now() const
{
    return m_ctx.timers.now();
}

// Talk and AV lines from a sender the table does not hold: a user whose arrival line came before
// the room's list may still be nameless.
void PresenceTags::claimNameless(LineContext &ctx)
{
    // Only a sender without a slot needs one claimed; for a known sender the table stays as it is.
    if (ctx.senderIndex != -1)
        return;
    m_ctx.users.claimNamelessSlot(ctx.sender, m_own);
    redraw();
}

// Gives the sender's record in the user table, or null when the slot number lies outside
// 0..lastUserIndex(). Callers must test the result, because lines from senders without a slot
// reach the handlers too.
RoomUserRec *PresenceTags::slotOf(const LineContext &ctx)
{
    if (ctx.senderIndex < 0 || ctx.senderIndex > m_ctx.users.lastUserIndex())
        return nullptr;
    return m_ctx.users.at(ctx.senderIndex);
}

QByteArray PresenceTags::roomName() const
{
    return m_ctx.room.name();
}

// The filters of the dispatcher: the tests on the sender's slot against the local lists. A sender
// without a slot is on no list.
bool PresenceTags::ignored(const LineContext &ctx) const
{
    return ctx.senderIndex >= 0 && isIgnored(m_ctx.users, ctx.senderIndex, m_ctx.local);
}

bool PresenceTags::shunned(const LineContext &ctx) const
{
    return ctx.senderIndex >= 0 && isShunned(m_ctx.users, ctx.senderIndex, m_ctx.local);
}

bool PresenceTags::propGagged(const LineContext &ctx) const
{
    return ctx.senderIndex >= 0 && isPropGagged(m_ctx.users, ctx.senderIndex, m_ctx.local);
}

// A fixed client script of the Scripts folder, when the file is there.
void PresenceTags::clientScript(const char *file, const QByteArray &a, const QByteArray &b)
{
    // The names are literals: no copy of them for every line.
    m_ctx.scripts.runClientScriptFile(QByteArray::fromRawData(file, qsizetype(std::strlen(file))), a, b, {});
}

void PresenceTags::roomEvent(int event, const QByteArray &a, const QByteArray &b)
{
    // Events raised while no room script is ready are dropped, not queued.
    if (m_ctx.session.roomScriptReady)
        m_ctx.scripts.runRoomScript(event, a, b, {});
}

bool PresenceTags::send(QByteArrayView tag, QByteArrayView payload)
{
    return m_ctx.sender.sendLine(tag, payload);
}

// Decides whether a line is read aloud and under which name. No value means silence: speech is
// turned off, the line is a ";playmp3" command and mp3Rule is set, or the sender's spoken name is
// "mute" in any case.
std::optional<QByteArray> PresenceTags::spokenSender(const QByteArray &sender, QByteArrayView payload, bool mp3Rule)
{
    if (!m_ctx.settings.checked(Setting::EnableTextToSpeech))
        return std::nullopt;
    // Eight characters are the length of ";playmp3", compared without case, so ";PlayMP3 x"
    // matches. The min keeps first() in range for a shorter payload such as "hi".
    if (mp3Rule && payload.first(std::min<qsizetype>(8, payload.size())).toByteArray().toLower() == ";playmp3")
        return std::nullopt;
    QByteArray spoken = m_speech.spokenName(sender);
    if (spoken.toLower() == "mute")
        return std::nullopt;
    return spoken;
}

// --- arrivals ---

void PresenceTags::arrival(EntryTag kind, LineContext &ctx)
{
    // The start time goes on to finishArrival() for its debug line. For my own scripted entry the
    // reported time includes both 400 ms waits.
    const std::uint32_t started = now();
    const QByteArray sender = ctx.sender.toByteArray();
    const bool mine = sender == m_ctx.session.myName;
    // loggedInSlotTaken() needs the line but is called from inside addRoomUser(), so the line is
    // lent to it through this pointer. It is cleared right after, because ctx belongs to the
    // caller and must not be used later.
    m_arrivalLine = &ctx;
    const AddResult r = m_ctx.users.addRoomUser(kind, ctx.sender, ctx.payload, m_arrival);
    m_arrivalLine = nullptr;
    if (r == AddResult::Dropped) {
        ctx.tag.clear(); // no later row acts on the line
        return;
    }
    // loggedInSlotTaken() has already echoed a "[LOGGED IN ]" line, before its chat line; a second
    // echo here would double it.
    if (kind != EntryTag::LoggedIn)
        presenceEcho(ctx);
    // "[USERINROOM]" matches neither branch: its user is added and echoed, with no chat line,
    // chime or script from here.
    if (kind == EntryTag::EnteredRoom) {
        chat("*** System *** " + sender + " has just entered the room.");
        m_media.chime("ENTERRM.MID");
        if (!m_ctx.room.script().isEmpty() && m_ctx.session.roomScriptReady) {
            m_ctx.tick.roomScriptLoadPending = false;
            debugChat("Executing Room Script: RERoomEnter in [ENTERED RM]");
            roomEvent(5, sender, sender);
        }
        debugChat("Executing Script: UserEntered.pas");
        clientScript("UserEntered.pas", sender, sender);
    } else if (kind == EntryTag::LoggedIn) {
        finishArrival(kind, sender, mine, started, ctx.handOffToken());
    }
}

// A missing cache file gives no value silently; a file that is there but cannot be read is also
// reported in the chat.
std::optional<avatars::PropRec> PresenceTags::blankProp()
{
    const std::optional<QString> path = avatars::cachePath(avatars::kBlankPropId, ".prp", m_folders.cache);
    if (!path || !QFile::exists(*path))
        return std::nullopt;
    QString error;
    std::optional<avatars::PropRec> prop = avatars::readPropFile(*path, &error);
    if (!prop)
        chat(QByteArray("Error reading prop: ") + error.toUtf8());
    return prop;
}

// defaultAV.prp of the program folder, which my own sign-on wears without an arrival macro.
std::optional<avatars::PropRec> PresenceTags::defaultAvProp() const
{
    const QString folder = m_folders.program.isEmpty() ? QDir::currentPath() : m_folders.program;
    QFile f(paths::findNoCase(folder, QString::fromLatin1(names::kDefaultAvProp)));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than a record is asked for, so a file that is too long arrives as kSize + 1
    // bytes, yet no more than that is read however large it is.
    return avatars::PropRec::fromBytes(f.read(avatars::PropRec::kSize + 1));
}

// Steps of "[LOGGED IN ]" that need the slot taken but not yet named: the chat line, the chime,
// the AV of the new slot, and for my own entry the sign-on room event.
void PresenceTags::loggedInSlotTaken(int slot, bool mine)
{
    // Works only while arrival() has a line lent out; at other times m_arrivalLine is null and
    // nothing happens.
    RoomUserRec *u = m_ctx.users.at(slot);
    if (!u || !m_arrivalLine)
        return;
    const QByteArray sender = m_arrivalLine->sender.toByteArray();
    presenceEcho(*m_arrivalLine);
    chat("*** System *** " + sender + " has just logged in.");
    m_media.chime("ENTER.MID");

    // Puts the prop on as a one-frame AV and restarts the animation, so that the frame counters
    // agree with the single frame there is. Without a prop the slot keeps what it had.
    auto wearFirst = [u](const std::optional<avatars::PropRec> &p) {
        if (!p)
            return;
        u->av.props[0] = *p;
        u->av.currentFrame = u->av.frameCount = u->animFrame = 1;
        u->animTick = 0;
    };
    if (mine) {
        // The main tick wears the arrival macro when this runs out.
        m_ctx.tick.arrivalMacroCountdown = 30;
        if (m_ctx.settings.text(Setting::ArrivalAVMacro).trimmed().isEmpty()) {
            wearFirst(defaultAvProp());
        } else {
            // Naked acts on my slot, which is this new one already (the user table names it
            // mine again once the entry is done).
            m_ctx.users.setMyUserIndex(slot);
            m_own.goNaked();
        }
    } else {
        wearFirst(blankProp());
    }

    avatars::PropRec &prop1 = u->av.props[0];
    // The ID names the cache file below, so a first prop without one gets a fresh ID before the
    // path is made.
    if (prop1.id().isEmpty()) {
        chat(sender + " AV= " + prop1.id());
        prop1.setId(m_services.newPropId());
    }
    debugChat(sender + " AV: " + prop1.id());
    if (std::optional<QString> path = avatars::cachePath(prop1.id(), ".prp", m_folders.cache)) {
        // A file already cached under this ID is kept; only a missing one is written. A failed
        // write is reported and the arrival goes on.
        if (!QFile::exists(*path)) {
            QString error;
            if (!avatars::writePropFile(*path, prop1, &error))
                chat(QByteArray("Error caching prop: ") + error.toUtf8());
        }
    }
    // Cleared after the dressing above, so that what sign-on put on me does not count as a change
    // still to be announced.
    if (mine)
        m_own.setLocalAvChanged(false);

    // Event 11, the sign-on, is raised while my entry is still being added. Event 5, the room
    // entry, follows from finishArrival() 400 ms later, so a script sees them in this order.
    if (mine && m_ctx.session.roomScriptReady && !m_ctx.room.script().isEmpty()) {
        debugChat("Executing Room Script: RESignOn in [LOGGED IN ]");
        roomEvent(11, roomName(), m_ctx.session.myName);
    }
}

// The rest of "[LOGGED IN ]" after the table steps: my own entry waits 400 ms after the sign-on
// event and 400 ms after the room-enter event, keeping the line's hand-off meanwhile.
void PresenceTags::finishArrival(EntryTag, const QByteArray &sender, bool mine, std::uint32_t started,
                                 std::shared_ptr<void> token)
{
    // The closing steps, run at once or after the waits. sender is captured as a copy because the
    // line it came from may be gone by then.
    auto tail = [this, sender, started] {
        clientScript("UserEntered.pas", sender, sender);
        debugChat("Login Processing: " + QByteArray::number(now() - started) + "ms.");
    };
    SessionState &session = m_ctx.session;
    const bool scripted = session.roomScriptReady && !m_ctx.room.script().isEmpty();
    if (mine && scripted) {
        // The number is taken now and compared in both callbacks. If it differs, a new connection
        // has taken over, and neither the event nor the script of the old sign-on runs in it.
        const std::uint32_t generation = session.connectGeneration;
        after(400, [this, token, tail, generation] {
            if (generation != m_ctx.session.connectGeneration)
                return;
            debugChat("Executing Room Script: RERoomEnter in [LOGGED IN ]");
            roomEvent(5, m_ctx.session.myName, m_ctx.session.myName);
            // The inner callback takes its own copy of the token, so the reader stays held through
            // the second wait as well. The script thus runs about 800 ms after the start of the
            // first wait.
            after(400, [this, token, tail, generation] {
                if (generation == m_ctx.session.connectGeneration)
                    tail();
            });
        });
        return;
    }
    // Other users' entries do not wait: the event is raised, the tail runs and the token is let go
    // on return.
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
    presenceEcho(ctx);
    // The script runs here while the user is still in the table; signedOff() runs it after the
    // removal. A script that looks at the table therefore sees two different states.
    clientScript("UserLeft.pas", roomName(), sender);
    m_media.chime("LEFTROOM.MID");
    chat("*** System *** " + sender + " left the room at " + ctx.payload.toByteArray());
    m_ctx.users.removeRoomUser(LeaveTag::LeftRoom, ctx.sender);
    redraw();
}

void PresenceTags::signedOff(LineContext &ctx)
{
    redraw();
    presenceEcho(ctx);
    // A sign-off from someone without a slot ends here, with no chat line, chime or script.
    if (!slotOf(ctx))
        return;
    const QByteArray sender = ctx.sender.toByteArray();
    m_media.chime("EXIT.MID");
    chat("*** System *** " + sender + " logged out at " + ctx.payload.toByteArray());
    m_ctx.users.removeRoomUser(LeaveTag::SignedOff, ctx.sender);
    redraw();
    clientScript("UserLeft.pas", roomName(), sender);
}

// --- my room changes ---

void PresenceTags::gotoRoom(LineContext &ctx, bool byName)
{
    // The old room is left in full before the new one is asked for: prepare(), sendLeft(),
    // finishLeave(), and only then the request.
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
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    // The move by name waits 200 ms and holds the token meanwhile, so the reader does not go on to
    // the next line before the request is out. After a reconnect the request is dropped.
    after(200, [this, token, payload, generation] {
        if (generation != m_ctx.session.connectGeneration)
            return;
        // Cleared before the request goes out, so that roomEvent() raises nothing for the script
        // of the room being left.
        m_ctx.session.roomScriptReady = false;
        send("[GOTORMNAME]", payload);
        redraw();
    });
}

void PresenceTags::connectTo(LineContext &ctx)
{
    // Only server links are followed: a peer must not make the client open web, mail or file links.
    const QByteArray link = ctx.payload.toByteArray();
    // The lower-case copy serves the test only; the link is passed on as it came.
    const QByteArray lower = link.toLower();
    if (!lower.startsWith("qoc://") && !lower.startsWith("kel")) {
        chat("*** System *** A server link that is not a qoc:// address was ignored.");
        return;
    }
    m_services.followServerLink(link);
}

void PresenceTags::moveSelfTo(LineContext &ctx)
{
    // The payload goes back to the server unchanged. Without a connection only my local position
    // is set.
    if (m_ctx.session.connected.load())
        send("[MOVE TO XY]", ctx.payload);
    const qsizetype comma = ctx.payload.indexOf(',');
    // This catches both a missing comma (-1) and an empty x (0).
    if (comma <= 0)
        return;
    RoomUsers &users = m_ctx.users;
    users.myPosX = wholeNumber(ctx.payload.first(comma));
    users.myPosY = wholeNumber(ctx.payload.sliced(comma + 1));
    if (RoomUserRec *me = users.at(users.myUserIndex())) {
        me->x = users.myPosX;
        me->y = users.myPosY;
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
    // Leaves room for the name under the AV: with a NameY of 80, y can be at most kRoomViewHeight
    // - 95. A sender without a slot has no anchor to measure, so this limit is left out.
    if (u)
        y = std::min(y, kRoomViewHeight - (u->av.props[0].anchor(avatars::Anchor::NameY) + 15));
    // The AV may stick out 25 past the left edge and must stay 25 inside the right one, so an x of
    // -40 becomes -25.
    x = std::max(std::min(x, kRoomViewWidth - 25), -25);
    // Applied after the limit above, so it wins if a large NameY pushes that limit below -25.
    y = std::max(y, -25);
    const QByteArray received = ctx.payload.toByteArray();
    // The script gets the coordinates as received, not the limited ones, and runs before the slot
    // is moved.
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
    // The payload is the NameY anchor, a comma and the new name. Only the first comma divides, so
    // "80,Blue,Sky" gives the anchor 80 and the name "Blue,Sky".
    const QByteArray newName = ctx.payload.sliced(comma + 1).toByteArray();
    // Shunning hides the chat line only. The table and the whisper list must still follow the
    // change, or they would go on holding the old name.
    if (!shunned(ctx))
        chat("*** System *** " + oldName + " changed name to " + newName);
    if (RoomUserRec *u = slotOf(ctx)) {
        // Compared before setName() below, while the slot still bears the old name. My name lives
        // in the session, the user table and the saved record, and all three change here together.
        if (u->name == m_ctx.session.myName) {
            m_ctx.session.myName = newName;
            m_ctx.users.myName = newName;
            m_services.setSavedUserName(newName.left(40));
        }
        u->av.props[0].setAnchor(avatars::Anchor::NameY,
                                 static_cast<std::uint8_t>(wholeNumber(ctx.payload.first(comma))));
        u->setName(newName);
    }
    WhisperList &w = m_ctx.local.whispers;
    // The count bounds the loop over a fixed array, so it is first forced into range and stored
    // back. The entries in use are numbered from 1.
    w.count = std::clamp(w.count, 0, kWhisperSlots);
    for (int k = 1; k <= w.count; ++k) {
        if (w.names[std::size_t(k)] == oldName)
            w.names[std::size_t(k)] = newName.left(kWhisperNameLength);
    }
    clientScript("NameChanged.pas", newName, oldName);
    redraw();
}

void PresenceTags::roomCountTag(LineContext &ctx)
{
    // The number is just stored; no chat line or redraw follows.
    m_roomCount = wholeNumber(ctx.payload);
}

void PresenceTags::dimRoom(LineContext &ctx)
{
    if (ignored(ctx) || shunned(ctx))
        return;
    // The limits keep the alpha 255 - v valid: 300 becomes 255, which gives alpha 0 and an
    // undimmed room, while 0 gives solid black.
    const int v = std::clamp(wholeNumber(ctx.payload), 0, 255);
    chat("*** " + ctx.sender.toByteArray() + " set the room brightness. ***");
    m_view.setDimming(v); // black of alpha 255 - v over the room
    redraw();
}

} // namespace qo::connection
