// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's text rules, free of any text control: how lines are counted, what a
// compiler or search message points at, the search, the lines said into the room and the checks
// on files and on characters the Windows-1252 script files cannot hold.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qo::scripting {

// The text of a new script: three lines with CR LF ends and none after the last.
inline const QString kNewScriptText = QStringLiteral("Program test;\r\nbegin\r\nend.");

inline constexpr const char *kScriptStartMarker = ";----- Script Starts Below -----";
inline constexpr const char *kScriptEndMarker = ";----- Script Ends Above -----";
inline constexpr const char *kScriptEmptyLine = ";Script is Empty!";

// The largest script file the editor loads.
inline constexpr qint64 kMaxScriptFileBytes = 4 * 1024 * 1024;

// The text's lines without their ends (CR LF, LF or CR): an empty text has none and a final line
// end adds none.
QStringList scriptLines(const QString &text);

// Where a double-clicked message sends the caret; line and column from 1.
struct MessageJump {
    enum class Kind { Found, Error, Hint };
    Kind kind;
    int line;
    int column; // 1 for Error and Hint, which name only the line
};

// "[Found] (L:C)", "[Error] (L:", "[Hint] (L:", tested in that order; anything else, a number that
// does not parse or is not positive, or a missing ":" or ")" gives nothing.
std::optional<MessageJump> parseMessageJump(const QByteArray &message);

// One search hit: line and column from 1.
struct SearchHit {
    int line;
    int column;
};

// The first line at or after the 0-based `fromLine` whose lower-cased text holds the lower-cased
// `needle`, with the column of its first occurrence. An empty needle finds nothing.
std::optional<SearchHit> findNext(const QStringList &lines, const QString &needle, int fromLine);

// Every hit at or after `fromLine`, one per line.
QList<SearchHit> findAll(const QStringList &lines, const QString &needle, int fromLine);

// "[Found] (" + line + ":" + column + ") " + the line in lower case.
QByteArray foundMessage(const SearchHit &hit, const QString &lineText);

// What "Send Script To Logs" says: the start marker, ";" + each line, the end marker; or the one
// empty-script line.
QByteArrayList sendLines(const QStringList &lines);

// The 1-based line of the first character Windows-1252 cannot hold; 0 when every one fits.
int firstUnencodableLine(const QString &text);

// A script file's bytes as the editor takes them: nothing, with `why` set, when the file cannot be
// read, holds a NUL byte or is larger than kMaxScriptFileBytes.
std::optional<QByteArray> readScriptFile(const QString &path, QString *why);

} // namespace qo::scripting
