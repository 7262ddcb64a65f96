// SPDX-License-Identifier: GPL-3.0-or-later
// HighScores as scripts see it: the connection's table, which "[SET SCORES]" fills.
#pragma once

#include "connection/game_scores.h"

namespace qo::scripting {

using connection::HighScoreRow;
using connection::HighScores;

} // namespace qo::scripting
