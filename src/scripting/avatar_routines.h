// SPDX-License-Identifier: GPL-3.0-or-later
// Own-avatar routines that the chat line's SETPROP also calls directly, on the main thread.
#pragma once

#include "scripting/host_services.h"

#include <QByteArrayView>

namespace qo::scripting {

// Wears the prop ID from Cache/ into the next slot, or asks the server for it ("[RMAVFRAME#]")
// and reserves the slot. The own X and Y are kept through the saved position, which stays set.
bool wearPropById(HostServices &s, QByteArrayView id);
// Wears the prop file name.prp from AppDir, else from Props/; false when neither exists.
bool wearPropByName(HostServices &s, QByteArrayView name);
// Replaces the worn props by the IDs of the list, each ended by "|": entry n is frame n, from the
// cache or asked of the server ("[RMAVFRAME#]" + n), at most 16; nothing is announced.
bool wearPropsById(HostServices &s, QByteArrayView list);
// The IDs of the worn props, each followed by "|", empty IDs skipped.
QByteArray myProps(const HostServices &s);

} // namespace qo::scripting
