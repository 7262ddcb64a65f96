// SPDX-License-Identifier: GPL-3.0-or-later
// What the text-command families work on: the client's own context (the line writer, the chat log,
// the room, the live settings, the script host, the timers), the modal questions and the desktop.
// Each family takes this and, where it needs more, a small interface of its own.
#pragma once

#include <QByteArray>

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
}

namespace qo::shell {

// The desktop around the client.
class CommandDesktop {
public:
    virtual ~CommandDesktop() = default;
    // Opens a web page or a local file with the desktop's handler.
    virtual void openUrl(const QByteArray &url) = 0;
};

struct CommandContext {
    connection::ClientContext &client;
    Prompts &prompts;
    CommandDesktop &desktop;
};

} // namespace qo::shell
