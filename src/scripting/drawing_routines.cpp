// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing routines (room scripts only): this client's copy of the room's pictures, image 0 the
// background and 1..64 the room's pictures. Nothing is sent; each routine ends with a redraw.
// The pictures' rules (bounds, blends, tiles) are the room's; these rows read the scripts' lists.
#include "scripting/entry_lists.h"
#include "scripting/routine_adapter.h"

#include <algorithm>
#include <optional>

namespace qo::scripting {

namespace {

using Points = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Byte parameters keep their low byte, as a Byte variable would.
Rgba rgba(int r, int g, int b, int a) { return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)}; }

// Blanks around the number are accepted, so " 12 " reads as 12. An empty field, "1x" or a value
// beyond 64 bits gives nothing, which lets callers skip the entry instead of drawing at 0.
std::optional<qint64> number(const QByteArray &field)
{
    bool ok = false;
    const qint64 v = field.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Clamps where a plain cast would wrap: 5000000000 becomes 2147483647, not 705032704, so a far
// coordinate stays far away.
int toInt(qint64 v) { return int(std::clamp<qint64>(v, INT32_MIN, INT32_MAX)); }

// Lets scripts leave out the last bar: "1,2|3,4" becomes "1,2|3,4|". An empty list turns into a
// single bar, and an empty entry fails the callers' field counts.
QByteArray barEnded(QByteArray list)
{
    if (!list.endsWith('|'))
        list.append('|');
    return list;
}

// Runs `draw` on the room's pictures, then RedrawFlag := "True".
template <class F>
void drawn(const ScriptEnv &e, F &&draw)
{
    // Without pictures the drawing is skipped but the redraw is still requested. The callable runs
    // before this function returns, which is why the routines below can capture their parameters
    // by reference.
    HostServices &s = e.services();
    if (s.pictures)
        draw(*s.pictures);
    s.roomView().requestRedraw();
}

// The colour values arrive as int and are cut to a byte by rgba, so 300 draws as 44 and -1 as 255.
// The coordinates go on unchanged.
void drawToImage(const ScriptEnv &e, int img, int x, int y, int r, int g, int b, int a)
{
    drawn(e, [&](ScriptPictures &p) { p.drawPixel(img, x, y, rgba(r, g, b, a)); });
}

void blendWithImage(const ScriptEnv &e, int img, int x, int y, int r, int g, int b, int a)
{
    drawn(e, [&](ScriptPictures &p) { p.blendPixel(img, x, y, rgba(r, g, b, a)); });
}

// Does not go through drawn, because the four results must be set even when there are no pictures;
// they then come from a default Rgba. The redraw is requested here as well, although the call only
// reads.
void getImagePixelRgb(const ScriptEnv &e, int img, int x, int y, Var<int> &r, Var<int> &g, Var<int> &b, Var<int> &a)
{
    const ScriptPictures *p = e.services().pictures;
    const Rgba c = p ? p->pixel(img, x, y) : Rgba{};
    r.value = c.r;
    g.value = c.g;
    b.value = c.b;
    a.value = c.a;
    e.services().roomView().requestRedraw();
}

// Both corners are passed on as given, without being put in order here.
void drawRectangle(const ScriptEnv &e, int img, int x, int y, int x2, int y2, int r, int g, int b, int a)
{
    drawn(e, [&](ScriptPictures &p) { p.fillRectangle(img, x, y, x2, y2, rgba(r, g, b, a)); });
}

void drawLine(const ScriptEnv &e, int img, int x, int y, int x2, int y2, int r, int g, int b, int a)
{
    drawn(e, [&](ScriptPictures &p) { p.drawLine(img, x, y, x2, y2, rgba(r, g, b, a)); });
}

// Points "px,py|"; a point whose two numbers do not both read is left out.
void drawPolygon(const ScriptEnv &e, int img, int x, int y, QByteArray list, int r, int g, int b, int a)
{
    Points points;
    forEachEntry(barEnded(list), [&](const QByteArrayList &f) {
        // value() gives an empty field for a missing index, so both can be read before the field
        // count is tested.
        const auto px = number(f.value(0)), py = number(f.value(1));
        // Far beyond any picture either way; kept small enough that adding the origin cannot wrap.
        constexpr qint64 kFar = qint64(1) << 40;
        // Points are given relative to x, y and stored as absolute positions: with the origin at
        // 100, 50 the entry "5,-3" becomes 105, 47. Exactly two fields are required, so "5,-3,9"
        // is left out too.
        if (f.size() == 2 && px && py)
            points.emplace_back(std::clamp(*px, -kFar, kFar) + x, std::clamp(*py, -kFar, kFar) + y);
    });
    // The call is made even when no point could be read, so the picture code must accept an empty
    // list.
    drawn(e, [&](ScriptPictures &p) { p.drawPolygon(img, QPoint(x, y), points, rgba(r, g, b, a)); });
}

// Pixels "X,Y,R,G,B,A|", each drawn as DrawToImage draws; an entry that does not read is skipped.
void drawString(const ScriptEnv &e, int img, QByteArray list)
{
    // The list is read inside the callable, so without pictures it is not parsed at all. One
    // redraw covers all its pixels.
    drawn(e, [&](ScriptPictures &p) {
        forEachEntry(barEnded(list), [&](const QByteArrayList &f) {
            // The count is tested first because f[i] below needs all six fields to exist.
            if (f.size() != 6)
                return;
            qint64 v[6];
            // All six numbers are read before anything is drawn. The return on a bad field leaves
            // only this entry, and the next ones are still handled.
            for (int i = 0; i < 6; ++i) {
                const auto n = number(f[i]);
                if (!n)
                    return;
                v[i] = *n;
            }
            // Positions are clamped but colours are masked: a colour of 257 becomes 1 and -1
            // becomes 255, as with the other routines' bytes. Masking before the cast to int keeps
            // the low byte right for 64-bit values too.
            p.drawPixel(img, toInt(v[0]), toInt(v[1]), rgba(int(v[2] & 0xFF), int(v[3] & 0xFF), int(v[4] & 0xFF), int(v[5] & 0xFF)));
        });
    });
}

void blobToImage(const ScriptEnv &e, int img, int blob, int x, int y)
{
    drawn(e, [&](ScriptPictures &p) { p.blobToImage(img, blob, x, y); });
}

void blockToImage(const ScriptEnv &e, int img, int block, int x, int y)
{
    drawn(e, [&](ScriptPictures &p) { p.blockToImage(img, block, x, y); });
}

void iconToImage(const ScriptEnv &e, int img, int icon, int x, int y)
{
    drawn(e, [&](ScriptPictures &p) { p.iconToImage(img, icon, x, y); });
}

// Two source corners but only one destination position come in, so the script gives no separate
// size for the target.
void imageToImage(const ScriptEnv &e, int dest, int x, int y, int src, int sx, int sy, int sx2, int sy2)
{
    drawn(e, [&](ScriptPictures &p) { p.imageToImage(dest, x, y, src, sx, sy, sx2, sy2); });
}

void imageToClipboard(const ScriptEnv &e, int img)
{
    drawn(e, [&](ScriptPictures &p) { p.imageToClipboard(img); });
}

void imageRectToProp(const ScriptEnv &e, int img, int x, int y, int x2, int y2)
{
    drawn(e, [&](ScriptPictures &p) { p.imageRectToProp(img, x, y, x2, y2); });
}

void imagePixelToPropPixel(const ScriptEnv &e, int img, int ix, int iy, int px, int py)
{
    drawn(e, [&](ScriptPictures &p) { p.imagePixelToPropPixel(img, ix, iy, px, py); });
}

void imageRectToRoomBlob(const ScriptEnv &e, int img, int blob, int x, int y, int x2, int y2)
{
    drawn(e, [&](ScriptPictures &p) { p.imageRectToRoomBlob(img, blob, x, y, x2, y2); });
}

void reloadRoomImage(const ScriptEnv &e)
{
    drawn(e, [](ScriptPictures &p) { p.reloadRoomImage(); });
}

void reloadSpotImage(const ScriptEnv &e, int i)
{
    drawn(e, [i](ScriptPictures &p) { p.reloadSpotImage(i); });
}

void reloadSpotImages(const ScriptEnv &e)
{
    // The loop sits inside one drawn call, so 64 reloads end in a single redraw. It starts at 1
    // because image 0 is the background, which reloadRoomImage handles.
    drawn(e, [](ScriptPictures &p) {
        for (int i = 1; i <= 64; ++i)
            p.reloadSpotImage(i);
    });
}

constexpr auto L2 = Library::List2;

// The declarations say Byte where the functions take int; the cut to a byte happens in rgba. The
// parameters stand in the same order in both, so a change to one side needs the same change on the
// other.
constexpr RoutineRow kRows[] = {
    onMain<&drawToImage>("Procedure DrawToImage(ImgNum, X, Y : Integer; R, G, B, A : Byte);", L2),
    onMain<&blendWithImage>("Procedure BlendWithImage(ImgNum, X, Y : Integer; R, G, B, A : Byte);", L2),
    onMain<&getImagePixelRgb>("Procedure GetImagePixelRGB(ImgNum, X, Y : Integer; Var R,G,B,A : Byte);", L2),
    onMain<&drawRectangle>("Procedure DrawRectangle(ImgNum, X, Y, X2, Y2 : Integer; R, G, B, A : Byte);", L2),
    onMain<&drawLine>("Procedure DrawLine(ImgNum, X, Y, X2, Y2 : Integer; R, G, B, A : Byte);", L2),
    onMain<&drawPolygon>("Procedure DrawPolygon(ImgNum,X,Y : Integer; PolyPoints : String; R,G,B,A : Byte);", L2),
    onMain<&drawString>("Procedure DrawString(ImgNum : Integer; SS : String);", L2),
    onMain<&blobToImage>("Procedure BlobToImage(ImgNum, BlobNum, X, Y : Integer);", L2),
    onMain<&blockToImage>("Procedure BlockToImage(DestImgNum, BlockNumber, X, Y : integer);", L2),
    onMain<&iconToImage>("Procedure IconToImage(DestImgNum, IconNumber, X, Y : integer);", L2),
    onMain<&imageToImage>("Procedure ImageToImage(DestImgNum, X, Y, SourceImgNum, SourceX, SourceY, SourceX2, "
                          "SourceY2 : Integer);",
                          L2),
    onMain<&imageToClipboard>("Procedure ImageToClipboard(ImgNum : Integer);", L2),
    onMain<&imageRectToProp>("Procedure ImageRectToProp(ImgNum : Integer; X, Y, X2, Y2 :  Integer);", L2),
    onMain<&imagePixelToPropPixel>("Procedure ImagePixelToPropPixel(ImgNum, ImgX, ImgY, PropX, PropY : Integer);", L2),
    onMain<&imageRectToRoomBlob>("Procedure ImageRectToRoomBlob(ImgNum, BlobNum : Integer; X, Y, X2, Y2 :  Integer);", L2),
    onMain<&reloadRoomImage>("Procedure ReloadRoomImage;", L2),
    onMain<&reloadSpotImage>("Procedure ReloadSpotImage(I : Integer);", L2),
    onMain<&reloadSpotImages>("Procedure ReloadSpotImages;", L2),
};

} // namespace

// The span points into the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<const RoutineRow> drawingRoutines() { return kRows; }

} // namespace qo::scripting
