// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop as the text commands see it.
#pragma once

#include "shell/commands/command_context.h"

namespace qo::app {

class CommandDesktopControl : public shell::CommandDesktop {
public:
    void openUrl(const QByteArray &url) override;
};

} // namespace qo::app
