// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed texts of the command help: the topic index and the eleven topics in the order HELP ALL
// writes them. Each help line is three blanks, the command with its arguments, " - " and a
// sentence; the ranges named in them are part of the texts, the commands check their own.
#pragma once

#include <span>
#include <string_view>

namespace qo::shell {

struct HelpIndexLine {
    std::string_view text;
    bool staffOnly = false;
};

struct HelpTopic {
    std::string_view name; // compared with the upper-cased text from position 7
    bool staffOnly = false;
    std::span<const std::string_view> lines;
};

std::span<const HelpIndexLine> helpIndex();
std::span<const HelpTopic> helpTopics();

} // namespace qo::shell
