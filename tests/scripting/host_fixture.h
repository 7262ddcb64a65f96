// SPDX-License-Identifier: GPL-3.0-or-later
// A script host over recording fakes: the chat log, a closable line sender, the room view, the
// read-only view of the windows and the room's media.
#pragma once

#include "connection/wire_line.h"
#include "support/fakes/recording_sender.h"
#include "scripting/script_host.h"

#include <QByteArrayList>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qo::test {

// A sender with the connection writer's own refusals: closed, or a line holding a line break.
class CheckedSender final : public RecordingSender {
public:
    // The framing is done only for its verdict. A refused line returns false with the error filled
    // in by the check and is not recorded, so tests see just the lines that could go out.
    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr) override
    {
        if (!connection::frameOutgoingLine(tag, payload, error))
            return false;
        return RecordingSender::sendLine(tag, payload, error);
    }
};

// Keeps what the script asked for in public fields that tests read afterwards; nothing is drawn or
// opened.
class FakeRoomView final : public scripting::ScriptRoomView {
public:
    void setSpotState(int spot, int state, const scripting::LinkOrigin &origin) override
    {
        spots.emplace_back(spot, state);
        // Shared with dispatchUrl, so an index here matches one in `spots` only while no link
        // comes between.
        origins.push_back(origin);
    }
    void requestRedraw() override { ++redraws; }
    void dispatchUrl(const QByteArray &url, const scripting::LinkOrigin &origin) override
    {
        urls.append(url);
        origins.push_back(origin);
    }
    void gotoRoomNumber(int room) override { rooms.push_back(room); }
    // Records n, w and h; the two unnamed numbers and the bytes are dropped.
    void activateBrowser(int n, int, int, int w, int h, const QByteArray &) override { browsers.push_back({n, w, h}); }
    // The three stop calls share one counter, so a test sees how many came but not which.
    void stopVideo() override { ++stops; }
    void stopMidi() override { ++stops; }
    void stopWav() override { ++stops; }
    void wearAvMacroSlot(int n) override { macros.push_back(n); }
    void sendAvChange() override { ++avChanges; }
    // Fixed and different from mouseY, so a script that mixes up the two shows it.
    int mouseX() const override { return 11; }
    int mouseY() const override { return 22; }
    bool escapePressed() const override { return true; }
    void appendPlainLogLine(const QByteArray &text) override { plain.append(text); }
    void appendRoomScriptLogLine(const QByteArray &text) override { roomScriptLines.append(text); }

    std::vector<std::pair<int, int>> spots;
    std::vector<scripting::LinkOrigin> origins; // of every spot change and link, in order
    int redraws = 0, stops = 0, avChanges = 0;
    QByteArrayList urls, plain, roomScriptLines;
    std::vector<int> rooms, macros;
    std::vector<std::array<int, 3>> browsers;
};

class FakeClientView final : public scripting::ScriptClientView {
public:
    // The getters read the public fields below at each call, so a test can change a value between
    // two scripts.
    QByteArray mainCaption() const override { return caption; }
    bool staffMenuEnabled() const override { return staff; }
    QByteArrayList buddyIds() const override { return buddies; }
    int roomCount() const override { return count; }

    QByteArray caption = "Qo 1.0 - Loopback";
    bool staff = false;
    QByteArrayList buddies;
    int count = 0;
};

// Records each call as a short text: "wav <path>", "mp3 <text>", "video", "get <file>",
// "dim <value>", "away <n>".
class FakeRoomMedia final : public scripting::ScriptRoomMedia {
public:
    void playWavFile(const QString &path) override { calls.append("wav " + path); }
    bool midiPlaying() const override { return midi; }
    // Latin-1 turns each byte into one character, so no byte is lost in the recorded text.
    void sendRandomMp3(const QByteArray &text) override { calls.append("mp3 " + QString::fromLatin1(text)); }
    void startRoomVideo() override { calls.append(QStringLiteral("video")); }
    void requestMedia(const QByteArray &file) override { calls.append("get " + QString::fromLatin1(file)); }
    void setDimming(int value) override { calls.append("dim " + QString::number(value)); }
    void deactivateBrowser(int n) override { calls.append("away " + QString::number(n)); }

    bool midi = false;
    QStringList calls;
};

class HostFixture : public ::testing::Test {
protected:
    HostFixture()
    {
        // The services hold plain pointers to the fixture's own fakes, so these must outlive the
        // host. All are set before the host is built from them.
        services->chat = &chat;
        services->sender = &sender;
        services->room = &room;
        services->currentRoom = &currentRoom;
        services->users = &users;
        services->session = &session;
        services->client = &clientView;
        services->media = &media;
        // Tests start out connected; one that needs the other state has to change it itself.
        session.connected = true;
        host = std::make_unique<scripting::ScriptHost>(services);
    }
    ~HostFixture() override
    {
        // Shut down first, then wait for work still under way, and destroy the host last, while
        // the fakes it reaches through the services still exist.
        host->shutDown();
        EXPECT_TRUE(host->waitIdle(5000));
        host.reset();
    }
    // Compiles `source` as the room script and waits for the outcome.
    bool loadRoomScript(const QByteArray &source)
    {
        // `done` is kept apart from `result` so that a callback that never came can be told from a
        // compile that failed.
        bool done = false, result = false;
        host->startCompileRoomScript(source, [&](bool ok) {
            done = true;
            result = ok;
        });
        // The callback writes to local variables by reference, so the wait has to come before the
        // return.
        EXPECT_TRUE(host->waitIdle(5000));
        EXPECT_TRUE(done);
        return result;
    }
    bool idle() { return host->waitIdle(5000); }

    // Members are destroyed in reverse order. With the fakes declared before `services` and
    // `host`, they go last.
    RecordingChatLog chat;
    CheckedSender sender;
    FakeRoomView room;
    FakeClientView clientView;
    FakeRoomMedia media;
    connection::RoomRec currentRoom;
    connection::RoomUsers users;
    connection::SessionState session;
    std::shared_ptr<scripting::HostServices> services = std::make_shared<scripting::HostServices>();
    std::unique_ptr<scripting::ScriptHost> host;
};

} // namespace qo::test
