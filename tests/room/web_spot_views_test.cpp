// SPDX-License-Identifier: GPL-3.0-or-later
// The web spots' real browser against a loopback HTTP server that stands in as the browser's
// proxy, so that test host names need no name service: the page and its sub-requests pass the
// address check of the views' request interceptor, and a refused or not yet looked-up host is
// never fetched.
#include "room/modules/web_spot_views.h"
#include "room/web_spots.h"

#include "fake_resolver.h"
#include "http_media_server.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/recording_room_windows.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QProcess>
#include <QWebEngineView>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace qo::room;
using qo::room::modules::WebSpotViews;

namespace {

// Before the browser engine starts: tests run as root, where its sandbox cannot run; no GPU.
void prepareBrowserEngine(int proxyPort)
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
}

bool requested(const qo::test::HttpMediaServer &server, const QByteArray &url)
{
    return server.requests.contains(url);
}

// Run by the test below in a process of its own.
TEST(WebSpotViewsInChild, DISABLED_PagesAndSubRequestsPassTheAddressCheck)
{
    qo::test::HttpMediaServer proxy;
    ASSERT_TRUE(proxy.start());
    prepareBrowserEngine(proxy.port());
    proxy.serve("http://chat.test/page.html", "<html><body>room page"
                                              "<img src='http://chat.test/ok.png'>"
                                              "<img src='http://other.test/secret.png'>"
                                              "<img src='http://late.test/slow.png'>"
                                              "</body></html>");
    proxy.serve("http://other.test/page.html", "<html><body>never shown</body></html>");

    // The chat server's host may be on a private network; another private host may not.
    qo::test::FakeResolver resolver;
    resolver.table = {{"chat.test", {QHostAddress("10.0.0.5")}},
                      {"other.test", {QHostAddress("10.0.0.6")}},
                      {"late.test", {QHostAddress("93.184.216.34")}}};
    resolver.deferred = {"late.test"};
    WebAddressCheck check(resolver);
    check.setServerHost("chat.test");

    QWidget area;
    area.resize(400, 300);
    area.show();
    WebSpotViews views(&area, check);
    qo::test::ContextFixture c;
    c.settings.setChecked(qo::Setting::EnableWebSpots, true);
    qo::test::RecordingRoomWindows untrusted;
    WebSpots spots(c.ctx, views, check, untrusted);
    const qo::test::RecordingChatLog &chat = c.chat;

    spots.activateBrowser(1, 10, 10, 300, 200, "http://chat.test/page.html");
    auto *browser = area.findChild<QWebEngineView *>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->geometry(), QRect(10, 10, 300, 200));
    ASSERT_TRUE(qo::test::waitUntil([&] { return requested(proxy, "http://chat.test/ok.png"); }, 30000))
        << "the browser engine did not load the page";

    // The host that was not looked up yet was blocked; once it answers, the page loads again.
    EXPECT_FALSE(requested(proxy, "http://late.test/slow.png"));
    ASSERT_TRUE(qo::test::waitUntil([&] { return !resolver.waiting.isEmpty(); }, 10000));
    resolver.answer();
    EXPECT_TRUE(qo::test::waitUntil([&] { return requested(proxy, "http://late.test/slow.png"); }, 20000));

    // The interceptor refuses a page of a refused host even when a view is told to show it.
    bool finished = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, browser, [&](bool) { finished = true; });
    views.navigate(1, QUrl(QStringLiteral("http://other.test/page.html")));
    EXPECT_TRUE(qo::test::waitUntil([&] { return finished; }, 20000));
    EXPECT_FALSE(requested(proxy, "http://other.test/page.html"));
    EXPECT_FALSE(requested(proxy, "http://other.test/secret.png"));
    EXPECT_TRUE(chat.lines.isEmpty()); // refusals say nothing
}

// The browser engine frees some of its own objects through a base of another size, inside its own
// library; the memory checker's sized-delete test is off for the process that runs the browser.
TEST(WebSpotViews, PagesAndSubRequestsPassTheAddressCheck)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + ':') + QStringLiteral("new_delete_type_mismatch=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=WebSpotViewsInChild.DISABLED_PagesAndSubRequestsPassTheAddressCheck")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.constData();
}

} // namespace
