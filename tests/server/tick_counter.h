// SPDX-License-Identifier: GPL-3.0-or-later
// The running client's main-window ticks, counted from construction on.
#pragma once

#include "running_client.h"

#include "shell/ui/main_window.h"

namespace qo::test {

struct TickCounter {
    explicit TickCounter(RunningClient &c)
    {
        QObject::connect(c.windows->mainWindow(), &shell::ui::MainWindow::tick, c.windows->mainWindow(),
                         [this] { ++ticks; });
    }
    // Waits (the event loop running) until `more` further ticks came.
    bool waitFor(int more)
    {
        const int until = ticks + more;
        return waitUntil([&] { return ticks >= until; });
    }
    int ticks = 0;
};

} // namespace qo::test
