// SPDX-License-Identifier: GPL-3.0-or-later
// Prop boxes and sprite pictures built from their byte planes, kept between frames.
//
// A box is the 224 x 224 picture of one prop as a user wears it: full size with Flip mirroring
// x -> 223 - x and UpsideDown y -> 223 - y, or half size (samples (2x, 2y) into 56..167, mirrored
// to 167 - x / 167 - y). Boxes are premultiplied ARGB32 so the frame draws them SourceOver.
//
// Entries are keyed by the identity of the plane data, not the prop ID: resets zero planes under
// the same IDs. Each entry holds a reference to its record's bytes, so the data cannot be freed
// and its address reused while the entry lives, and any write to a worn prop detaches into a new
// buffer (a new key). Entries nobody drew during a composition are dropped at its end.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/prop_record.h"

#include <QHash>
#include <QImage>

namespace qo::room {

struct BoxForm {
    bool flip = false, upsideDown = false, half = false;
    int bits() const { return (flip ? 1 : 0) | (upsideDown ? 2 : 0) | (half ? 4 : 0); }
};

// Builds a box without caching.
QImage buildPropBox(const avatars::PropRec &prop, BoxForm form);
// A sprite picture (x * 64 + y), premultiplied.
QImage buildSpritePicture(const avatars::BlobRec &blob);
// The smallest rectangle holding every pixel of `img` that is not fully transparent; empty when
// there is none. Drawing only it SourceOver gives the same picture as drawing all of `img`.
QRect paintedRect(const QImage &img);

class PropBoxCache {
public:
    // `painted`, when given, gets the box's paintedRect.
    const QImage &box(const avatars::PropRec &prop, BoxForm form, QRect *painted = nullptr);
    const QImage &sprite(const avatars::BlobRec &blob);

    // Drop what was not used since the last call.
    void sweep();
    void clear();
    qsizetype size() const { return m_boxes.size() + m_sprites.size(); }
    int builds() const { return m_builds; }

private:
    struct Entry {
        QByteArray hold; // keeps the plane data alive
        QImage image;
        bool used = true;
        QRect painted;
    };
    struct Key {
        const char *data;
        int form;
        friend bool operator==(const Key &, const Key &) = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.data, k.form); }

    QHash<Key, Entry> m_boxes;
    QHash<const char *, Entry> m_sprites;
    int m_builds = 0;
};

} // namespace qo::room
