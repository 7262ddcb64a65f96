// SPDX-License-Identifier: GPL-3.0-or-later
// The GO family: the community's pages, the directory servers' web views and the last link of
// the chat log, opened in the desktop's browser. Nothing is sent to the server.
//
// GODIR is a prefix of GODIR2 and GODIR3, so those two blank the handler's copy after opening
// their page. The fixed pages are settings and open unchanged; the last log link is another
// user's text, so it opens only as a web or mail address, and a qoc:, rm: or prop: link goes to
// the link dispatcher, which gates it as a click in the log would.
#pragma once

#include "scripting/text_commands.h"

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace qo::shell {

struct CommandContext;

// The chat log's last link (LastLogLink) and the link dispatcher (DispatchURL).
class LogLinks {
public:
    virtual ~LogLinks() = default;
    virtual QByteArray lastLogLink() const = 0;
    virtual void setLastLogLink(const QByteArray &link) = 0;
    virtual void dispatchUrl(const QByteArray &link) = 0;
};

// An address that may open in the browser: http or https with a host, or mailto with an "@";
// "www." gets "http://" in front. Nothing for any other text.
std::optional<QUrl> browserAddress(const QString &link);
inline std::optional<QUrl> browserAddress(const QByteArray &link) { return browserAddress(QString::fromLatin1(link)); }
// A link the dispatcher takes (qoc:, rm:, prop:, any case).
bool isClientLink(const QByteArray &link);

inline constexpr char kLinkNotOpenedLine[] = "** Not opened: only web and mail addresses open from the log.";

class GoCommands : public scripting::CommandFamily {
public:
    GoCommands(CommandContext &ctx, LogLinks &links) : m_ctx(ctx), m_links(links) {}

    void run(QByteArray &line) override;

private:
    void goWeb();

    CommandContext &m_ctx;
    LogLinks &m_links;
};

} // namespace qo::shell
