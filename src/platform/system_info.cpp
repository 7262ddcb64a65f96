// SPDX-License-Identifier: GPL-3.0-or-later
// Kernel version from uname and memory from /proc/meminfo.
#include "platform/system_info.h"

#include <QFile>
#include <QList>
#include <sys/utsname.h>

namespace qo::platform {

// Turns the kernel's release string and /proc text into numbers. The two parse functions work on
// text alone, while kernelVersion and readMemoryStatus fetch the text for them; failures come back
// as zeros, valid = false or -1. The release parser stores a field at each character that is not a
// digit and stops after the second field or at the first character other than a dot, so "5.15-rc1"
// gives 5, 15.
KernelVersion parseKernelRelease(QByteArrayView release)
{
    KernelVersion v;
    int field = 0;
    int value = 0;
    bool digits = false;
    for (const char c : release) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
            // Ends the scan before int can overflow: value is at most 1,000,009 here.
            if (value > 100000)
                break;
            continue;
        }
        if (field == 0)
            v.major = digits ? value : 0;
        else
            v.minor = digits ? value : 0;
        if (c != '.' || ++field > 1)
            return v;
        value = 0;
        digits = false;
    }
    // A text that ends within a number, such as "6.1", still has its last field to store.
    if (field == 0)
        v.major = value;
    else if (field == 1)
        v.minor = value;
    return v;
}

KernelVersion kernelVersion()
{
    utsname u{};
    if (::uname(&u) != 0)
        return {};
    return parseKernelRelease(u.release);
}

MemoryStatus parseMemInfo(QByteArrayView text)
{
    MemoryStatus m;
    bool haveTotal = false;
    bool haveAvail = false;
    const QByteArray bytes(text.data(), text.size());
    for (const QByteArray &line : bytes.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        QByteArray value = line.mid(colon + 1).trimmed();
        const qsizetype blank = value.indexOf(' ');
        // Cuts the unit off: "16303428 kB" becomes "16303428".
        if (blank >= 0)
            value.truncate(blank);
        bool ok = false;
        const qulonglong kb = value.toULongLong(&ok);
        if (!ok)
            continue;
        if (key == "MemTotal") {
            m.totalPhys = kb * 1024;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            m.availPhys = kb * 1024;
            haveAvail = true;
        }
    }
    // Both lines are required, and a total above 0 keeps the division below defined.
    m.valid = haveTotal && haveAvail && m.totalPhys > 0;
    if (m.valid) {
        // More available than total would take the unsigned subtraction below zero. The division
        // truncates, so a third available gives 100 - 33 = 67.
        if (m.availPhys > m.totalPhys)
            m.availPhys = m.totalPhys;
        m.memoryLoad = static_cast<int>(100 - m.availPhys * 100 / m.totalPhys);
    } else {
        m = MemoryStatus{};
    }
    return m;
}

MemoryStatus readMemoryStatus()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseMemInfo(f.readAll());
}

long readResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The 6 skips "VmRSS:"; after trimming, the number is the part before the first blank.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace qo::platform
