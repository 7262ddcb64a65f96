// SPDX-License-Identifier: GPL-3.0-or-later
// The machine serial the client shows and puts into prop IDs and the sign-on: a stable 32-bit
// value hashed per application from /etc/machine-id, so no hardware serial and no reusable
// machine identifier ever leaves the process.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace qo::platform {

inline constexpr char kMachineAppKey[] = "Qo chat client";

// The first 4 bytes (big-endian) of SHA-256(app key, NUL, machine ID with blanks trimmed).
// An empty ID gives 0.
std::uint32_t serialFromMachineId(QByteArrayView machineId, QByteArrayView appKey = kMachineAppKey);

// From /etc/machine-id, else /var/lib/dbus/machine-id; 0 when neither can be read. Read once.
std::uint32_t machineSerial();
std::uint32_t machineSerialFrom(const QString &path); // 0 when unreadable

// 8 upper-case hexadecimal digits, high half first.
QByteArray serialHex(std::uint32_t serial);

} // namespace qo::platform
