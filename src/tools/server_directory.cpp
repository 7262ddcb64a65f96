// SPDX-License-Identifier: GPL-3.0-or-later
// Server directory records: parse, sort and collapse, filter, column sorts and labels.
#include "tools/server_directory.h"

#include "common/numbers.h"

#include <algorithm>

namespace qo::tools {

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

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

bool lessLowerName(const QByteArray &a, const QByteArray &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    });
}

} // namespace

bool isServerAddress(QByteArrayView line)
{
    QByteArray unmarked;
    QByteArrayView plain = line;
    if (const qsizetype marker = line.indexOf(kDirProxyMarker); marker >= 0) {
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
        const bool skip = line[0].contains(' ') || line[1].contains("           ") || !isServerAddress(address)
            || (blockLocal && local);
        if (!skip) {
            DirRow row;
            row[DirUsers] = line[3].toByteArray();
            row[DirName] = line[1].toByteArray();
            row[DirMinutes] = line[7].toByteArray();
            row[DirAddress] = "qoc://" + address.toByteArray();
            row[DirPicture] = line[5].toByteArray();
            row[DirDescription] = line[6].toByteArray();
            row[DirAdult] = upper(line[4]) == "YES" ? "Yes" : "No";
            rows.push_back(std::move(row));
        }
        if (progress)
            progress(recordCount);
    }
}

void sortAndCollapse(std::vector<DirRow> &rows)
{
    std::vector<std::pair<int, std::size_t>> keys; // users once per row, not per comparison
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(leadingDigits(rows[i][DirUsers]), i);
    std::stable_sort(keys.begin(), keys.end(), [&rows](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return lessLowerName(rows[a.second][DirName], rows[b.second][DirName]);
    });
    std::vector<DirRow> sorted;
    sorted.reserve(rows.size());
    for (const auto &key : keys) {
        DirRow &row = rows[key.second];
        if (!sorted.empty() && sorted.back()[DirAddress] == row[DirAddress])
            continue;
        sorted.push_back(std::move(row));
    }
    rows = std::move(sorted);
}

std::vector<DirRow> filterServers(const std::vector<DirRow> &servers, const DirFilter &filter)
{
    std::vector<DirRow> found;
    const bool all = filter.find == "*";
    const QByteArray find = upper(filter.find);
    for (const DirRow &row : servers) {
        if (!all && !upper(row[DirName]).contains(find))
            continue;
        const bool adult = row[DirAdult] == "Yes";
        if (!((filter.adult && adult) || (filter.general && row[DirAdult] == "No")))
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
