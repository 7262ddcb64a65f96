// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands/command_send.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/text_codec.h"
#include "connection/client_context.h"

namespace qo::shell {

// Hands one line to the writer and reports whether it was taken, so a caller can stop on false. A
// failure logs the tag and the reason, but not the payload.
bool sendCommandLine(connection::ClientContext &ctx, QByteArrayView tag, QByteArrayView payload)
{
    QString error;
    if (ctx.sender.sendLine(tag, payload, &error))
        return true;
    ctx.chat.addChatLine("Not sent: " + tag.toByteArray() + " (" + text::toWire(error) + ")");
    return false;
}

} // namespace qo::shell
