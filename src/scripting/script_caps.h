// SPDX-License-Identifier: GPL-3.0-or-later
// What room scripts, which come from the server, may leave on this computer: the caps (hidden
// settings, copied here by the composition root so script threads read them without the settings
// store) and what the current room visit has used of them. Client scripts have no caps.
#pragma once

#include <atomic>
#include <cstdint>

namespace qo::scripting {

struct ScriptCaps {
    std::atomic<int> propSetAppends{16};                 // props appended to the set per visit
    std::atomic<int> blobFiles{64};                      // new blob files per visit
    std::atomic<std::int64_t> recordFileBytes{16 << 20}; // one record file
    std::atomic<std::int64_t> recordTotalBytes{std::int64_t(128) << 20}; // all ScriptQuiz files
};

// One room visit: from a room's build to the next. Main thread only.
struct RoomVisit {
    enum class Answer { NotAsked, Allowed, Refused };
    unsigned generation = 0;                  // +1 per room built
    Answer propSetAnswer = Answer::NotAsked;  // "add props to your prop set?", asked once
    int propsAppended = 0;
    int blobFilesCreated = 0;

    void next()
    {
        ++generation;
        propSetAnswer = Answer::NotAsked;
        propsAppended = 0;
        blobFilesCreated = 0;
    }
};

} // namespace qo::scripting
