// SPDX-License-Identifier: GPL-3.0-or-later
// AV-state tags: AV announcements with the prop cache and prop requests, nakedness, AV and sprite
// offers, the display flags, scale, balloon and name anchors, layer, brb and bye modes.
#include "connection/presence_tags.h"

#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/numbers.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/own_avatar.h"
#include "connection/room_reset.h"
#include "connection/session_state.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qo::connection {

// One "[AV FRAMES ]" in progress: the IDs still to handle and where the loop stands. Missing props
// are asked for after 200 ms each, so the loop runs on in timers; the hand-off token keeps the next
// line waiting until the closing script ran.
struct PresenceTags::FramesRun {
    // Owned copies, because the run can outlive the line whose payload the views point into.
    QByteArray sender;
    QList<QByteArray> ids;
    QByteArray rest;       // the payload after the last "|"
    qsizetype next = 0;    // index into ids
    bool changeProps = true;
    bool upsideDown = false, flip = false, small = false;
    int z = 0;
    // The connection count when the line arrived; once the session's count differs, the run stops
    // without its closing script.
    std::uint32_t generation = 0;
    // Lives as long as the run, which a pending timer keeps alive through its capture.
    std::shared_ptr<void> token;
};

// Puts prop k (1-based) into the user's AV from the cache file. False means the file is absent or
// unreadable, and the callers then request the prop. The caller must keep k within 1..kAvProps,
// since it is used as an index unchecked.
bool PresenceTags::loadCachedProp(RoomUserRec &u, int k, QByteArrayView id, bool mine)
{
    const std::optional<QString> path = avatars::cachePath(id, ".prp", m_folders.cache);
    if (!path || !QFile::exists(*path))
        return false;
    debugChat("prop found: " + id.toByteArray() + ".prp");
    QString error;
    std::optional<avatars::PropRec> prop = avatars::readPropFile(*path, &error);
    if (!prop) {
        chat(QByteArray("Error reading prop: ") + error.toUtf8());
        return false;
    }
    // The file is written back with today's date. If that fails it is only reported, and the prop
    // already in memory is still used.
    prop->setDate(todayStamp(m_ctx.timers.today()));
    if (!avatars::writePropFile(*path, *prop, &error))
        chat(QByteArray("Error writing prop: ") + error.toUtf8());
    u.av.props[std::size_t(k - 1)] = *prop;
    // The frame count becomes the number of the prop just loaded, so a run over cached props
    // counts it up to the last one.
    u.av.frameCount = k;
    // The own AV is kept a second time in savedAv, which has to follow the same change.
    if (mine)
        m_ctx.users.savedAv.props[std::size_t(k - 1)] = *prop;
    debugChat("New Av for " + u.name + ": " + id.toByteArray());
    return true;
}

// For who "Ann", k 2 and id "x" the payload is "Ann|||2,x". A failed send is reported in the chat
// and not repeated.
void PresenceTags::requestProp(const QByteArray &who, int k, const QByteArray &id)
{
    if (!send("[SNDPRPTOME]", who + "|||" + QByteArray::number(k) + "," + id))
        chat("Error requesting prop: " + id + ".prp");
}

// The payload is one letter, three places for z, the IDs with a "|" after each, then the text for
// the script. "n012a|b|xyz" gives small, z 12, the IDs a and b, and the rest "xyz".
void PresenceTags::avFrames(LineContext &ctx)
{
    RoomUserRec *u = slotOf(ctx);
    if (!u)
        return;
    u->transferring = 0;
    auto run = std::make_shared<FramesRun>();
    run->sender = ctx.sender.toByteArray();
    run->generation = m_ctx.session.connectGeneration;
    // Taken before the first wait, so that later lines do not overtake the props of this one.
    run->token = ctx.handOffToken();
    const QByteArrayView p = ctx.payload;
    const QByteArrayView list = p.size() > 4 ? p.sliced(4) : QByteArrayView();
    const qsizetype last = list.lastIndexOf('|');
    run->rest = last < 0 ? list.toByteArray() : list.sliced(last + 1).toByteArray();
    const qsizetype first = list.indexOf('|');
    // A gagged or shunned sender changes no props, yet the run still reaches the closing script.
    // first > 0 also guarantees that last is valid for the split below.
    run->changeProps = !(propGagged(ctx) || shunned(ctx)) && first > 0;
    if (run->changeProps) {
        // Cutting before the last "|" keeps the split from adding an empty ID at the end.
        run->ids = list.first(last).toByteArray().split('|');
        if (run->ids.size() > kAvProps)
            run->ids.resize(kAvProps); // an AV has 16 props; later IDs are ignored
        // U is upside down, Y is flipped, T is both, and a lower-case letter adds small: "t" sets
        // all three.
        const char letter = p.isEmpty() ? 'N' : p[0];
        const char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 32) : letter;
        run->upsideDown = upper == 'U' || upper == 'T';
        run->flip = upper == 'Y' || upper == 'T';
        run->small = letter >= 'a' && letter <= 'z';
        run->z = leadingDigits(p.size() > 1 ? p.sliced(1, std::min<qsizetype>(3, p.size() - 1)) : QByteArrayView());
    }
    runFrames(std::move(run));
}

// Handles IDs until one is not cached, then returns and lets a timer call it again. The position
// is kept in the run, so each call goes on where the last one stopped.
void PresenceTags::runFrames(std::shared_ptr<FramesRun> run)
{
    // A wait let the tick or a window change the room: go on only with the same user present.
    auto currentSlot = [this, &run]() -> RoomUserRec * {
        // The slot is searched by name on each pass, because a pointer kept over a wait could
        // belong to another user by then.
        if (run->generation != m_ctx.session.connectGeneration)
            return nullptr;
        return m_ctx.users.at(findUserByName(m_ctx.users, run->sender));
    };
    while (run->changeProps && run->next < run->ids.size()) {
        RoomUserRec *u = currentSlot();
        if (!u)
            return;
        const int k = int(run->next) + 1;
        // Advanced before any way out of the pass, so neither a refused ID nor a missing one is
        // handled twice. A refused ID still uses up its number: the one after it keeps its own
        // place in the AV.
        const QByteArray id = run->ids[run->next++];
        u->upsideDown = run->upsideDown;
        u->flip = run->flip;
        u->small = run->small;
        // Back to one frame on each pass; loadCachedProp() then raises the count to k if the prop
        // is there.
        u->av.currentFrame = u->av.frameCount = u->animFrame = 1;
        u->animTick = 0;
        u->z = run->z;
        // The ID becomes a file name in the cache folder, so it is checked before a path is built
        // from it.
        if (!paths::isSafeName(text::fromWire(id))) {
            chat("Refused the prop ID " + id + " of " + run->sender + ".");
            continue;
        }
        const bool mine = u->name == m_ctx.session.myName;
        if (loadCachedProp(*u, k, id, mine))
            continue;
        // The captured run keeps the token held during the wait. The request goes out after the
        // 200 ms and the loop moves on without waiting for the prop itself, so three missing props
        // take 600 ms.
        after(200, [this, run, k, id] {
            if (run->generation != m_ctx.session.connectGeneration)
                return;
            requestProp(run->sender, k, id);
            runFrames(run);
        });
        return;
    }
    if (run->generation != m_ctx.session.connectGeneration)
        return;
    // Also reached when changeProps is false and the loop was skipped.
    clientScript("UserAVChanged.pas", run->rest, run->sender);
    redraw();
}

// Replaces a single prop: "3,abc" puts abc in place 3. Unlike runFrames(), a missing prop is asked
// for at once, without a timer.
void PresenceTags::avFrame(LineContext &ctx)
{
    if (propGagged(ctx) || shunned(ctx))
        return;
    const qsizetype comma = ctx.payload.indexOf(',');
    if (comma <= 0)
        return;
    RoomUserRec *u = slotOf(ctx);
    if (!u)
        return;
    u->transferring = 0;
    const bool mine = u->name == m_ctx.session.myName;
    // Cleared for the own AV even if the number or the ID is turned down below.
    if (mine)
        m_own.setLocalAvChanged(false);
    const int k = wholeNumber(ctx.payload.first(comma));
    const QByteArray id = ctx.payload.sliced(comma + 1).toByteArray();
    // A text that is not a number reads as -1 and so falls outside the range, which also protects
    // the index in loadCachedProp().
    if (k >= 1 && k <= kAvProps) {
        if (!paths::isSafeName(text::fromWire(id)))
            chat("Refused the prop ID " + id + " of " + ctx.sender.toByteArray() + ".");
        else if (!loadCachedProp(*u, k, id, mine))
            requestProp(ctx.sender.toByteArray(), k, id);
    }
    redraw();
}

// Goes back to one frame with cleared prop planes. With propOnItsWay the user is also marked as
// transferring, until avFrames() or avFrame() resets that mark.
void PresenceTags::naked(LineContext &ctx, bool propOnItsWay)
{
    RoomUserRec *u = slotOf(ctx);
    if (!u)
        return;
    u->av.currentFrame = u->av.frameCount = u->animFrame = 1;
    u->animTick = 0;
    u->clearPropPlanes();
    if (propOnItsWay) {
        u->transferState = 3;
        u->transferring = 1;
    }
    redraw();
}

void PresenceTags::avOffered(LineContext &ctx)
{
    RoomUsers &users = m_ctx.users;
    RoomUserRec *me = users.at(users.myUserIndex());
    // The payload names the receiver, compared without regard to case. An offer to somebody else
    // only redraws.
    if (!me || ctx.payload.toByteArray().toUpper() != me->name.toUpper()) {
        redraw();
        return;
    }
    const QByteArray from = ctx.sender.toByteArray();
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    const bool yes = m_prompts.askYesNo(QStringLiteral("You have been offered an AV by ") + text::fromWire(from)
                                      + QStringLiteral(" Accept?"));
    // The question ran an event loop: the giver may have left, or the room changed.
    if (!yes || generation != m_ctx.session.connectGeneration || !m_ctx.session.connected.load()) {
        redraw();
        return;
    }
    // Both records are looked up again, since pointers from before the question may no longer fit
    // the room.
    RoomUserRec *giver = users.at(findUserByName(users, from));
    me = users.at(users.myUserIndex());
    if (!giver || !me || users.lastUserIndex() < 0) {
        redraw();
        return;
    }
    // Copies the giver's whole AV, then restarts it at the first frame.
    me->av = giver->av;
    me->av.currentFrame = me->animFrame = 1;
    me->animTick = 0;
    // Builds the layout that avFrames() takes apart: z 123 with the props a and b gives
    // "N123a|b|".
    QByteArray payload = "N" + padNumber3(me->z);
    // Keeps the loop inside the props array and sends at least one ID.
    const int frames = std::clamp(me->av.frameCount, 1, kAvProps);
    for (int k = 0; k < frames; ++k)
        payload += me->av.props[std::size_t(k)].id() + "|";
    send("[MYAVFRAMES]", payload);
    m_own.putPropsInSet(); // a failure says so in the chat log
    redraw();
}

// The payload is "name|sprite ID|receiver"; further parts are ignored. The user is asked twice, to
// accept and where to save, and the connection is checked after both.
void PresenceTags::blobOffered(LineContext &ctx)
{
    RoomUsers &users = m_ctx.users;
    const QList<QByteArray> parts = ctx.payload.toByteArray().split('|');
    if (parts.size() < 3)
        return;
    const QByteArray &name = parts[0];
    const QByteArray &spriteId = parts[1];
    const RoomUserRec *me = users.at(users.myUserIndex());
    if (!me || parts[2].toUpper() != me->name.toUpper())
        return;
    const QByteArray from = ctx.sender.toByteArray();
    // The name is suggested as the file to save and the sprite ID names the cache file, so both
    // are checked before the user is asked anything.
    if (!paths::isSafeName(text::fromWire(name + ".blb")) || !paths::isSafeName(text::fromWire(spriteId))) {
        chat("Refused the sprite offered by " + from + ": its name cannot be a file name.");
        return;
    }
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    if (!m_prompts.askYesNo(QStringLiteral("You have been offered ") + text::fromWire(name) + QStringLiteral(".blb by ")
                          + text::fromWire(from) + QStringLiteral(" Accept?")))
        return;
    if (generation != m_ctx.session.connectGeneration)
        return;
    const QString folder = m_folders.blobs.isEmpty() ? QDir::current().filePath(QString::fromLatin1(names::kBlobsDir))
                                                     : m_folders.blobs;
    // The save dialog asks before it overwrites a file.
    const std::optional<QString> target = m_prompts.askSavePath(QStringLiteral("Save Blob"), folder,
                                                                text::fromWire(name + ".blb"),
                                                                QStringLiteral("Blobs (*.blb)"));
    if (!target || generation != m_ctx.session.connectGeneration)
        return;
    const std::optional<QString> cached = avatars::cachePath(spriteId, ".blb", m_folders.cache);
    // Captured by finish, so the next line waits until the sprite is saved or the attempt is given
    // up.
    std::shared_ptr<void> token = ctx.handOffToken();
    // Captures copies and not ctx, because it may run from the timer after this method has
    // returned.
    auto finish = [this, token, cached, target, from, generation] {
        if (generation != m_ctx.session.connectGeneration)
            return;
        std::optional<avatars::BlobRec> blob;
        // Looked for again here, because the file may have reached the cache during the wait.
        if (cached && QFile::exists(*cached))
            blob = avatars::readBlobFile(*cached, nullptr);
        if (!blob) {
            chat("Not Found");
            // Without a readable cache file, the giver's first sprite in memory is saved instead,
            // provided the giver is still in the room.
            const RoomUserRec *giver = m_ctx.users.at(findUserByName(m_ctx.users, from));
            if (!giver)
                return;
            blob = giver->blobs[0];
        }
        QString error;
        if (!avatars::writeBlobFile(*target, *blob, &error))
            chat(QByteArray("Error saving the sprite: ") + error.toUtf8());
    };
    // A sprite already cached is saved at once; otherwise there is a single wait of 1500 ms and no
    // further try.
    if (cached && QFile::exists(*cached)) {
        finish();
        return;
    }
    after(1500, [this, finish] {
        chat("Slept");
        finish();
    });
}

// The member pointer lets one method serve different byte flags of the record. An unknown sender
// changes nothing and causes no redraw.
void PresenceTags::displayFlag(LineContext &ctx, std::uint8_t RoomUserRec::*flag, std::uint8_t value)
{
    if (RoomUserRec *u = slotOf(ctx)) {
        u->*flag = value;
        redraw();
    }
}

void PresenceTags::scaleTag(LineContext &ctx)
{
    RoomUserRec *u = slotOf(ctx);
    if (!u)
        return;
    // 127 stands for full size: 127 gives 1.0, 0 gives 0 and 255 about 2.008. Negative values,
    // among them the -1 for a text that is not a number, become 1, about 0.008.
    int v = wholeNumber(ctx.payload);
    if (v < 0)
        v = 1;
    if (v > 255)
        v = 255;
    u->scale = v / 127.0;
    redraw();
}

void PresenceTags::anchorPair(LineContext &ctx, avatars::Anchor x, avatars::Anchor y)
{
    const qsizetype comma = ctx.payload.indexOf(',');
    RoomUserRec *u = slotOf(ctx);
    if (comma <= 0 || !u)
        return;
    // The anchors are kept on the first prop, whichever frame is showing. The cast keeps the low
    // eight bits, so 300 is stored as 44.
    u->av.props[0].setAnchor(x, static_cast<std::uint8_t>(wholeNumber(ctx.payload.first(comma))));
    u->av.props[0].setAnchor(y, static_cast<std::uint8_t>(wholeNumber(ctx.payload.sliced(comma + 1))));
    redraw();
}

void PresenceTags::nameY(LineContext &ctx)
{
    if (RoomUserRec *u = slotOf(ctx)) {
        u->av.props[0].setAnchor(avatars::Anchor::NameY, static_cast<std::uint8_t>(leadingDigits(ctx.payload)));
        redraw();
    }
}

void PresenceTags::myZ(LineContext &ctx)
{
    if (RoomUserRec *u = slotOf(ctx)) {
        // The same z that avFrames() sets from its header, so whichever line is handled later
        // decides.
        u->z = leadingDigits(ctx.payload);
        redraw();
    }
}

void PresenceTags::brb(LineContext &ctx, bool on)
{
    RoomUserRec *u = slotOf(ctx);
    if (!u)
        return;
    chat(joined({"** ", u->name, on ? " is brbing." : " is no longer brbing."}));
    // Both flags are set before the script starts, so it runs with the new state in place.
    u->brbBlink = u->brb = on ? 1 : 0;
    clientScript(on ? "UserBRBOn.pas" : "UserBRBOff.pas", roomName(), ctx.sender.toByteArray());
    redraw();
}

// Works as brb() does, but runs no client script.
void PresenceTags::byeMode(LineContext &ctx, bool on)
{
    RoomUserRec *u = slotOf(ctx);
    if (!u)
        return;
    chat(joined({"** ", u->name, on ? " is byebyeing." : " is no longer byebyeing."}));
    u->byeBlink = u->byeMode = on ? 1 : 0;
    redraw();
}

} // namespace qo::connection
