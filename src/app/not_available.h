// SPDX-License-Identifier: GPL-3.0-or-later
// Actions whose window or command comes with later work: they say so, never nothing.
#pragma once

#include <QByteArrayView>

namespace qo::app {

struct ClientParts;

// One debug line "Not available yet: " + what in the start-up log, and in the chat log while the
// client runs in debug mode.
void notAvailable(ClientParts &p, QByteArrayView what);

} // namespace qo::app
