// SPDX-License-Identifier: GPL-3.0-or-later
// Spot routines of the script library that the dispatcher and the chat line also call directly,
// on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

// Sends "[SPOT STATE]" + spot + "," + state; the server relays it to the whole room. False, with
// the writer's text, when the line was not written.
bool setSpotToState(HostServices &s, int spot, int state, QString *error = nullptr);
// This client's copy only, through the room view's SetSpotState; no range check here. The links
// the change follows pass the gate of `origin` (none for the client's own calls).
void setSpotToStateLocally(HostServices &s, int spot, int state, const LinkOrigin &origin = {});
// Entries spot "," state, each ended by "|"; spot clamped to 1..64, state to 0..200; redraw.
void setSpotsLocally(HostServices &s, QByteArrayView list, const LinkOrigin &origin = {});
// Entries spot "," state "," delay, each ended by "|"; delay clamped to 1..255.
void setSpotDelaysLocally(HostServices &s, QByteArrayView list);
void setSpotDelayLocal(HostServices &s, int spot, int state, int delay);

} // namespace qo::scripting
