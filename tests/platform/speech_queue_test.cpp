// SPDX-License-Identifier: GPL-3.0-or-later
// The speech queue speaks one text at a time, in order, and drops what an absent voice cannot say.
#include "platform/speech_queue.h"

#include <gtest/gtest.h>

namespace qo::platform {
namespace {

class FakeEngine final : public SpeechEngine {
public:
    void setVolume(int) override {}
    void setRate(int) override {}
    void say(const QString &text) override { said << text; }
    bool available() const override { return present; }
    void finish() { idle(); }
    QStringList said;
    bool present = true;
};

TEST(SpeechQueue, SpeaksInOrderOneAtATime)
{
    FakeEngine engine;
    SpeechQueue q(engine);
    q.enqueue(QStringLiteral("one"));
    q.enqueue(QStringLiteral("two"));
    q.enqueue(QStringLiteral("  "));
    q.enqueue(QStringLiteral("three"));
    EXPECT_EQ(engine.said, QStringList{QStringLiteral("one")});
    EXPECT_EQ(q.pending(), 2);
    engine.finish();
    engine.finish();
    EXPECT_EQ(engine.said, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    engine.finish();
    EXPECT_FALSE(q.speaking());
    engine.present = false;
    q.enqueue(QStringLiteral("lost"));
    EXPECT_EQ(engine.said.size(), 3);
}

} // namespace
} // namespace qo::platform
