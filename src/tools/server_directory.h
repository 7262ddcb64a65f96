// SPDX-License-Identifier: GPL-3.0-or-later
// The server directory's tables, headless: records parsed from a directory's text, the sort by
// users with its duplicate collapse, the filter into the found list, the column sorts and labels.
//
// A directory's text is records of nine lines of Windows-1252 bytes (LF ends a line, one CR before
// it is dropped): mark, chat name, "address:port:mediaport", users, adult flag, picture URL,
// description URL, minutes since the server reported, unused. Lines stay untrimmed; only the
// mark's end test trims. Case rules are ASCII only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <functional>
#include <vector>

namespace qo::tools {

// The servers grid's columns.
enum DirColumn : int {
    DirUsers = 0,
    DirName = 1,
    DirMinutes = 2,
    DirAddress = 3, // "qoc://" + line 3
    DirPicture = 4,
    DirDescription = 5,
    DirAdult = 6, // "Yes" or "No"
};
using DirRow = std::array<QByteArray, 7>;

// The marker a proxied server's address holds between its host and its ports.
inline constexpr char kDirProxyMarker[] = "<!-- proxy -->";

// Line 3 names a server: a host of no blanks or control bytes, a port and a media port of 1..65535,
// with the proxy marker allowed after the host.
bool isServerAddress(QByteArrayView line);

// Parses one directory's records onto the end of `rows`, until the text ends or a mark line is
// empty after trimming. `recordCount` counts every record read, skipped ones too, across calls;
// `progress` runs after each record with that count. Skipped: a mark holding a blank, a chat name
// holding 11 blanks in a row, a line 3 that names no server, and with `blockLocal` an address
// beginning "localhost", "192.168." or "127.0." (case-sensitive).
void parseDirectory(QByteArrayView text, bool blockLocal, std::vector<DirRow> &rows, int &recordCount,
                    const std::function<void(int recordCount)> &progress = {});

// Users descending, equal users by the ASCII-lower-cased name; then runs of rows with the same
// address collapse to their first. Equal keys keep their input order.
void sortAndCollapse(std::vector<DirRow> &rows);

struct DirFilter {
    QByteArray find = "*"; // "*": every name
    bool adult = true;     // ListAdult
    bool general = true;   // ListGeneral
    bool zeroUsers = true; // ZeroUsers
};

// The found list: the rows that pass, in order; one empty row when none does.
std::vector<DirRow> filterServers(const std::vector<DirRow> &servers, const DirFilter &filter);

enum class DirSort { Users, Name, Minutes };
// UsersLabelClick (descending), ChatsLabelClick (ordinal, ascending), Label9Click (ascending).
void sortFound(std::vector<DirRow> &found, DirSort by);

// "(" + found + "/" + all + ") Chats", where an empty table counts its one empty row.
QByteArray chatsLabel(std::size_t found, std::size_t all);
// The sum of the found rows' users + " Users".
QByteArray usersLabel(const std::vector<DirRow> &found);

// ChatFolderName: ASCII letters and digits kept, every other byte "_".
QByteArray chatFolderName(QByteArrayView name);
// The text after the last "/".
QByteArray lastUrlSegment(QByteArrayView url);

} // namespace qo::tools
