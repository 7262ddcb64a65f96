// SPDX-License-Identifier: GPL-3.0-or-later
// The script host over recording fakes (host_fixture.h) with the own-AV, sprite, picture and
// record-file services: a fake props-window side of my AV, the room sprite table, scripted
// questions, live settings and a temporary AppDir; my record in slot 0. Also a fake clock for the
// routines that wait between hand-offs.
#pragma once

#include "host_fixture.h"

#include "common/settings_store.h"
#include "connection/room_reset.h"
#include "scripting/script_steps.h"
#include "support/fakes/scripted_prompts.h"
#include "support/temp_app_dir.h"

#include <QDir>

#include <utility>
#include <vector>

namespace qo::test {

class FakeOwnAv final : public scripting::ScriptOwnAv {
public:
    int myPropCount() const override { return count; }
    void setMyPropCount(int n) override { count = n; }
    void goNaked() override { ++naked; }
    // 30 characters, so the cut to 28 shows.
    QByteArray newPropId() override { return "NEWPROPID" + QByteArray::number(++ids).rightJustified(21, '0'); }
    QString activePropSetPath() const override { return setPath; }
    void propSetGrew(int lastIndex) override { grew.push_back(lastIndex); }

    int count = 1, naked = 0, ids = 0;
    QString setPath;
    std::vector<int> grew;
};

class LibraryFixture : public HostFixture {
protected:
    LibraryFixture()
    {
        services->ownAv = &own;
        services->local = &local;
        services->prompts = &prompts;
        services->settings = &settings;
        services->appDir = dir.path();
        QDir(dir.path()).mkpath(QStringLiteral("Cache"));
        QDir(dir.path()).mkpath(QStringLiteral("blobs"));
        users.setLastUserIndex(0);
        users.setMyUserIndex(0);
        users[0].setName("Tester");
    }
    // The runs end before the fakes they reach go.
    ~LibraryFixture() override
    {
        host->shutDown();
        EXPECT_TRUE(host->waitIdle(5000));
        services->ownAv = nullptr;
        services->local = nullptr;
        services->prompts = nullptr;
        services->settings = nullptr;
    }

    // `body` between begin and end (with `vars` declared) as a room event, run to its end.
    void runRoom(const QByteArray &body, const QByteArray &vars = {})
    {
        ASSERT_TRUE(loadRoomScript(source(body, vars)));
        host->runRoomScript(5, "Room", "Tester", {});
        ASSERT_TRUE(idle());
    }
    // The same as a client script.
    void runClient(const QByteArray &body, const QByteArray &vars = {})
    {
        host->runClientScript(source(body, vars), "arg", "Tester", {});
        ASSERT_TRUE(idle());
    }
    static QByteArray source(const QByteArray &body, const QByteArray &vars)
    {
        return (vars.isEmpty() ? QByteArray() : "var " + vars + ";\r\n") + "begin\r\n" + body + "\r\nend.\r\n";
    }
    QByteArrayList chatLines() { return std::exchange(chat.lines, {}); }

    TempAppDir dir;
    FakeOwnAv own;
    connection::RoomLocalState local;
    ScriptedPrompts prompts;
    SettingsStore settings;
};

// The steps of a waiting routine on a fake clock: each hand-off runs at once on the services and
// takes the lines it sent with the time; a wait moves the clock, and the run is cancelled when
// the clock would pass `cancelAt`.
class FakeClockSteps final : public scripting::ScriptSteps {
public:
    FakeClockSteps(scripting::HostServices &services, RecordingSender &sender) : m_services(services), m_sender(sender) {}

    bool onMain(const std::function<void(scripting::HostServices &)> &step) override
    {
        if (cancelled)
            return false;
        step(m_services);
        for (const QByteArray &line : m_sender.taken())
            lines.emplace_back(now, line);
        return true;
    }
    bool wait(std::chrono::milliseconds ms) override
    {
        if (cancelled)
            return false;
        if (cancelAt >= 0 && now + ms.count() > cancelAt) {
            now = cancelAt;
            cancelled = true;
            return false;
        }
        now += ms.count();
        return true;
    }
    QByteArrayList sent() const
    {
        QByteArrayList out;
        for (const auto &l : lines)
            out.append(l.second);
        return out;
    }

    qint64 now = 0;
    qint64 cancelAt = -1;
    bool cancelled = false;
    std::vector<std::pair<qint64, QByteArray>> lines; // (ms, tag + payload)

private:
    scripting::HostServices &m_services;
    RecordingSender &m_sender;
};

} // namespace qo::test
