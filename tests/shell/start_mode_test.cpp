// SPDX-License-Identifier: GPL-3.0-or-later
// Start modes from the program name, and which starts hand their parameter over.
#include "shell/start_mode.h"

#include <gtest/gtest.h>

using namespace qo::shell;

// Pins how a start is classified. The last part of the program's path, compared by its beginning
// and without regard to case, picks the mode; the parameters decide the setup action and whether
// they may be handed over.
TEST(StartMode, ChosenByLowerCasedPrefixOfTheNameAsInvoked)
{
    // Text after the prefix is free, as in setupqo2, but setupq is one letter short and stays a
    // client.
    const struct {
        const char *argv0;
        StartMode mode;
    } cases[] = {
        {"/usr/bin/qo", StartMode::Client},
        {"SetupQo.exe", StartMode::Setup},
        {"setupqo2", StartMode::Setup},
        {"/home/u/bin/setupqo", StartMode::Setup}, // a link is taken by its own name
        {"UPDATEQO.EXE", StartMode::Setup},
        {"removeqo_old", StartMode::UninstallLauncher},
        {"RemoveQo", StartMode::UninstallLauncher},
        {"QoSetup", StartMode::Client},
        {"setupq", StartMode::Client},
        {"/opt/setupqo/qo", StartMode::Client}, // the folder does not count
        {"", StartMode::Client},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startModeFor(QString::fromLatin1(c.argv0)), c.mode) << c.argv0;
}

TEST(StartMode, SetupActionAndHandOff)
{
    // Unlike the program name, the parameter is matched with its case: Remove is no action.
    EXPECT_EQ(setupActionFor({}), SetupAction::Install);
    EXPECT_EQ(setupActionFor({QStringLiteral("remove")}), SetupAction::Remove);
    EXPECT_EQ(setupActionFor({QStringLiteral("Remove")}), SetupAction::None);
    EXPECT_EQ(setupActionFor({QStringLiteral("/silent")}), SetupAction::None);

    // The same case rule applies: remove is kept back, while Remove passes as an ordinary
    // parameter.
    EXPECT_FALSE(mayHandOff({}));
    EXPECT_FALSE(mayHandOff({QStringLiteral("remove")}));
    EXPECT_TRUE(mayHandOff({QStringLiteral("Remove")}));
    EXPECT_TRUE(mayHandOff({QStringLiteral("qoc://host:9998:9999")}));
}
