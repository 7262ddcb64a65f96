// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer tags over fakes: a room with me (slot 0) and Alice (slot 1), an injected clock, the
// gauge and label recorded, the settings at their defaults.
#pragma once

#include "avatars/record_file.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "connection/room_record.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/room_reset.h"
#include "connection/tick_requests.h"
#include "connection/transfer_tags.h"
#include "support/fakes/manual_timers.h"
#include "support/fakes/recording_own_avatar.h"
#include "support/fakes/recording_room_view.h"
#include "support/fakes/recording_scripts.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace qo::test {

// Runs the transfer handlers against recorders, so that a test feeds server lines in and reads
// back what was sent, shown or stored. line() frames a tag and payload for the dispatcher, which
// calls the handlers that TransferTags installed; their output lands in the sender, chat, display,
// profile and picture fakes. Delays run on ManualTimers, whose clock also stamps the sent lines,
// so pacing is checked without real waiting.
class TimedSender : public LineSender {
public:
    explicit TimedSender(ManualTimers &t) : m_timers(t) {}
    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error) override
    {
        std::lock_guard lock(m_mutex);
        // Fails once failAfter lines are in: with 3, the fourth call fails and is not recorded.
        // The negative default switches this off.
        if (failAfter >= 0 && lines.size() >= failAfter) {
            if (error)
                *error = "broken pipe";
            return false;
        }
        // Text and time are appended together, so lines[i] went out at times[i]. A test that
        // removes entries from one list must do the same to the other.
        lines.append(tag.toByteArray() + payload.toByteArray());
        times.append(m_timers.now());
        return true;
    }
    QList<QByteArray> tags() const
    {
        QList<QByteArray> t;
        for (const auto &l : lines)
            t.append(l.left(12));
        return t;
    }
    int failAfter = -1;
    QList<QByteArray> lines;
    QList<std::uint32_t> times;

private:
    ManualTimers &m_timers;
    std::mutex m_mutex;
};

// Calls are kept as text in one list, so their order across the setters is kept too; setGauge(1,
// true) gives "gauge 1+".
class FakeDisplay : public connection::TransferDisplay {
public:
    void setGauge(int p, bool v) override { events.append("gauge " + QByteArray::number(p) + (v ? "+" : "-")); }
    void setGaugeMaximum(int m) override { events.append("max " + QByteArray::number(m)); }
    void setStatus(const QByteArray &t) override { events.append("status " + t); }
    QList<QByteArray> events;
};

// The profile window and my profile: what was shown is recorded, my record is `mine`.
class FakeProfiles : public connection::Profiles {
public:
    std::optional<connection::MyProfile> myProfile() override { return mine; }
    void showProfileOf(const QByteArray &name) override { shownFor.append(name); }
    void setProfileTexts(const connection::ProfileTexts &t) override { texts = t; }
    // Only the file name is kept, since the folder is a temporary one.
    void showProfileProp(const QString &p) override { previews.append(QFileInfo(p).fileName().toLatin1()); }
    void setProfileTextColour(const QByteArray &c) override { colour = c; }

    std::optional<connection::MyProfile> mine;
    QList<QByteArray> shownFor, previews;
    connection::ProfileTexts texts;
    QByteArray colour;
};

// Prop pictures: the files asked for and the strip cells drawn, by room AV.
class FakePropPictures : public connection::PropPictures {
public:
    void fetchPropPicture(const QByteArray &file) override { fetches.append(file); }
    void showRoomAvProp(int av, const avatars::PropRec &prop) override { stripCells.insert(av, prop.id()); }
    QList<QByteArray> fetches;
    // Keyed by room AV, so drawing a cell again replaces its entry.
    QMap<int, QByteArray> stripCells;
};

// A prop with a recognisable picture: pixel (x, y) = (x, y, x ^ y, x + y).
inline avatars::PropRec sampleProp(const QByteArray &id)
{
    // Pixel (10, 20) becomes (10, 20, 30, 30), so swapped axes would show. The casts keep the low
    // eight bits of larger sums.
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(x + y)});
    }
    p.setId(id);
    p.setName("Hat");
    p.setCreator("Me");
    // A fixed date, so that a test can see it replaced by todayStamp().
    p.setDate("010120");
    p.setAnchor(avatars::Anchor::NameY, 80);
    p.setGridPos(5);
    return p;
}

inline avatars::BlobRec sampleBlob(const QByteArray &id)
{
    avatars::BlobRec b;
    for (int x = 0; x < avatars::kBlobSide; ++x)
        b.setPixel(x, x, {1, 2, 3, 255});
    b.setId(id);
    return b;
}

// Members are built in this order and destroyed in reverse. ctx takes references to those above
// it, and tags, which works on ctx and the fakes, is created last in the constructor and goes
// before them. Keep this order when adding a member.
struct TransferFixture {
    TempAppDir dir;
    connection::SessionState session;
    RecordingChatLog chat;
    ManualTimers timers;
    TimedSender sender{timers};
    RecordingScripts scripts;
    FakeDisplay display;
    SettingsStore settings;
    connection::RoomUsers users;
    connection::RoomLocalState local;
    connection::RoomRec room;
    connection::TickRequests tick;
    connection::ClientContext ctx{session, users, local, room, sender, chat, scripts, settings, timers, tick};
    RecordingOwnAvatar ownAvatar;
    RecordingRoomView view;
    FakeProfiles profiles;
    FakePropPictures pictures;
    connection::LineDispatcher dispatcher{ctx};
    std::unique_ptr<connection::TransferTags> tags;
    int released = 0;

    TransferFixture()
    {
        timers.setNow(0);
        session.myName = "Me";
        session.serverAddress = "127.0.0.1";
        users.myName = "Me";
        users.setLastUserIndex(1);
        users[0].setName("Me");
        users[1].setName("Alice");
        users.setMyUserIndex(0);
        connection::TransferFolders folders{dir.file("Cache"), dir.file("Downloads")};
        // Some tests put files into the cache themselves, so the folder must exist before the
        // first line is handled.
        QDir().mkpath(folders.cache);
        tags = std::make_unique<connection::TransferTags>(ctx, display, ownAvatar, view, profiles, pictures, folders);
        // The transfer handlers reach the dispatcher here, so this has to precede any call of
        // line().
        tags->install(dispatcher);
    }
    int avChanges() const { return int(ownAvatar.calls.count("announce")); }

    // Handles one server line; the hand-off token counts its release.
    void line(const QByteArray &tag, const QByteArray &payload, const QByteArray &from = " ")
    {
        // The pointer is null, yet the deleter still runs when the last copy goes. A handler that
        // keeps its copy holds released back, which is how a test sees that the reader is made to
        // wait.
        std::shared_ptr<void> token(nullptr, [this](void *) { ++released; });
        dispatcher.processServerLine(TestServer::frame(from, tag, payload), std::move(token));
    }
    QString cache(const QString &name) const { return dir.file("Cache/" + name); }
};

} // namespace qo::test
