// SPDX-License-Identifier: GPL-3.0-or-later
// The HELP command family: the help screen's icons switch, and the command help itself.
#pragma once

#include "scripting/text_commands.h"

namespace qo::room {
class FrameComposer;
}

namespace qo::shell {

class HelpCommands : public scripting::CommandFamily {
public:
    // `frame` shows the help screen that HELP ICONS ON/OFF switches.
    explicit HelpCommands(room::FrameComposer &frame) : m_frame(frame) {}

    void run(QByteArray &line) override;

private:
    room::FrameComposer &m_frame;
};

} // namespace qo::shell
