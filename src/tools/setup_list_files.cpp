// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's friends, buddies and speech alias files (see setup_list_files.h).
#include "tools/setup_list_files.h"

#include "common/atomic_file.h"

namespace qo::tools {

namespace {

// Turns flat runs of lines into lists of records and back. Each reader loads the whole file
// through linesOf, passes on its nullopt when reading fails, and then steps through the lines a
// group at a time; lineAt answers an empty cell past the end, so short files need no special case.
// Each writer lays its groups out in the order the reader expects and leaves the file and the
// error text to files::writeLines.
QByteArray lineAt(const QList<QByteArray> &lines, qsizetype i)
{
    return i < lines.size() ? lines.at(i) : QByteArray();
}

std::optional<QList<QByteArray>> linesOf(const QString &path)
{
    QList<QByteArray> lines;
    if (!files::readLines(path, &lines))
        return std::nullopt;
    return lines;
}

} // namespace

std::optional<QList<shell::FriendColour>> readFriendsFile(const QString &path)
{
    const std::optional<QList<QByteArray>> lines = linesOf(path);
    if (!lines)
        return std::nullopt;
    QList<shell::FriendColour> friends;
    // Six lines give two friends, the second with empty green and blue.
    for (qsizetype i = 0; i < lines->size(); i += 4)
        friends.append({lineAt(*lines, i), lineAt(*lines, i + 1), lineAt(*lines, i + 2), lineAt(*lines, i + 3)});
    return friends;
}

bool writeFriendsFile(const QString &path, const QList<shell::FriendColour> &friends, QString *error)
{
    QList<QByteArray> lines;
    for (const shell::FriendColour &f : friends) {
        // Leaves out the whole group, since dropping only the name would shift every later friend
        // by a line.
        if (f.name.trimmed().isEmpty())
            continue;
        lines << f.name << f.red.trimmed() << f.green.trimmed() << f.blue.trimmed();
    }
    return files::writeLines(path, lines, files::Access::Normal, error);
}

std::optional<BuddyTable> readBuddiesFile(const QString &path)
{
    const std::optional<QList<QByteArray>> lines = linesOf(path);
    if (!lines)
        return std::nullopt;
    BuddyTable buddies;
    for (int r = 0; r < kBuddyRows; ++r)
        buddies[std::size_t(r)] = {lineAt(*lines, 2 * r), lineAt(*lines, 2 * r + 1)};
    return buddies;
}

bool writeBuddiesFile(const QString &path, const BuddyTable &buddies, QString *error)
{
    QList<QByteArray> lines;
    // Empty pairs are written too, because a buddy's row is known only by its position.
    for (const NamePair &b : buddies)
        lines << b.first << b.second;
    return files::writeLines(path, lines, files::Access::Normal, error);
}

std::optional<QList<NamePair>> readAliasesFile(const QString &path)
{
    const std::optional<QList<QByteArray>> lines = linesOf(path);
    if (!lines)
        return std::nullopt;
    QList<NamePair> aliases;
    for (qsizetype i = 0; i < lines->size(); i += 2)
        aliases.append({lineAt(*lines, i), lineAt(*lines, i + 1)});
    return aliases;
}

bool writeAliasesFile(const QString &path, const QList<NamePair> &aliases, QString *error)
{
    QList<QByteArray> lines;
    for (const NamePair &a : aliases)
        lines << a.first << a.second;
    return files::writeLines(path, lines, files::Access::Normal, error);
}

} // namespace qo::tools
