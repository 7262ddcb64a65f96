// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the process from inside a close handler, behind an interface so tests can watch it.
#pragma once

namespace qo::platform {

class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    // Ends the process with `code`; the real one flushes stdio and calls _exit, so no destructor of
    // a running thread (which would abort) and no further close handler runs.
    virtual void halt(int code) = 0;
};

class RealProcessExit : public ProcessExit {
public:
    [[noreturn]] void halt(int code) override;
};

} // namespace qo::platform
