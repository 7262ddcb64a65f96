// SPDX-License-Identifier: GPL-3.0-or-later
// RenderAVPreview: the sample name tag and the talk, think and sticky balloons the AV editor
// draws over its preview at the prop's anchors, unsmoothed.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <vector>

namespace qo::avatars {

// Where a balloon's box lies, in preview pixels, and its outline in drawing order.
struct BalloonShape {
    QRect box; // left, top, right, bottom as the layout gives them
    std::vector<QPoint> outline;
};

enum class BalloonKind { Talk, Think, Sticky };

// The box and outline for a balloon at anchor (x, y) whose whole sample text is `w` pixels wide.
BalloonShape balloonShape(BalloonKind kind, int x, int y, int w);

// The tag and the three balloons over `preview`; `anchors` in record order (TalkX .. NameY).
void renderPreviewBalloons(QImage &preview, const std::array<int, 7> &anchors);

} // namespace qo::avatars
