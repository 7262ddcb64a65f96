// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/wire_line.h"

#include <gtest/gtest.h>

using namespace qo::connection;

namespace {

std::string s(QByteArrayView v) { return v.toByteArray().toStdString(); }

} // namespace

TEST(WireLine, DecodesEveryLineShape)
{
    struct Case {
        QByteArray line;
        bool framed;
        QByteArray sender;
        const char *tag;
        const char *payload;
    };
    const Case cases[] = {
        // header, length "3", three-letter sender: tag at 13..24, payload from 25
        {"[HEADER]3Bob[roomspeach]hello there", true, "Bob", "[ROOMSPEACH]", "hello there"},
        {"*HEADER*3Bob[ROOMSPEACH]", true, "Bob", "[ROOMSPEACH]", ""},
        // the system: length "1" and a blank
        {"[xxxxxx]1 [PING      ]", true, " ", "[PING      ]", ""},
        // a character outside the table: no sender, tag from position 10
        {"[xxxxxx]0[STATUS    ]42", true, "", "[STATUS    ]", "42"},
        {"[xxxxxx]-[STATUS    ]42", true, "", "[STATUS    ]", "42"},
        // short lines: empty or cut fields
        {"[", true, "", "", ""},
        {"[short", true, "", "", ""},
        {"[xxxxxx]", true, "", "", ""},
        {"[xxxxxx]9ab", true, "ab", "", ""},
        {"[xxxxxx]3Bob[ROOM", true, "Bob", "[ROOM", ""},
        // a 100-character sender
        {"[xxxxxx]\x0C" + QByteArray(100, 'n') + "[WHISPER TO]p", true, QByteArray(100, 'n'),
         "[WHISPER TO]", "p"},
        // no bracket: not framed, but the same layout is decoded ("d" at 9 codes 39)
        {"Connected to host", false, " to host", "", ""},
        {"hello", false, "", "", ""},
        {"", false, "", "", ""},
        // payload bytes are kept as they are: no trimming, no case change, high bytes intact
        {"[xxxxxx]1 [debug     ]  Mixed\x01\xE9 ", true, " ", "[DEBUG     ]", "  Mixed\x01\xE9 "},
    };
    for (const Case &c : cases) {
        for (const QByteArray &end : {QByteArray(), QByteArray("\n"), QByteArray("\r\n")}) {
            const QByteArray raw = c.line + end;
            const IncomingLine d = decodeIncomingLine(raw);
            EXPECT_EQ(d.text, QByteArrayView(c.line)) << s(raw);
            EXPECT_EQ(d.framed, c.framed) << s(raw);
            EXPECT_EQ(d.sender, c.sender) << s(raw);
            EXPECT_EQ(d.tag, QByteArrayView(c.tag)) << s(raw);
            EXPECT_EQ(d.payload, QByteArrayView(c.payload)) << s(raw);
        }
    }
}

TEST(WireLine, UpperCasesOnlyAsciiInTheTag)
{
    const IncomingLine d = decodeIncomingLine("[xxxxxx]1 [ab\xE9z 9    ]x");
    EXPECT_EQ(d.tag, QByteArrayView("[AB\xE9Z 9    ]"));
    EXPECT_EQ(d.payload, QByteArrayView("x"));
    EXPECT_TRUE(d.fromSystem());
}

// Full tags are upper-cased a word at a time, shorter ones byte by byte: every byte value at
// every position of both must come out as the one-byte rule says, the other bytes untouched.
TEST(WireLine, TagUpperCasingAgreesWithTheByteRuleForEveryByte)
{
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    for (qsizetype length : {qsizetype(12), qsizetype(11), qsizetype(5)}) {
        for (qsizetype at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                QByteArray text = QByteArray("[a`z{A@Z\xE1\xFAq]").left(length); // letters and their neighbours
                text[at] = char(b);
                QByteArray expected = text;
                for (char &c : expected)
                    c = upper(c);
                ASSERT_EQ(WireTag(text).view(), QByteArrayView(expected)) << "length " << length << " at " << at
                                                                          << " byte " << b;
            }
        }
    }
}

TEST(WireLine, RecognisesTheConnectionBanner)
{
    struct Case { const char *line; bool banner; };
    const Case cases[] = {
        {"CONNECTED TO qo server", true}, {"connected to", true}, {"Connected To\r\n", true},
        {"CONNECTED T", false}, {"CONNECTED-TO x", false}, {" CONNECTED TO", false},
        {"[CONNECTED TO", false}, {"*CONNECTED TO", false},
    };
    for (const Case c : cases)
        EXPECT_EQ(decodeIncomingLine(c.line).connectedBanner, c.banner) << c.line;
}

TEST(WireLine, DecodesTheGreeting)
{
    struct Case { const char *line; bool welcome; const char *name; const char *server; };
    const Case cases[] = {
        {"[WELCOME TO]5AliceQo Central", true, "Alice", "Qo Central"},
        {"[WELCOME TO]5Alice", true, "Alice", ""},
        {"[WELCOME TO]9Al", true, "Al", ""},  // promises more than there is
        {"[WELCOME TO]", true, "", ""},
        {"[WELCOME TO]0Server", true, "", "Server"},
        {"[welcome to]5AliceQo", false, "", ""}, // compared exactly
        {"[WELCOME T", false, "", ""},
    };
    for (const Case c : cases) {
        const IncomingLine d = decodeIncomingLine(c.line);
        EXPECT_EQ(d.welcome, c.welcome) << c.line;
        EXPECT_EQ(d.welcomeName, QByteArrayView(c.name)) << c.line;
        EXPECT_EQ(d.welcomeServer, QByteArrayView(c.server)) << c.line;
    }
    // The greeting also passes the general layout: the blank at 9 codes 89, so the sender runs to
    // the end.
    const IncomingLine d = decodeIncomingLine("[WELCOME TO]5AliceQo Central");
    EXPECT_EQ(d.sender, QByteArrayView("TO]5AliceQo Central"));
    EXPECT_TRUE(d.tag.isEmpty());
}

TEST(WireLine, StripsOnlyTheLineEnd)
{
    EXPECT_EQ(stripLineEnd("a\r\n"), QByteArrayView("a"));
    EXPECT_EQ(stripLineEnd("a\n"), QByteArrayView("a"));
    EXPECT_EQ(stripLineEnd("a\r"), QByteArrayView("a\r")); // a CR alone is not a line end
    EXPECT_EQ(stripLineEnd("a\r\r\n"), QByteArrayView("a\r"));
    EXPECT_EQ(stripLineEnd("\n"), QByteArrayView(""));
}

TEST(WireLine, FramesOutgoingLines)
{
    EXPECT_EQ(bracketTag("PING"), QByteArray("[PING      ]"));
    EXPECT_EQ(bracketTag("BYE"), QByteArray("[BYE       ]"));
    EXPECT_EQ(bracketTag("ROOMSPEACH"), QByteArray("[ROOMSPEACH]"));
    EXPECT_EQ(bracketTag(""), QByteArray("[          ]"));
    EXPECT_FALSE(bracketTag("ROOMSPEACH!").has_value());

    EXPECT_EQ(frameOutgoingLine("[PING      ]", "123"), QByteArray("[PING      ]123\r\n"));
    EXPECT_EQ(frameOutgoingLine("[BYE       ]", ""), QByteArray("[BYE       ]\r\n"));
    EXPECT_EQ(frameOutgoingLine("", "1.0000"), QByteArray("1.0000\r\n")); // untagged sign-on line

    QString error;
    EXPECT_FALSE(frameOutgoingLine("[PING]", "x", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(frameOutgoingLine("[ROOMSPEACH]", "hi\n[BYE       ]", &error).has_value());
    EXPECT_EQ(error, QStringLiteral("line contains a line break"));
    // A CR inside the payload does not end the line at the receiver and passes.
    EXPECT_TRUE(frameOutgoingLine("[ROOMSPEACH]", "a\rb").has_value());
}

TEST(LineBuffer, CutsTheStreamIntoLines)
{
    LineBuffer buffer;
    QByteArray line;
    buffer.append("[a]1 [PING      ]\r\n[b]1 [STA");
    ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
    EXPECT_EQ(line, QByteArray("[a]1 [PING      ]"));
    EXPECT_EQ(buffer.next(&line), LineBuffer::Result::NeedMore);
    buffer.append("TUS    ]\n\n\r\nlast");
    ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
    EXPECT_EQ(line, QByteArray("[b]1 [STATUS    ]"));
    ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
    EXPECT_EQ(line, QByteArray(""));
    ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
    EXPECT_EQ(line, QByteArray(""));
    EXPECT_EQ(buffer.next(&line), LineBuffer::Result::NeedMore);
    EXPECT_EQ(buffer.pending(), 4);
}

TEST(LineBuffer, EnforcesTheLineLimit)
{
    struct Case { QByteArray bytes; LineBuffer::Result result; };
    const QByteArray longest(kMaxLineLength, 'x');
    const Case cases[] = {
        {longest + "\n", LineBuffer::Result::Line},
        {longest + "\r\n", LineBuffer::Result::Line},
        {longest + "\r", LineBuffer::Result::NeedMore}, // its LF may still come
        {longest, LineBuffer::Result::NeedMore},
        {longest + "x\n", LineBuffer::Result::TooLong},
        {longest + "x", LineBuffer::Result::TooLong},   // refused before its LF arrives
        {longest + "\r\r", LineBuffer::Result::TooLong},
        {QByteArray(100000, 'x'), LineBuffer::Result::TooLong},
    };
    for (const Case &c : cases) {
        LineBuffer buffer;
        buffer.append(c.bytes);
        QByteArray line;
        EXPECT_EQ(buffer.next(&line), c.result) << c.bytes.size();
        if (c.result == LineBuffer::Result::Line) {
            EXPECT_EQ(line, longest);
        }
        if (c.result == LineBuffer::Result::TooLong) {
            EXPECT_EQ(buffer.pending(), 0);
        }
    }
    EXPECT_STREQ(kLineTooLongError, "Max line length exceeded.");
}

// The reader takes views into the buffer: each is the line itself, without copying, until the
// buffer is next asked or given bytes; a line cut across two chunks is whole once its LF came.
TEST(LineBuffer, HandsOutViewsIntoTheBuffer)
{
    LineBuffer buffer;
    QByteArrayView line;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        buffer.append("[a]1 [PING      ]\r\n[b]5Alice[ROOMSPEACH]hi");
        ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
        EXPECT_EQ(line, QByteArrayView("[a]1 [PING      ]"));
        EXPECT_EQ(buffer.next(&line), LineBuffer::Result::NeedMore);
        buffer.append(" there\n");
        ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
        EXPECT_EQ(line, QByteArrayView("[b]5Alice[ROOMSPEACH]hi there"));
        EXPECT_EQ(buffer.next(&line), LineBuffer::Result::NeedMore);
        EXPECT_EQ(buffer.pending(), 0);
    }
}

TEST(LineBuffer, StaysBoundedOverManyLines)
{
    LineBuffer buffer;
    QByteArray line;
    for (int i = 0; i < 10000; ++i) {
        buffer.append("[h]1 [PING      ]\r\n[h]1 [ST");
        ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
        buffer.append("ATUS    ]\r\n");
        ASSERT_EQ(buffer.next(&line), LineBuffer::Result::Line);
        ASSERT_EQ(buffer.next(&line), LineBuffer::Result::NeedMore);
    }
    EXPECT_EQ(buffer.pending(), 0);
}
