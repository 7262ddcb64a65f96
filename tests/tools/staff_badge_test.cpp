// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/staff_badge.h"

#include "support/fakes/recording_sender.h"
#include "tools/staff_sign_on.h"

#include <gtest/gtest.h>

using namespace qo::tools;

namespace {

// Checks that a press of the badge button steps the digit, and that the re-sent sign-on carries
// the new one. The fake text source refers to the test's own badge variable, so its text shows the
// digit at the moment of asking; asking before the step would yield text9 instead of text0.
struct BadgeText : StaffTextSource {
    explicit BadgeText(const int &badge) : badge(badge) {}
    QByteArray staffText() const override { return "text" + QByteArray::number(badge); }
    const int &badge;
};

} // namespace

TEST(StaffBadge, StepsZeroToNineAndBackOnlyWhileEmpowered)
{
    // Values outside 0 to 9, such as 12 and -3, go to 0 and do not wrap.
    const std::pair<int, int> steps[] = {{0, 1}, {5, 6}, {8, 9}, {9, 0}, {12, 0}, {-3, 0}};
    for (const auto &[from, to] : steps)
        EXPECT_EQ(nextBadge(from), to) << from;

    qo::test::RecordingSender sender;
    int badge = 9;
    const BadgeText text(badge);
    EXPECT_FALSE(pressBadge(false, true, badge, text, sender));
    EXPECT_EQ(badge, 9);
    EXPECT_TRUE(pressBadge(true, true, badge, text, sender));
    EXPECT_EQ(badge, 0);
    EXPECT_EQ(sender.lines, QList<QByteArray>{"[REPOWERUP ]text0"}); // the new digit's text
    // With the second flag false the digit still steps, but no line is sent.
    EXPECT_TRUE(pressBadge(true, false, badge, text, sender));
    EXPECT_EQ(badge, 1);
    EXPECT_EQ(sender.lines.size(), 1);
}
