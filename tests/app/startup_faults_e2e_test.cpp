// SPDX-License-Identifier: GPL-3.0-or-later
// What the running client maps at start: the web engine, speech, FluidSynth and the client's own
// modules are opened only when first used, and a module that cannot be opened leaves its feature off with
// one chat-log line. Each case runs in a child process of its own, which has opened nothing yet.
#include "running_client.h"

#include "app/client_parts.h"
#include "app/room_web_views.h"
#include "shell/ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::RunningClient;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return test::waitUntil(done, timeoutMs);
}

// The shared objects this process has mapped, one path a line.
QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Runs one DISABLED_ case of StartupChild in a fresh process with `env` added. The browser engine
// frees some of its own objects through a base of another size, inside its own library: the
// memory checker's sized-delete test is off for the child.
void runChild(const char *name, const QList<std::pair<QString, QString>> &env = {})
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    const QString asan = e.value(QStringLiteral("ASAN_OPTIONS"));
    e.insert(QStringLiteral("ASAN_OPTIONS"),
             (asan.isEmpty() ? QString() : asan + ':') + QStringLiteral("new_delete_type_mismatch=0"));
    for (const auto &[key, value] : env)
        e.insert(key, value);
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=StartupChild.DISABLED_%1").arg(QString::fromLatin1(name))});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.constData();
}

// The server asks for a WAV the client has; the device check says there is no sound device, so
// nothing reaches a sound card.
void playOneSound(RunningClient &c)
{
    c.server.inject("Bob", "[PLAY SOUND]", "ding.wav");
    ASSERT_NO_FATAL_FAILURE(c.roundTrip());
}

void startWithoutSoundDevice(RunningClient &c)
{
    c.dir.write(QStringLiteral("Media/Loopback_Test_Server/ding.wav"), QByteArray("RIFF"));
    c.adjustOptions = [](app::ClientOptions &o) {
        o.soundOutputCheck = [] { return std::optional<QString>(QStringLiteral("the test has none")); };
    };
    ASSERT_NO_FATAL_FAILURE(c.start());
}

} // namespace

TEST(StartupChild, DISABLED_HeavyLibrariesWaitForTheirFirstUse)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(startWithoutSoundDevice(c));
    const QByteArray atStart = mappedFiles();
    for (const char *lib : {"libQt6WebEngineCore", "libQt6WebEngineWidgets", "libQt6TextToSpeech", "libfluidsynth",
                            "qo-media.so", "qo-speech.so", "qo-web.so"})
        EXPECT_FALSE(atStart.contains(lib)) << lib << " is mapped at start";

    ASSERT_NO_FATAL_FAILURE(playOneSound(c));
    EXPECT_TRUE(c.logged(QStringLiteral("No sound output: the test has none")));
    const QByteArray afterSound = mappedFiles();
    EXPECT_TRUE(afterSound.contains("qo-media.so"));
    EXPECT_TRUE(afterSound.contains("libfluidsynth"));
    EXPECT_FALSE(afterSound.contains("libQt6WebEngineCore"));

    // The first browser opens the web module and the engine, which shows the page.
    app::RoomWebViews &web = *c.client->parts().webViews;
    web.placeBrowser(1, QRect(10, 10, 200, 150));
    web.navigate(1, QUrl(QStringLiteral("data:text/html,<body style='background:%23ff0000'></body>")));
    QWidget *browser = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (QWidget *w : c.windows->mainWindow()->findChildren<QWidget *>())
                if (QByteArrayView(w->metaObject()->className()) == "QWebEngineView")
                    browser = w;
            return browser && browser->grab().toImage().pixel(20, 20) == qRgb(255, 0, 0);
        },
        60000));
    const QByteArray afterPage = mappedFiles();
    EXPECT_TRUE(afterPage.contains("qo-web.so"));
    EXPECT_TRUE(afterPage.contains("libQt6WebEngineCore"));
}

TEST(StartupChild, DISABLED_AMissingModuleLeavesItsFeatureOffWithOneLine)
{
    RunningClient c;
    ASSERT_NO_FATAL_FAILURE(startWithoutSoundDevice(c));
    ASSERT_NO_FATAL_FAILURE(playOneSound(c));
    ASSERT_NO_FATAL_FAILURE(playOneSound(c));
    const QString text = c.log->toPlainText();
    EXPECT_EQ(text.count(QStringLiteral("Sound and movies are off: qo-media.so is missing beside the program")), 1)
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("No sound output:")));
    EXPECT_FALSE(mappedFiles().contains("libfluidsynth"));
}

// A client signed on has opened none of the heavy libraries; the first sound opens the media
// module and no more; the first browser opens the web module and the engine, and shows its page.
TEST(LazyModules, HeavyLibrariesWaitForTheirFirstUse)
{
    runChild("HeavyLibrariesWaitForTheirFirstUse");
}

// Without its module (an empty module folder, and none beside the test program) a sound gives
// one line and the client goes on.
TEST(LazyModules, AMissingModuleLeavesItsFeatureOffWithOneLine)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ASSERT_FALSE(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qo-media.so"))));
    runChild("AMissingModuleLeavesItsFeatureOffWithOneLine", {{QStringLiteral("QO_MODULE_DIR"), empty.path()}});
}
