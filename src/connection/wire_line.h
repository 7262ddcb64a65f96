// SPDX-License-Identifier: GPL-3.0-or-later
// Framing of protocol lines: decoding what the server sends, framing what the client sends, and
// cutting the input stream into lines under the line-length limit.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace qo::connection {

// Longest line the reader accepts, without its CR LF.
inline constexpr qsizetype kMaxLineLength = 32767;
// The read error of a longer line; the reader reports it and drops the connection.
inline constexpr char kLineTooLongError[] = "Max line length exceeded.";

// A bracketed tag is 12 characters: "[" + name padded with blanks to 10 + "]".
inline constexpr qsizetype kTagLength = 12;
inline constexpr qsizetype kTagNameLength = 10;

// An incoming tag as the dispatcher compares it: the (up to) 12 characters after the sender, with
// ASCII letters upper-cased (never by locale). Held by value so that decoding allocates nothing.
class WireTag {
public:
    WireTag() = default;
    explicit WireTag(QByteArrayView text);

    QByteArrayView view() const { return QByteArrayView(m_chars.data(), m_size); }
    bool isEmpty() const { return m_size == 0; }
    // Handlers may empty the tag for the tests that follow.
    void clear() { m_size = 0; }

    friend bool operator==(const WireTag &tag, QByteArrayView text) { return tag.view() == text; }

private:
    std::array<char, kTagLength> m_chars{};
    std::uint8_t m_size = 0;
};

// One incoming line, decoded. Every view points into the line given to decodeIncomingLine, which
// must outlive it. Positions below are 1-based, as the protocol counts them.
struct IncomingLine {
    QByteArrayView text;          // the line without LF and the CR before it
    bool framed = false;          // position 1 is "[" or "*"
    bool connectedBanner = false; // not framed, and positions 1..12 upper-cased are "CONNECTED TO"

    // The greeting: positions 1..12 are exactly "[WELCOME TO]", 13 is a length character m,
    // 14..13+m my name as the server knows it, the rest the server's name.
    bool welcome = false;
    QByteArrayView welcomeName;
    QByteArrayView welcomeServer;

    // The general layout, decoded for every line (the reader and the dispatcher both use it):
    // 9 is a length character n, 10..9+n the sender, 10+n..21+n the tag, 22+n.. the payload.
    // Fields past the end of a short line are empty or cut short.
    QByteArrayView sender;
    WireTag tag;
    QByteArrayView payload;

    // A sender of one blank is the server itself.
    bool fromSystem() const { return sender == QByteArrayView(" "); }
};

// Removes a final LF and a CR directly before it; a line without them is returned as it is.
QByteArrayView stripLineEnd(QByteArrayView line);

// Decodes any byte sequence without reading out of bounds. A final CR LF (or LF) is ignored.
IncomingLine decodeIncomingLine(QByteArrayView line);

// "[PING      ]" from "PING"; nullopt for a name longer than 10 characters.
std::optional<QByteArray> bracketTag(QByteArrayView name);

// The whole outgoing line, tag + payload + CR LF, in one buffer for one write. nullopt when the
// tag is neither empty nor 12 characters, or when tag or payload holds an LF, which would split
// the line in two at the receiver.
std::optional<QByteArray> frameOutgoingLine(QByteArrayView tag, QByteArrayView payload,
                                            QString *error = nullptr);

// Cuts the byte stream of a connection into lines, ended by LF. Bytes are appended as they arrive;
// complete lines are taken from the front.
class LineBuffer {
public:
    enum class Result {
        Line,     // *line holds the next line, without LF and a CR before it
        NeedMore, // no complete line yet
        TooLong,  // a line exceeds kMaxLineLength; the buffer is emptied
    };

    void append(QByteArrayView bytes);
    // The line as a view into the buffer, valid until the next append, next or clear: a reader
    // hands it on and copies only what it keeps.
    Result next(QByteArrayView *line);
    // The line as a copy of its own.
    Result next(QByteArray *line);
    qsizetype pending() const { return m_data.size() - m_start; }
    void clear();

private:
    QByteArray m_data;
    qsizetype m_start = 0; // bytes before it were taken already
};

} // namespace qo::connection
