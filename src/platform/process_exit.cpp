// SPDX-License-Identifier: GPL-3.0-or-later
// The real process end: flush, then _exit.
#include "platform/process_exit.h"

#include <cstdio>
#include <unistd.h>

namespace qo::platform {

void RealProcessExit::halt(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace qo::platform
