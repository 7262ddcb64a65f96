// SPDX-License-Identifier: GPL-3.0-or-later
// A script host over recording fakes: the chat log, the line sender and the room view.
#pragma once

#include "support/fakes/recording_sender.h"
#include "scripting/script_host.h"

#include <QByteArrayList>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qo::test {

class FakeRoomView final : public scripting::ScriptRoomView {
public:
    void setSpotState(int spot, int state) override { spots.emplace_back(spot, state); }
    void requestRedraw() override { ++redraws; }
    void dispatchUrl(const QByteArray &url) override { urls.append(url); }
    void gotoRoomNumber(int room) override { rooms.push_back(room); }
    void activateBrowser(int n, int, int, int w, int h, const QByteArray &) override { browsers.push_back({n, w, h}); }
    void stopVideo() override { ++stops; }
    void stopMidi() override { ++stops; }
    void stopWav() override { ++stops; }
    void wearAvMacroSlot(int n) override { macros.push_back(n); }
    void sendAvChange() override { ++avChanges; }
    int mouseX() const override { return 11; }
    int mouseY() const override { return 22; }
    bool escapePressed() const override { return true; }
    void appendPlainLogLine(const QByteArray &text) override { plain.append(text); }

    std::vector<std::pair<int, int>> spots;
    int redraws = 0, stops = 0, avChanges = 0;
    QByteArrayList urls, plain;
    std::vector<int> rooms, macros;
    std::vector<std::array<int, 3>> browsers;
};

class HostFixture : public ::testing::Test {
protected:
    HostFixture()
    {
        services->chat = &chat;
        services->sender = &sender;
        services->room = &room;
        services->currentRoom = &currentRoom;
        services->users = &users;
        services->session = &session;
        session.connected = true;
        host = std::make_unique<scripting::ScriptHost>(services);
    }
    ~HostFixture() override
    {
        host->shutDown();
        EXPECT_TRUE(host->waitIdle(5000));
        host.reset();
    }
    // Compiles `source` as the room script and waits for the outcome.
    bool loadRoomScript(const QByteArray &source)
    {
        bool done = false, result = false;
        host->startCompileRoomScript(source, [&](bool ok) {
            done = true;
            result = ok;
        });
        EXPECT_TRUE(host->waitIdle(5000));
        EXPECT_TRUE(done);
        return result;
    }
    bool idle() { return host->waitIdle(5000); }

    RecordingChatLog chat;
    RecordingSender sender;
    FakeRoomView room;
    connection::RoomRec currentRoom;
    connection::RoomUsers users;
    connection::SessionState session;
    std::shared_ptr<scripting::HostServices> services = std::make_shared<scripting::HostServices>();
    std::unique_ptr<scripting::ScriptHost> host;
};

} // namespace qo::test
