// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/prop_upload.h"

#include "connection/chunk_codec.h"
#include "connection/prop_header.h"
#include "transfer_fixture.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace qo::connection;
using qo::test::sampleProp;
using qo::test::TransferFixture;

// The same prop is sent twice: once through a server line, with the fixture's timers run by hand,
// and once through a PropUpload built here with a replaced sleep and main-thread hand-over. That
// second route lets the pacing be measured without any real waiting.
TEST(PropUpload, RequestWritesTheFilesThenTheReaderUploads)
{
    TransferFixture f;
    f.users[0].av.props[0] = sampleProp("MINE");
    // The dispatcher's row: the prop and its picture are written, 200 ms, then "[PROP-ULING]".
    f.line("[SNDTHEPROP]", "MINE");
    ASSERT_TRUE(QFile::exists(f.cache("MINE.prp")));
    ASSERT_TRUE(QFile::exists(f.cache("MINE.png")));
    QImage png(f.cache("MINE.png"));
    // The expected values fit a picture with red = x, green = y and alpha = (x + y) mod 256: 3 + 4
    // gives 7, while 100 + 156 = 256 wraps to 0.
    EXPECT_EQ(qAlpha(png.pixel(3, 4)), 7);
    EXPECT_EQ(qRed(png.pixel(3, 4)), 3); // colour kept beside its alpha
    EXPECT_EQ(qAlpha(png.pixel(100, 156)), 0);
    EXPECT_EQ(qRed(png.pixel(100, 156)), 100); // and under alpha 0
    EXPECT_EQ(qGreen(png.pixel(100, 156)), 156);
    f.timers.runAll();
    EXPECT_EQ(f.sender.lines, QList<QByteArray>{"[PROP-ULING]"});
    f.sender.lines.clear();
    f.sender.times.clear();

    QList<std::function<void()>> handed;
    std::uint32_t slept = 0;
    ReaderPacing pacing;
    // Sleeping moves the fixture's clock forward instead of waiting, so the send times show the
    // same gaps a real pause would leave, and slept keeps the total.
    pacing.sleep = [&slept, &f](int ms) {
        slept += static_cast<std::uint32_t>(ms);
        f.timers.setNow(f.timers.now() + static_cast<std::uint32_t>(ms));
    };
    // The functions meant for the main thread are held back here, so the test can look at the
    // state before and after they run.
    pacing.toMain = [&handed](std::function<void()> fn) { handed.append(std::move(fn)); };
    PropUpload upload(*f.tags, f.display, pacing);
    upload.writeRequestedProp("MINE"); // main thread
    upload.uploadProp("MINE");         // reader thread
    const QByteArray text = encodeBase64(f.dir.read("Cache/MINE.png"));
    const int n = chunkCount(text.size());
    // The n chunk lines are framed by one start line, one final line and one header line, hence n
    // + 3.
    ASSERT_EQ(f.sender.lines.size(), n + 3);
    EXPECT_EQ(f.sender.lines[0], "[PRPULSTART]MINE|||" + QByteArray::number(text.size()));
    EXPECT_EQ(f.sender.lines[n + 1].left(12), "[PRPULFINAL]");
    const auto prop = qo::avatars::readPropFile(f.cache("MINE.prp"), nullptr);
    EXPECT_EQ(f.sender.lines[n + 2], "[PRPULHEADR]MINE|||" + propHeaderText(*prop));
    // The header follows the final delay; my AV is announced 300 ms after it, on the main thread.
    EXPECT_EQ(f.sender.times[n + 2] - f.sender.times[n + 1], 100u * (n > 0 ? 1 : 0) + 1000u);
    // With 5 chunks this would be 500 + 1000 + 300 = 1800 ms.
    EXPECT_EQ(slept, 100u * static_cast<std::uint32_t>(n) + 1000u + 300u);
    EXPECT_EQ(f.avChanges(), 0);
    for (auto &fn : handed)
        fn();
    EXPECT_EQ(f.avChanges(), 1);

    // A second upload of the same ID without a new preparation sends nothing.
    upload.uploadProp("MINE");
    EXPECT_EQ(f.sender.lines.size(), n + 3);
}

// The prop file exists but holds five bytes that do not form a prop. Both steps are still called,
// and not even a start line may go out; the user learns of it from the chat.
TEST(PropUpload, UnreadablePropSendsNothing)
{
    TransferFixture f;
    f.dir.write("Cache/BAD.prp", "short");
    ReaderPacing pacing;
    pacing.sleep = [](int) {};
    PropUpload upload(*f.tags, f.display, pacing);
    upload.writeRequestedProp("BAD");
    upload.uploadProp("BAD");
    EXPECT_TRUE(f.sender.lines.isEmpty());
    EXPECT_TRUE(f.chat.lines.back().startsWith("Prop upload skipped"));
}

// The prop comes from the cache file written first, not from a user's AV. The closing lines are
// addressed from the end of the list because the number of chunk lines before them depends on the
// picture's size.
TEST(PropUpload, ProfilePropPictureAndHeader)
{
    TransferFixture f;
    QString error;
    ASSERT_TRUE(qo::avatars::writePropFile(f.cache("PR.prp"), sampleProp("PR"), &error));
    f.line("[SENDPROPRP]", "PR");
    f.timers.runAll();
    ASSERT_GE(f.sender.lines.size(), 3);
    EXPECT_EQ(f.sender.lines.front().left(12), "[BGULPROPRP]");
    EXPECT_EQ(f.sender.lines.back(), "[PROPRPHDDR]PR|||" + propHeaderText(sampleProp("PR")));
    EXPECT_EQ(f.sender.lines[f.sender.lines.size() - 2].left(12), "[PROPRPDONE]");
}
