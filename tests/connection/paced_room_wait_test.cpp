// SPDX-License-Identifier: GPL-3.0-or-later
// A main-thread upload whose send buffer is full waits on the clock, not in the write, and gives
// up after the writer's send time-out with nothing of the line sent.
#include "connection/line_writer.h"
#include "connection/paced_schedule.h"

#include "support/fakes/manual_timers.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace qo::connection;
using qo::test::ManualTimers;

namespace {

// Says the buffer is full until the clock reaches `roomAt`; a line written while full fails the test.
class FullSender : public qo::LineSender {
public:
    explicit FullSender(ManualTimers &c) : m_clock(c) {}
    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *) override
    {
        EXPECT_FALSE(mustWaitForRoom(tag.size() + payload.size() + 2)) << "written into a full buffer";
        lines.append(QByteArray::number(m_clock.now()) + " " + tag.toByteArray() + payload.toByteArray());
        return true;
    }
    bool mustWaitForRoom(qsizetype) override { return m_clock.now() < roomAt; }
    std::uint32_t roomAt = 0;
    QList<QByteArray> lines;

private:
    ManualTimers &m_clock;
};

} // namespace

TEST(PacedRoomWait, AFullSendBufferIsWaitedOutOnTheClockOrEndsTheUploadAfterTheSendTimeout)
{
    for (const std::uint32_t roomAt : {300u, 1000000u}) {
        SCOPED_TRACE(roomAt);
        ManualTimers clock;
        clock.setNow(0);
        FullSender sender(clock);
        sender.roomAt = roomAt;
        PacedSchedule s;
        s.send("[A]", "1");
        s.wait(10);
        s.sendProduced("[B]", [](QString *) { return std::optional<QByteArray>("2"); });
        QStringList failures;
        bool result = true;
        PacedRun run{&sender, nullptr, [&](const QByteArray &tag, const QString &e) { failures << tag + " " + e; }, {}};
        runOnMainThread(std::make_shared<const PacedSchedule>(std::move(s)), run, clock, nullptr,
                        [&](bool ok) { result = ok; });
        EXPECT_TRUE(sender.lines.isEmpty()); // nothing written while full, and no return before
        clock.runAll();
        if (roomAt == 300u) {
            EXPECT_TRUE(result);
            EXPECT_TRUE(failures.isEmpty());
            EXPECT_EQ(sender.lines, (QList<QByteArray>{"300 [A]1", "310 [B]2"}));
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(failures, QStringList{"[A] " + QString::fromLatin1(kSendTimedOutError)});
            EXPECT_TRUE(sender.lines.isEmpty());
            EXPECT_GE(clock.now(), static_cast<std::uint32_t>(kSendTimeoutMs));
        }
    }
}

// The writer's own answer: room in an empty buffer, none once a peer that does not read has let
// it fill.
TEST(PacedRoomWait, TheWriterSeesWhenItsSendBufferIsFull)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    LineWriter writer;
    writer.attachDescriptor(fds[0]);
    EXPECT_FALSE(writer.mustWaitForRoom(4096));
    const QByteArray line(4096, 'x');
    int sent = 0;
    while (!writer.mustWaitForRoom(line.size() + 14) && sent < 100000) {
        ASSERT_TRUE(writer.sendLine("[ROOMSPEACH]", line));
        ++sent;
    }
    EXPECT_LT(sent, 100000);
    EXPECT_GT(sent, 0);
    writer.detach();
    ::close(fds[0]);
    ::close(fds[1]);
}
