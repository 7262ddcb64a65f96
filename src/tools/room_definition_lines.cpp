// SPDX-License-Identifier: GPL-3.0-or-later
// Building the room definition lines.
#include "tools/room_definition_lines.h"

#include "common/record_bytes.h"

#include <charconv>

namespace qo::tools {

namespace {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateCoord;
using connection::StateWord;
using connection::RoomFlag;
using connection::WebCoord;

// Turns one room record into the tagged text lines of a room definition, and can name the first
// text that such lines cannot carry. The body builders append values through two small helpers
// that end each one with "|", and part() puts the UID in front and compares the body with a
// template of an empty part to decide whether the line needs sending. Nothing is escaped on the
// way and definitionLines() checks no text itself, so definitionRefusal() has to be asked about
// the same record first. Builder and template must agree byte for byte; a change to one needs the
// same change in the other.
void field(QByteArray &out, QByteArrayView text)
{
    out += text;
    out += '|';
}

// 71 lines of up to 2,026 numbers each: digits straight into the line, no temporary text.
void number(QByteArray &out, int v)
{
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
    // and its error code is not looked at. The limit passed to to_chars leaves one byte free for
    // the "|".
    char buf[16];
    char *end = std::to_chars(buf, buf + sizeof buf - 1, v).ptr;
    *end++ = '|';
    out.append(buf, end - buf);
}

QByteArray repeated(QByteArrayView group, int times)
{
    QByteArray out;
    out.reserve(group.size() * times);
    for (int i = 0; i < times; ++i)
        out += group;
    return out;
}

const QByteArray &emptyAvs()
{
    // 16 AVs of 16 props give 256 bare bars, and the closing 0 is the number avPart() ends with. A
    // part without a single prop ID but with a count of 3 therefore differs and is sent.
    static const QByteArray t = repeated("|", 256) + '0';
    return t;
}
const QByteArray &emptyTable()
{
    static const QByteArray t = repeated("|", 64);
    return t;
}
const QByteArray &emptyLabels()
{
    // One empty label: no text, not visible, then nine zeros for URL, X, Y, Z, size and the four
    // colour bytes. A label that has only a colour set already makes the part differ.
    static const QByteArray t = repeated("|N|0|0|0|0|0|0|0|0|0|", 64);
    return t;
}
const QByteArray &emptySpot()
{
    // After the "N" for DontMove come 14 numbers (4 of the rectangle, 9 bytes, the spot word) and
    // 10 for each of the 201 states, 2,024 in all. If spotBody() wrote one more or one fewer, no
    // empty spot would match and all of them would be sent.
    static const QByteArray t = "N|" + repeated("0|", 14 + 201 * 10);
    return t;
}

// Writes the UID itself, unlike the other bodies, so definitionLines() adds this line without
// going through part().
QByteArray head(const RoomRec &r)
{
    QByteArray out;
    field(out, r.uid());
    field(out, r.image());
    number(out, r.number());
    field(out, r.movie());
    number(out, r.movieX());
    number(out, r.movieY());
    number(out, r.landingX());
    number(out, r.landingY());
    number(out, r.landingZ());
    number(out, r.accessLevel());
    number(out, r.maxOccupants());
    for (int w = 1; w <= connection::kWebSpotCount; ++w) {
        field(out, r.webUrl(w));
        for (WebCoord c : {WebCoord::X, WebCoord::Y, WebCoord::W, WebCoord::H})
            number(out, r.webCoord(w, c));
    }
    // Record order of the flag bytes, the carried eighth among them.
    for (int f = 0; f < 12; ++f)
        out += r.flagByte(RoomFlag(f)) ? 'Y' : 'N';
    // The twelve letters carry no bars, not even after the last, so the script follows them
    // directly: with only the first flag set and the script "abc" the line reads
    // "YNNNNNNNNNNNabc|". A reader has to count twelve characters.
    field(out, r.script());
    field(out, r.owner());
    field(out, r.ownerPassword());
    field(out, r.userPassword());
    field(out, r.enterSound());
    out += r.name();
    return out;
}

// Covers sixteen AVs from `firstAv`, so the callers pass 1 and 17 to split the 32 slots over two
// lines.
QByteArray avPart(const RoomRec &r, int firstAv, int last)
{
    QByteArray out;
    // Room for 256 fields of 17 bytes with their bars, and 8 for the closing number; longer IDs
    // only cost a reallocation.
    out.reserve(256 * 17 + 8);
    for (int av = firstAv; av < firstAv + 16; ++av)
        for (int p = 1; p <= connection::kRoomAvProps; ++p)
            field(out, r.roomAvPropId(av, p));
    // Written without a bar, as in emptyAvs(); number() would add one and the template would never
    // match.
    out += QByteArray::number(last);
    return out;
}

// The getter takes an index from 1, so one loop serves the URLs, pictures and media names, which
// share the table size and the empty template.
template <typename Get>
QByteArray tablePart(Get get)
{
    QByteArray out;
    for (int i = 1; i <= connection::kRoomTableSize; ++i)
        field(out, get(i));
    return out;
}

QByteArray labelPart(const RoomRec &r)
{
    using connection::LabelByte;
    QByteArray out;
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        field(out, r.labelText(i));
        field(out, r.labelByte(i, LabelByte::Visible) ? "Y" : "N");
        number(out, r.labelByte(i, LabelByte::Url));
        // Label coordinates go out as unsigned 16-bit numbers, so -1 becomes 65535. The editor's
        // field table reads the same two arrays as unsigned; spot coordinates stay signed.
        number(out, static_cast<std::uint16_t>(r.labelX(i)));
        number(out, static_cast<std::uint16_t>(r.labelY(i)));
        for (LabelByte b : {LabelByte::Z, LabelByte::Size, LabelByte::R, LabelByte::G, LabelByte::B, LabelByte::A})
            number(out, r.labelByte(i, b));
    }
    return out;
}

QByteArray spotBody(const RoomRec &r, int s)
{
    QByteArray out;
    out.reserve(emptySpot().size() * 2);
    field(out, r.spotByte(s, SpotByte::DontMove) ? "Y" : "N");
    const connection::SpotRect rect = r.spotRect(s);
    for (int v : {int(rect.x), int(rect.y), int(rect.w), int(rect.h)})
        number(out, v);
    for (SpotByte b : {SpotByte::DefaultState, SpotByte::State, SpotByte::Target, SpotByte::Kind, SpotByte::ClickAv,
                       SpotByte::Unnamed13, SpotByte::TargetValue, SpotByte::Z, SpotByte::UrlTarget})
        number(out, r.spotByte(s, b));
    number(out, r.spotWord(s));
    // The state arrays read in place (offsets: connection/room_record.h).
    const char *b = r.bytes().constData() + connection::kSpotsOffset + qsizetype(s - 1) * connection::kSpotRecSize;
    // Each property is an array over all states, not a record per state: words step by 2 bytes and
    // single bytes by 1, so state 3 is at +6 in the Target array and at +3 in the Url array.
    for (int st = 0; st <= connection::kMaxState; ++st) {
        number(out, rec::u16(b, int(StateWord::Target) + 2 * st));
        number(out, rec::u8(b, int(StateByte::Url) + st));
        number(out, rec::u8(b, int(StateByte::Value) + st));
        number(out, rec::u16(b, int(StateWord::Delay) + 2 * st));
        number(out, rec::u8(b, int(StateByte::Media) + st));
        number(out, rec::u8(b, int(StateByte::Image) + st));
        number(out, rec::u8(b, int(StateByte::Av) + st));
        number(out, rec::i16(b, int(StateCoord::ImageX) + 2 * st));
        number(out, rec::i16(b, int(StateCoord::ImageY) + 2 * st));
        number(out, rec::i16(b, int(StateCoord::ImageZ) + 2 * st));
    }
    return out;
}

// The comparison leaves the UID out, so an empty part is recognised whichever room it belongs to.
// The line is returned in full even then, only marked as not to be sent.
DefinitionLine part(const char *tag, const QByteArray &uid, const QByteArray &body, const QByteArray &empty)
{
    return {tag, uid + '|' + body, body != empty};
}

// The first character of `text` that the lines cannot carry; `pipeAllowed` for the name.
bool breaksLine(QByteArrayView text, bool pipeAllowed)
{
    // The loop runs over the length of the view and not up to a terminator, which is what lets it
    // find a NUL in the middle of a text.
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0' || (c == '|' && !pipeAllowed))
            return true;
    return false;
}

} // namespace

// The list has the same length for every room, 1 + 6 + 64 = 71, because unsent lines stay in it; a
// sender has to look at `send`.
std::vector<DefinitionLine> definitionLines(const RoomRec &r)
{
    std::vector<DefinitionLine> lines;
    lines.reserve(kDefinitionLines);
    const QByteArray uid = r.uid();
    lines.push_back({"[RMUL START]", head(r), true});
    lines.push_back(part("[RMULBIT001]", uid, avPart(r, 1, r.avCount()), emptyAvs()));
    lines.push_back(part("[RMULBIT002]", uid, avPart(r, 17, r.arrivalAv()), emptyAvs()));
    lines.push_back(part("[RMULBIT003]", uid, tablePart([&r](int i) { return r.url(i); }), emptyTable()));
    lines.push_back(part("[RMULBIT004]", uid, labelPart(r), emptyLabels()));
    lines.push_back(part("[RMULBIT005]", uid, tablePart([&r](int i) { return r.imageName(i); }), emptyTable()));
    lines.push_back(part("[RMULBIT006]", uid, tablePart([&r](int i) { return r.mediaName(i); }), emptyTable()));
    // Spot numbers are shifted by 10, so the tags run from [RMULBIT011] to [RMULBIT074] and keep
    // their 12 characters. The tag text is a temporary that lives until the end of the statement,
    // long enough for part() to copy it into the line's own QByteArray.
    for (int s = 1; s <= connection::kSpotCount; ++s)
        lines.push_back(part(QByteArray("[RMULBIT0" + QByteArray::number(s + 10) + "]").constData(), uid,
                             spotBody(r, s), emptySpot()));
    return lines;
}

// Stops at the first hit, so the message names one text even when several are bad. The tables are
// walked entry by entry: label 1 is reported before URL 2.
std::optional<QString> definitionRefusal(const RoomRec &r)
{
    struct Text {
        const char *field;
        QByteArray value;
        bool pipeAllowed;
    };
    const Text room[] = {
        {"Name", r.name(), true},          {"Owner", r.owner(), false},
        {"Owner password", r.ownerPassword(), false}, {"User password", r.userPassword(), false},
        {"Sound", r.enterSound(), false},  {"Room image", r.image(), false},
        {"Movie", r.movie(), false},       {"Script", r.script(), false},
    };
    const auto refused = [](const QString &what) {
        return QStringLiteral("Room not saved: %1 holds \"|\", a line break or a NUL, which the room definition "
                              "cannot carry.")
            .arg(what);
    };
    for (const Text &t : room)
        if (breaksLine(t.value, t.pipeAllowed))
            return refused(QStringLiteral("the %1").arg(QString::fromLatin1(t.field)));
    for (int w = 1; w <= connection::kWebSpotCount; ++w)
        if (breaksLine(r.webUrl(w), false))
            return refused(QStringLiteral("the URL of web spot %1").arg(w));
    for (int i = 1; i <= connection::kRoomTableSize; ++i) {
        if (breaksLine(r.url(i), false))
            return refused(QStringLiteral("URL %1").arg(i));
        if (breaksLine(r.labelText(i), false))
            return refused(QStringLiteral("the text of label %1").arg(i));
        if (breaksLine(r.imageName(i), false))
            return refused(QStringLiteral("picture %1").arg(i));
        if (breaksLine(r.mediaName(i), false))
            return refused(QStringLiteral("media entry %1").arg(i));
    }
    for (int av = 1; av <= connection::kRoomAvCount; ++av)
        for (int p = 1; p <= connection::kRoomAvProps; ++p)
            if (breaksLine(r.roomAvPropId(av, p), false))
                return refused(QStringLiteral("prop %1 of room AV %2").arg(p).arg(av));
    return std::nullopt;
}

} // namespace qo::tools
