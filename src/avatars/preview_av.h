// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's preview AV: nine 74-pixel tiles of a 3 x 3 AV composed in the full-size view
// from the selected prop (every third pixel, opaque where the prop is not transparent), and the
// composition stored as one new prop at the end of the active set.
#pragma once

#include "avatars/prop_record.h"

#include <QByteArray>
#include <QString>

namespace qo::avatars {

class PropMatrix;

class PreviewAv {
public:
    explicit PreviewAv(PropMatrix &sets) : m_sets(sets) {}

    // The "Preview AV" box: checking it clears the view.
    void setMode(bool on);
    // CLEAR: the view filled with the preview background.
    void clear();
    // AVGrid n (1..9): the selected prop reduced into tile n; nothing without a selected prop.
    // False with `error` when the set cannot be read.
    bool drawTile(int n, QString *error);
    // The record "To Props" stores: the view's pixels, `id` (cut to 28), the preview's anchors,
    // grid position 5, `date`, empty name and creator, every other byte 0.
    PropRec composition(QByteArrayView id, QByteArrayView date) const;
    // The composition appended to the active set, the matrix at the set's end.
    bool store(QByteArrayView id, QByteArrayView date, QString *error);

private:
    PropMatrix &m_sets;
};

} // namespace qo::avatars
