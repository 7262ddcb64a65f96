// SPDX-License-Identifier: GPL-3.0-or-later
// Framing of protocol lines in both directions, and the line-length limit on reading.
#include "connection/wire_line.h"

#include "connection/field_length.h"

#include <algorithm>

namespace qo::connection {

namespace {

constexpr char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The characters from 0-based `from` on, at most `count` of them; empty past the end.
QByteArrayView cut(QByteArrayView text, qsizetype from, qsizetype count)
{
    if (from >= text.size())
        return {};
    return text.sliced(from, std::min(count, text.size() - from));
}

QByteArrayView tail(QByteArrayView text, qsizetype start)
{
    return start >= text.size() ? QByteArrayView() : text.sliced(start);
}

bool startsWithUpperCased(QByteArrayView text, QByteArrayView upper)
{
    if (text.size() < upper.size())
        return false;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        if (asciiUpper(text[i]) != upper[i])
            return false;
    }
    return true;
}

} // namespace

WireTag::WireTag(QByteArrayView text)
{
    const qsizetype n = std::min(text.size(), kTagLength);
    for (qsizetype i = 0; i < n; ++i)
        m_chars[i] = asciiUpper(text[i]);
    m_size = static_cast<std::uint8_t>(n);
}

QByteArrayView stripLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n')) {
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return line;
}

IncomingLine decodeIncomingLine(QByteArrayView raw)
{
    IncomingLine d;
    const QByteArrayView line = stripLineEnd(raw);
    d.text = line;
    if (line.isEmpty())
        return d;

    d.framed = line.front() == '[' || line.front() == '*';
    d.connectedBanner = !d.framed && startsWithUpperCased(line, "CONNECTED TO");

    if (line.startsWith("[WELCOME TO]")) {
        d.welcome = true;
        const int m = line.size() > 12 ? decodeFieldLength(line[12]) : 0;
        d.welcomeName = cut(line, 13, m);
        d.welcomeServer = tail(line, 13 + m);
    }

    const int n = line.size() > 8 ? decodeFieldLength(line[8]) : 0;
    d.sender = cut(line, 9, n);
    d.tag = WireTag(cut(line, 9 + n, kTagLength));
    d.payload = tail(line, 9 + n + kTagLength);
    return d;
}

std::optional<QByteArray> bracketTag(QByteArrayView name)
{
    if (name.size() > kTagNameLength)
        return std::nullopt;
    QByteArray tag(kTagLength, ' ');
    tag[0] = '[';
    std::copy(name.begin(), name.end(), tag.begin() + 1);
    tag[kTagLength - 1] = ']';
    return tag;
}

std::optional<QByteArray> frameOutgoingLine(QByteArrayView tag, QByteArrayView payload,
                                            QString *error)
{
    auto refuse = [error](const char *why) -> std::optional<QByteArray> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (!tag.isEmpty() && tag.size() != kTagLength)
        return refuse("tag is not 12 characters");
    if (tag.contains('\n') || payload.contains('\n'))
        return refuse("line contains a line break");

    QByteArray line;
    line.reserve(tag.size() + payload.size() + 2);
    line.append(tag);
    line.append(payload);
    line.append("\r\n", 2);
    return line;
}

void LineBuffer::append(QByteArrayView bytes)
{
    // Drop what was taken before growing, so a long session keeps one bounded buffer.
    if (m_start > 0 && m_start >= m_data.size() / 2) {
        m_data.remove(0, m_start);
        m_start = 0;
    }
    m_data.append(bytes);
}

LineBuffer::Result LineBuffer::next(QByteArray *line)
{
    QByteArrayView view;
    const Result r = next(&view);
    if (r == Result::Line)
        *line = view.toByteArray();
    return r;
}

LineBuffer::Result LineBuffer::next(QByteArrayView *line)
{
    // The line handed out last is given up now; the buffer keeps its capacity for the next bytes.
    if (m_start > 0 && m_start == m_data.size()) {
        m_data.truncate(0);
        m_start = 0;
    }
    const QByteArrayView rest = QByteArrayView(m_data).sliced(m_start);
    const qsizetype lf = rest.indexOf('\n');
    if (lf < 0) {
        // Without its LF a line may still end in the CR of its CR LF, one byte over the limit.
        const bool over = rest.size() > kMaxLineLength + 1
                          || (rest.size() == kMaxLineLength + 1 && !rest.endsWith('\r'));
        if (over) {
            clear();
            return Result::TooLong;
        }
        return Result::NeedMore;
    }
    QByteArrayView text = rest.first(lf);
    if (text.endsWith('\r'))
        text.chop(1);
    if (text.size() > kMaxLineLength) {
        clear();
        return Result::TooLong;
    }
    *line = text;
    m_start += lf + 1;
    return Result::Line;
}

void LineBuffer::clear()
{
    m_data.clear();
    m_start = 0;
}

} // namespace qo::connection
