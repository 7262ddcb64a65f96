// SPDX-License-Identifier: GPL-3.0-or-later
// Framing of protocol lines in both directions, and the line-length limit on reading.
#include "connection/wire_line.h"

#include "connection/field_length.h"

#include <algorithm>
#include <cstring>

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

// ASCII letters a..z of each byte of `w` upper-cased; every other byte, 0x80..0xFF included, kept.
// Per byte: the low seven bits plus 0x1F reach 0x80 from 'a' on, plus 0x05 from '{' on; neither
// sum carries into the next byte.
constexpr std::uint64_t asciiUpperWord(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t low7 = w & (0x7F * ones);
    const std::uint64_t fromA = low7 + (0x80 - 'a') * ones;
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones;
    const std::uint64_t lower = (fromA ^ pastZ) & ~w & (0x80 * ones);
    return w ^ (lower >> 2); // 0x80 >> 2 is the case bit 0x20
}

static_assert(asciiUpperWord(0x7B7A61605B5A4140ULL) == 0x7B5A41605B5A4140ULL); // "@AZ[`az{" little-endian
static_assert(asciiUpperWord(0xFAE1F9E0E1FAFF80ULL) == 0xFAE1F9E0E1FAFF80ULL); // high bytes kept

inline QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n')) {
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return line;
}

bool startsWithWelcome(QByteArrayView line)
{
    static constexpr char kWelcome[] = "[WELCOME TO]";
    return line.size() >= 12 && std::memcmp(line.data(), kWelcome, 12) == 0;
}

} // namespace

WireTag::WireTag(QByteArrayView text)
{
    const qsizetype n = std::min(text.size(), kTagLength);
    if (n == kTagLength) {
        // The usual full tag: 8 + 4 bytes upper-cased a word at a time.
        std::uint64_t head;
        std::uint32_t rest;
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&rest, text.data() + 8, 4);
        head = asciiUpperWord(head);
        rest = static_cast<std::uint32_t>(asciiUpperWord(rest));
        std::memcpy(m_chars.data(), &head, 8);
        std::memcpy(m_chars.data() + 8, &rest, 4);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            m_chars[std::size_t(i)] = asciiUpper(text[i]);
    }
    m_size = static_cast<std::uint8_t>(n);
}

QByteArrayView stripLineEnd(QByteArrayView line)
{
    return withoutLineEnd(line);
}

IncomingLine decodeIncomingLine(QByteArrayView raw)
{
    const QByteArrayView line = withoutLineEnd(raw);
    const bool framed = !line.isEmpty() && (line.front() == '[' || line.front() == '*');
    const bool welcome = startsWithWelcome(line);
    const int m = welcome && line.size() > 12 ? decodeFieldLength(line[12]) : 0;
    const int n = line.size() > 8 ? decodeFieldLength(line[8]) : 0;
    // Every field given once, in member order: the result is built in place, not cleared first
    // and then written (this runs for every line the reader takes).
    return IncomingLine{line,
                        framed,
                        !framed && startsWithUpperCased(line, "CONNECTED TO"),
                        welcome,
                        welcome ? cut(line, 13, m) : QByteArrayView(),
                        welcome ? tail(line, 13 + m) : QByteArrayView(),
                        cut(line, 9, n),
                        WireTag(cut(line, 9 + n, kTagLength)),
                        tail(line, 9 + n + kTagLength)};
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
    const void *lfAt = rest.isEmpty() ? nullptr : std::memchr(rest.data(), '\n', std::size_t(rest.size()));
    const qsizetype lf = lfAt ? static_cast<const char *>(lfAt) - rest.data() : -1;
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
