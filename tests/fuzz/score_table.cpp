// SPDX-License-Identifier: GPL-3.0-or-later
// The score table's text form as "[SET SCORES]" delivers it and scripts read it back: any text
// parsed, its text form written, and that parsed again, which must give the same table and the
// same text. Every text stays within its width.
#include "connection/game_scores.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qo::connection;
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    HighScores scores;
    scores.parse(text);
    if (scores.title.size() > 50 || scores.text20.size() > 20)
        std::abort();
    for (const QByteArray &line : scores.lines) {
        if (line.size() > 255)
            std::abort();
    }
    for (const HighScoreRow &row : scores.rows) {
        if (row.name.size() > 32 || row.text20.size() > 20 || row.text12.size() > 12)
            std::abort();
    }
    const QByteArray once = scores.toText();
    if (once.count('|') != kHighScoreFields)
        std::abort();
    HighScores again;
    again.parse(once);
    if (!(again == scores) || again.toText() != once)
        std::abort();
    // The tag's form: a game name, "|||", the table.
    HighScores tagged;
    setScoresTag(tagged, text);
    return 0;
}
