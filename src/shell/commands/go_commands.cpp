// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/go_commands.h"

#include "common/chat_log.h"
#include "common/settings_store.h"
#include "connection/client_context.h"
#include "shell/commands/command_context.h"

#include <array>

namespace qo::shell {

namespace {

using scripting::matchesKeyword;

// Turns a GO word into an address and hands it to the desktop, with a line in the chat log where
// one is set. Addresses of fixed pages and directory servers are read from the settings at the
// moment of the command, so a changed setting takes effect at once. The last log link takes
// another path: goWeb() cuts it, then sends it to the link dispatcher or through browserAddress().
struct PageRow {
    const char *keyword;
    const char *line; // nullptr: none shown
    Setting page;
};

// These rows leave the line as it is after acting, so no keyword here may be the beginning of
// another, or both pages would open.
constexpr auto kPageRowsAfterDirs = std::to_array<PageRow>({
    {"GOBARN", nullptr, Setting::BarnPage},
    {"GOHOME", nullptr, Setting::HomePage},
    {"GOGROUP", "** Going to the Qo yahoo group.", Setting::GroupPage},
    {"GOMYGROUP", "** Going to the Qo myspace group.", Setting::MyGroupPage},
    {"GOMYSPACE", "** Going to the Qo myspace profile.", Setting::ProfilePage},
    {"GOHOSTS", "** Going to the Qo hosts web page.", Setting::HostsPage},
    {"GOTOOLS", "** Going to the Qo tools web page.", Setting::ToolsPage},
});

constexpr char kGoingToDirectory[] = "** Going to the Qo directory.";

} // namespace

std::optional<QUrl> browserAddress(const QString &link)
{
    QString text = link.trimmed();
    // This must come before parsing, since without a scheme the text would fail the tests below.
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    // Strict mode turns down malformed text instead of repairing it, so what opens is what was
    // written.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    // A mail address sits in the path and has no host, so it needs a test of its own.
    if (scheme == QLatin1String("mailto") && url.path().contains(QLatin1Char('@')))
        return url;
    return std::nullopt;
}

bool isClientLink(const QByteArray &link)
{
    const QByteArray lower = link.toLower();
    return lower.startsWith("qoc:") || lower.startsWith("rm:") || lower.startsWith("prop:");
}

void GoCommands::run(QByteArray &line)
{
    const SettingsStore &settings = m_ctx.client.settings;
    ChatLog &chat = m_ctx.client.chat;
    if (matchesKeyword(line, "GOWIKI")) {
        chat.addChatLine("** Going to the Qo wiki.");
        m_ctx.desktop.openUrl(settings.text(Setting::WikiPage));
    }
    // The numbered names stand before plain GODIR; with GODIR first, a typed GODIR2 would open the
    // first server's page.
    const std::array<std::pair<const char *, Setting>, 3> dirs{{{"GODIR2", Setting::DirServerEdit2},
                                                                {"GODIR3", Setting::DirServerEdit3},
                                                                {"GODIR", Setting::DirServerEdit}}};
    for (const auto &[keyword, server] : dirs) {
        if (!matchesKeyword(line, keyword))
            continue;
        chat.addChatLine(kGoingToDirectory);
        m_ctx.desktop.openUrl(settings.text(server) + "?Action=WebView");
        line = " ";
    }
    for (const PageRow &row : kPageRowsAfterDirs) {
        if (!matchesKeyword(line, row.keyword))
            continue;
        if (row.line)
            chat.addChatLine(row.line);
        m_ctx.desktop.openUrl(settings.text(row.page));
    }
    if (matchesKeyword(line, "GOWEB"))
        goWeb();
}

// LastLogLink itself is cut before its first blank, so a link followed by words opens alone.
void GoCommands::goWeb()
{
    QByteArray link = m_links.lastLogLink();
    // A link that starts with a blank is cut to nothing and ends at the empty test below.
    if (const qsizetype blank = link.indexOf(' '); blank >= 0) {
        link.truncate(blank);
        // Stored back so that later readers of the last link get the cut form too.
        m_links.setLastLogLink(link);
    }
    if (link.isEmpty())
        return;
    ChatLog &chat = m_ctx.client.chat;
    chat.addChatLine("** Going to: " + link);
    // Tested first because browserAddress() accepts none of these three schemes and would report
    // the link as not opened.
    if (isClientLink(link)) {
        m_links.dispatchUrl(link);
        return;
    }
    if (const std::optional<QUrl> url = browserAddress(link))
        m_ctx.desktop.openUrl(url->toEncoded());
    else
        chat.addChatLine(kLinkNotOpenedLine);
}

} // namespace qo::shell
