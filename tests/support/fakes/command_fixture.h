// SPDX-License-Identifier: GPL-3.0-or-later
// One command context for headless tests of the text-command families: the client context's
// fixture, scripted questions and a desktop that records what it was asked to open.
#pragma once

#include "shell/commands/command_context.h"
#include "support/fakes/context_fixture.h"
#include "support/fakes/scripted_prompts.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

#include <utility>

namespace qo::test {

class RecordingDesktop : public shell::CommandDesktop {
public:
    void openUrl(const QByteArray &url) override { opened << url; }
    QByteArrayList opened;
};

struct CommandFixture {
    ContextFixture c;
    ScriptedPrompts prompts;
    RecordingDesktop desktop;
    shell::CommandContext ctx{c.ctx, prompts, desktop};

    // Runs `family` on its own copy of `line`, as the dispatch does; the copy afterwards.
    template <typename Family>
    QByteArray run(Family &family, const QByteArray &line)
    {
        QByteArray copy = line;
        family.run(copy);
        return copy;
    }
    // What was sent and said since the last call. Every tag is the writer's 12 characters.
    QList<QByteArray> sent()
    {
        for (const QByteArray &tag : std::exchange(c.sender.tags, {}))
            EXPECT_EQ(tag.size(), 12) << tag.constData();
        return c.sender.taken();
    }
    QList<QByteArray> said() { return std::exchange(c.chat.lines, {}); }
};

} // namespace qo::test
