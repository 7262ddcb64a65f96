// SPDX-License-Identifier: GPL-3.0-or-later
// Transfer tags, part three: profiles shown and sent, and the profile prop pulled part by part.
#include "connection/transfer_tags.h"

#include "avatars/record_file.h"
#include "connection/chunk_codec.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"

#include <QFileInfo>

namespace qo::connection {

// Opens the window of another user's profile, pulls its prop in Base64 pieces when the cache lacks
// it, and answers requests for my own profile. userProfile claims a pending entry named after the
// ID plus ".prp" and asks for the prop; the start and data parts find that entry by name and each
// ask for the next part, and the last one frees it, writes the cache file and has it painted.
// Parts without an entry are ignored, so the claim has to precede the request. My own profile goes
// out as a paced schedule through runUpload.
void TransferTags::userProfile(LineContext &ctx)
{
    const QByteArray sender = ctx.sender.toByteArray();
    const QList<QByteArray> f = ctx.payload.toByteArray().split('|');
    auto field = [&f](int i) { return i < f.size() ? f[i] : QByteArray(); };
    m_profiles.showProfileOf(sender);
    const QByteArray propId = field(1);
    // An empty ID, or one cacheFile gives no path for, skips the prop altogether; the texts and
    // the colour below are still set.
    if (auto path = propId.isEmpty() ? std::nullopt : cacheFile(propId, ".prp")) {
        if (!QFileInfo::exists(*path)) {
            // With every entry taken the request still goes out; its parts then find no entry.
            m_pending.claim(propId + ".prp");
            m_profilePropId = propId;
            send("[SNDPRPTOME]", sender + "|||-1," + propId);
        } else {
            m_profiles.showProfileProp(*path);
        }
    }
    ProfileTexts texts{field(2), field(3), field(4), {field(5), field(6), field(7), field(8), field(9)}};
    m_profiles.setProfileTexts(texts);
    m_profiles.setProfileTextColour(field(10));
}

void TransferTags::profilePropPart(LineContext &ctx, int step)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype comma = p.indexOf(',');
    if (comma < 0)
        return;
    const QByteArrayView rest = p.sliced(comma + 1);
    // The start part has no data, so all after its comma is the file name. Later parts split at
    // the bars: "7,ab.prp|||QUJD" gives file "ab.prp" and data "QUJD".
    const qsizetype sep = step == 0 ? -1 : rest.indexOf("|||");
    const QByteArray file = (sep < 0 ? rest : rest.first(sep)).toByteArray();
    const QByteArrayView data = sep < 0 ? QByteArrayView() : rest.sliced(sep + 3);
    PendingDownload *entry = m_pending.find(file);
    if (!entry)
        return;
    if (step > 0) {
        // Tested before appending, so an entry never grows beyond the Base64 of one full prop
        // record. After the release, further parts of this file find no entry and end at the
        // lookup above.
        if (entry->data.size() + data.size() > base64Length(avatars::kPropRecSize)) {
            chat("Download of " + file + " dropped: more data than a prop holds.");
            entry->release();
            return;
        }
        entry->data.append(data);
    }
    if (step < 2) {
        ++entry->partCount;
        send("[NEEDPROPRP]", QByteArray::number(entry->partCount) + "," + file);
        return;
    }
    // Name and data are taken out first because release resets the whole entry. It is free for
    // another claim from then on, whether or not the write below succeeds.
    const QByteArray fileName = entry->fileName;
    const QByteArray text = std::move(entry->data);
    entry->release();
    auto path = cacheFile(fileName);
    if (!path || !writeReceived(*path, fileName, text, {avatars::kPropRecSize, avatars::kOldPropRecSize}, "Prop"))
        return;
    std::shared_ptr<void> token = ctx.handOffToken();
    m_ctx.timers.after(100, [this, token, p = *path] { m_profiles.showProfileProp(p); });
}

void TransferTags::sendProfile(LineContext &ctx)
{
    const QByteArray who = ctx.payload.toByteArray();
    const bool system = who == "SYSTEM";
    PacedSchedule s;
    if (system)
        s.wait(1000);
    if (!m_ctx.settings.checked(Setting::SetupEnableProfileCheckBox)) {
        s.send("[NO PROFILE]", who, true);
    } else {
        MyProfile pr = m_profiles.myProfile().value_or(MyProfile{});
        // Empty fields go out as one space. With an empty e-mail and URL the text would otherwise
        // hold "|||" too early, and that is the mark set before the requester's name.
        auto blankIfEmpty = [](QByteArray &t) {
            if (t.isEmpty())
                t = " ";
        };
        for (QByteArray *t : {&pr.propId, &pr.name, &pr.email, &pr.url})
            blankIfEmpty(*t);
        for (QByteArray &t : pr.about)
            blankIfEmpty(t);
        if (pr.colour.trimmed().isEmpty())
            pr.colour = "0,0,0";
        s.send("[MY PROPROP]", pr.propId, true);
        if (system)
            s.wait(1000);
        QByteArray text = QByteArray(pr.flag ? "Y" : "N") + QByteArray::number(pr.number) + "|" + pr.propId + "|"
                          + pr.name + "|" + pr.email + "|" + pr.url + "|";
        for (const QByteArray &a : pr.about)
            text += a + "|";
        text += pr.colour;
        s.send("[MY PROFILE]", text + "|||" + who, true);
    }
    runUpload(ctx, std::move(s));
}

void TransferTags::noProfile(LineContext &ctx)
{
    chat("*** System *** " + ctx.sender.toByteArray() + " does not have profiles enabled.");
}

} // namespace qo::connection
