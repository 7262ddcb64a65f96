// SPDX-License-Identifier: GPL-3.0-or-later
// A secret store whose reads wait until the test answers them, as a desktop keychain answers some
// time after the call; writes and removals take effect at once.
#pragma once

#include "platform/secret_store.h"

#include <deque>
#include <utility>

namespace qo::test {

class HeldSecretStore : public platform::MemorySecretStore {
public:
    void read(const QString &key, ReadDone done) override { m_held.emplace_back(key, std::move(done)); }

    int heldReads() const { return static_cast<int>(m_held.size()); }
    // Answers the oldest held read with what the store holds now.
    void answerNext()
    {
        auto [key, done] = std::move(m_held.front());
        m_held.pop_front();
        MemorySecretStore::read(key, std::move(done));
    }
    void answerAll()
    {
        while (!m_held.empty())
            answerNext();
    }

private:
    std::deque<std::pair<QString, ReadDone>> m_held;
};

} // namespace qo::test
