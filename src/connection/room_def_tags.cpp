// SPDX-License-Identifier: GPL-3.0-or-later
// Room definition download and room-state tags: parsing of the definition lines into the room
// record, the cache step, and the handlers of the state lines.
#include "connection/room_def_tags.h"

#include "connection/room_sprites.h"

#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/prompts.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/paced_schedule.h"
#include "connection/room_view.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>

namespace qo::connection {

// Fills the room record from the definition lines and applies the lines that change locks, spots,
// labels, sprites and sounds. A head line looks for the room in the cache by its UID: a hit loads
// the room at once, a miss stores the head and requests the rest. The parts then write straight
// into the one shared record, and the end line saves and loads it, so the parts have to be stored
// before the end line runs. FieldCursor cuts the payloads in wire order, and past the end it gives
// empty fields, so a short line does not fail.
QByteArrayView FieldCursor::next()
{
    if (m_pos >= m_text.size())
        return {};
    const qsizetype at = m_text.indexOf(m_sep, m_pos);
    const qsizetype stop = at < 0 ? m_text.size() : at;
    QByteArrayView field = m_text.sliced(m_pos, stop - m_pos);
    m_pos = at < 0 ? m_text.size() : at + 1;
    return field;
}

// Every byte other than an ASCII letter or digit becomes one "_", so the length stays the same:
// "my.host:80" gives "my_host_80". Names that differ only in such bytes share a folder.
QByteArray mediaFolderName(QByteArrayView serverName)
{
    QByteArray out = serverName.toByteArray();
    for (char &c : out) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!keep)
            c = '_';
    }
    return out;
}

// Built on the current folder at each call, so a change of the working folder moves the media
// folder with it.
QString mediaFolderPath(QByteArrayView serverName)
{
    return QDir::currentPath() + '/' + names::kMediaDir + '/' + text::fromWire(mediaFolderName(serverName));
}

namespace {

// Record fields take the low bits of the value read, as a typed assignment would.
std::uint8_t u8(QByteArrayView v) { return static_cast<std::uint8_t>(leadingDigits(v)); }
std::uint16_t u16(QByteArrayView v) { return static_cast<std::uint16_t>(leadingDigits(v)); }
// The cast wraps: "40000" becomes -25536 here, while u16 keeps 40000 and turns "70000" into 4464.
std::int16_t i16(QByteArrayView v) { return static_cast<std::int16_t>(leadingDigits(v)); }
bool yes(QByteArrayView v) { return v == "Y"; }

// Splits "a,b,c" into numbers by `reading`; missing fields read as an empty text.
template <typename Reading>
std::array<int, 5> commaFields(QByteArrayView entry, Reading reading)
{
    // Five numbers always come back. Fields after the fifth are ignored, and for "3,7" the last
    // three are what `reading` makes of an empty text.
    std::array<int, 5> out{};
    FieldCursor c(entry, ',');
    for (int &v : out)
        v = reading(c.next());
    return out;
}

} // namespace

// Only references are kept, so each object passed in has to outlive this one.
RoomDefTags::RoomDefTags(ClientContext &ctx, RoomMediaState &media, RoomMedia &roomMedia, RoomView &view,
                         Prompts &prompts, TransferDisplay &transfers, RoomDefActions &actions)
    : m_ctx(ctx),
      m_media(media),
      m_roomMedia(roomMedia),
      m_view(view),
      m_prompts(prompts),
      m_transfers(transfers),
      m_actions(actions)
{
}

void RoomDefTags::install(LineDispatcher &d)
{
    // The handlers capture `this`, so the dispatcher must not run them once this object is gone.
    auto bind = [this](void (RoomDefTags::*fn)(LineContext &)) {
        return [this, fn](LineContext &ctx) { (this->*fn)(ctx); };
    };
    d.setHandler(tagRow("[RM-PARTEND]"), bind(&RoomDefTags::end));
    d.setHandler(tagRow("[RMULBITEND]"), bind(&RoomDefTags::end));
    d.setHandler(tagRow("[UPDATEROOM]"), [this](LineContext &c) { head(HeadTag::UpdateRoom, c); });
    d.setHandler(tagRow("[RMUL START]"), [this](LineContext &c) { head(HeadTag::RoomListStart, c); });
    d.setHandler(tagRow("[ROOM-START]"), [this](LineContext &c) { head(HeadTag::RoomStart, c); });
    // The position plus one is the part number that storePart switches on, so the order here
    // matters.
    static constexpr const char *kParts[] = {"[RMULBIT001]", "[RMULBIT002]", "[RMULBIT003]",
                                             "[RMULBIT004]", "[RMULBIT005]", "[RMULBIT006]"};
    for (int i = 0; i < 6; ++i)
        d.setHandler(tagRow(kParts[i]), [this, i](LineContext &c) { part(i + 1, c); });
    // This row is a prefix, not a whole tag. Spot lines differ in the digits that follow it, which
    // spotPart reads from the tag itself.
    d.setHandler(tagRow("[RMULBIT0"), bind(&RoomDefTags::spotPart));
    d.setHandler(tagRow("[ROOM EDIT ]"), bind(&RoomDefTags::roomEdit));
    d.setHandler(tagRow("[SETSPRITES]"), [this](LineContext &c) { userSprites(c, false, true); });
    d.setHandler(tagRow("[SETSPRITE#]"), [this](LineContext &c) { userSprites(c, true, true); });
    d.setHandler(tagRow("[SETRMSPRTS]"), [this](LineContext &c) { roomSprites(c, false); });
    d.setHandler(tagRow("[SETRMSPRT#]"), [this](LineContext &c) { roomSprites(c, true); });
    d.setHandler(tagRow("[CLRRMBLOB#]"), bind(&RoomDefTags::clearRoomBlob));
    d.setHandler(tagRow("[CLEARRMBLB]"), bind(&RoomDefTags::clearRoomBlobs));
    d.setHandler(tagRow("[SET BLOBS ]"), [this](LineContext &c) { userSprites(c, false, false); });
    d.setHandler(tagRow("[SET BLOB# ]"), [this](LineContext &c) { userSprites(c, true, false); });
    d.setHandler(tagRow("[CLEARBLOB#]"), bind(&RoomDefTags::clearBlob));
    d.setHandler(tagRow("[CLEARBLOBS]"), bind(&RoomDefTags::clearBlobs));
    // The position in this list is the `kind` that labelTag switches on, from 0 for the text to 6
    // for the URL. Reordering the list without the switch would send lines to the wrong case.
    static constexpr const char *kLabels[] = {"[LABELTEXT=]", "[LABELRGBAS]", "[LABEL XYZ=]", "[LABEL XY =]",
                                              "[SHOW LABEL]", "[HIDE LABEL]", "[LABEL URL=]"};
    for (int i = 0; i < 7; ++i)
        d.setHandler(tagRow(kLabels[i]), [this, i](LineContext &c) { labelTag(c, i); });
    d.setHandler(tagRow("[RMISLOCKED]"), [this](LineContext &c) { lock(c, true); });
    d.setHandler(tagRow("[RMUNLOCKED]"), [this](LineContext &c) { lock(c, false); });
    d.setHandler(kLockIconsRow, bind(&RoomDefTags::lockIcons));
    d.setHandler(tagRow("[PLAY SOUND]"), [this](LineContext &c) { playSound(c, MediaKind::Sound); });
    d.setHandler(tagRow("[PLAY MIDI ]"), [this](LineContext &c) { playSound(c, MediaKind::Midi); });
    d.setHandler(tagRow("[SPOT STATE]"), bind(&RoomDefTags::spotState));
    d.setHandler(tagRow("[SETSPTDLAS]"), [this](LineContext &c) {
        m_actions.setSpotDelaysLocally(c.payload);
        redraw();
    });
    d.setHandler(tagRow("[SET SPOTS ]"), [this](LineContext &c) {
        m_actions.setSpotsLocally(c.payload);
        redraw();
    });
}

void RoomDefTags::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

void RoomDefTags::redraw()
{
    m_view.requestRedraw();
}

// An index below 0 names no slot whose ignore or shun state could be looked up, so such a line
// passes.
bool RoomDefTags::filtered(const LineContext &ctx) const
{
    if (ctx.senderIndex < 0)
        return false;
    return isIgnored(m_ctx.users, ctx.senderIndex, m_ctx.local) || isShunned(m_ctx.users, ctx.senderIndex, m_ctx.local);
}

// --- definition ---

void RoomDefTags::storeHead(RoomRec &room, QByteArrayView payload, bool withWeb)
{
    // Each next() moves on by one field, so the order of the setters is the order on the wire.
    // Leaving one out or swapping two shifts or mixes up what follows.
    FieldCursor c(payload);
    room.setUid(c.next());
    room.setImage(c.next());
    room.setNumber(u16(c.next()));
    room.setMovie(c.next());
    room.setMovieX(i16(c.next()));
    room.setMovieY(i16(c.next()));
    room.setLandingX(i16(c.next()));
    room.setLandingY(i16(c.next()));
    room.setLandingZ(u8(c.next()));
    room.setAccessLevel(i16(c.next()));
    room.setMaxOccupants(u8(c.next()));
    // A "[ROOM-START]" head has no web spots. The other two heads carry five fields for each, and
    // a wrong flag here would read them as flags, script and owner, or the reverse.
    if (withWeb) {
        for (int w = 1; w <= kWebSpotCount; ++w) {
            room.setWebUrl(w, c.next());
            room.setWebCoord(w, WebCoord::X, i16(c.next()));
            room.setWebCoord(w, WebCoord::Y, i16(c.next()));
            room.setWebCoord(w, WebCoord::W, i16(c.next()));
            room.setWebCoord(w, WebCoord::H, i16(c.next()));
        }
    }
    // Twelve flag letters, then the script name in the same field.
    const QByteArrayView flagsAndScript = c.next();
    // Letters missing from a short field leave their flags off: "YNY" sets the first and the third
    // flag and gives an empty script name. In "YNYNNNNNNNNNfoo" the script is "foo".
    for (int f = 0; f < 12; ++f)
        room.setFlag(static_cast<RoomFlag>(f), f < flagsAndScript.size() && flagsAndScript[f] == 'Y');
    room.setScript(flagsAndScript.size() > 12 ? flagsAndScript.sliced(12) : QByteArrayView());
    room.setOwner(c.next());
    room.setOwnerPassword(c.next());
    room.setUserPassword(c.next());
    room.setEnterSound(c.next());
    // The name comes last and takes all that remains, so a "|" inside it does not cut it.
    room.setName(c.rest());
}

void RoomDefTags::storePart(RoomRec &room, int which, QByteArrayView payload)
{
    FieldCursor c(payload);
    room.setUid(c.next());
    switch (which) {
    case 1:
    case 2: {
        // The room AVs are split over two parts, 1 to 16 and 17 to 32, with kRoomAvProps prop IDs
        // each. What follows the IDs differs: the AV count in part 1, the arrival AV in part 2.
        const int first = which == 1 ? 1 : 17;
        for (int av = first; av < first + 16; ++av)
            for (int p = 1; p <= kRoomAvProps; ++p)
                room.setRoomAvPropId(av, p, c.next());
        if (which == 1)
            room.setAvCount(u8(c.rest()));
        else
            room.setArrivalAv(u16(c.rest()));
        break;
    }
    case 3:
        for (int i = 1; i <= kRoomTableSize; ++i)
            room.setUrl(i, c.next());
        break;
    case 4:
        for (int i = 1; i <= kRoomTableSize; ++i) {
            room.setLabelText(i, c.next());
            room.setLabelByte(i, LabelByte::Visible, yes(c.next()) ? 1 : 0);
            room.setLabelByte(i, LabelByte::Url, u8(c.next()));
            room.setLabelX(i, i16(c.next()));
            room.setLabelY(i, i16(c.next()));
            room.setLabelByte(i, LabelByte::Z, u8(c.next()));
            room.setLabelByte(i, LabelByte::Size, u8(c.next()));
            room.setLabelByte(i, LabelByte::R, u8(c.next()));
            room.setLabelByte(i, LabelByte::G, u8(c.next()));
            room.setLabelByte(i, LabelByte::B, u8(c.next()));
            room.setLabelByte(i, LabelByte::A, u8(c.next()));
        }
        break;
    case 5:
        for (int i = 1; i <= kRoomTableSize; ++i)
            room.setImageName(i, c.next());
        break;
    case 6:
        for (int i = 1; i <= kRoomTableSize; ++i)
            room.setMediaName(i, c.next());
        break;
    default:
        break;
    }
}

void RoomDefTags::storeSpot(RoomRec &room, int spot, QByteArrayView fields)
{
    // The number is used to address the record's spot tables, so it is checked here as well as in
    // spotPart.
    if (!RoomRec::validSpot(spot))
        return;
    FieldCursor c(fields);
    room.setSpotByte(spot, SpotByte::DontMove, yes(c.next()) ? 1 : 0);
    SpotRect r;
    r.x = i16(c.next());
    r.y = i16(c.next());
    r.w = i16(c.next());
    r.h = i16(c.next());
    room.setSpotRect(spot, r);
    // The list follows the wire, one byte field after another, and must keep that order whatever
    // the order of the enum.
    for (SpotByte f : {SpotByte::DefaultState, SpotByte::State, SpotByte::Target, SpotByte::Kind, SpotByte::ClickAv,
                       SpotByte::Unnamed13, SpotByte::TargetValue, SpotByte::Z, SpotByte::UrlTarget})
        room.setSpotByte(spot, f, u8(c.next()));
    room.setSpotWord(spot, u16(c.next()));
    // Each state takes ten fields, and all states from 0 to kMaxState are written. When the line
    // ends early, the remaining states are overwritten from empty fields and do not keep their
    // former values.
    for (int s = 0; s <= kMaxState; ++s) {
        room.setStateWord(spot, s, StateWord::Target, u16(c.next()));
        room.setStateByte(spot, s, StateByte::Url, u8(c.next()));
        room.setStateByte(spot, s, StateByte::Value, u8(c.next()));
        room.setStateWord(spot, s, StateWord::Delay, u16(c.next()));
        room.setStateByte(spot, s, StateByte::Media, u8(c.next()));
        room.setStateByte(spot, s, StateByte::Image, u8(c.next()));
        room.setStateByte(spot, s, StateByte::Av, u8(c.next()));
        room.setStateCoord(spot, s, StateCoord::ImageX, i16(c.next()));
        room.setStateCoord(spot, s, StateCoord::ImageY, i16(c.next()));
        room.setStateCoord(spot, s, StateCoord::ImageZ, i16(c.next()));
    }
}

void RoomDefTags::head(HeadTag kind, LineContext &ctx)
{
    RoomRec &room = m_ctx.room;
    const QByteArrayView payload = ctx.payload;
    const qsizetype bar = payload.indexOf('|');
    // The UID is the key of the cache and the payload of the request. A payload without "|" is
    // taken as the UID alone.
    const QByteArray uid = (bar < 0 ? payload : payload.first(bar)).toByteArray();
    if (kind == HeadTag::RoomStart)
        redraw();
    if (kind != HeadTag::UpdateRoom) {
        m_ctx.users.resetUserSlots();
        redraw(); // the emptied table shows at the next frame
    }
    if (kind == HeadTag::UpdateRoom)
        chat("Room Is Updating..");

    QString error;
    // Nothing returned with an empty `error` is a plain miss, which goes on to the request without
    // a chat line.
    std::optional<RoomRec> cached = readRoomCache(uid, &error);
    if (cached) {
        if (m_ctx.settings.checked(Setting::RunInDebugMode))
            chat("Room def found: " + uid + kRoomCacheExtension);
        // The cached record replaces the whole room, so nothing is requested and the room is
        // loaded here instead of at an end line.
        room = std::move(*cached);
        m_actions.loadRoom();
    } else {
        // A damaged or refused cache entry is reported and the definition requested afresh.
        if (!error.isEmpty())
            chat("Room def cache: " + text::toWire(error));
        // Cleared first, so that nothing of the previous room remains in fields the head does not
        // fill.
        clearRoomRecord(room);
        // The flag has to match the kind of head, as only "[ROOM-START]" comes without the web
        // spots.
        storeHead(room, payload, kind != HeadTag::RoomStart);
        m_transfers.setStatus("Requesting Room Def");
        m_ctx.sender.sendLine(kind == HeadTag::RoomStart ? "[REQUEST RD]" : "[REQUESTRMD]", uid);
    }
    redraw();
}

void RoomDefTags::part(int which, LineContext &ctx)
{
    storePart(m_ctx.room, which, ctx.payload);
}

void RoomDefTags::spotPart(LineContext &ctx)
{
    // "[RMULBIT0" is nine characters; the two after it are the spot number + 10.
    const QByteArrayView tag = ctx.tag.view();
    // The two digits are cut at position 9, which needs at least 11 characters.
    if (tag.size() < 11)
        return;
    // "[RMULBIT011]" gives 11 - 10, spot 1. The offset keeps the spot tags apart from the parts
    // numbered 001 to 006. Digits that do not read as a number give -11, which is no spot.
    const int spot = wholeNumber(tag.sliced(9, 2)) - 10;
    if (!RoomRec::validSpot(spot))
        return;
    const qsizetype bar = ctx.payload.indexOf('|');
    m_ctx.room.setUid(bar < 0 ? ctx.payload : ctx.payload.first(bar));
    storeSpot(m_ctx.room, spot, bar < 0 ? QByteArrayView() : ctx.payload.sliced(bar + 1));
    redraw();
}

void RoomDefTags::end(LineContext &ctx)
{
    QString error;
    // A failed write is only reported. The room loads from the record in memory either way.
    if (!writeRoomCache(m_ctx.room, &error))
        chat("Room def not cached: " + text::toWire(error));
    m_actions.loadRoom();
    // The pause holds the next line (the token), not the window.
    auto token = ctx.handOffToken();
    // The callback has nothing to do; the copy of the token it captures is what holds the next
    // line back until the timer has run.
    m_ctx.timers.after(200, [token] {});
}

void RoomDefTags::roomEdit(LineContext &ctx)
{
    // user password "|" owner password "||" owner "|||" room name
    QByteArrayView p = ctx.payload;
    RoomEditFields f;
    // Cuts off the text before `sep` and moves `p` behind it; without `sep` the field takes
    // everything and the later ones are empty. "pw|op||me|||Hall" gives "pw", "op", "me" and
    // "Hall", provided the separators are taken in this order.
    auto take = [&p](QByteArrayView sep) {
        const qsizetype at = p.indexOf(sep);
        QByteArrayView field = at < 0 ? p : p.first(at);
        p = at < 0 ? QByteArrayView() : p.sliced(at + sep.size());
        return field.toByteArray();
    };
    f.userPassword = take("|");
    f.ownerPassword = take("||");
    f.owner = take("|||");
    f.roomName = p.toByteArray();
    m_actions.fillRoomEditor(f);
}

// --- lock ---

void RoomDefTags::lock(LineContext &ctx, bool locked)
{
    chat(ctx.sender.toByteArray() + (locked ? " has locked the room." : " has unlocked the room."));
    // lockIcons reads this flag, so the icons follow the lock at the next line that places them.
    m_ctx.local.roomLocked = locked;
    // The line itself is rewritten instead of playSound being called: it leaves this handler as a
    // "[PLAY SOUND]" line from the same sender, with the sound's file as its payload.
    ctx.setPayload(locked ? "lock.wav" : "unlock.wav");
    ctx.setTag("[PLAY SOUND]");
}

// Every line places the icons; only a change of place reaches the window.
void RoomDefTags::lockIcons(LineContext &)
{
    LockIconPlaces p;
    // The lock is tested first, so the room's Lockable flag counts only while the room is not
    // locked.
    if (m_ctx.local.roomLocked)
        p = {387, -20};
    else if (!m_ctx.room.flag(RoomFlag::Lockable))
        p = {-20, -20};
    else
        p = {-20, 387};
    if (m_lockIcons == p)
        return;
    m_lockIcons = p;
    m_actions.placeLockIcons(p);
}

// --- spots and labels ---

void RoomDefTags::spotState(LineContext &ctx)
{
    // "3,7" puts spot 3 into state 7. A lone "3" has no state, reads as -1 and changes nothing.
    const qsizetype comma = ctx.payload.indexOf(',');
    const int spot = wholeNumber(comma < 0 ? ctx.payload : ctx.payload.first(comma));
    const int state = comma < 0 ? -1 : wholeNumber(ctx.payload.sliced(comma + 1));
    // A state that does not read as a number is -1; only 0..200 are states.
    if (spot >= 1 && spot <= 52 && RoomRec::validState(state))
        m_actions.setSpotStateFromServer(spot, state);
    redraw();
}

void RoomDefTags::labelTag(LineContext &ctx, int kind)
{
    RoomRec &room = m_ctx.room;
    const QByteArrayView p = ctx.payload;
    // Only the colour line (kind 1) has a comma after the label number. "4,255,0,0,255,9,12" sets
    // label 4 to R 255, G 0, B 0, A 255, Z 9 and size 12; a text line reads "4|Hello".
    const char sep = kind == 1 ? ',' : '|';
    const qsizetype at = p.indexOf(sep);
    const int n = wholeNumber(at < 0 ? p : p.first(at));
    const QByteArrayView rest = at < 0 ? QByteArrayView() : p.sliced(at + 1);
    // A number that cannot be read is -1 and falls outside the range, so the record stays
    // unchanged and only the redraw follows.
    if (n >= 1 && n <= kRoomTableSize) {
        auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
        auto whole = [](QByteArrayView v) { return wholeNumber(v); };
        switch (kind) {
        case 0:
            // The text is cut to 80 bytes, and the min keeps first() within a shorter one.
            room.setLabelText(n, rest.first(std::min<qsizetype>(rest.size(), 80)));
            break;
        case 1: {
            // Each field is read from the rest after the previous ","; size is the whole rest.
            FieldCursor c(rest, ',');
            for (LabelByte f : {LabelByte::R, LabelByte::G, LabelByte::B, LabelByte::A, LabelByte::Z})
                room.setLabelByte(n, f, byte(wholeNumber(c.next())));
            room.setLabelByte(n, LabelByte::Size, byte(wholeNumber(c.rest())));
            break;
        }
        case 2:
        case 3: {
            // Both position lines are read alike, but only kind 2 stores the third number:
            // "4|10,20,5" moves label 4 to (10, 20) and sets Z to 5 for kind 2, while kind 3 keeps
            // the old Z.
            const auto v = commaFields(rest, whole);
            room.setLabelX(n, static_cast<std::int16_t>(v[0]));
            room.setLabelY(n, static_cast<std::int16_t>(v[1]));
            if (kind == 2)
                room.setLabelByte(n, LabelByte::Z, byte(v[2]));
            break;
        }
        case 4:
        case 5:
            room.setLabelByte(n, LabelByte::Visible, kind == 4 ? 1 : 0);
            break;
        case 6:
            room.setLabelByte(n, LabelByte::Url, byte(wholeNumber(rest)));
            break;
        default:
            break;
        }
    }
    redraw();
}

// --- sprites ---

void RoomDefTags::userSprites(LineContext &ctx, bool single, bool withZ)
{
    if (filtered(ctx))
        return;
    // The sprites are kept in the sender's own record, so a sender without a slot has nowhere to
    // put them and only the redraw is asked for.
    RoomUserRec *u = m_ctx.users.at(ctx.senderIndex);
    if (!u) {
        redraw();
        return;
    }
    auto apply = [&](QByteArrayView entry) {
        // A single entry separates its numbers with "@", and swapping these for commas lets one
        // reader serve both forms. "1@1@100@40@3" puts picture 1 into sprite 1 at (100, 40), with
        // Z 3 when `withZ` is set.
        QByteArray e = entry.toByteArray();
        if (single)
            e.replace('@', ',');
        const auto v = commaFields(e, [](QByteArrayView f) { return leadingDigits(f); });
        // The clamp keeps the index n - 1 inside the sprite arrays: 0 becomes sprite 1, and
        // anything above kUserSprites becomes the last one.
        const int n = std::clamp(v[0], 1, kUserSprites);
        const int picture = std::clamp(v[1], 1, kUserBlobs);
        const auto i = static_cast<std::size_t>(n - 1);
        u->spriteX[i] = v[2];
        u->spriteY[i] = v[3];
        // The blob tags pass `withZ` as false, so a fifth number in their lines is ignored and Z
        // goes back to 0.
        u->spriteZ[i] = withZ ? v[4] : 0;
        u->spriteBlob[i] = picture;
        // The count is the highest number placed and does not fall here, so it also covers lower
        // numbers that were never placed.
        u->spriteCount = std::max(u->spriteCount, n);
    };
    if (single) {
        apply(ctx.payload);
    } else {
        FieldCursor c(ctx.payload);
        // The first empty entry ends the loop, as does the end of the text: of "a||b" only "a" is
        // applied.
        for (QByteArrayView entry = c.next(); !entry.isEmpty(); entry = c.next())
            apply(entry);
    }
    redraw();
}

void RoomDefTags::clearBlob(LineContext &ctx)
{
    RoomUserRec *u = m_ctx.users.at(ctx.senderIndex);
    const int n = std::clamp(wholeNumber(ctx.payload), 1, kUserBlobs);
    // A number above the sender's highest sprite has nothing to clear, and neither has a sender
    // without a slot.
    if (u && u->spriteCount >= n)
        m_actions.clearUserSprite(n, ctx.sender);
    redraw();
}

void RoomDefTags::clearBlobs(LineContext &ctx)
{
    m_actions.clearUserSprites(ctx.sender);
    redraw();
}

void RoomDefTags::roomSprites(LineContext &ctx, bool single)
{
    if (filtered(ctx))
        return;
    // Room sprites sit in one table for the room, not in the sender's record, so a line from a
    // sender without a slot takes effect too.
    RoomSprites &t = m_ctx.local.sprites;
    auto apply = [&](QByteArrayView entry) {
        QByteArray e = entry.toByteArray();
        if (single)
            e.replace('@', ',');
        const auto v = commaFields(e, [](QByteArrayView f) { return leadingDigits(f); });
        placeRoomSprite(t, v[0], v[1], v[2], v[3], v[4]);
    };
    if (single) {
        apply(ctx.payload);
    } else {
        FieldCursor c(ctx.payload);
        for (QByteArrayView entry = c.next(); !entry.isEmpty(); entry = c.next())
            apply(entry);
    }
    redraw();
}

void RoomDefTags::clearRoomBlob(LineContext &ctx)
{
    RoomSprites &t = m_ctx.local.sprites;
    const int n = wholeNumber(ctx.payload);
    // The number is tested and not clamped as in clearBlob, so one outside the table clears
    // nothing.
    if (n >= 1 && n <= t.count)
        clearRoomSprite(t, n);
    redraw();
}

void RoomDefTags::clearRoomBlobs(LineContext &)
{
    clearRoomSprites(m_ctx.local.sprites);
    redraw();
}

// --- sounds ---

// A MIDI this client started is stopped before another one plays.
void RoomDefTags::playFile(const QString &path, MediaKind kind)
{
    // A non-empty currentMidiFile is the sign that a MIDI was started here, so it is set at every
    // start. Sounds need no such step, as a wav starts without anything being stopped.
    if (kind == MediaKind::Midi) {
        if (!m_media.currentMidiFile.isEmpty())
            m_roomMedia.stopMidi();
        m_roomMedia.playMidi(path);
        m_media.currentMidiFile = path;
    } else {
        m_roomMedia.playWav(path);
        m_media.lastWavFile = path;
    }
}

void RoomDefTags::playSound(LineContext &ctx, MediaKind kind)
{
    if (filtered(ctx))
        return;
    const SettingsStore &s = m_ctx.settings;
    const bool midi = kind == MediaKind::Midi;
    // With this kind of playing switched off the line ends here, before its chat text, any file
    // lookup or any download.
    if (!s.checked(midi ? Setting::PlayMidis : Setting::PlayWavs))
        return;
    const QByteArray file = ctx.payload.toByteArray();
    chat("      " + ctx.sender.toByteArray() + (midi ? ": ;PLAYMIDI " : ": ;PLAYWAV ") + file);

    // The file name comes from the line, so it has to pass pathInFolder before the disk is looked
    // at or anything is requested. No path means the name was refused.
    const auto inMedia = paths::pathInFolder(mediaFolderPath(m_ctx.session.serverName), QByteArrayView(file));
    if (!inMedia) {
        chat("Refused media file name: " + file);
        return;
    }
    if (QFileInfo(*inMedia).isFile()) {
        playFile(*inMedia, kind);
        return;
    }
    // Only a wav has a second place to be found, the program's own sounds folder; a MIDI missing
    // from the media folder goes straight to the download settings.
    if (!midi) {
        const auto inSounds = paths::pathInFolder(QDir::currentPath() + '/' + names::kSoundsDir, QByteArrayView(file));
        if (inSounds && QFileInfo(*inSounds).isFile()) {
            playFile(*inSounds, kind);
            return;
        }
    }

    // While the question is ticked its answer decides; a No is never overruled by the
    // download box.
    const bool ask = s.checked(midi ? Setting::AskDLMidis : Setting::AskDLWavs);
    bool fetch = s.checked(midi ? Setting::DLMidis : Setting::DLWavs);
    if (ask) {
        // Kept from before the question, so that the answer counts only for the room and
        // connection it was asked in. The generation also tells a reconnect into the same room,
        // where the UID alone would still match.
        const QByteArray roomUid = m_ctx.room.uid();
        const std::uint32_t generation = m_ctx.session.connectGeneration;
        fetch = m_prompts.askYesNo("Do you want to download " + text::fromWire(file) + "?");
        // The question ran an event loop: the room or the connection may have changed meanwhile.
        if (m_ctx.room.uid() != roomUid || m_ctx.session.connectGeneration != generation)
            return;
    }
    if (!fetch)
        return;
    chat((midi ? "Requesting midi: " : "Requesting sound: ") + file);
    (midi ? m_media.pendingMidiFile : m_media.pendingWavFile) = file;
    // The pending name is stored before this call, so it is already in place however soon the file
    // arrives.
    m_roomMedia.requestMedia(file, kind);
}

} // namespace qo::connection
