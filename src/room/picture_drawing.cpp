// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing on the room's pictures (see picture_drawing.h).
#include "room/picture_drawing.h"

#include "common/app_dir.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_def_tags.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"
#include "platform/clipboard.h"
#include "room/frame_composer.h"
#include "room/pixel_ops.h"
#include "room/room_pictures.h"

#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

// Resources of a static library are registered by name, outside any namespace.
static void initScriptTiles()
{
    // Without this call the linker may leave out the resource's own registration, and paths under
    // ":/script_tiles/" would then open nothing.
    Q_INIT_RESOURCE(script_tiles);
}

namespace qo::room {

namespace {

using scripting::Rgba;

QRgb argb(Rgba c) { return qRgba(c.r, c.g, c.b, c.a); }

Rgba rgbaOf(QRgb p) { return {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p)), std::uint8_t(qAlpha(p))}; }

// The coordinates are 64-bit so that callers can pass sums that would overflow an int. An empty
// rectangle holds no point.
bool inside(const QRect &b, qint64 x, qint64 y)
{
    return !b.isEmpty() && x >= b.left() && x <= b.right() && y >= b.top() && y <= b.bottom();
}

// No check is made here: the picture must be in a 32-bit format and the point inside it.
// scanLine() detaches a shared image, so a write never reaches another copy.
QRgb &at(QImage &img, qint64 x, qint64 y) { return reinterpret_cast<QRgb *>(img.scanLine(int(y)))[x]; }

// The colour over the pixel: R, G, B as the room view blends, alpha A + d * (255 - A) / 255.
QRgb blendOver(QRgb dst, Rgba c)
{
    // Only the source alpha weighs the colours. The alpha division truncates: source alpha 128
    // over 100 gives 128 + 100 * 127 / 255 = 128 + 49 = 177, and an opaque destination stays at
    // 255.
    const int a = c.a;
    return qRgba(px::blendChannel(c.r, qRed(dst), a), px::blendChannel(c.g, qGreen(dst), a),
                 px::blendChannel(c.b, qBlue(dst), a), a + qAlpha(dst) * (255 - a) / 255);
}

// The inclusive range [from, to] cut to [low, high]; false when nothing is left.
bool cut(qint64 &from, qint64 &to, qint64 low, qint64 high)
{
    // Both ends are changed even when the result is false, so a caller must drop the range then.
    // For example -5..10 cut to 0..7 leaves 0..7, while 9..12 becomes 9..7 and fails.
    from = std::max(from, low);
    to = std::min(to, high);
    return from <= to;
}

// A strip that cannot be loaded stays null; stamp() then gets a tile of zero width, its range is
// empty and nothing is drawn.
QImage loadTiles(const char *name)
{
    initScriptTiles();
    QImage img(QString::fromLatin1(":/script_tiles/") + QLatin1String(name));
    return img.convertToFormat(QImage::Format_ARGB32);
}

using Vertex = QPointF;

// One side of Sutherland-Hodgman clipping: the polygon cut to the half-plane `keep`.
template <class Keep, class Cross>
QPolygonF clipSide(const QPolygonF &in, Keep keep, Cross cross)
{
    // Walks each edge a to b, the modulo closing the last vertex to the first. A kept vertex is
    // copied, and a crossing is added where the edge changes sides. `cross` runs only for edges
    // with one end on each side, so its division never meets a zero difference.
    QPolygonF out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Vertex a = in[i], b = in[(i + 1) % in.size()];
        if (keep(a)) {
            out << a;
            if (!keep(b))
                out << cross(a, b);
        } else if (keep(b)) {
            out << cross(a, b);
        }
    }
    return out;
}

// The polygon cut to the rectangle: inside it every winding number stays, so the fill there is
// the same; the edges the cut adds run along the rectangle, which lies outside the picture.
QPolygonF clipTo(QPolygonF poly, double l, double t, double r, double b)
{
    // Linear interpolation along the edge: from (0, 0) to (10, 20), the crossing at x = 5 is (5,
    // 10).
    auto atX = [](double x) {
        return [x](Vertex p, Vertex q) { return Vertex(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x())); };
    };
    auto atY = [](double y) {
        return [y](Vertex p, Vertex q) { return Vertex(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y); };
    };
    // Each side works on the result of the one before. If one leaves nothing, the rest pass the
    // empty polygon through.
    poly = clipSide(poly, [l](Vertex p) { return p.x() >= l; }, atX(l));
    poly = clipSide(poly, [r](Vertex p) { return p.x() <= r; }, atX(r));
    poly = clipSide(poly, [t](Vertex p) { return p.y() >= t; }, atY(t));
    poly = clipSide(poly, [b](Vertex p) { return p.y() <= b; }, atY(b));
    return poly;
}

} // namespace

const QImage &blocksImage()
{
    // Loaded at the first call and kept for the rest of the program, so the returned reference
    // stays valid and the file is decoded once.
    static const QImage img = loadTiles("QoBlocksImage.png");
    return img;
}

const QImage &scriptIconsImage()
{
    static const QImage img = loadTiles("QoScriptIconsImage.png");
    return img;
}

PictureDrawing::PictureDrawing(connection::ClientContext &ctx, RoomPictures &pictures, platform::Clipboard &clipboard)
    : m_ctx(ctx), m_pictures(pictures), m_clipboard(clipboard)
{
}

const QImage *PictureDrawing::picture(int img) const
{
    // A null pointer covers both a number out of range and a picture not loaded. Image numbers
    // index spotImages directly, with no shift by one.
    if (img == 0)
        return m_pictures.roomImage.isNull() ? nullptr : &m_pictures.roomImage;
    if (img < 1 || img > connection::kRoomTableSize)
        return nullptr;
    const QImage &p = m_pictures.spotImages[std::size_t(img)];
    return p.isNull() ? nullptr : &p;
}

QImage *PictureDrawing::picture(int img)
{
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is allowed because this object is not const here.
    return const_cast<QImage *>(std::as_const(*this).picture(img));
}

// An empty rectangle stands for no picture, so once a point has passed inside(), picture() and
// writable() can be dereferenced without a null check.
QRect PictureDrawing::bounds(int img) const
{
    const QImage *p = picture(img);
    if (!p)
        return {};
    if (img == 0) // the view's rule, and the background's own size where it is smaller
        return QRect(0, 0, std::min(kViewWidth, p->width()), std::min(kViewHeight - 1, p->height()));
    return p->rect();
}

QImage *PictureDrawing::writable(int img)
{
    // Call this only after the range checks, because it marks the picture changed even if nothing
    // is written afterwards. The conversion is needed since at() reads rows as 32-bit pixels; it
    // replaces the pixel buffer, so pixel addresses taken earlier are no longer valid.
    QImage *p = picture(img);
    if (!p)
        return nullptr;
    if (p->format() != QImage::Format_ARGB32)
        *p = p->convertToFormat(QImage::Format_ARGB32);
    m_pictures.changed.set(std::size_t(img));
    return p;
}

bool PictureDrawing::named(int img) const
{
    // A name made of spaces counts as no name. Image 0 passes even with no background loaded, so
    // callers still need the bounds check.
    return img == 0 || (img >= 1 && img <= connection::kRoomTableSize && !m_ctx.room.imageName(img).trimmed().isEmpty());
}

void PictureDrawing::drawPixel(int img, int x, int y, Rgba c)
{
    if (!inside(bounds(img), x, y))
        return;
    at(*writable(img), x, y) = argb(c);
}

void PictureDrawing::blendPixel(int img, int x, int y, Rgba c)
{
    if (!inside(bounds(img), x, y))
        return;
    QRgb &p = at(*writable(img), x, y);
    p = blendOver(p, c);
}

Rgba PictureDrawing::pixel(int img, int x, int y) const
{
    // Reading goes through picture(), so it neither converts the format nor marks the picture
    // changed.
    if (!inside(bounds(img), x, y))
        return {};
    return rgbaOf(picture(img)->pixel(x, y)); // straight alpha whatever the format
}

void PictureDrawing::fillRectangle(int img, int x, int y, int x2, int y2, Rgba c)
{
    const QRect b = bounds(img);
    if (!inside(b, x, y))
        return;
    // The second corner is left out: (2, 3) to (5, 4) fills x 2..4 on row 3, and x2 <= x fills
    // nothing. The subtraction is done in 64 bits because x2 - 1 would overflow at the lowest int.
    // As the first corner must lie inside, only the far sides are ever cut.
    qint64 l = x, r = qint64(x2) - 1, t = y, btm = qint64(y2) - 1;
    if (!cut(l, r, b.left(), b.right()) || !cut(t, btm, b.top(), b.bottom()))
        return;
    QImage &p = *writable(img);
    for (qint64 yy = t; yy <= btm; ++yy)
        std::fill(&at(p, l, yy), &at(p, r, yy) + 1, argb(c));
}

void PictureDrawing::drawLine(int img, int x, int y, int x2, int y2, Rgba c)
{
    // A line that starts outside draws nothing, even if it would cross the picture later.
    const QRect b = bounds(img);
    if (!inside(b, x, y))
        return;
    QImage &p = *writable(img);
    // Bresenham in 64 bits from (x, y); the line is straight, so once it leaves the picture it
    // never comes back, and it stops there.
    qint64 cx = x, cy = y;
    // dy is kept negative, so err holds the balance of both directions. From (0, 0) to (3, 1), dx
    // = 3, dy = -1 and err starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
    const qint64 dx = std::abs(qint64(x2) - x), dy = -std::abs(qint64(y2) - y);
    const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    qint64 err = dx + dy;
    while (inside(b, cx, cy)) {
        at(p, cx, cy) = argb(c);
        // Tested after the write, so the end point is drawn and a line of zero length gives one
        // pixel.
        if (cx == x2 && cy == y2)
            break;
        // Taken once, before either step changes err, so both tests see the same value and may
        // both pass, which makes a diagonal step.
        const qint64 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

void PictureDrawing::drawPolygon(int img, QPoint origin, const std::vector<std::pair<std::int64_t, std::int64_t>> &points,
                                 Rgba c)
{
    // The origin only decides whether anything is drawn; it is not added to the points, which are
    // used as picture coordinates.
    const QRect b = bounds(img);
    if (!inside(b, origin.x(), origin.y()) || points.empty())
        return;
    QPolygonF poly;
    for (const auto &[px, py] : points)
        poly << QPointF(double(px), double(py));
    // The margin of 2 keeps the outline along the cut edges out of sight: for a picture spanning
    // 0..99 the limits are -2 and 101. It also bounds the coordinates given to QPainter, however
    // far away the points are.
    poly = clipTo(poly, b.left() - 2.0, b.top() - 2.0, b.right() + 2.0, b.bottom() + 2.0);
    if (poly.isEmpty())
        return;
    // The mask covers only what the polygon can touch, widened by one pixel for the outline.
    // Cutting it to the bounds is what lets the copy loop below write without checks.
    const QRect area = poly.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(b);
    if (area.isEmpty())
        return;
    // The coverage, filled and outlined without anti-aliasing; QPainter would premultiply the
    // colour itself, so the exact colour is written by our own loop.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        // The inner scope ends the painter before the mask is read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is Qt's cosmetic pen, one pixel wide. The outline also makes a polygon without
        // area, such as two points, visible.
        painter.setPen(QPen(Qt::white, 0));
        painter.setBrush(Qt::white);
        painter.translate(-area.left(), -area.top());
        // With the odd-even rule, an area that the outline encloses twice stays unfilled.
        painter.drawPolygon(poly, Qt::OddEvenFill);
    }
    QImage &p = *writable(img);
    const QRgb colour = argb(c);
    for (int yy = 0; yy < area.height(); ++yy) {
        const auto *m = reinterpret_cast<const QRgb *>(mask.constScanLine(yy));
        QRgb *d = &at(p, area.left(), area.top() + yy);
        for (int xx = 0; xx < area.width(); ++xx)
            if (qAlpha(m[xx]) != 0)
                d[xx] = colour;
    }
}

void PictureDrawing::blobToImage(int img, int blob, int x, int y)
{
    // Unlike the tiles, a blob may start left of or above the picture; the part that fits is still
    // drawn.
    const QRect b = bounds(img);
    if (blob < 1 || blob > connection::kRoomBlobSlots || b.isEmpty())
        return;
    const avatars::BlobRec &src = m_ctx.local.sprites.blobs[std::size_t(blob)];
    // With x = -10 the range starts at column 0, and xx - x below then reads blob column 10, so
    // the visible part is not shifted.
    qint64 l = x, r = qint64(x) + avatars::kBlobSide - 1, t = y, btm = qint64(y) + avatars::kBlobSide - 1;
    if (!cut(l, r, b.left(), b.right()) || !cut(t, btm, b.top(), b.bottom()))
        return;
    QImage &p = *writable(img);
    for (qint64 yy = t; yy <= btm; ++yy)
        for (qint64 xx = l; xx <= r; ++xx) {
            const avatars::PlanePixel s = src.pixel(int(xx - x), int(yy - y));
            QRgb &d = at(p, xx, yy);
            d = blendOver(d, {s.r, s.g, s.b, s.a});
        }
}

void PictureDrawing::stamp(int img, const QImage &strip, QRect tile, int x, int y)
{
    const QRect b = bounds(img);
    if (!named(img) || !inside(b, x, y))
        return;
    // The start point is inside by now, so the tile can lose only its right and bottom parts. The
    // loop replaces alpha too, so transparent tile pixels erase what was there.
    const QImage src = strip.copy(tile);
    qint64 l = x, r = qint64(x) + src.width() - 1, t = y, btm = qint64(y) + src.height() - 1;
    if (!cut(l, r, b.left(), b.right()) || !cut(t, btm, b.top(), b.bottom()))
        return;
    QImage &p = *writable(img);
    for (qint64 yy = t; yy <= btm; ++yy)
        for (qint64 xx = l; xx <= r; ++xx)
            at(p, xx, yy) = src.pixel(int(xx - x), int(yy - y));
}

void PictureDrawing::blockToImage(int img, int block, int x, int y)
{
    // Tiles are numbered from 1: block 3 takes strip columns 32..47. Other numbers draw nothing.
    if (block >= 1 && block <= kBlockTiles)
        stamp(img, blocksImage(), QRect(kBlockSide * (block - 1), 0, kBlockSide, kBlockSide), x, y);
}

void PictureDrawing::iconToImage(int img, int icon, int x, int y)
{
    if (icon >= 1 && icon <= kIconTiles)
        stamp(img, scriptIconsImage(), QRect(kIconSide * (icon - 1), 0, kIconSide, kIconSide), x, y);
}

void PictureDrawing::imageToImage(int dest, int x, int y, int src, int sx, int sy, int sx2, int sy2)
{
    // Only the destination must be named and hold the start point; the source just needs to be
    // loaded.
    const QRect db = bounds(dest), sb = bounds(src);
    if (!named(dest) || !inside(db, x, y) || sb.isEmpty())
        return;
    // The source's second corner is left out, as in fillRectangle().
    qint64 l = sx, r = qint64(sx2) - 1, t = sy, btm = qint64(sy2) - 1;
    if (!cut(l, r, sb.left(), sb.right()) || !cut(t, btm, sb.top(), sb.bottom()))
        return;
    // A snapshot first: source and destination may be one picture.
    const QImage from = picture(src)->copy(int(l), int(t), int(r - l + 1), int(btm - t + 1)).convertToFormat(QImage::Format_ARGB32);
    // Cutting the source on the left or top moves the landing point by the same amount: with sx =
    // -5 and x = 10, l is 0 and the first copied column lands at 15.
    const qint64 ox = qint64(x) + (l - sx), oy = qint64(y) + (t - sy); // where the snapshot's (0, 0) lands
    qint64 dl = ox, dr = ox + from.width() - 1, dt = oy, dbt = oy + from.height() - 1;
    if (!cut(dl, dr, db.left(), db.right()) || !cut(dt, dbt, db.top(), db.bottom()))
        return;
    QImage &p = *writable(dest);
    for (qint64 yy = dt; yy <= dbt; ++yy) {
        const auto *s = reinterpret_cast<const QRgb *>(from.constScanLine(int(yy - oy)));
        std::copy(s + (dl - ox), s + (dr - ox) + 1, &at(p, dl, yy));
    }
}

void PictureDrawing::imageToClipboard(int img)
{
    // The whole picture is copied, including background rows and columns that bounds() leaves out,
    // and later drawing does not alter the copy.
    if (const QImage *p = picture(img))
        m_clipboard.setImage(p->copy());
}

void PictureDrawing::imageRectToProp(int img, int x, int y, int x2, int y2)
{
    connection::RoomUserRec *u = m_ctx.users.at(m_ctx.users.myUserIndex());
    if (!u || !picture(img) || x2 < x || y2 < y)
        return;
    avatars::PropRec &prop = u->av.props[0];
    // Both corners count here, unlike in fillRectangle(): x = 10 and x2 = 12 give three columns,
    // written to prop columns 0..2. Larger areas are cut to the prop's side, and prop pixels
    // beyond a smaller area keep their values. x + px never passes x2, so it fits an int.
    const qint64 w = std::min<qint64>(qint64(x2) - x + 1, avatars::kPropSide);
    const qint64 h = std::min<qint64>(qint64(y2) - y + 1, avatars::kPropSide);
    for (qint64 px = 0; px < w; ++px)
        for (qint64 py = 0; py < h; ++py) {
            // A source pixel outside the picture is written transparent black.
            const Rgba c = pixel(img, int(x + px), int(y + py));
            prop.setPixel(int(px), int(py), {c.r, c.g, c.b, c.a});
        }
}

void PictureDrawing::imagePixelToPropPixel(int img, int ix, int iy, int px, int py)
{
    // Only the prop's coordinates are checked here; an image point outside the picture goes
    // through pixel() and writes transparent black.
    connection::RoomUserRec *u = m_ctx.users.at(m_ctx.users.myUserIndex());
    if (!u || !picture(img) || px < 0 || py < 0 || px >= avatars::kPropSide || py >= avatars::kPropSide)
        return;
    const Rgba c = pixel(img, ix, iy);
    u->av.props[0].setPixel(px, py, {c.r, c.g, c.b, c.a});
}

void PictureDrawing::imageRectToRoomBlob(int img, int blob, int x, int y, int x2, int y2)
{
    if (blob < 1 || blob > connection::kRoomBlobSlots || !picture(img) || x2 < x || y2 < y)
        return;
    avatars::BlobRec &dst = m_ctx.local.sprites.blobs[std::size_t(blob)];
    // The corners are inclusive and the area is cut to the blob's side, as in imageRectToProp(),
    // but no user record of my own is needed.
    const qint64 w = std::min<qint64>(qint64(x2) - x + 1, avatars::kBlobSide);
    const qint64 h = std::min<qint64>(qint64(y2) - y + 1, avatars::kBlobSide);
    for (qint64 bx = 0; bx < w; ++bx)
        for (qint64 by = 0; by < h; ++by) {
            const Rgba c = pixel(img, int(x + bx), int(y + by));
            dst.setPixel(int(bx), int(by), {c.r, c.g, c.b, c.a});
        }
}

void PictureDrawing::debugLoaded()
{
    if (m_ctx.settings.checked(Setting::RunInDebugMode))
        m_ctx.chat.addChatLine("Room image loaded");
}

void PictureDrawing::reloadRoomImage()
{
    const QByteArray name = m_ctx.room.image().trimmed();
    if (name.isEmpty())
        return;
    // The name comes from the room definition, so it must pass the path check before the disk is
    // touched; a refused name leaves the background as it is.
    const auto path = paths::pathInFolder(connection::mediaFolderPath(m_ctx.session.serverName), QByteArrayView(name));
    if (!path) {
        m_ctx.chat.addChatLine("Refused media file name: " + name);
        return;
    }
    // Loading into a local image keeps the old background when the file is missing or unreadable.
    QImage img;
    if (!QFileInfo(*path).isFile() || !img.load(*path))
        return;
    m_pictures.roomImage = img.convertToFormat(QImage::Format_ARGB32);
    m_pictures.changed.set(0);
}

void PictureDrawing::reloadSpotImage(int i)
{
    if (i < 1 || i > connection::kRoomTableSize)
        return;
    const QByteArray name = m_ctx.room.imageName(i).trimmed();
    if (name.isEmpty())
        return;
    const auto path = paths::pathInFolder(connection::mediaFolderPath(m_ctx.session.serverName), QByteArrayView(name));
    if (!path) {
        m_ctx.chat.addChatLine("Refused media file name: " + name);
        return;
    }
    // A missing file leaves the old picture untouched; blanking starts only after this test.
    if (!QFileInfo(*path).isFile())
        return;
    QImage &p = m_pictures.spotImages[std::size_t(i)];
    // Blackened before loading, so a failed load of anything but a PNG leaves opaque black at the
    // old size. A picture that was null stays null.
    if (!p.isNull())
        p.fill(0xFF000000u);
    m_pictures.changed.set(std::size_t(i));
    QByteArray error;
    if (auto img = loadSpotPicture(*path, name, &error)) {
        p = std::move(*img);
        debugLoaded();
        return;
    }
    // The length test comes first because last(4) requires at least four bytes.
    const bool png = name.size() >= 4 && name.last(4).toLower() == ".png";
    if (!png) {
        m_ctx.chat.addChatLine(error);
        return;
    }
    // A PNG whose pixels cannot be read: the rest, here all of them, take alpha 0.
    const qsizetype colon = error.lastIndexOf(": ");
    // Only the text after the last ": " of the error is shown, or the whole error when it has
    // none.
    m_ctx.chat.addChatLine("Room Rec - Png Spot Image AlphaScanline Error (" + name + ") 0,0: "
                           + (colon >= 0 ? error.mid(colon + 2) : error));
    if (!p.isNull())
        p.fill(0x00000000u);
}

} // namespace qo::room
