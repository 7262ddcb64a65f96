// SPDX-License-Identifier: GPL-3.0-or-later
// The HELP command family: the help screen's icons switch, and the command help itself. The index
// is written only for the bare 'HELP (five characters); topics are read from position 7 (right
// after "'HELP "), so 'HELPCHAT writes nothing. Three topics and three index lines are for staff
// only: my own record's staff flag decides, and without a slot of my own there is none.
#pragma once

#include "scripting/text_commands.h"

namespace qo::room {
class FrameComposer;
}

namespace qo::shell {

struct CommandContext;

class HelpCommands : public scripting::CommandFamily {
public:
    // `frame` shows the help screen that HELP ICONS ON/OFF switches.
    HelpCommands(CommandContext &ctx, room::FrameComposer &frame) : m_ctx(ctx), m_frame(frame) {}

    void run(QByteArray &line) override;

private:
    bool iAmStaff() const;

    CommandContext &m_ctx;
    room::FrameComposer &m_frame;
};

} // namespace qo::shell
