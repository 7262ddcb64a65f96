// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads in the running client: media servers that trickle a byte now and then end at the
// download time limit without holding up the next room's background, and file streams cut into
// uneven chunks arrive byte for byte.
#include "http_media_server.h"
#include "running_client.h"

#include "common/settings_store.h"
#include "connection/chunk_codec.h"
#include "room/http_downloads.h"
#include "shell/ui/main_window.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace qo;

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

QByteArray greenPng()
{
    QImage back(1014, 694, QImage::Format_RGB32);
    back.fill(QColor(20, 120, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    back.save(&buffer, "PNG");
    return png;
}

} // namespace

// Seven sounds whose server sends a byte every 100 ms: more than a network manager keeps open to
// one host. The next room's background still arrives at once, the window's tick keeps running,
// and each sound ends at the time limit with its error line and no file, and is asked for once
// more only.
TEST(DownloadFaults, TricklingMediaEndsAtTheTimeLimitAndHoldsUpNoRoomBackground)
{
    test::HttpMediaServer media;
    ASSERT_TRUE(media.start());
    media.serve("/back.png", greenPng());
    for (int i = 1; i <= 7; ++i)
        media.serve("/t" + QByteArray::number(i) + ".wav",
                    test::HttpMediaServer::Answer{200, QByteArray(100000, 'R'), {}, false, -1, 100});

    test::RunningClient c;
    c.settings = "AWAVS OFF\r\nWAVS ON\r\n"; // sounds are fetched without asking
    ASSERT_NO_FATAL_FAILURE(c.start(media.port()));
    c.client->settings().setNumber(Setting::DownloadTimeLimit, 3);
    room::HttpDownloads &downloads = *c.client->parts().downloads;
    for (int i = 1; i <= 7; ++i)
        c.server.inject("Bob", "[PLAY SOUND]", "t" + QByteArray::number(i) + ".wav");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Requesting sound: t7.wav")); }));
    EXPECT_EQ(downloads.inFlight(), 7);

    auto *view = c.windows->mainWindow()->findChild<QWidget *>(QStringLiteral("RoomView"));
    ASSERT_NE(view, nullptr);
    QByteArray head = "room9|back.png|9||0|0|300|300|0|0|24||0|0|0|0|";
    for (int w = 2; w <= 4; ++w)
        head += "|0|0|0|0|";
    head += "NNNNNNNNNNNN|Owner|opw|upw||The Yard";
    c.server.inject(" ", "[RMUL START]", head);
    c.server.inject(" ", "[RMULBITEND]", "room9");
    ASSERT_TRUE(waitUntil([&] { return view->grab().toImage().pixel(900, 600) == qRgb(20, 120, 40); }));
    EXPECT_EQ(downloads.inFlight(), 7); // the sounds are still trickling
    int ticks = 0;
    QObject::connect(c.windows->mainWindow(), &shell::ui::MainWindow::tick, c.windows->mainWindow(),
                     [&ticks] { ++ticks; });
    EXPECT_TRUE(waitUntil([&] { return ticks >= 3; }));

    // Each sound ends at the limit, is asked for once more by the main tick, ends there again and
    // is left at that.
    const auto count = [&](const QString &text) { return c.log->toPlainText().count(text); };
    for (int i = 1; i <= 7; ++i) {
        const QString name = QStringLiteral("t%1.wav").arg(i);
        const QString error = "Error getting : " + name + " = [not complete after 3 seconds]";
        EXPECT_TRUE(waitUntil([&] { return count(error) == 2; })) << qPrintable(name);
    }
    ticks = 0;
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(downloads.inFlight(), 0);
    for (int i = 1; i <= 7; ++i) {
        const QString name = QStringLiteral("t%1.wav").arg(i);
        EXPECT_EQ(count("Re Requesting : " + name), 1) << qPrintable(name);
        EXPECT_EQ(count("Error getting : " + name), 2) << qPrintable(name);
        EXPECT_FALSE(QFileInfo::exists(c.dir.file("Media/Loopback_Test_Server/" + name)));
    }
    EXPECT_FALSE(c.logged(QStringLiteral("Operation canceled")));
}

// A file stream cut into chunks of any length, none a whole number of Base64 groups, is written
// byte for byte with the usual gauge texts; a text with padding in its middle is not saved.
TEST(DownloadFaults, FileStreamsCutAnywhereArriveByteForByte)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start());
    QByteArray bytes(10000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + i / 7);
    const QByteArray text = connection::encodeBase64(bytes);
    auto *status = c.windows->mainWindow()->findChild<QLabel *>(QStringLiteral("TransferStatusDisplay"));
    ASSERT_NE(status, nullptr);

    c.server.inject(" ", "[MFILESTART]", "odd.bin|10000", "Tester");
    c.server.inject(" ", "[MFILECHUNK]", "odd.bin|" + text.left(1001), "Tester");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
    EXPECT_EQ(status->text(), QStringLiteral("Transfering 750 of 10000 bytes"));
    qsizetype at = 1001;
    for (qsizetype len : {999, 3, 2, 4097, 1}) {
        c.server.inject(" ", "[MFILECHUNK]", "odd.bin|" + text.mid(at, len), "Tester");
        at += len;
    }
    c.server.inject(" ", "[MFILEFINAL]", "odd.bin|" + text.mid(at), "Tester");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("File Downloaded: odd.bin")); }));
    EXPECT_EQ(c.dir.read("Downloads/odd.bin"), bytes);
    EXPECT_EQ(status->text(), QStringLiteral("Transfered 10000 bytes"));

    c.server.inject(" ", "[DFILECHUNK]", "bad.bin|QUI=", "Tester");
    c.server.inject(" ", "[END DNLOAD]", "bad.bin|QUJD", "Tester");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Download bad.bin not saved: its Base64 text is damaged.")); }));
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Downloads/bad.bin")));
}
