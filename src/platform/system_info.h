// SPDX-License-Identifier: GPL-3.0-or-later
// What the start-up logs report of the machine: kernel version and memory status.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace qo::platform {

// The running kernel's major and minor version (uname), in place of the Windows version.
struct KernelVersion {
    int major = 0;
    int minor = 0;
};
KernelVersion kernelVersion();
KernelVersion parseKernelRelease(QByteArrayView release); // "6.1.0-13-amd64" gives 6, 1

// Memory status in bytes and the load in percent (100 - available * 100 / total).
struct MemoryStatus {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    int memoryLoad = 0;
    bool valid = false;
};
// Reads MemTotal and MemAvailable (kB) from /proc/meminfo, or from `text` when given (tests).
MemoryStatus readMemoryStatus();
MemoryStatus parseMemInfo(QByteArrayView text);

// This process's resident memory in kB (VmRSS of /proc/self/status); -1 when it cannot be read.
long readResidentKb();

} // namespace qo::platform
