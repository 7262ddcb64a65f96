// SPDX-License-Identifier: GPL-3.0-or-later
// The preview AV (see preview_av.h).
#include "avatars/preview_av.h"

#include "avatars/prop_matrix.h"
#include "avatars/prop_set_file.h"

namespace qo::avatars {

namespace {
// Composes a picture of 3 x 74 = 222 pixels a side in the matrix's full-size view and stores it as
// a new prop. That view is the only copy of the composition: drawTile() writes tiles into it,
// clear() discards them and composition() reads the pixels back into a record. While previewMode
// is set, PropMatrix::draw() leaves the view alone, so paging to another prop between tiles does
// not destroy the work.
constexpr int kTile = 74;
} // namespace

void PreviewAv::setMode(bool on)
{
    m_sets.previewMode = on;
    if (on)
        clear();
}

void PreviewAv::clear()
{
    m_sets.viewer().fill(kPreviewBackground);
    emit m_sets.changed();
}

bool PreviewAv::drawTile(int n, QString *error)
{
    // True here means there was nothing to draw; `error` is left as it was.
    if (n < 1 || n > 9 || !m_sets.hasSelected())
        return true;
    const auto prop = m_sets.activeSet().read(m_sets.selected(), error);
    if (!prop)
        return false;
    // Tiles run left to right, then down: n = 6 gives column 5 % 3 = 2 and row 5 / 3 = 1, so x0 =
    // 148 and y0 = 74.
    const int x0 = ((n - 1) % 3) * kTile;
    const int y0 = ((n - 1) / 3) * kTile;
    QImage &view = m_sets.viewer();
    for (int b = 0; b < kTile; ++b) {
        auto *line = reinterpret_cast<QRgb *>(view.scanLine(y0 + b));
        for (int a = 0; a < kTile; ++a) {
            const PlanePixel p = prop->pixel(3 * a, 3 * b);
            line[x0 + a] = p.a == 0 ? kPreviewBackground : qRgba(p.r, p.g, p.b, 255);
        }
    }
    emit m_sets.changed();
    return true;
}

PropRec PreviewAv::composition(QByteArrayView id, QByteArrayView date) const
{
    PropRec rec;
    // viewer() has no const overload, so the cast is needed to reach the image; it is only read
    // here.
    const QImage &view = const_cast<PropMatrix &>(m_sets).viewer();
    for (int y = 0; y < kPropSide; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(view.constScanLine(y));
        for (int x = 0; x < kPropSide; ++x) {
            const QRgb c = line[x];
            rec.setPixel(x, y, {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)),
                                std::uint8_t(qAlpha(c))});
        }
    }
    rec.setId(id);
    const std::uint8_t anchors[7] = {112, 40, 140, 20, 20, 220, 210}; // talk, think, sticky, name
    for (int a = 0; a < 7; ++a)
        rec.setAnchor(static_cast<Anchor>(a), anchors[a]);
    rec.setGridPos(5);
    rec.setDate(date);
    return rec;
}

bool PreviewAv::store(QByteArrayView id, QByteArrayView date, QString *error)
{
    PropSetFile set = m_sets.activeSet();
    if (!set.append(composition(id, date), error))
        return false;
    // setWritten() refreshes `last` first, because lastProp() computes the top from it and would
    // otherwise page by the old count.
    m_sets.setWritten(m_sets.activeFile());
    m_sets.lastProp();
    return true;
}

} // namespace qo::avatars
