// SPDX-License-Identifier: GPL-3.0-or-later
// Transfer tags, part one: the shared steps, the rows, and the uploads the server asks for.
#include "connection/transfer_tags.h"

#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "connection/chunk_codec.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/prop_header.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tag_table.h"
#include "connection/upload_schedule.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

namespace qo::connection {

TransferTags::TransferTags(ClientContext &ctx, TransferDisplay &display, OwnAvatar &ownAvatar, RoomView &view,
                           Profiles &profiles, PropPictures &pictures, TransferFolders folders)
    : m_ctx(ctx), m_display(display), m_ownAvatar(ownAvatar), m_view(view), m_profiles(profiles),
      m_pictures(pictures), m_folders(std::move(folders))
{
}

TransferTags::~TransferTags() = default;

// --- shared steps ---

void TransferTags::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

bool TransferTags::send(QByteArrayView tag, QByteArrayView payload)
{
    return m_ctx.sender.sendLine(tag, payload);
}

// The form of cachePath that reports a refusal, meant for names taken from a line. Once it has
// accepted a name, the code below calls avatars::cachePath directly, so a refusal is not reported
// twice. The name is percent-encoded for the log, so a space shows as %20 and control bytes cannot
// disturb the line.
std::optional<QString> TransferTags::cacheFile(QByteArrayView name, QByteArrayView ext)
{
    auto path = avatars::cachePath(name, ext, cacheFolder());
    if (!path)
        chat("Transfer dropped: refused file name " + (name.toByteArray() + ext.toByteArray()).toPercentEncoding());
    return path;
}

int TransferTags::chunkDelay() const
{
    return chunkDelayMs(m_ctx.settings.text(Setting::PropChunkDelay));
}

bool TransferTags::dialUp() const
{
    return m_ctx.settings.checked(Setting::DialUpSpeed);
}

// The result can be null, so test it before use as the ensure functions do.
RoomUserRec *TransferTags::me()
{
    return m_ctx.users.at(m_ctx.users.myUserIndex());
}

bool TransferTags::isIgnoredOrShunned(const LineContext &ctx) const
{
    // A line without a sender index cannot be matched to a user in the room, so it counts as
    // neither ignored nor shunned.
    if (ctx.senderIndex < 0)
        return false;
    return isIgnored(m_ctx.users, ctx.senderIndex, m_ctx.local) || isShunned(m_ctx.users, ctx.senderIndex, m_ctx.local);
}

void TransferTags::clearTransfers()
{
    m_pending.clear();
    m_streams.clear();
    m_blobRequests.clear();
}

bool TransferTags::requestMediaUpload(const QString &path, std::function<void(bool ok)> done)
{
    QString error;
    if (!m_ctx.sender.sendLine("[SEND MEDIA]", text::toWire(path), &error)) {
        chat("Error requesting media upload: " + text::toWire(error));
        return false;
    }
    // Recorded only after the line went out, so a failed send leaves no path that could be granted
    // later. Asking twice for one path makes two entries, and each grant uses up the older one.
    m_mediaRequests.append({path, std::move(done)});
    return true;
}

void TransferTags::runUpload(LineContext &ctx, PacedSchedule schedule, std::function<void(bool ok)> done)
{
    PacedRun run;
    run.sender = &m_ctx.sender;
    run.display = &m_display;
    // The number is copied now and compared with the live one during the run. Once
    // connectGeneration changes, the run counts as cancelled and an upload built for one
    // connection does not continue on the next.
    const std::uint32_t generation = m_ctx.session.connectGeneration;
    run.cancelled = [this, generation] { return generation != m_ctx.session.connectGeneration; };
    run.failed = [this](const QByteArray &tag, const QString &error) {
        chat("Upload stopped: " + tag + " could not be sent (" + text::toWire(error) + ")");
        // The schedule's own step that hides the gauge is not reached after a failure, so it is
        // hidden here.
        m_display.setGauge(0, false);
    };
    runOnMainThread(std::make_shared<const PacedSchedule>(std::move(schedule)), std::move(run), m_ctx.timers,
                    ctx.handOffToken(), std::move(done));
}

// --- files an upload needs ---

void TransferTags::ensureWornProp(const QByteArray &id)
{
    auto path = avatars::cachePath(id, ".prp", cacheFolder());
    // A cached file wins over the worn prop, even if the two differ. A refused name ends quietly,
    // since the callers that take names from lines report it themselves.
    if (!path || QFileInfo::exists(*path))
        return;
    RoomUserRec *u = me();
    if (!u)
        return;
    for (int k = 0; k < u->av.frameCount; ++k) {
        // A copy, so that the new date goes into the cached file and leaves the prop in the room
        // user's record as it was.
        avatars::PropRec prop = u->av.props[static_cast<std::size_t>(k)];
        if (prop.id().compare(id, Qt::CaseInsensitive) != 0)
            continue;
        prop.setDate(todayStamp());
        QString error;
        if (!avatars::writeCachedProp(prop, &error, cacheFolder()))
            chat("Error caching prop: " + text::toWire(error));
        // The first match ends the search, whether or not it could be written; the caller notices
        // a failure by the file still missing.
        return;
    }
}

void TransferTags::ensureOwnBlob(const QByteArray &id)
{
    auto path = avatars::cachePath(id, ".blb", cacheFolder());
    if (!path || QFileInfo::exists(*path))
        return;
    RoomUserRec *u = me();
    if (!u)
        return;
    for (const avatars::BlobRec &blob : u->blobs) {
        if (blob.id().compare(id, Qt::CaseInsensitive) != 0)
            continue;
        QString error;
        // The file is named after the blob's own ID, whose case may differ from the requested one.
        // This is why sendBlob() works out the path again after this call.
        auto out = avatars::cachePath(blob.id(), ".blb", cacheFolder());
        if (!out || !avatars::writeBlobFile(*out, blob, &error))
            chat("Error caching sprite: " + text::toWire(error));
        return;
    }
}

bool TransferTags::propToPng(const avatars::PropRec &prop, const QString &path)
{
    const QImage image = avatars::propToImage(prop);
    // Each attempt encodes into memory first and touches the disk only with a complete PNG, so a
    // failed encoding leaves an existing file alone. Each failure adds its own chat line, and a
    // last one follows when all three are used up.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            chat("Error Saving PNG: " + text::toWire(path) + " = [" + text::toWire(writer.errorString()) + "]");
            continue;
        }
        QString error;
        if (files::writeAtomically(path, png, files::Access::Normal, &error))
            return true;
        chat("Error Saving PNG: " + text::toWire(path) + " = [" + text::toWire(error) + "]");
    }
    chat("Error creating and uploading " + text::toWire(path));
    return false;
}

bool TransferTags::prepareRequestedProp(const QByteArray &id)
{
    ensureWornProp(id);
    auto prp = avatars::cachePath(id, ".prp", cacheFolder());
    auto png = avatars::cachePath(id, ".png", cacheFolder());
    // False is not a sign of failure: it also means that the picture was there already and no
    // waiting is needed.
    if (!prp || !png || QFileInfo::exists(*png) || !QFileInfo::exists(*prp))
        return false;
    QString error;
    auto prop = avatars::readPropFile(*prp, &error);
    if (!prop) {
        chat("Error reading prop: " + text::toWire(error));
        return false;
    }
    return propToPng(*prop, *png);
}

// --- uploads ---

void TransferTags::sndTheProp(LineContext &ctx)
{
    const QByteArray id = ctx.payload.toByteArray();
    if (id.isEmpty() || !cacheFile(id, ".prp"))
        return;
    if (prepareRequestedProp(id)) {
        // The timer's function holds the token for the 200 ms, so the next server line is not
        // handled before "[PROP-ULING]" has gone out. Without the copy the token would end with
        // this block.
        std::shared_ptr<void> token = ctx.handOffToken();
        m_ctx.timers.after(200, [this, token] { send("[PROP-ULING]", {}); });
        return;
    }
    // This is reached when the picture existed before, and also when none could be made; the line
    // is sent in both cases.
    send("[PROP-ULING]", {});
}

std::optional<PacedSchedule> TransferTags::propPictureUpload(const QByteArray &id)
{
    auto prp = cacheFile(id, ".prp");
    auto png = cacheFile(id, ".png");
    if (!prp || !png)
        return std::nullopt;
    QString error;
    auto prop = avatars::readPropFile(*prp, &error);
    if (!prop) {
        chat("Prop upload skipped: " + text::toWire(error));
        return std::nullopt;
    }
    PacedSchedule s;
    // The picture is made now, while the schedule is built; only the wait becomes a step, ahead of
    // the start line. If the picture cannot be made, opening it below fails and no schedule is
    // returned.
    if (!QFileInfo::exists(*png) && propToPng(*prop, *png))
        s.wait(200);
    QFile file(*png);
    if (!file.open(QIODevice::ReadOnly)) {
        chat(text::toWire(*png) + " not found to upload");
        return std::nullopt;
    }
    // The file is read whole here, so later changes to it do not reach an upload that is already
    // under way.
    const QByteArray text = encodeBase64(file.readAll());
    s.append(chunkedUpload(id, text, kPropImageTags, "Prop UL: ", true, chunkDelay()));
    s.wait(dialUp() ? 2000 : 1000);
    s.send("[PRPULHEADR]", id + "|||" + propHeaderText(*prop));
    s.wait(300);
    s.call([this] { m_ownAvatar.sendAvChange(); });
    return s;
}

void TransferTags::sendProp(LineContext &ctx)
{
    const QByteArray id = ctx.payload.toByteArray();
    if (id.isEmpty())
        return;
    // This check also covers the path below, which is used without a test: it comes from the same
    // ID and folder.
    if (!cacheFile(id, ".prp"))
        return;
    ensureWornProp(id);
    auto path = avatars::cachePath(id, ".prp", cacheFolder()); // it may exist only now, in another case
    QFile file(*path);
    if (!QFileInfo(*path).isFile() || !file.open(QIODevice::ReadOnly)) {
        chat(text::toWire(*path) + " not found to upload");
        return;
    }
    PacedSchedule s = chunkedUpload(id, encodeBase64(file.readAll()), kPropRecordTags, "Prop UL: ", true, chunkDelay());
    s.wait(dialUp() ? 1000 : 500);
    s.call([this] { m_ownAvatar.sendAvChange(); });
    runUpload(ctx, std::move(s));
}

void TransferTags::sendBlob(LineContext &ctx, bool roomBlob)
{
    const QByteArray payload = ctx.payload.toByteArray();
    if (payload.isEmpty())
        return;
    const qsizetype close = payload.indexOf(']');
    // For "[abc]2" the bracket closes at index 4, which gives the ID "abc" and leaves "2" for the
    // slot. A payload that does not begin with '[' gives an empty ID, which is passed to
    // cacheFile() like any other name.
    const QByteArray id = payload.startsWith('[') && close > 0 ? payload.mid(1, close - 1) : QByteArray();
    const int slot = close > 0 ? leadingDigits(QByteArrayView(payload).sliced(close + 1)) : 0;
    if (!cacheFile(id, ".blb"))
        return;
    ensureOwnBlob(id);
    auto path = avatars::cachePath(id, ".blb", cacheFolder());
    QFile file(*path);
    if (!QFileInfo(*path).isFile() || !file.open(QIODevice::ReadOnly)) {
        chat(text::toWire(*path) + " not found to upload");
        return;
    }
    // A blob's key is its whole payload; its upload moves only the label.
    PacedSchedule s = chunkedUpload(payload, encodeBase64(file.readAll()), kBlobTags, "Blob UL: ", false, chunkDelay());
    s.wait(dialUp() ? 1000 : 500);
    // Sent after the final piece and the wait, so the blob's data has gone out before the line
    // that tells of its loading. ID and slot are put together again from the parsed values, so
    // "[abc]2" comes out as "[abc]2".
    s.send(roomBlob ? "[LOADRMBLB#]" : "[LOAD BLOB#]", "[" + id + "]" + QByteArray::number(slot), true);
    runUpload(ctx, std::move(s));
}

void TransferTags::sendProfileProp(LineContext &ctx)
{
    const QByteArray id = ctx.payload.toByteArray();
    if (id.isEmpty())
        return;
    auto prp = cacheFile(id, ".prp");
    auto png = cacheFile(id, ".png");
    if (!prp || !png)
        return;
    QString error;
    std::optional<avatars::PropRec> prop;
    // Unlike in propPictureUpload(), the record is optional here. Without it an existing picture
    // is still uploaded, and only the header line is left out. A missing record is not written
    // from my worn props either.
    if (QFileInfo::exists(*prp))
        prop = avatars::readPropFile(*prp, &error);
    PacedSchedule s;
    if (!QFileInfo::exists(*png) && prop && propToPng(*prop, *png))
        s.wait(200);
    QFile file(*png);
    if (!file.open(QIODevice::ReadOnly)) {
        chat(text::toWire(*png) + " not found to upload");
        return;
    }
    s.append(chunkedUpload(id, encodeBase64(file.readAll()), kProfilePropTags, "Prop UL: ", true, chunkDelay()));
    s.wait(dialUp() ? 1000 : 100);
    // The header becomes a step at the end of the schedule, but the chat line is written at once,
    // before the first line of the upload goes out.
    if (prop)
        s.send("[PROPRPHDDR]", id + "|||" + propHeaderText(*prop));
    else
        chat("Prop header not sent: " + text::toWire(error));
    runUpload(ctx, std::move(s));
}

void TransferTags::sendMedia(LineContext &ctx)
{
    if (ctx.payload.isEmpty())
        return;
    const QString path = text::fromWire(ctx.payload);
    // Only a path this client asked to upload: the server must not pick local files.
    const auto it = std::find_if(m_mediaRequests.begin(), m_mediaRequests.end(),
                                 [&path](const MediaRequest &r) { return r.path == path; });
    if (it == m_mediaRequests.end()) {
        chat("Upload refused: " + ctx.payload.toByteArray() + " was not requested by this client.");
        return;
    }
    // The callback is moved out first because erasing destroys the entry. The entry goes before
    // the file is looked at, so a grant is used up even when the file turns out to be missing or
    // cannot be opened.
    std::function<void(bool ok)> done = std::move(it->done);
    m_mediaRequests.erase(it);
    // Refers to the local `done`, so it may be called only before that is moved into runUpload().
    // From then on the run reports the result.
    auto fail = [&done] {
        if (done)
            done(false);
    };
    chat("Uploading : " + ctx.payload.toByteArray());
    // The server gets only the bare file name as the key: "/music/a.mp3" goes out as "a.mp3". The
    // size taken here fixes the number of blocks.
    const QFileInfo info(path);
    if (!info.isFile())
        return fail();
    // Shared, because the schedule's steps read from the file long after this function has
    // returned.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        chat("Error opening : " + ctx.payload.toByteArray() + " = [" + text::toWire(file->errorString()) + "]");
        return fail();
    }
    // The blocks are read as they go out; a block that cannot be read stops the upload with its line.
    runUpload(ctx, mediaUpload(text::toWire(info.fileName()), file, info.size(), chunkDelay(), dialUp()),
              std::move(done));
}

void TransferTags::propUploading(LineContext &ctx)
{
    if (ctx.senderIndex < 0)
        return;
    // The index comes from the line and may no longer lead to a user. The redraw below is
    // requested in either case.
    if (RoomUserRec *u = m_ctx.users.at(ctx.senderIndex)) {
        u->transferState = 3;
        u->transferring = 1;
    }
    m_view.requestRedraw();
}

// --- rows ---

void TransferTags::install(LineDispatcher &d)
{
    // The handlers stored by this helper capture `this`, so the object must live as long as the
    // dispatcher can call them. Spaces inside a tag, as in "[SENDAPROP ]", belong to it and bring
    // it to 12 characters.
    auto row = [&d](const char *tag, std::function<void(LineContext &)> fn) { d.setHandler(tagRow(tag), std::move(fn)); };
    row("[SEND MEDIA]", [this](LineContext &c) { sendMedia(c); });
    // Room blobs and user blobs share one handler and differ only in the flag; the multi-part
    // transfers below do the same with a step number.
    row("[RMBLBSTART]", [this](LineContext &c) { blobStart(c, true); });
    row("[BLOB START]", [this](LineContext &c) { blobStart(c, false); });
    row("[LOADRMBLB#]", [this](LineContext &c) { loadBlob(c, true); });
    row("[LOAD BLOB#]", [this](LineContext &c) { loadBlob(c, false); });
    row("[USRPROFILE]", [this](LineContext &c) { userProfile(c); });
    row("[PROPRPSTRT]", [this](LineContext &c) { profilePropPart(c, 0); });
    row("[PRPPROPBIT]", [this](LineContext &c) { profilePropPart(c, 1); });
    row("[PROPROPLST]", [this](LineContext &c) { profilePropPart(c, 2); });
    row("[NO PROFILE]", [this](LineContext &c) { noProfile(c); });
    row("[SNDPROFILE]", [this](LineContext &c) { sendProfile(c); });
    row("[SENDPROPRP]", [this](LineContext &c) { sendProfileProp(c); });
    row("[SNDTHEPROP]", [this](LineContext &c) { sndTheProp(c); });
    row("[SENDAPROP ]", [this](LineContext &c) { sendProp(c); });
    row("[SENDABLOB ]", [this](LineContext &c) { sendBlob(c, false); });
    row("[SENDRBLOB ]", [this](LineContext &c) { sendBlob(c, true); });
    // This tag travels both ways: sndTheProp() sends it for my upload, and this row handles it
    // when it arrives about another user. "[LOADRMBLB#]" and "[LOAD BLOB#]" are likewise both sent
    // and handled.
    row("[PROP-ULING]", [this](LineContext &c) { propUploading(c); });
    row("[PRPHEADDER]", [this](LineContext &c) { propHeader(c); });
    row("[PROPSTART ]", [this](LineContext &c) { pullPart(c, 0); });
    row("[PROPCHUNK ]", [this](LineContext &c) { pullPart(c, 1); });
    row("[PROPFINAL ]", [this](LineContext &c) { pullPart(c, 2); });
    row("[MFILESTART]", [this](LineContext &c) { fileStart(c); });
    row("[MFILECHUNK]", [this](LineContext &c) { fileChunk(c, true); });
    row("[MFILEFINAL]", [this](LineContext &c) { fileFinal(c, true); });
    // These last two rows feed the same stream code as the "[MFILE...]" rows, with the gauge flag
    // off.
    row("[DFILECHUNK]", [this](LineContext &c) { fileChunk(c, false); });
    row("[END DNLOAD]", [this](LineContext &c) { fileFinal(c, false); });
}

} // namespace qo::connection
