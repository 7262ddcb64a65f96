// SPDX-License-Identifier: GPL-3.0-or-later
// Server directory records: which records parse, the sort with its collapse, the filter, the
// column sorts, the labels and the folder name.
#include "tools/server_directory.h"

#include <QList>

#include <gtest/gtest.h>

using namespace qo::tools;

namespace {

// Builds directory text in memory and follows it through the parser, the sorts, the filter and the
// labels. A record is nine lines, from the mark to a closing dash, and parsing turns it into a
// DirRow whose fields are read by index. sortAndCollapse and sortFound reorder such rows in place,
// while filterServers returns a new list. The last test covers the folder name and the URL
// segment, which work on plain text.
QByteArray record(const QByteArray &mark, const QByteArray &name, const QByteArray &address, const QByteArray &users,
                  const QByteArray &adult = "no", const QByteArray &minutes = "3")
{
    return mark + "\n" + name + "\n" + address + "\n" + users + "\n" + adult + "\nhttp://p/x.jpg\nhttp://d/x.txt\n"
        + minutes + "\n-\n";
}

// Starts with no rows and a zero count, and drops the count; tests that need it call
// parseDirectory directly.
std::vector<DirRow> parse(const QByteArray &text, bool blockLocal = true)
{
    std::vector<DirRow> rows;
    int n = 0;
    parseDirectory(text, blockLocal, rows, n);
    return rows;
}

QList<QByteArray> names(const std::vector<DirRow> &rows)
{
    QList<QByteArray> out;
    for (const DirRow &r : rows)
        out.append(r[DirName]);
    return out;
}

} // namespace

TEST(ServerDirectory, RecordFields)
{
    const auto rows = parse(record("#", "Alpha", "a.example:8080:8090", "12", "yEs", "7"));
    ASSERT_EQ(rows.size(), 1u);
    const DirRow &r = rows[0];
    EXPECT_EQ(r[DirUsers], "12");
    EXPECT_EQ(r[DirName], "Alpha");
    EXPECT_EQ(r[DirMinutes], "7");
    EXPECT_EQ(r[DirAddress], "qoc://a.example:8080:8090");
    EXPECT_EQ(r[DirPicture], "http://p/x.jpg");
    EXPECT_EQ(r[DirDescription], "http://d/x.txt");
    EXPECT_EQ(r[DirAdult], "Yes");
}

TEST(ServerDirectory, WhichRecordsAreKept)
{
    struct Case {
        const char *what;
        QByteArray mark, name, address;
        bool blockLocal;
        bool kept;
    };
    // An address needs a host and two ports from 1 to 65535, so 0 and 65536 are both dropped. A
    // blank in the host drops the record, yet the proxy marker passes with its blanks.
    const Case cases[] = {
        {"plain", "#", "A", "h:1:2", true, true},
        {"blank in the mark", "# x", "A", "h:1:2", true, false},
        {"11 blanks in the name", "#", "A           B", "h:1:2", true, false},
        {"10 blanks in the name", "#", "A          B", "h:1:2", true, true},
        {"localhost blocked", "#", "A", "localhost:1:2", true, false},
        {"127.0. blocked", "#", "A", "127.0.0.1:1:2", true, false},
        {"192.168. blocked", "#", "A", "192.168.1.4:1:2", true, false},
        {"LOCALHOST stays: the prefix is case-sensitive", "#", "A", "LOCALHOST:1:2", true, true},
        {"local allowed when not blocked", "#", "A", "127.0.0.1:1:2", false, true},
        {"proxy marker", "#", "A", "h<!-- proxy -->:1:2", true, true},
        {"no media port", "#", "A", "h:1", true, false},
        {"port 0", "#", "A", "h:0:2", true, false},
        {"port 65536", "#", "A", "h:1:65536", true, false},
        {"blank in the host", "#", "A", "h x:1:2", true, false},
        {"control in the host", "#", "A", "h\x01:1:2", true, false},
        {"letters in a port", "#", "A", "h:8o:2", true, false},
        {"HTML", "<html>", "<body>", "<p>", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(record(c.mark, c.name, c.address, "1"), c.blockLocal).size(), c.kept ? 1u : 0u) << c.what;
}

TEST(ServerDirectory, EndOfListAndCountsAndLineEnds)
{
    // A mark of blanks ends the list; CR LF and LF both end lines; skipped records count.
    QByteArray text = record("#", "A", "h:1:2", "1") + record("# x", "B", "h:1:2", "1");
    // Runs before the third record is added, so the text mixes both kinds of line end.
    text.replace("\n", "\r\n");
    text += record("#", "C", "h:1:3", "1") + "   \n" + record("#", "D", "h:1:4", "1");
    std::vector<DirRow> rows;
    int n = 0;
    QList<int> progress;
    parseDirectory(text, true, rows, n, [&](int count) { progress.append(count); });
    EXPECT_EQ(names(rows), (QList<QByteArray>{"A", "C"}));
    // A, the skipped B and C are counted; D stands after the line of blanks and is never reached.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    EXPECT_EQ(rows[0][DirAddress], "qoc://h:1:2"); // no CR left

    // A short last record reads empty fields.
    const auto shortRows = parse("#\nE\nh:1:2\n5");
    ASSERT_EQ(shortRows.size(), 1u);
    EXPECT_EQ(shortRows[0][DirUsers], "5");
    EXPECT_EQ(shortRows[0][DirMinutes], "");
    // A missing adult field reads as No, whereas missing minutes stay empty.
    EXPECT_EQ(shortRows[0][DirAdult], "No");
    // Binary and an endless line give nothing.
    EXPECT_TRUE(parse(QByteArray(100000, 'x')).empty());
    // The length is given because the data begins with a zero byte, where a plain literal would
    // end.
    EXPECT_TRUE(parse(QByteArray("\x00\x01\x02\xff\n\n\n", 7)).empty());
}

TEST(ServerDirectory, SortByUsersThenLowerNameAndCollapseRuns)
{
    std::vector<DirRow> rows = parse(record("#", "beta", "b:1:2", "5") + record("#", "Alpha", "a:1:2", "5")
                                     + record("#", "Zed", "z:1:2", "12x") + record("#", "alpha", "a:1:2", "5")
                                     + record("#", "Gamma", "g:1:2", "abc") + record("#", "Same", "s:1:2", "2")
                                     + record("#", "Same", "s:1:2", "4") + record("#", "Mid", "m:1:2", "3"));
    // Before the collapse the order is Zed 12, then Alpha, alpha and beta with 5, Same 4, Mid 3,
    // Same 2 and Gamma 0. Only neighbours are compared, so the sort has to come first.
    sortAndCollapse(rows);
    // 12x reads 12, abc reads 0; Alpha and alpha tie and keep their order, then collapse by
    // address; the two Same entries differ in users, are not neighbours and both stay.
    EXPECT_EQ(names(rows), (QList<QByteArray>{"Zed", "Alpha", "beta", "Same", "Mid", "Same", "Gamma"}));
}

TEST(ServerDirectory, FilterTable)
{
    const std::vector<DirRow> servers = parse(record("#", "Red Room", "a:1:2", "3", "YES")
                                              + record("#", "green hall", "b:1:2", "0", "no")
                                              + record("#", "Blue", "c:1:2", "2", "no"));
    struct Case {
        // After the text come three switches that admit adult servers, other servers and servers
        // without users, in that order.
        DirFilter filter;
        QList<QByteArray> found;
    };
    // When nothing matches, the result is one blank row and not an empty list, as the last case
    // shows.
    const Case cases[] = {
        {{"*", true, true, true}, {"Red Room", "green hall", "Blue"}},
        {{"ROOM", true, true, true}, {"Red Room"}},
        {{"Hall", true, true, true}, {"green hall"}},
        {{"*", false, true, true}, {"green hall", "Blue"}},
        {{"*", true, false, true}, {"Red Room"}},
        {{"*", true, true, false}, {"Red Room", "Blue"}},
        {{"nothing", true, true, true}, {""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(filterServers(servers, c.filter)), c.found) << c.filter.find.constData();
    // The blank row is counted like a found one, hence 1 of 3.
    EXPECT_EQ(chatsLabel(filterServers(servers, {"nothing", true, true, true}).size(), servers.size()), "(1/3) Chats");
    // The default filter lets all three rows through: 3 + 0 + 2 users.
    EXPECT_EQ(usersLabel(filterServers(servers, {})), "5 Users");
    EXPECT_EQ(usersLabel({DirRow{}}), "0 Users");
}

TEST(ServerDirectory, ColumnSorts)
{
    std::vector<DirRow> found = parse(record("#", "b", "b:1:2", "1", "no", "30") + record("#", "B", "c:1:2", "9", "no", "4")
                                      + record("#", "a", "a:1:2", "1", "no", "10"));
    sortFound(found, DirSort::Name); // ordinal: capitals first
    EXPECT_EQ(names(found), (QList<QByteArray>{"B", "a", "b"}));
    // Minutes are compared as numbers, lowest first: 4, 10, 30. As text, 10 would come before 4.
    sortFound(found, DirSort::Minutes);
    EXPECT_EQ(names(found), (QList<QByteArray>{"B", "a", "b"}));
    // Users go highest first. The rows a and b both have 1 and stay as the minutes sort left them,
    // not as they were parsed.
    sortFound(found, DirSort::Users); // equal users keep the order they had
    EXPECT_EQ(names(found), (QList<QByteArray>{"B", "a", "b"}));
    // The blank row of an empty search has no number to read and must survive a sort.
    std::vector<DirRow> empty{DirRow{}};
    sortFound(empty, DirSort::Users);
    EXPECT_EQ(empty.size(), 1u);
}

TEST(ServerDirectory, FolderAndSegment)
{
    // Each byte that is not a letter or digit becomes one underscore: here the blank, the hyphen
    // and the exclamation mark.
    EXPECT_EQ(chatFolderName("Zi Dirivazuvi-2!"), "Zi_Dirivazuvi_2_");
    EXPECT_EQ(chatFolderName("caf\xe9"), "caf_");
    EXPECT_EQ(lastUrlSegment("http://h/a/b.jpg"), "b.jpg");
    // Without a slash the whole text comes back.
    EXPECT_EQ(lastUrlSegment("nohost"), "nohost");
}
