// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's small text files, each a run of fixed-size groups of lines:
//   friends.dat     name, red, green, blue (decimal) per friend
//   QoBuddies.dat   name, user ID per buddy; always 12 pairs
//   TTSAliases.txt  name, spoken form per alias
// Written with CR LF through a temporary name; LF alone reads as well.
#pragma once

#include "shell/chat_log_writer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace qo::tools {

using NamePair = std::pair<QByteArray, QByteArray>;
inline constexpr int kBuddyRows = 12;
using BuddyTable = std::array<NamePair, kBuddyRows>;

// Groups of four lines until the file ends; a short last group has empty cells. Nothing when the
// file cannot be read.
std::optional<QList<shell::FriendColour>> readFriendsFile(const QString &path);
// Every friend whose name is not empty after trimming: the name as given, then the three colour
// cells trimmed.
bool writeFriendsFile(const QString &path, const QList<shell::FriendColour> &friends, QString *error);

// The first 12 pairs; lines missing at the end read as empty.
std::optional<BuddyTable> readBuddiesFile(const QString &path);
bool writeBuddiesFile(const QString &path, const BuddyTable &buddies, QString *error);

// Pairs until the file ends (a lone last line makes a pair with an empty alias).
std::optional<QList<NamePair>> readAliasesFile(const QString &path);
// Every pair, empty ones included.
bool writeAliasesFile(const QString &path, const QList<NamePair> &aliases, QString *error);

} // namespace qo::tools
