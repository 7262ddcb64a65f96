// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/setup_assets.h"

#include "avatars/prop_set_file.h"
#include "common/atomic_file.h"
#include "shell/default_av.h"
#include "shell/favourites_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Makes each starting asset in memory from constant tables or drawing code and returns it as a
// value; nothing here writes to disk. The table kRows feeds both defaultProp, which puts a row's
// ID and anchors on a picture, and defaultAvMacros, which refers to props by the same IDs, so the
// two agree as long as both read that table. chimeMidi turns note tables into MIDI chunks through
// the small byte writers before it. The notices come from a compiled-in Qt resource, which
// setupNoticeLines registers before opening it.
static void initSetupNotices()
{
    // Q_INIT_RESOURCE declares a function at global scope, so it cannot be used inside a
    // namespace; hence this wrapper ahead of qo::tools.
    Q_INIT_RESOURCE(setup_notices);
}

namespace qo::tools {

namespace {

using avatars::Anchor;
using avatars::PropRec;

// Entry k - 1 belongs to prop k. The columns follow DefaultPropRow: the first row has its name at
// y 188, talk at (116, 127), think at (134, 46) and sticky at (8, 207). Values must stay within
// 0..255, because setRow narrows them to a byte.
constexpr std::array<DefaultPropRow, kDefaultPropCount> kRows{{
    {"20000000000000001", 188, 116, 127, 134, 46, 8, 207},
    {"20000000000000002", 174, 117, 136, 166, 33, 17, 187},
    {"20000000000000003", 146, 116, 90, 132, 20, 10, 193},
    {"20000000000000004", 158, 112, 86, 116, 19, 15, 201},
    {"20000000000000005", 158, 77, 73, 144, 13, 15, 201},
    {"20000000000000006", 158, 133, 41, 144, 7, 15, 201},
    {"20000000000000007", 171, 113, 102, 134, 56, 15, 201},
    {"20000000000000008", 190, 119, 41, 123, 3, 40, 180},
    {"20000000000000009", 171, 119, 123, 154, 46, 15, 201},
    {"20000000000000010", 115, 127, 26, 133, 4, 22, 169},
    {"20000000000000011", 185, 94, 92, 108, 22, 6, 176},
    {"20000000000000012", 190, 90, 47, 108, 9, 40, 180},
}};

// The ground of a prop picture: green under alpha 0, the empty pixel of the records.
constexpr QRgb kGround = 0x0000FF00u;

// headRadius and bodyWidth are both radii: a bodyWidth of 52 draws a shirt about 104 pixels
// across, and the outline adds 2 on each side.
struct FigureStyle {
    QRgb shirt;
    QRgb hair;
    int headRadius;
    int bodyWidth;
};

// Eleven figures that differ in shirt, hair and build.
constexpr std::array<FigureStyle, 11> kFigures{{
    {0xFFC03030u, 0xFF402010u, 34, 52}, {0xFF3080C0u, 0xFF202020u, 30, 60}, {0xFF30A050u, 0xFFA06020u, 36, 48},
    {0xFFE0A020u, 0xFF101010u, 32, 56}, {0xFF8040C0u, 0xFFE0C060u, 34, 50}, {0xFF20A0A0u, 0xFF603010u, 28, 62},
    {0xFFE06090u, 0xFF302020u, 38, 46}, {0xFF606060u, 0xFFC0C0C0u, 33, 58}, {0xFF2040A0u, 0xFF804020u, 31, 54},
    {0xFFA05020u, 0xFF202040u, 35, 52}, {0xFF80C040u, 0xFF502810u, 30, 50},
}};

// Divides the offsets by the radii and tests against the unit circle, edge included: with cx 112
// and rx 52, x = 164 on the centre row still counts. Neither radius may be zero. The cast to
// double comes before the division, which would otherwise truncate.
bool inEllipse(int x, int y, int cx, int cy, int rx, int ry)
{
    const double dx = double(x - cx) / rx;
    const double dy = double(y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Decides each pixel by a run of tests in which a later match overwrites an earlier one, so their
// order is the stacking order: body, head, eyes, mouth, and last the cleared bottom rows.
QImage drawnFigure(const FigureStyle &style)
{
    QImage img(avatars::kPropSide, avatars::kPropSide, QImage::Format_ARGB32);
    constexpr QRgb skin = 0xFFF0C8A0u;
    constexpr QRgb outline = 0xFF282830u;
    const int headX = 112, headY = 66, bodyY = 164;
    for (int y = 0; y < avatars::kPropSide; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < avatars::kPropSide; ++x) {
            QRgb c = kGround;
            if (inEllipse(x, y, headX, bodyY, style.bodyWidth + 2, 58))
                c = outline;
            // Each fill is 2 pixels smaller in radius than the outline ellipse before it, which
            // leaves a ring of outline showing.
            if (inEllipse(x, y, headX, bodyY, style.bodyWidth, 56))
                c = style.shirt;
            if (inEllipse(x, y, headX, headY, style.headRadius + 2, style.headRadius + 2))
                c = outline;
            // Hair covers the top of the head: with radius 34 the limit is 66 - 11 = 55, so rows
            // before 55 are hair and the rest skin.
            if (inEllipse(x, y, headX, headY, style.headRadius, style.headRadius))
                c = y < headY - style.headRadius / 3 ? style.hair : skin;
            if (inEllipse(x, y, headX - 11, headY + 2, 4, 5) || inEllipse(x, y, headX + 11, headY + 2, 4, 5))
                c = outline;
            if (y == headY + 16 && std::abs(x - headX) < 10)
                c = outline;
            // The outline ellipse reaches y = 164 + 58 = 222, where only x = 112 passes the test;
            // this clears that stray pixel.
            if (y >= 222)
                c = kGround; // the body stops above the last rows
            line[x] = c;
        }
    }
    return img;
}

void setRow(PropRec &rec, const DefaultPropRow &row)
{
    rec.setId(row.id);
    rec.setAnchor(Anchor::NameY, std::uint8_t(row.nameY));
    rec.setAnchor(Anchor::TalkX, std::uint8_t(row.talkX));
    rec.setAnchor(Anchor::TalkY, std::uint8_t(row.talkY));
    rec.setAnchor(Anchor::ThinkX, std::uint8_t(row.thinkX));
    rec.setAnchor(Anchor::ThinkY, std::uint8_t(row.thinkY));
    rec.setAnchor(Anchor::StickyX, std::uint8_t(row.stickyX));
    rec.setAnchor(Anchor::StickyY, std::uint8_t(row.stickyY));
}

// Writes a MIDI variable-length quantity: seven bits a byte, highest group first, with the top bit
// set on each byte but the last. Groups are taken from the low end and so prepended: 240 gives 70,
// then 81 before it, stored as 81 70. Zero still gives one byte, 00.
void appendVlq(QByteArray &out, quint32 v)
{
    QByteArray bytes;
    bytes.prepend(char(v & 0x7F));
    while ((v >>= 7) != 0)
        bytes.prepend(char(0x80 | (v & 0x7F)));
    out += bytes;
}

// MIDI lengths are big-endian whatever the host's order; each cast keeps the low eight bits of the
// shifted value.
void appendBe32(QByteArray &out, quint32 v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// The length counts the body alone, not the eight bytes of tag and length. The tag must have at
// least four characters, since exactly four are copied.
QByteArray chunk(const char *tag, const QByteArray &body)
{
    QByteArray out(tag, 4);
    appendBe32(out, quint32(body.size()));
    return out + body;
}

struct Note {
    int pitch;
    int ticks;
};

// The initializer_list does not own its notes; a copied Chime refers to the same array as the
// original.
struct Chime {
    const char *name;
    int program;
    std::initializer_list<Note> notes;
};

// 120 ticks a quarter note: 60 an eighth, 240 a half.
const std::array<Chime, 8> &chimes()
{
    static const std::array<Chime, 8> table{{
        {"Exit.mid", 11, {{76, 60}, {69, 120}}},
        {"Enter.mid", 11, {{69, 60}, {76, 120}}},
        {"ChangeRm.mid", 8, {{60, 60}, {64, 60}, {67, 60}, {72, 60}, {76, 60}, {79, 60}, {84, 240}}},
        {"LeftRoom.mid", 8, {{79, 60}, {76, 60}, {72, 60}, {67, 240}}},
        {"EnterRm.mid", 8, {{67, 60}, {72, 60}, {79, 240}}},
        {"BuddyIn.mid", 9, {{72, 60}, {79, 180}}},
        {"BuddyOut.mid", 9, {{79, 60}, {72, 180}}},
        {"BuddyInOut.mid", 9, {{72, 60}, {79, 60}, {72, 180}}},
    }};
    return table;
}

} // namespace

const std::array<DefaultPropRow, kDefaultPropCount> &defaultPropRows()
{
    return kRows;
}

// The built-in AV and the eleven figures make up the twelve pictures, so k = 2 takes figure 0 and
// k = 12 figure 10. A k outside the range gives the nearest end instead of reading past the table.
QImage defaultPropPicture(int k)
{
    if (k <= 1)
        return shell::builtInAvPicture();
    return drawnFigure(kFigures[std::size_t(std::min(k, kDefaultPropCount) - 2)]);
}

// Every prop starts as the record built for picture 1, so the fields not replaced below are shared
// by the whole set.
PropRec defaultProp(int k)
{
    k = std::clamp(k, 1, kDefaultPropCount);
    PropRec rec = shell::buildDefaultAvProp(defaultPropPicture(1), 0, {});
    if (k > 1) {
        const QImage img = defaultPropPicture(k);
        // Replaces all the pixels, the alpha-0 ground included, so nothing of picture 1 stays
        // behind.
        for (int y = 0; y < avatars::kPropSide; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < avatars::kPropSide; ++x) {
                const QRgb c = line[x];
                rec.setPixel(x, y, {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)),
                                    std::uint8_t(qAlpha(c))});
            }
        }
    }
    // Comes after the build so that the row's ID and anchors replace those the builder set.
    setRow(rec, kRows[std::size_t(k - 1)]);
    return rec;
}

// Macro i takes its ID from row i - 1, so there may be no more macros than rows in kRows.
avatars::AvMacros defaultAvMacros()
{
    avatars::AvMacros macros;
    for (int i = 1; i <= avatars::kAvMacroCount; ++i) {
        avatars::AvMacroRec m;
        m.setPropId(1, kRows[std::size_t(i - 1)].id);
        m.setPropCount(1);
        macros[std::size_t(i - 1)] = m;
    }
    return macros;
}

// The name must match a table entry exactly, case included.
QByteArray chimeMidi(const QString &name)
{
    for (const Chime &c : chimes()) {
        if (name != QLatin1String(c.name))
            continue;
        QByteArray header;
        header += char(0);
        header += char(1); // format 1
        header += char(0);
        header += char(2); // two tracks
        header += char(0);
        header += char(120); // ticks per quarter note
        QByteArray tempo;
        appendVlq(tempo, 0);
        // 0x07A120 is 500,000. With 120 ticks a quarter, a tick lasts 1/240 second, so the 600
        // ticks of ChangeRm.mid play for 2.5 seconds.
        tempo += QByteArray::fromHex("ff510307a120"); // 500,000 us a quarter: 120 a minute
        appendVlq(tempo, 0);
        tempo += QByteArray::fromHex("ff2f00");
        QByteArray notes;
        appendVlq(notes, 0);
        // Selects the instrument on the first channel ahead of any note; a program change carries
        // one data byte.
        notes += char(0xC0);
        notes += char(c.program);
        // Notes follow one another without gap or overlap, because the whole duration is the delta
        // time before note-off. Exit.mid sounds 76 from tick 0 to 60 and 69 from 60 to 180.
        for (const Note &n : c.notes) {
            appendVlq(notes, 0);
            notes += char(0x90);
            notes += char(n.pitch);
            notes += char(100);
            appendVlq(notes, quint32(n.ticks));
            notes += char(0x80);
            notes += char(n.pitch);
            notes += char(0);
        }
        // Each track has to close with an end-of-track event, which needs a delta time of its own.
        appendVlq(notes, 0);
        notes += QByteArray::fromHex("ff2f00");
        return chunk("MThd", header) + chunk("MTrk", tempo) + chunk("MTrk", notes);
    }
    return {};
}

QByteArray defaultRoomJpeg()
{
    constexpr int w = 1014, h = 694, floorTop = 440;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient wall(0, 0, 0, floorTop);
    wall.setColorAt(0, QColor(70, 90, 140));
    wall.setColorAt(1, QColor(150, 170, 210));
    p.fillRect(0, 0, w, floorTop, wall);
    QLinearGradient floor(0, floorTop, 0, h);
    floor.setColorAt(0, QColor(120, 90, 60));
    floor.setColorAt(1, QColor(70, 50, 30));
    p.fillRect(0, floorTop, w, h - floorTop, floor);
    p.setPen(QPen(QColor(60, 40, 25), 2));
    // Floor lines narrow towards the centre, x = 507, to suggest depth: the one ending at x = -400
    // starts at about 99 on the wall. Running 400 past both sides lets lines enter through the
    // picture's edges.
    for (int x = -400; x < w + 400; x += 90)
        p.drawLine(QPointF(w / 2.0 + (x - w / 2.0) * 0.45, floorTop), QPointF(x, h));
    p.setPen(QPen(QColor(40, 50, 80), 6));
    p.setBrush(QColor(190, 220, 250));
    p.drawRect(120, 90, 220, 180);
    p.drawRect(674, 90, 220, 180);
    p.drawLine(230, 90, 230, 270);
    p.drawLine(784, 90, 784, 270);
    // Centred on 507 and ending at 180 + 260 = 440, which is floorTop; a change to floorTop has to
    // move this too.
    p.setBrush(QColor(110, 60, 50));
    p.drawRect(437, 180, 140, 260);
    // Ends painting before the image is read for encoding.
    p.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    // A progressive scan would break the header's promise of a baseline JPEG.
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    writer.write(img);
    return buffer.data();
}

QByteArray installedFavourites(QByteArrayView userName)
{
    shell::ServerFavorite rec;
    rec.setUserName(userName); // cut to 40
    rec.setBackColorName("clBlack");
    rec.setFontColorName("clYellow");
    rec.setServer(shell::kDefaultServerHost);
    rec.setChatName(shell::kDefaultChatName);
    rec.setChatPort(kInstalledChatPort);
    rec.setMediaServerPort(kInstalledMediaPort);
    return rec.bytes();
}

// Gives an empty list, with no error reported, when the resource cannot be opened.
QList<QByteArray> setupNoticeLines()
{
    initSetupNotices();
    QFile f(QStringLiteral(":/setup/notices.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return files::splitLines(f.readAll());
}

} // namespace qo::tools
