// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's text rules (see script_editor_text.h).
#include "scripting/script_editor_text.h"

#include "common/text_codec.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace qo::scripting {

namespace {

// A positive decimal number that fits an int; nothing for signs, blanks, other characters or overflow.
std::optional<int> positiveNumber(QByteArrayView digits)
{
    // Nine digits end at 999999999, which fits an int, so the sum below cannot overflow. Leading
    // zeros count towards the nine: "0000000012" is refused although its value is 12.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // "0" and "000" end here, because lines and columns count from 1.
    if (value <= 0)
        return std::nullopt;
    return value;
}

// The number between `marker` and the next ":" after it.
std::optional<int> lineBeforeColon(const QByteArray &message, qsizetype markerEnd)
{
    const qsizetype colon = message.indexOf(':', markerEnd);
    if (colon < 0)
        return std::nullopt;
    // In "[Error] (12:5)" the slice runs from the "1" up to the colon and gives "12". A colon
    // straight after the marker leaves an empty slice, which positiveNumber refuses.
    return positiveNumber(QByteArrayView(message).sliced(markerEnd, colon - markerEnd));
}

} // namespace

QStringList scriptLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // The CR has already ended the line, so its LF is stepped over; otherwise "a\r\nb" would
        // give an empty line between "a" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // "a\nb" still has "b" left here, while "a\n" has `start` equal to `n` and adds nothing.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

std::optional<MessageJump> parseMessageJump(const QByteArray &message)
{
    static const QByteArray found = "[Found] (";
    static const QByteArray error = "[Error] (";
    static const QByteArray hint = "[Hint] (";
    // The marker may stand anywhere in the message. The first kind found decides: a "[Found] ("
    // with bad numbers gives nothing and is not tried as an error or a hint.
    if (const qsizetype at = message.indexOf(found); at >= 0) {
        const qsizetype from = at + found.size();
        const qsizetype close = message.indexOf(')', from);
        if (close < 0)
            return std::nullopt;
        const QByteArrayView inside = QByteArrayView(message).sliced(from, close - from);
        const qsizetype colon = inside.indexOf(':');
        if (colon < 0)
            return std::nullopt;
        const auto line = positiveNumber(inside.first(colon));
        const auto column = positiveNumber(inside.sliced(colon + 1));
        if (!line || !column)
            return std::nullopt;
        return MessageJump{MessageJump::Kind::Found, *line, *column};
    }
    if (const qsizetype at = message.indexOf(error); at >= 0) {
        if (const auto line = lineBeforeColon(message, at + error.size()))
            return MessageJump{MessageJump::Kind::Error, *line, 1};
        return std::nullopt;
    }
    if (const qsizetype at = message.indexOf(hint); at >= 0) {
        if (const auto line = lineBeforeColon(message, at + hint.size()))
            return MessageJump{MessageJump::Kind::Hint, *line, 1};
    }
    return std::nullopt;
}

// The returned line is 1-based but `fromLine` is 0-based, so a hit's line passed back resumes just
// below it: a hit at index 4 returns 5, and index 5 is the next line.
std::optional<SearchHit> findNext(const QStringList &lines, const QString &needle, int fromLine)
{
    if (needle.isEmpty())
        return std::nullopt;
    const QString lowered = needle.toLower();
    for (qsizetype i = std::max(fromLine, 0); i < lines.size(); ++i) {
        const qsizetype at = lines[i].toLower().indexOf(lowered);
        if (at >= 0)
            return SearchHit{int(i) + 1, int(at) + 1};
    }
    return std::nullopt;
}

QList<SearchHit> findAll(const QStringList &lines, const QString &needle, int fromLine)
{
    QList<SearchHit> hits;
    if (needle.isEmpty())
        return hits;
    const QString lowered = needle.toLower();
    for (qsizetype i = std::max(fromLine, 0); i < lines.size(); ++i) {
        const qsizetype at = lines[i].toLower().indexOf(lowered);
        if (at >= 0)
            hits.append(SearchHit{int(i) + 1, int(at) + 1});
    }
    return hits;
}

QByteArray foundMessage(const SearchHit &hit, const QString &lineText)
{
    return "[Found] (" + QByteArray::number(hit.line) + ":" + QByteArray::number(hit.column) + ") " +
           text::toWire(lineText.toLower());
}

QByteArrayList sendLines(const QStringList &lines)
{
    // A text of one line end has one empty line, so it is not empty here: it is said as the two
    // markers around a bare ";".
    if (lines.isEmpty())
        return {kScriptEmptyLine};
    QByteArrayList said;
    said.reserve(lines.size() + 2);
    said << kScriptStartMarker;
    for (const QString &line : lines)
        said << ";" + text::toWire(line);
    said << kScriptEndMarker;
    return said;
}

int firstUnencodableLine(const QString &text)
{
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
            ++line;
        else if (c != u'?' && text::fromUnicode(c.unicode()) == '?')
            return line;
    }
    return 0;
}

std::optional<QByteArray> readScriptFile(const QString &path, QString *why)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("The file %1 cannot be read: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxScriptFileBytes) {
        *why = QStringLiteral("The file %1 is larger than 4 MiB and is not loaded.").arg(name);
        return std::nullopt;
    }
    // Reading one byte past the limit catches a file that grew after the size test: 4194304 bytes
    // pass, 4194305 do not.
    QByteArray bytes = file.read(kMaxScriptFileBytes + 1);
    if (bytes.size() > kMaxScriptFileBytes) {
        *why = QStringLiteral("The file %1 is larger than 4 MiB and is not loaded.").arg(name);
        return std::nullopt;
    }
    if (bytes.contains('\0')) {
        *why = QStringLiteral("The file %1 holds a NUL byte and is not a script.").arg(name);
        return std::nullopt;
    }
    return bytes;
}

} // namespace qo::scripting
