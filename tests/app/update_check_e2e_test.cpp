// SPDX-License-Identifier: GPL-3.0-or-later
// The running client's update check a little after start: a newer version on the update server
// offers the main window's upgrade button and says so in the chat log.
#include "http_media_server.h"
#include "running_client.h"

#include "shell/ui/main_window.h"
#include "shell/ui/picture_button.h"


using qo::test::HttpMediaServer;
using qo::test::RunningClient;

TEST(UpdateCheckE2e, ANewerVersionOnTheWebOffersTheUpgradeButton)
{
    HttpMediaServer web;
    ASSERT_TRUE(web.start());
    web.serve("/qoclientversion.txt", QByteArray("99.5\r\n"));
    RunningClient c;
    c.settings = "UPDATECHECKS ON\r\nUPDATESERVER = http://127.0.0.1:" + QByteArray::number(web.port()) + "/\r\n";
    ASSERT_NO_FATAL_FAILURE(c.start());
    QWidget *upgrade = c.windows->mainWindow()->upgradeButton();
    ASSERT_TRUE(qo::test::waitUntil(
        [&] { return c.logged(QStringLiteral("An upgrade is available, 99.500 click UPGRADE below to upgrade.")); },
        20000));
    EXPECT_TRUE(upgrade->isEnabled());
    EXPECT_FALSE(upgrade->isHidden());
}
