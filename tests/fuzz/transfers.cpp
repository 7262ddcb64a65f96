// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers as the server drives them: prop pulls part by part, prop headers, sprites in one line,
// file streams into Downloads/, the upload requests and the profile exchange, each line from the
// server in any order and with any payload. The input is lines; a line's first byte picks the tag,
// its second the sender (the system, me or one of the room's users), the rest is the payload.
// Cache/ and Downloads/ start empty for each input, so no input sees another's files.
#include "fuzz_core.h"

#include "connection/transfer_tags.h"
#include "support/fakes/recording_own_avatar.h"

#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qo::fuzz::startQt();
    return 0;
}

namespace {

struct NoProfiles : qo::connection::Profiles {
    std::optional<qo::connection::MyProfile> myProfile() override { return qo::connection::MyProfile{}; }
    void showProfileOf(const QByteArray &) override {}
    void setProfileTexts(const qo::connection::ProfileTexts &) override {}
    void showProfileProp(const QString &) override {}
    void setProfileTextColour(const QByteArray &) override {}
};

struct NoPropPictures : qo::connection::PropPictures {
    void fetchPropPicture(const QByteArray &) override {}
    void showRoomAvProp(int, const qo::avatars::PropRec &) override {}
};

QByteArray tagFor(unsigned char pick)
{
    static const char *const kTags[] = {
        "[PROPSTART ]", "[PROPCHUNK ]", "[PROPFINAL ]", "[PRPHEADDER]", "[PRPPROPBIT]", "[PROPRPSTRT]",
        "[PROPROPLST]", "[BLOB START]", "[LOAD BLOB#]", "[LOADRMBLB#]", "[RMBLBSTART]", "[MFILESTART]",
        "[MFILECHUNK]", "[DFILECHUNK]", "[MFILEFINAL]", "[END DNLOAD]", "[SENDAPROP ]", "[SENDABLOB ]",
        "[SENDPROPRP]", "[SENDRBLOB ]", "[SNDTHEPROP]", "[PROP-ULING]", "[SEND MEDIA]", "[SNDPROFILE]",
        "[USRPROFILE]", "[NO PROFILE]"};
    return kTags[pick % (sizeof kTags / sizeof *kTags)];
}

QByteArray senderFor(unsigned char pick)
{
    if (pick % 4 == 0)
        return " ";
    if (pick % 4 == 1)
        return "Me";
    return "User" + QByteArray::number(1 + pick % (qo::fuzz::kRoomUsers - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QDir(QStringLiteral("Cache")).removeRecursively();
    QDir(QStringLiteral("Downloads")).removeRecursively();
    QDir().mkpath(QStringLiteral("Cache"));
    QDir().mkpath(QStringLiteral("Downloads"));

    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    qo::fuzz::Core core;
    qo::test::RecordingOwnAvatar own;
    NoProfiles profiles;
    NoPropPictures pictures;
    qo::connection::TransferTags transfers(core.c.ctx, core.transfers, own, core.c.view, profiles, pictures);
    transfers.install(core.dispatcher);
    int lines = 0;
    for (qsizetype at = 0; at < input.size() && lines < 200; ++lines) {
        qsizetype end = input.indexOf('\n', at);
        if (end < 0)
            end = input.size();
        const QByteArrayView line = input.sliced(at, end - at);
        at = end + 1;
        if (line.size() < 2)
            continue;
        core.dispatcher.processServerLine(qo::fuzz::frameLine(senderFor(static_cast<unsigned char>(line[1])),
                                                              tagFor(static_cast<unsigned char>(line[0])),
                                                              line.sliced(2)));
        core.c.timers.advance(1000); // paced uploads and pulls take their next step
    }
    core.c.timers.advance(60000); // what is still paced runs out
    return 0;
}
