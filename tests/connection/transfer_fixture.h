// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer tags over fakes: a room with me (slot 0) and Alice (slot 1), an injected clock, the
// gauge and label recorded, the settings at their defaults.
#pragma once

#include "avatars/record_file.h"
#include "connection/room_reset.h"
#include "connection/transfer_tags.h"
#include "list_sink_fake.h"
#include "support/fakes/recording_sender.h"
#include "support/temp_app_dir.h"
#include "test_server.h"

#include <QDir>
#include <QMap>

#include <map>

namespace qo::test {

struct FakeTimers {
    std::uint32_t now = 0;
    std::multimap<std::uint32_t, std::function<void()>> due;
    void after(int ms, std::function<void()> fn) { due.emplace(now + static_cast<std::uint32_t>(ms), std::move(fn)); }
    void runAll()
    {
        while (!due.empty()) {
            auto it = due.begin();
            now = it->first;
            auto fn = std::move(it->second);
            due.erase(it);
            fn();
        }
    }
};

class TimedSender : public LineSender {
public:
    explicit TimedSender(FakeTimers &t) : m_timers(t) {}
    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error) override
    {
        std::lock_guard lock(m_mutex);
        if (failAfter >= 0 && lines.size() >= failAfter) {
            if (error)
                *error = "broken pipe";
            return false;
        }
        lines.append(tag.toByteArray() + payload.toByteArray());
        times.append(m_timers.now);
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
    FakeTimers &m_timers;
    std::mutex m_mutex;
};

class FakeDisplay : public connection::TransferDisplay {
public:
    void setGauge(int p, bool v) override { events.append("gauge " + QByteArray::number(p) + (v ? "+" : "-")); }
    void setGaugeMaximum(int m) override { events.append("max " + QByteArray::number(m)); }
    void setStatus(const QByteArray &t) override { events.append("status " + t); }
    QList<QByteArray> events;
};

// A prop with a recognisable picture: pixel (x, y) = (x, y, x ^ y, x + y).
inline avatars::PropRec sampleProp(const QByteArray &id)
{
    avatars::PropRec p;
    for (int x = 0; x < avatars::kPropSide; ++x) {
        for (int y = 0; y < avatars::kPropSide; ++y)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(x + y)});
    }
    p.setId(id);
    p.setName("Hat");
    p.setCreator("Me");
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

struct TransferFixture {
    TempAppDir dir;
    connection::SessionState session;
    RecordingChatLog chat;
    FakeTimers timers;
    TimedSender sender{timers};
    FakeDisplay display;
    SettingsStore settings;
    FakeListSink windows;
    connection::RoomUsers users;
    connection::RoomLocalState local;
    connection::RoomRec room;
    int avChanges = 0;
    QList<QByteArray> fetches, previews;
    connection::LineDispatcher dispatcher{session, users, chat, settings};
    std::unique_ptr<connection::TransferTags> tags;
    int released = 0;

    TransferFixture()
    {
        session.myName = "Me";
        session.serverAddress = "127.0.0.1";
        users.myName = "Me";
        users.setLastUserIndex(1);
        users[0].setName("Me");
        users[1].setName("Alice");
        users.setMyUserIndex(0);
        connection::TransferHooks h;
        h.chat = &chat;
        h.sender = &sender;
        h.users = &users;
        h.local = &local;
        h.room = &room;
        h.display = &display;
        h.windows = &windows;
        h.after = [this](int ms, std::function<void()> fn) { timers.after(ms, std::move(fn)); };
        h.sendAvChange = [this] { ++avChanges; };
        h.httpGet = [this](const QByteArray &url, int port, const QString &dest) {
            fetches.append(url + " " + QByteArray::number(port) + " " + QFileInfo(dest).fileName().toLatin1());
        };
        h.loadPropPreview = [this](const QString &p) { previews.append(QFileInfo(p).fileName().toLatin1()); };
        h.cacheFolder = dir.file("Cache");
        h.downloadsFolder = dir.file("Downloads");
        QDir().mkpath(h.cacheFolder);
        tags = std::make_unique<connection::TransferTags>(session, settings, h);
        tags->install(dispatcher);
    }

    // Handles one server line; the hand-off token counts its release.
    void line(const QByteArray &tag, const QByteArray &payload, const QByteArray &from = " ")
    {
        std::shared_ptr<void> token(nullptr, [this](void *) { ++released; });
        dispatcher.processServerLine(TestServer::frame(from, tag, payload), std::move(token));
    }
    QString cache(const QString &name) const { return dir.file("Cache/" + name); }
};

} // namespace qo::test
