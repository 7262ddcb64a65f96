// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up and shutdown logs: header texts, step lines, stamps.
#include "shell/startup_logs.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::shell;

// Checks the exact bytes of three logs: the start-up log with its header and timed steps, the
// stamped shutdown log, and the short application log. Clocks are passed in as callbacks, so the
// tests fix or move the time themselves, and files go to a temporary folder where they are read
// back whole, CRLF line ends included.
TEST(StartupLog, HeaderLines)
{
    HeaderFacts f;
    f.kernelMajor = 6;
    f.kernelMinor = 1;
    f.screenWidth = 1024;
    f.screenHeight = 768;
    f.bitsPerPixel = 32;
    f.dpi = 96;
    f.haveCfg = true;
    f.haveIni = true;
    f.haveSkin = true;
    // Bytes, shown in the header as whole megabytes: 1536 shifted by 20 bits comes back as 1,536.
    f.availPhys = 1536ull << 20;
    f.totalPhys = 4096ull << 20;
    f.memoryLoad = 62;
    f.appDir = "/home/u/.local/share/Qo/";
    f.qocHandler = "\"/usr/bin/qo\" %u";
    f.now = QDateTime::currentDateTime();
    const QList<QByteArray> lines = startupLogHeader(f);
    // An assertion, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Begin Log: "));
    EXPECT_TRUE(lines[0].contains(" @ "));
    EXPECT_EQ(lines[1], "Qo 1.00000, Win 6.1 1024x768-32bit-96dpi,  Cfg, Ini, Skin");
    EXPECT_EQ(lines[2], "RAM: Avail/Phys[1,536/4,096m 62%]");
    EXPECT_EQ(lines[3], "Qo Dir: [/home/u/.local/share/Qo/] qoc: [\"/usr/bin/qo\" %u]");

    f.haveCfg = f.haveIni = f.haveSkin = false;
    // Less than one megabyte, so the division leaves 0.
    f.availPhys = 1000;
    f.totalPhys = (1ull << 20) * 999;
    const QList<QByteArray> other = startupLogHeader(f);
    EXPECT_TRUE(other[1].endsWith(",  NoCfg, NoIni, NoSkin"));
    EXPECT_EQ(other[2], "RAM: Avail/Phys[/999m 62%]"); // "#,###" prints 0 as nothing
}

TEST(StartupLog, GroupedThousands)
{
    EXPECT_EQ(groupedThousands(0), "");
    EXPECT_EQ(groupedThousands(7), "7");
    EXPECT_EQ(groupedThousands(999), "999");
    EXPECT_EQ(groupedThousands(1000), "1,000");
    EXPECT_EQ(groupedThousands(1234567), "1,234,567");
}

TEST(StartupLog, StepLinesCarryMillisecondsAndKeepTheLeadingBlank)
{
    qo::test::TempAppDir dir;
    std::uint32_t now = 5000;
    // The clock captures now by reference, so later assignments move the log's time.
    StartupLog log(dir.file("QoStartUpLog.txt"), [&] { return now; });
    // Steps count from here: the first one, at 5000, is written as 5000 - 3766 = 1234.
    log.setStartUpTime(3766);
    ASSERT_TRUE(log.writeHeader({"head"}));
    log.step(" loading cfg...");
    log.plain("Setting up cursors...");
    now = 3766 - 1u; // across a wrap of the clock the difference stays unsigned
    log.step(" x");
    EXPECT_EQ(dir.read("QoStartUpLog.txt"),
              "head\r\n1234 loading cfg...\r\nSetting up cursors...\r\n4294967295 x\r\n");
    // The raw clock reading is kept, not the difference that was written.
    EXPECT_EQ(log.lastStepTime(), 3765u);
}

TEST(ShutdownLog, CreatedOnceThenAppended)
{
    qo::test::TempAppDir dir;
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    ShutdownLog log(dir.file("QoShutDownLog.txt"), [&] { return when; });
    log.write("Start of Shutdown");
    log.write("Halting");
    const QByteArray stamp = logStamp(when);
    EXPECT_TRUE(stamp.startsWith('[') && stamp.endsWith("] "));
    // The creation line comes once, ahead of the first message, and carries the stamp but not the
    // "Shutdown Log: " prefix.
    EXPECT_EQ(dir.read("QoShutDownLog.txt"), stamp + "Created Shutdown Log.\r\n" + stamp +
                                                 "Shutdown Log: Start of Shutdown\r\n" + stamp +
                                                 "Shutdown Log: Halting\r\n");
}

TEST(AppStartupLog, TruncatedAtEveryStart)
{
    qo::test::TempAppDir dir;
    AppStartupLog log(dir.file("QoAppStartUpLog.txt"));
    log.begin();
    log.append("Creating Main Form...");
    // Starting again discards the appended line and leaves just the opening one.
    log.begin();
    EXPECT_EQ(dir.read("QoAppStartUpLog.txt"), "Starting up Qo\r\n");
}
