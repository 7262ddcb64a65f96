// SPDX-License-Identifier: GPL-3.0-or-later
// My own AV in the running client, end to end: going naked from my AV menu, from the chat line's
// SETPROP and on my arrival with an arrival macro set, refused while pinned; and a connect from
// the connect window into a first room without an AV ID, which announces no empty prop and writes
// no "Cache/.prp".
#include "running_client.h"

#include "app/client.h"
#include "app/client_parts.h"
#include "common/settings_store.h"
#include "connection/room_users.h"
#include "room/ui/own_av_menu.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qo;

namespace {

using test::sent;
using test::waitUntil;

int countSent(test::TestServer &server, const QByteArray &prefix)
{
    const auto all = server.received();
    return int(std::count_if(all.begin(), all.end(),
                             [&](const test::TestServer::Received &r) { return r.line.startsWith(prefix); }));
}

// The position of the first line the server read that starts with `prefix`; -1 when none.
int firstSent(test::TestServer &server, const QByteArray &prefix)
{
    const auto all = server.received();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].line.startsWith(prefix))
            return i;
    return -1;
}

const connection::RoomUserRec &me(test::RunningClient &c)
{
    connection::RoomUsers &users = c.client->users();
    return users[users.myUserIndex()];
}

} // namespace

TEST(OwnAvE2e, GoingNakedFromMyArrivalMyMenuAndTheChatLineUnlessPinned)
{
    test::RunningClient c;
    ASSERT_NO_FATAL_FAILURE(c.start()); // the arrival macro is "1" by default
    // My arrival goes naked; the tick wears the arrival macro afterwards.
    ASSERT_TRUE(sent(c.server, "[NAKED     ]"));
    ASSERT_TRUE(waitUntil([&] { return countSent(c.server, "[MYAVFRAMES]") >= 1; }));
    EXPECT_LT(firstSent(c.server, "[NAKED     ]"), firstSent(c.server, "[MYAVFRAMES]"));
    c.roundTrip();

    // My AV menu's Naked: every prop off.
    room::OwnAvMenu *menu = c.client->parts().ownMenu;
    ASSERT_NE(menu, nullptr);
    QAction *naked = menu->action(QStringLiteral("Naked"));
    ASSERT_NE(naked, nullptr);
    const int before = countSent(c.server, "[NAKED     ]");
    naked->trigger();
    EXPECT_TRUE(waitUntil([&] { return countSent(c.server, "[NAKED     ]") == before + 1; }));
    EXPECT_EQ(me(c).av.frameCount, 0);

    // SETPROP goes naked, then wears the prop, which the server is asked for.
    test::typeLine(c.windows->mainWindow()->chatLine(), QStringLiteral("'setprop ABC123"));
    EXPECT_TRUE(sent(c.server, "[RMAVFRAME#]1,ABC123"));
    EXPECT_EQ(countSent(c.server, "[NAKED     ]"), before + 2);
    EXPECT_LT(firstSent(c.server, "[NAKED     ]"), firstSent(c.server, "[RMAVFRAME#]1,ABC123"));

    // Pinned: refused with its message, nothing sent.
    c.server.inject(" ", "[PINNED YOU]", "");
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You have been pinned.")); }));
    naked->trigger();
    EXPECT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("You Are Pinned - Unable To Remove Props.")); }));
    c.roundTrip();
    EXPECT_EQ(countSent(c.server, "[NAKED     ]"), before + 2);
}

// Started without a link and connected from the connect window with nothing to wear, my slot
// holds no prop ID: it is announced as no prop, and no cache file without a name is written.
TEST(OwnAvE2e, AConnectWithoutAnAvIdAnnouncesNoEmptyPropAndWritesNoNamelessFile)
{
    test::RunningClient c;
    c.signOnAtStart = false;
    // No arrival macro and no defaultAV.prp: my own entry keeps what my slot holds.
    c.beforeStart = [](app::Client &client) { client.settings().setText(Setting::ArrivalAVMacro, ""); };
    ASSERT_NO_FATAL_FAILURE(c.start());
    ASSERT_TRUE(QFile::remove(c.dir.file("defaultAV.prp")));
    QWidget *form = c.windows->window("ConnectForm");
    ASSERT_NE(form, nullptr);
    auto set = [form](const char *name, const QString &value) {
        auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(value);
    };
    set("NameEdit", QStringLiteral("Tester"));
    set("ServerEdit", QStringLiteral("127.0.0.1"));
    set("PortEdit", QString::number(c.server.port()));
    auto *connect = form->findChild<QAbstractButton *>(QStringLiteral("ConnectSpeedButton"));
    ASSERT_NE(connect, nullptr);
    connect->click();
    ASSERT_TRUE(waitUntil([&] { return c.server.signOns() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return c.logged(QStringLiteral("Tester has just logged in")); }));
    c.roundTrip();
    for (const test::TestServer::Received &r : c.server.received())
        EXPECT_FALSE(r.line.startsWith("[MYAVFRAMES]") && r.line.endsWith("N000|")) << r.line.constData();
    EXPECT_FALSE(QFileInfo::exists(c.dir.file("Cache/.prp")));
}
