// SPDX-License-Identifier: GPL-3.0-or-later
// How a text command sends: one line on the writer; a line that could not be written is said in
// the chat log with the writer's reason, and the command goes no further.
#pragma once

#include <QByteArrayView>

namespace qo::connection {
struct ClientContext;
}

namespace qo::shell {

// "Not sent: " + tag + " (" + reason + ")" when the write fails.
bool sendCommandLine(connection::ClientContext &ctx, QByteArrayView tag, QByteArrayView payload);

} // namespace qo::shell
