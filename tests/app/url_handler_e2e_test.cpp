// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up check of the qoc:// handler in the running client, reading the real desktop entry:
// a handler the client registered for its own folder is no conflict, whatever the folder's name
// holds; another program's handler is.
#include "running_client.h"

#include "platform/desktop_entry.h"

#include <QDir>
#include <QFile>

using namespace qo;

namespace {

// The handler entry a registration leaves in the fixture's XDG folders, made for `program`.
void registerHandler(test::RunningClient &c, const QString &program)
{
    const QString applications = c.xdg.filePath(QStringLiteral("data/applications"));
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QLatin1Char('/') + QLatin1String(platform::kDesktopEntryName));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(platform::desktopEntryText(QStringLiteral("Qo"), QStringLiteral("qoc"), program));
    entry.close();
    ASSERT_TRUE(QDir().mkpath(c.xdg.filePath(QStringLiteral("config"))));
    QFile list(c.xdg.filePath(QStringLiteral("config/mimeapps.list")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/qoc=qo.desktop;\n");
}

} // namespace

TEST(UrlHandlerCheck, OwnRegistrationIsNoConflictEvenForAFolderNeedingEscapes)
{
    const QString own = QStringLiteral("/opt/it's \"q\" $HOME 100%/qo");
    for (const QString &registered : {own, QStringLiteral("/usr/games/qo")}) {
        SCOPED_TRACE(qPrintable(registered));
        test::RunningClient c;
        ASSERT_NO_FATAL_FAILURE(registerHandler(c, registered));
        c.adjustOptions = [&own](app::ClientOptions &o) {
            o.programPath = own;
            o.qocHandler = nullptr; // the desktop's own answer
        };
        ASSERT_NO_FATAL_FAILURE(c.start());
        const bool conflict = c.logged(QStringLiteral("Qo Dir/qoc: conflict"));
        EXPECT_EQ(conflict, registered != own);
        if (conflict) {
            EXPECT_TRUE(c.logged(QStringLiteral("Qo Dir/qoc: conflict Dir=[/opt/it's \"q\" $HOME 100%/] qoc=[/usr/games/]")));
        }
    }
}
