// SPDX-License-Identifier: GPL-3.0-or-later
// Transfer tags, part two: props pulled part by part, prop headers, sprites in one line and file
// streams into Downloads/.
#include "connection/transfer_tags.h"

#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "connection/chunk_codec.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/prop_header.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace qo::connection {

namespace {

// "[" user "|" frame "]" file "|||" data
struct PullLine {
    QByteArray user;
    QByteArray frameText;
    int frame = -1;
    QByteArray file;
    // This is a view into the line's payload while the other fields are copies, so it must be used
    // before the line goes away; pullPart appends it to its own buffer before any timer is set.
    QByteArrayView data;
};

PullLine parsePullLine(QByteArrayView p)
{
    // For "[Ann|3]hat.prp|||QUJD" the bar is at 4 and the bracket at 6, which gives user Ann,
    // frame 3, file hat.prp and data QUJD. A missing part leaves its field empty instead of
    // failing the line, and without a "]" the whole payload is searched for the file name.
    PullLine l;
    const qsizetype bar = p.indexOf('|');
    const qsizetype close = p.indexOf(']');
    if (p.startsWith('[') && bar > 0)
        l.user = p.sliced(1, bar - 1).toByteArray();
    if (bar >= 0 && close > bar)
        l.frameText = p.sliced(bar + 1, close - bar - 1).toByteArray();
    l.frame = wholeNumber(l.frameText);
    const QByteArrayView rest = close >= 0 ? p.sliced(close + 1) : p;
    const qsizetype sep = rest.indexOf("|||");
    l.file = (sep < 0 ? rest : rest.first(sep)).toByteArray();
    if (sep >= 0)
        l.data = rest.sliced(sep + 3);
    return l;
}

// The largest pulled record is a current prop: more Base64 than that is no prop.
constexpr qsizetype kMaxPullText = base64Length(avatars::kPropRecSize);

} // namespace

bool TransferTags::writeReceived(const QString &path, const QByteArray &name, QByteArrayView text,
                                 std::initializer_list<qsizetype> sizes, const char *what)
{
    // A failed decode is passed on as an empty optional, so the damaged-text message is given in
    // one place.
    return writeDecoded(path, name, decodeBase64Strict(text), sizes, what);
}

bool TransferTags::writeDecoded(const QString &path, const QByteArray &name, const std::optional<QByteArray> &bytes,
                                std::initializer_list<qsizetype> sizes, const char *what)
{
    if (!bytes) {
        chat(QByteArray(what) + " " + name + " not saved: its Base64 text is damaged.");
        return false;
    }
    // An empty list accepts any length; otherwise the byte count must equal one of the listed
    // sizes. Pulled props list two, the current record and the old one.
    if (sizes.size() != 0 && std::find(sizes.begin(), sizes.end(), bytes->size()) == sizes.end()) {
        chat(QByteArray(what) + " " + name + " not saved: " + QByteArray::number(bytes->size())
             + " bytes arrived, which is not its size.");
        return false;
    }
    // The folder has to exist before the atomic write can put a file into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!files::writeAtomically(path, *bytes, files::Access::Normal, &error)) {
        chat(QByteArray(what) + " " + name + " not saved: " + text::toWire(error));
        return false;
    }
    return true;
}

// --- props pulled part by part ---

void TransferTags::pullPart(LineContext &ctx, int step)
{
    // Step 0 opens a pull, step 1 brings a middle part and step 2 the last one. The receiver
    // drives the transfer: steps 0 and 1 each end by asking for the next part, so a step that
    // returns early without asking leaves the pull where it is.
    const PullLine l = parsePullLine(ctx.payload);
    const int u = findUserByName(m_ctx.users, l.user);
    RoomUserRec *user = u >= 0 ? m_ctx.users.at(u) : nullptr;
    if (user) {
        // The user's marks change even when no pull is pending for the file: step 0 sets 1 and
        // state 3, step 1 sets 1 and keeps the state, and step 2 clears both.
        user->transferring = step == 2 ? 0 : 1;
        if (step != 1)
            user->transferState = step == 0 ? 3 : 0;
    }
    PendingDownload *entry = m_pending.find(l.file);
    // Only a file already entered in m_pending is accepted; parts of anything else are ignored.
    if (!entry)
        return;
    // The user and frame go back as the text that arrived, not as the parsed number, so the
    // request repeats the sender's own key, as in "2,[Ann|3]hat.prp".
    const QByteArray request = ",[" + l.user + "|" + l.frameText + "]" + l.file;
    if (step == 0) {
        // The count goes up before it is sent, so an entry standing at 0 asks for part 1.
        ++entry->partCount;
        send("[SNDAV PART]", QByteArray::number(entry->partCount) + request);
        return;
    }
    // Tested before the append, so the buffer stays within the Base64 length of one current
    // record. Releasing the entry without a new request ends the pull.
    if (entry->data.size() + l.data.size() > kMaxPullText) {
        chat("Download of " + l.file + " dropped: more data than a prop holds.");
        entry->release();
        return;
    }
    entry->data.append(l.data);
    if (step == 1) {
        ++entry->partCount;
        // The pause between parts is 500 ms, and on dial-up twice the setting is added: a setting
        // of 100 gives 700 ms, and one below 1 counts as 1 and gives 502 ms.
        int wait = 500;
        if (dialUp())
            wait += 2 * std::max(1, wholeNumber(m_ctx.settings.text(Setting::PropChunkDLDelay)));
        const QByteArray line = QByteArray::number(entry->partCount) + request;
        std::shared_ptr<void> token = ctx.handOffToken();
        // The generation is remembered so that a request still waiting when the connection is
        // replaced is not sent into the new one.
        const std::uint32_t generation = m_ctx.session.connectGeneration;
        m_ctx.timers.after(wait, [this, token, line, generation] {
            if (generation == m_ctx.session.connectGeneration)
                send("[SNDAV PART]", line);
        });
        return;
    }

    // The final part: the whole text decodes into the cache, or nothing is written.
    const QByteArray fileName = entry->fileName;
    // Name and text are taken out before release(), after which the entry is not touched again.
    // The cache path comes from the name stored in the entry, not from the one in this line.
    const QByteArray text = std::move(entry->data);
    entry->release();
    auto path = cacheFile(fileName);
    if (!path || !writeReceived(*path, fileName, text, {avatars::kPropRecSize, avatars::kOldPropRecSize}, "Prop"))
        return;
    const QByteArray who = l.user;
    const int frame = l.frame;
    std::shared_ptr<void> token = ctx.handOffToken();
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    // The callback keeps the user's name rather than an index or pointer, because users can leave
    // or move in the 100 ms before it runs; the slot is looked up afresh there.
    m_ctx.timers.after(100, [this, token, who, frame, generation, p = *path] {
        RoomUsers &users = m_ctx.users;
        if (generation != m_ctx.session.connectGeneration)
            return; // the room this user was in is gone
        const int slot = findUserByName(users, who);
        if (slot < 0 || frame < 1 || frame > kAvProps)
            return; // the file is cached; only the slot step needs the user and frame
        QString error;
        // The prop is read back from the cached file, so what the avatar shows is what the cache
        // holds.
        auto prop = avatars::readPropFile(p, &error);
        if (!prop) {
            chat("Error loading downloaded prop: " + text::toWire(error));
            return;
        }
        // The record gets today's date and is saved again. A failed save is only reported; the
        // prop is still put on the avatar from memory.
        prop->setDate(todayStamp());
        if (!avatars::writePropFile(p, *prop, &error))
            chat("Error caching prop: " + text::toWire(error));
        RoomUserRec &u = users[slot];
        // Frames count from 1 on the wire and from 0 in the array, so frame 3 goes into element 2.
        u.av.props[static_cast<std::size_t>(frame - 1)] = *prop;
        // Our own avatar has a second, saved copy that has to receive the same prop.
        if (slot == users.myUserIndex())
            users.savedAv.props[static_cast<std::size_t>(frame - 1)] = *prop;
        // The frame count only grows here: frame 3 on a one-frame avatar makes it three, while
        // frame 1 on a five-frame avatar leaves five.
        if (u.av.frameCount < frame)
            u.av.setFrameCount(frame);
        m_view.requestRedraw();
    });
}

// --- prop headers ---

void TransferTags::propHeader(LineContext &ctx)
{
    // The payload reads owner "|||" frame "," id "|||" header. "Ann|||2,hat|||..." names frame 2
    // of Ann and the prop hat. Without a comma the id stays empty, and without the second
    // separator the header is empty.
    const QByteArrayView p = ctx.payload;
    const qsizetype sep1 = p.indexOf("|||");
    if (sep1 < 0)
        return;
    const QByteArray owner = p.first(sep1).toByteArray();
    const QByteArrayView rest = p.sliced(sep1 + 3);
    const qsizetype sep2 = rest.indexOf("|||");
    const QByteArrayView frameId = sep2 < 0 ? rest : rest.first(sep2);
    const QByteArrayView header = sep2 < 0 ? QByteArrayView() : rest.sliced(sep2 + 3);
    const qsizetype comma = frameId.indexOf(',');
    const int frame = wholeNumber(comma < 0 ? frameId : frameId.first(comma));
    const QByteArray id = comma < 0 ? QByteArray() : frameId.sliced(comma + 1).toByteArray();
    auto path = cacheFile(id, ".prp");
    if (!path)
        return;

    // A fresh record is filled from the header alone and cached without its picture. It must be on
    // disk before the picture is handled, because completePropPicture() reads it back from there.
    avatars::PropRec prop;
    applyPropHeader(header, prop);
    QString error;
    QDir().mkpath(QFileInfo(*path).absolutePath());
    if (!avatars::writePropFile(*path, prop, &error))
        chat("Error caching prop: " + text::toWire(error));

    // A prop under this owner name is cached and gets its picture, but is put on nobody's avatar.
    if (owner != "Prop Room Prop" && frame >= 1 && frame <= kAvProps) {
        const int slot = findUserByName(m_ctx.users, owner);
        if (RoomUserRec *u = slot >= 0 ? m_ctx.users.at(slot) : nullptr) {
            u->av.props[static_cast<std::size_t>(frame - 1)] = prop;
            if (u->av.frameCount < frame)
                u->av.setFrameCount(frame);
        }
    }
    // A picture already in the cache is joined at once; otherwise it is requested, and the avatar
    // keeps the header-only record for now.
    auto picture = avatars::cachePath("[PROP]" + id, ".png", cacheFolder());
    if (picture && QFileInfo::exists(*picture)) {
        completePropPicture(id);
        return;
    }
    if (picture)
        m_pictures.fetchPropPicture("[PROP]" + id + ".png");
}

void TransferTags::completePropPicture(const QByteArray &id)
{
    // Joins the two halves of a prop, the cached header record and the PNG, into one record, saves
    // it, then replaces the copies that avatars, the room's strip and the open profile show. Both
    // files must load, or nothing is changed.
    auto path = avatars::cachePath(id, ".prp", cacheFolder());
    auto picture = avatars::cachePath("[PROP]" + id, ".png", cacheFolder());
    if (!path || !picture)
        return;
    QString error;
    auto prop = avatars::readPropFile(*path, &error);
    QImage image;
    if (!prop || !image.load(*picture)) {
        chat("Error loading prop picture: [PROP]" + id + ".png");
        return;
    }
    // Converting first gives imageToProp() one pixel format, whatever colour depth the PNG was
    // stored in.
    avatars::imageToProp(image.convertToFormat(QImage::Format_ARGB32), *prop);
    if (!avatars::writePropFile(*path, *prop, &error))
        chat("Error caching prop: " + text::toWire(error));
    // Avatars hold props by value, so each matching slot has to be overwritten. The match uses the
    // id inside the record, not the id passed in.
    const QByteArray recordId = prop->id();
    RoomUsers &users = m_ctx.users;
    for (int s = 0; s <= users.lastUserIndex(); ++s) {
        for (auto &slot : users[s].av.props) {
            if (slot.id() == recordId)
                slot = *prop;
        }
    }
    // The room AVs whose first prop this is show it in the strip.
    for (int i = 1; i <= m_ctx.room.avCount(); ++i) {
        // Room AVs are matched on the id they list, without regard to case, unlike the exact
        // comparisons for avatar slots and the profile.
        const QByteArray first = m_ctx.room.roomAvPropId(i, 1);
        if (first.compare(id, Qt::CaseInsensitive) != 0)
            continue;
        auto avPath = avatars::cachePath(first, ".prp", cacheFolder());
        if (!avPath || !QFileInfo::exists(*avPath))
            continue;
        if (auto avProp = avatars::readPropFile(*avPath, &error))
            m_pictures.showRoomAvProp(i, *avProp);
    }
    if (m_profilePropId == id)
        m_profiles.showProfileProp(*path);
    m_view.requestRedraw();
}

// --- sprites in one line ---

void TransferTags::loadBlob(LineContext &ctx, bool roomBlob)
{
    if (isIgnoredOrShunned(ctx))
        return;
    const QByteArrayView p = ctx.payload;
    const qsizetype close = p.indexOf(']');
    // The payload is "[" id "]" slot; without the brackets the id is empty.
    const QByteArray id = p.startsWith('[') && close > 0 ? p.sliced(1, close - 1).toByteArray() : QByteArray();
    // The slot is forced into range instead of being refused: "[star]0" or a missing number uses
    // slot 1, and a number above the limit uses the last slot.
    const int slot = std::clamp(close > 0 ? leadingDigits(p.sliced(close + 1)) : 0, 1, roomBlob ? kRoomBlobSlots : kUserBlobs);
    // A user sprite goes to the sender of the line, whose index must lie within the current user
    // list.
    RoomUserRec *u = (!roomBlob && ctx.senderIndex >= 0 && ctx.senderIndex <= m_ctx.users.lastUserIndex())
                         ? m_ctx.users.at(ctx.senderIndex)
                         : nullptr;
    if (!roomBlob && !u)
        return; // a user who is not in the room has no sprite slots
    auto path = cacheFile(id, ".blb");
    if (!path)
        return;
    // A cached sprite is used without any request. Room slots index their array directly, while
    // user slots start at element 0, so slot 1 is element 1 for the room and element 0 for a user.
    if (QFileInfo::exists(*path)) {
        QString error;
        auto blob = avatars::readBlobFile(*path, &error);
        if (!blob)
            chat("Error loading sprite: " + text::toWire(error));
        else if (roomBlob)
            m_ctx.local.sprites.blobs[static_cast<std::size_t>(slot)] = *blob;
        else if (u)
            u->blobs[static_cast<std::size_t>(slot - 1)] = *blob;
    } else if (roomBlob) {
        chat("Requesting room sprite: " + id + ".blb");
        send("[SENDRMBLOB]", "[" + QByteArray::number(slot) + "]" + id + ".blb");
    } else {
        chat("Requesting sprite: " + id + ".blb");
        // Name, index and file are noted so that blobStart() can tell whose sprite a reply is; a
        // reply with no matching note is cached but given to nobody.
        m_blobRequests.push_back({u->name, ctx.senderIndex, id + ".blb"});
        send("[SEND BLOB ]", "[" + QByteArray::number(ctx.senderIndex) + "," + QByteArray::number(slot) + "]" + id + ".blb");
    }
    m_view.requestRedraw();
}

void TransferTags::blobStart(LineContext &ctx, bool roomBlob)
{
    // A room sprite arrives as "[slot]name|data", a user's as "[index,slot]name|data". A user line
    // without the comma keeps slot -1, so its file is still cached but fills no slot.
    const QByteArrayView p = ctx.payload;
    const qsizetype close = p.indexOf(']');
    if (!p.startsWith('[') || close < 0)
        return;
    const QByteArrayView inside = p.sliced(1, close - 1);
    int index = -1;
    int slot = -1;
    if (roomBlob) {
        slot = wholeNumber(inside);
    } else {
        const qsizetype comma = inside.indexOf(',');
        index = wholeNumber(comma < 0 ? inside : inside.first(comma));
        slot = comma < 0 ? -1 : wholeNumber(inside.sliced(comma + 1));
    }
    const NamedData nd = splitNamedData(p.sliced(close + 1));
    auto path = cacheFile(nd.name);
    if (!path)
        return;
    // The sprite decodes from its own line: no buffer is shared with other streams.
    if (!writeReceived(*path, nd.name, nd.data, {avatars::kBlobRecSize}, "Sprite"))
        return;
    chat("File Downloaded: " + nd.name);
    m_view.requestRedraw();
    QString error;
    auto blob = avatars::readBlobFile(*path, &error);
    if (roomBlob) {
        if (!blob)
            chat("Error loading downloaded room sprite.");
        else if (slot >= 1 && slot <= kRoomBlobSlots)
            m_ctx.local.sprites.blobs[static_cast<std::size_t>(slot)] = *blob;
        return;
    }
    // Only the user the sprite was asked for, while that user still holds the index.
    const auto req = std::find_if(m_blobRequests.begin(), m_blobRequests.end(), [&](const BlobRequest &r) {
        return r.index == index && r.file == nd.name;
    });
    if (req == m_blobRequests.end())
        return;
    // The name is copied before the erase, which invalidates the iterator. The note is used up
    // even if the sprite then fails to load.
    const QByteArray owner = req->user;
    m_blobRequests.erase(req);
    if (!blob) {
        chat("Error loading downloaded sprite.");
        return;
    }
    RoomUsers &users = m_ctx.users;
    if (index < 0 || index > users.lastUserIndex() || slot < 1 || slot > kUserBlobs)
        return;
    if (users[index].name != owner)
        return;
    users[index].blobs[static_cast<std::size_t>(slot - 1)] = *blob;
}

// --- file streams into Downloads/ ---

void TransferTags::fileStart(LineContext &ctx)
{
    const NamedData nd = splitNamedData(ctx.payload);
    // The path serves here only as a check of the name; the file is written by fileFinal(), which
    // works it out again.
    auto path = paths::pathInFolder(downloadsFolder(), QByteArrayView(nd.name));
    if (!path) {
        chat("Download dropped: refused file name " + nd.name.toPercentEncoding());
        return;
    }
    const int size = wholeNumber(nd.data);
    // This replaces an earlier unfinished stream of the same name, so a restarted download begins
    // empty.
    m_streams.start(nd.name, size);
    // The gauge is shared by all streams and follows the latest start line; a size that is not
    // positive falls back to a range of 1000.
    m_gaugeMaximum = size > 0 ? size : 1000;
    m_display.setGaugeMaximum(static_cast<int>(m_gaugeMaximum));
    m_display.setStatus("Transfering " + nd.data.toByteArray() + " bytes");
    m_display.setGauge(0, true);
}

void TransferTags::fileChunk(LineContext &ctx, bool gauge)
{
    const NamedData nd = splitNamedData(ctx.payload);
    if (!paths::pathInFolder(downloadsFolder(), QByteArrayView(nd.name)))
        return; // its start (or final) line reports the name
    // On failure the stream has already been removed. A later chunk would open a new one with no
    // start line, which fileFinal() refuses for gauge downloads.
    if (!m_streams.append(nd.name, nd.data)) {
        chat("Download of " + nd.name + " dropped: it is larger than 100 MiB.");
        return;
    }
    if (!gauge)
        return;
    // Progress counts decoded bytes against the size the start line gave.
    const qsizetype done = m_streams.find(nd.name)->decodedBytes();
    // After a successful append the stream is there to be found. Its count is capped because more
    // bytes can arrive than were announced.
    m_display.setGauge(static_cast<int>(std::min(done, m_gaugeMaximum)), true);
    m_display.setStatus("Transfering " + QByteArray::number(done) + " of "
                               + QByteArray::number(m_gaugeMaximum) + " bytes");
}

void TransferTags::fileFinal(LineContext &ctx, bool gauge)
{
    const NamedData nd = splitNamedData(ctx.payload);
    auto path = paths::pathInFolder(downloadsFolder(), QByteArrayView(nd.name));
    if (!path) {
        m_streams.take(nd.name);
        chat("Download dropped: refused file name " + nd.name.toPercentEncoding());
        return;
    }
    // The final line can carry data too, so it is appended before the stream is taken. The append
    // also creates the stream if none existed, which is why take() can be dereferenced below.
    if (!m_streams.append(nd.name, nd.data)) {
        chat("Download of " + nd.name + " dropped: it is larger than 100 MiB.");
        return;
    }
    FileStreams::Stream s = *m_streams.take(nd.name);
    bool ok;
    // Gauge downloads need their start line and, if it gave a size of 0 or more, exactly that many
    // bytes. The others are accepted without a start line and at any length.
    if (gauge && !s.started) {
        // Its start line never came, or a new sign-on dropped what came before.
        chat("Download of " + nd.name + " dropped: its start line was not received.");
        ok = false;
    } else if (gauge && s.size >= 0)
        ok = writeDecoded(*path, nd.name, s.takeBytes(), {s.size}, "Download");
    else
        ok = writeDecoded(*path, nd.name, s.takeBytes(), {}, "Download");
    // The gauge is hidden and reset after a failure as well; only the status text depends on
    // success.
    if (gauge) {
        if (ok)
            m_display.setStatus("Transfered " + QByteArray::number(m_gaugeMaximum) + " bytes");
        m_display.setGauge(0, false);
        m_display.setGaugeMaximum(1000);
    }
    m_gaugeMaximum = 1000;
    if (ok)
        chat("File Downloaded: " + nd.name);
}

} // namespace qo::connection
