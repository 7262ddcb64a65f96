// SPDX-License-Identifier: GPL-3.0-or-later
// Prop boxes and sprite pictures (see prop_box_cache.h).
#include "room/prop_box_cache.h"

#include <algorithm>

namespace qo::room {

namespace {

// The numbers 223, 167, 112 and 56 in buildPropBox() fit a side of 224 and must change together
// with it.
constexpr int kSide = avatars::kPropSide;

inline QRgb premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // The two common alphas skip the multiplication. Alpha 0 gives plain 0, so colour hidden under
    // transparent pixels is dropped.
    if (a == 255)
        return qRgba(r, g, b, 255);
    if (a == 0)
        return 0;
    return qPremultiply(qRgba(r, g, b, a));
}

} // namespace

QImage buildPropBox(const avatars::PropRec &prop, BoxForm form)
{
    QImage box(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    box.fill(0);
    const auto *r = reinterpret_cast<const std::uint8_t *>(prop.planeData(avatars::Plane::R));
    const auto *g = reinterpret_cast<const std::uint8_t *>(prop.planeData(avatars::Plane::G));
    const auto *b = reinterpret_cast<const std::uint8_t *>(prop.planeData(avatars::Plane::B));
    const auto *a = reinterpret_cast<const std::uint8_t *>(prop.planeData(avatars::Plane::A));
    auto *bits = reinterpret_cast<QRgb *>(box.bits());
    // The row length in pixels, since `bits` is indexed by pixel and not by byte.
    const qsizetype stride = box.bytesPerLine() / 4;
    if (!form.half) {
        for (int x = 0; x < kSide; ++x) {
            // Mirroring changes only the destination: source column 0 lands at 223 when flipped,
            // and the source is still read in storage order.
            const int dx = form.flip ? 223 - x : x;
            const int col = x * kSide; // column-major planes
            for (int y = 0; y < kSide; ++y) {
                const int dy = form.upsideDown ? 223 - y : y;
                const int i = col + y;
                bits[dy * stride + dx] = premultiplied(r[i], g[i], b[i], a[i]);
            }
        }
    } else {
        // Takes every second pixel both ways and centres the 112 x 112 result, leaving 56
        // transparent pixels on each side. Source column 222 (x = 111) lands at 167, or at 56 when
        // flipped.
        for (int x = 0; x < 112; ++x) {
            const int dx = form.flip ? 167 - x : x + 56;
            const int col = 2 * x * kSide;
            for (int y = 0; y < 112; ++y) {
                const int dy = form.upsideDown ? 167 - y : y + 56;
                const int i = col + 2 * y;
                bits[dy * stride + dx] = premultiplied(r[i], g[i], b[i], a[i]);
            }
        }
    }
    return box;
}

QImage buildSpritePicture(const avatars::BlobRec &blob)
{
    constexpr int side = avatars::kBlobSide;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    const char *base = blob.bytes().constData();
    // The four planes follow one another in the order R, G, B, A, each stored column by column,
    // hence i = x * side + y below.
    const auto plane = [&](int p, int i) { return static_cast<std::uint8_t>(base[p * avatars::kBlobPlaneSize + i]); };
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int i = x * side + y;
            line[x] = premultiplied(plane(0, i), plane(1, i), plane(2, i), plane(3, i));
        }
    }
    return img;
}

QRect paintedRect(const QImage &img)
{
    // The limits start crossed, so the first row with a visible pixel sets all four. If none is
    // found, right stays -1 and an empty rectangle is returned.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

const QImage &PropBoxCache::box(const avatars::PropRec &prop, BoxForm form, QRect *painted)
{
    // The key is the address of the prop's bytes plus the form. A lookup compares no pixels, so
    // finding an entry costs the same whatever the prop shows.
    const Key key{prop.bytes().constData(), form.bits()};
    auto it = m_boxes.find(key);
    if (it == m_boxes.end()) {
        ++m_builds;
        QImage image = buildPropBox(prop, form);
        // Measured here because the image is moved into the entry on the next line. Later hits
        // reuse the stored rectangle.
        const QRect rect = paintedRect(image);
        it = m_boxes.insert(key, Entry{prop.bytes(), std::move(image), true, rect});
    }
    it->used = true;
    if (painted)
        *painted = it->painted;
    // The reference points into the cache, so it must not be kept past a sweep() or clear().
    return it->image;
}

const QImage &PropBoxCache::sprite(const avatars::BlobRec &blob)
{
    const char *key = blob.bytes().constData();
    auto it = m_sprites.find(key);
    if (it == m_sprites.end()) {
        ++m_builds;
        // Sprites have no forms, so the address alone is the key, and their painted rectangle is
        // left empty.
        it = m_sprites.insert(key, Entry{blob.bytes(), buildSpritePicture(blob), true, QRect()});
    }
    it->used = true;
    return it->image;
}

void PropBoxCache::sweep()
{
    // An entry survives if it was asked for since the last sweep. New entries start as used, so
    // they last through their first sweep and go at the second unless requested in between.
    // erase() returns the next entry, so only the other branch advances.
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (!it->used) {
            it = m_boxes.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
    for (auto it = m_sprites.begin(); it != m_sprites.end();) {
        if (!it->used) {
            it = m_sprites.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
}

void PropBoxCache::clear()
{
    // Drops every picture whether used or not; the build counter keeps its value.
    m_boxes.clear();
    m_sprites.clear();
}

} // namespace qo::room
