// SPDX-License-Identifier: GPL-3.0-or-later
// Per-application machine serial.
#include "platform/machine_id.h"

#include <QCryptographicHash>
#include <QFile>

namespace qo::platform {

// Turns the text of an ID file into a 32-bit serial. machineSerial() tries two files in turn and
// keeps the result, with 0 meaning "no serial" at each step.
std::uint32_t serialFromMachineId(QByteArrayView machineId, QByteArrayView appKey)
{
    // The file's closing line end must not change the hash.
    const QByteArray id = machineId.toByteArray().trimmed();
    if (id.isEmpty())
        return 0;
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(appKey);
    // The NUL keeps key and ID apart: "ab" + "c" and "a" + "bc" hash differently.
    h.addData(QByteArrayView("\0", 1));
    h.addData(id);
    const QByteArray d = h.result();
    // The inner cast stops a signed char from spreading its sign over the higher bits. Bytes 12 34
    // AB CD give 0x1234ABCD.
    return (std::uint32_t(std::uint8_t(d[0])) << 24) | (std::uint32_t(std::uint8_t(d[1])) << 16) |
           (std::uint32_t(std::uint8_t(d[2])) << 8) | std::uint32_t(std::uint8_t(d[3]));
}

std::uint32_t machineSerialFrom(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return serialFromMachineId(f.read(256));
}

std::uint32_t machineSerial()
{
    // A result of 0 is kept too, so a later call does not try the files again.
    static const std::uint32_t serial = [] {
        const std::uint32_t s = machineSerialFrom(QStringLiteral("/etc/machine-id"));
        return s != 0 ? s : machineSerialFrom(QStringLiteral("/var/lib/dbus/machine-id"));
    }();
    return serial;
}

QByteArray serialHex(std::uint32_t serial)
{
    return QByteArray::number(serial, 16).toUpper().rightJustified(8, '0');
}

} // namespace qo::platform
