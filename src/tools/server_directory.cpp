// SPDX-License-Identifier: GPL-3.0-or-later
// Server directory records: parse, sort and collapse, filter, column sorts and labels.
#include "tools/server_directory.h"

#include "common/numbers.h"

#include <algorithm>

namespace qo::tools {

namespace {

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

QByteArray upper(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = upperAscii(text[i]);
    return out;
}

bool blankAfterTrim(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// One line at `pos`: up to LF, one CR before it dropped; `pos` moves past the LF.
QByteArrayView nextLine(QByteArrayView text, qsizetype &pos)
{
    const qsizetype lf = text.indexOf('\n', pos);
    const qsizetype end = lf < 0 ? text.size() : lf;
    QByteArrayView line = text.sliced(pos, end - pos);
    pos = lf < 0 ? text.size() : lf + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// `count` blanks in a row somewhere in `line`.
bool hasBlankRun(QByteArrayView line, int count)
{
    int run = 0;
    for (const char c : line) {
        run = c == ' ' ? run + 1 : 0;
        if (run == count)
            return true;
    }
    return false;
}

// The first proxy marker in `line`, found from its "<" bytes; -1 when there is none.
qsizetype proxyMarkerAt(QByteArrayView line)
{
    const QByteArrayView marker(kDirProxyMarker);
    for (qsizetype at = line.indexOf('<'); at >= 0 && at + marker.size() <= line.size(); at = line.indexOf('<', at + 1)) {
        if (line.sliced(at, marker.size()) == marker)
            return at;
    }
    return -1;
}

bool isPort(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// ASCII lower case as a table: the sort compares names byte by byte many times per row.
struct LowerTable {
    std::array<unsigned char, 256> map{};
    constexpr LowerTable()
    {
        for (int c = 0; c < 256; ++c)
            map[std::size_t(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
};
constexpr LowerTable kLower;

bool lessLowerName(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = kLower.map[static_cast<unsigned char>(a[i])];
        const unsigned char y = kLower.map[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool equalsUpperAscii(QByteArrayView text, QByteArrayView upperWord)
{
    if (text.size() != upperWord.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (upperAscii(text[i]) != upperWord[i])
            return false;
    }
    return true;
}

// `upperNeedle` (already upper-cased) inside `text`, ASCII case ignored; no copy of `text`.
bool containsUpperAscii(QByteArrayView text, QByteArrayView upperNeedle)
{
    const qsizetype n = upperNeedle.size();
    if (n == 0)
        return true;
    const char first = upperNeedle[0];
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        if (upperAscii(text[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && upperAscii(text[i + k]) == upperNeedle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// Shared texts: every row's adult cell refers to one of these instead of a copy of its own.
const QByteArray &yesText()
{
    static const QByteArray t("Yes");
    return t;
}
const QByteArray &noText()
{
    static const QByteArray t("No");
    return t;
}

} // namespace

bool isServerAddress(QByteArrayView line)
{
    QByteArray unmarked;
    QByteArrayView plain = line;
    if (const qsizetype marker = proxyMarkerAt(line); marker >= 0) {
        unmarked = line.toByteArray().remove(marker, qsizetype(sizeof kDirProxyMarker - 1));
        plain = unmarked;
    }
    const qsizetype first = plain.indexOf(':');
    const qsizetype second = first < 0 ? -1 : plain.indexOf(':', first + 1);
    if (first <= 0 || second < 0)
        return false;
    const QByteArrayView host = plain.first(first);
    if (std::any_of(host.begin(), host.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= ' ' || u == 0x7F;
        }))
        return false;
    return isPort(plain.sliced(first + 1, second - first - 1)) && isPort(plain.sliced(second + 1));
}

void parseDirectory(QByteArrayView text, bool blockLocal, std::vector<DirRow> &rows, int &recordCount,
                    const std::function<void(int)> &progress)
{
    // One allocation for the rows instead of one per doubling: at most one row per nine lines.
    rows.reserve(rows.size() + std::size_t(std::count(text.begin(), text.end(), '\n') / 9 + 1));
    qsizetype pos = 0;
    while (pos < text.size()) {
        std::array<QByteArrayView, 9> line{};
        line[0] = nextLine(text, pos);
        if (blankAfterTrim(line[0]))
            return;
        for (std::size_t i = 1; i < line.size() && pos < text.size(); ++i)
            line[i] = nextLine(text, pos);
        ++recordCount;
        const QByteArrayView address = line[2];
        const bool local = address.startsWith("localhost") || address.startsWith("192.168.")
            || address.startsWith("127.0.");
        const bool skip = line[0].contains(' ') || hasBlankRun(line[1], 11) || !isServerAddress(address)
            || (blockLocal && local);
        if (!skip) {
            DirRow row;
            row[DirUsers] = line[3].toByteArray();
            row[DirName] = line[1].toByteArray();
            row[DirMinutes] = line[7].toByteArray();
            QByteArray qoc;
            qoc.reserve(6 + address.size());
            qoc.append("qoc://", 6).append(address);
            row[DirAddress] = std::move(qoc);
            row[DirPicture] = line[5].toByteArray();
            row[DirDescription] = line[6].toByteArray();
            row[DirAdult] = equalsUpperAscii(line[4], "YES") ? yesText() : noText();
            rows.push_back(std::move(row));
        }
        if (progress)
            progress(recordCount);
    }
}

void sortAndCollapse(std::vector<DirRow> &rows)
{
    // The users once per row, not per comparison, and the name beside it so that a comparison
    // reads no row.
    struct Key {
        int users;
        QByteArrayView name;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.push_back({leadingDigits(rows[i][DirUsers]), rows[i][DirName], i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.users != b.users)
            return a.users > b.users;
        return lessLowerName(a.name, b.name);
    });
    // The collapse walks the sorted order and swaps each kept row into the next slot at the front,
    // so the rows are reordered in place instead of copied into a second table. Slots before
    // `kept` hold the kept rows; a row not yet taken is always at `kept` or later.
    std::vector<std::size_t> placeOf(rows.size());
    std::vector<std::size_t> rowAt(rows.size()); // which original row each slot holds now
    for (std::size_t i = 0; i < rows.size(); ++i)
        placeOf[i] = rowAt[i] = i;
    std::size_t kept = 0;
    for (const Key &key : keys) {
        if (kept > 0 && rows[kept - 1][DirAddress] == rows[placeOf[key.index]][DirAddress])
            continue; // the same server as the row kept last
        // swap the row into slot `kept`, keeping track of where the displaced row went
        const std::size_t from = placeOf[key.index];
        if (from != kept) {
            std::swap(rows[from], rows[kept]);
            const std::size_t displaced = rowAt[kept];
            placeOf[displaced] = from;
            rowAt[from] = displaced;
            placeOf[key.index] = kept;
            rowAt[kept] = key.index;
        }
        ++kept;
    }
    rows.resize(kept);
}

std::vector<DirRow> filterServers(const std::vector<DirRow> &servers, const DirFilter &filter)
{
    std::vector<DirRow> found;
    found.reserve(servers.size());
    const bool all = filter.find == "*";
    const QByteArray find = upper(filter.find);
    for (const DirRow &row : servers) {
        if (!all && !containsUpperAscii(row[DirName], find))
            continue;
        const bool adult = row[DirAdult] == "Yes";
        if (!((filter.adult && adult) || (filter.general && !adult && row[DirAdult] == "No")))
            continue;
        if (!filter.zeroUsers && row[DirUsers] == "0")
            continue;
        found.push_back(row);
    }
    if (found.empty())
        found.emplace_back();
    return found;
}

void sortFound(std::vector<DirRow> &found, DirSort by)
{
    if (found.size() < 2 || found[0][DirUsers].isEmpty())
        return;
    switch (by) {
    case DirSort::Users:
        std::stable_sort(found.begin(), found.end(), [](const DirRow &a, const DirRow &b) {
            return leadingDigits(a[DirUsers]) > leadingDigits(b[DirUsers]);
        });
        return;
    case DirSort::Name:
        std::stable_sort(found.begin(), found.end(),
                         [](const DirRow &a, const DirRow &b) { return a[DirName] < b[DirName]; });
        return;
    case DirSort::Minutes:
        std::stable_sort(found.begin(), found.end(), [](const DirRow &a, const DirRow &b) {
            return leadingDigits(a[DirMinutes]) < leadingDigits(b[DirMinutes]);
        });
        return;
    }
}

QByteArray chatsLabel(std::size_t found, std::size_t all)
{
    return "(" + QByteArray::number(qulonglong(std::max<std::size_t>(found, 1))) + "/"
        + QByteArray::number(qulonglong(std::max<std::size_t>(all, 1))) + ") Chats";
}

QByteArray usersLabel(const std::vector<DirRow> &found)
{
    long long sum = 0;
    for (const DirRow &row : found) {
        if (!row[DirUsers].isEmpty())
            sum += leadingDigits(row[DirUsers]);
    }
    return QByteArray::number(sum) + " Users";
}

QByteArray chatFolderName(QByteArrayView name)
{
    QByteArray out(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        out[i] = keep ? c : '_';
    }
    return out;
}

QByteArray lastUrlSegment(QByteArrayView url)
{
    const qsizetype slash = url.lastIndexOf('/');
    return (slash < 0 ? url : url.sliced(slash + 1)).toByteArray();
}

} // namespace qo::tools
