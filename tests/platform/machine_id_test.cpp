// SPDX-License-Identifier: GPL-3.0-or-later
// The per-application machine serial.
#include "platform/machine_id.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

using namespace qo::platform;

// Checks that the machine serial is a repeatable 32-bit hash of the machine id and the application
// name, with 0 standing for no id, and that it prints at a fixed width.
TEST(MachineId, StablePerApplicationHash)
{
    const QByteArray id = "0123456789abcdef0123456789abcdef";
    // The file ends in a newline, which must not change the serial.
    EXPECT_EQ(serialFromMachineId(id), serialFromMachineId(id + "\n"));
    EXPECT_NE(serialFromMachineId(id), serialFromMachineId(id, "another app"));
    EXPECT_NE(serialFromMachineId(id), serialFromMachineId("fedcba9876543210fedcba9876543210"));
    EXPECT_EQ(serialFromMachineId(""), 0u);

    qo::test::TempAppDir dir;
    dir.write("machine-id", id + "\n");
    EXPECT_EQ(machineSerialFrom(dir.file("machine-id")), serialFromMachineId(id));
    EXPECT_EQ(machineSerialFrom(dir.file("missing")), 0u);
}

TEST(MachineId, HexIsEightUpperCaseDigits)
{
    EXPECT_EQ(serialHex(0), QByteArray("00000000"));
    // Six significant digits are padded with two leading zeros.
    EXPECT_EQ(serialHex(0xABCD12u), QByteArray("00ABCD12"));
    EXPECT_EQ(serialHex(0xFFFFFFFFu), QByteArray("FFFFFFFF"));
}
