// SPDX-License-Identifier: GPL-3.0-or-later
// The four ready-made sprite animations. Each sends through hand-offs and waits between them on the
// script thread, so a cancel (room exit, close) ends it inside a wait; tests run them on a fake clock.
#pragma once

#include "scripting/script_steps.h"

#include <QByteArray>
#include <QList>

namespace qo::scripting {

// Sofa8: pictures S1 + "1" .. S1 + "8", then two rows of 12 sprites across the room at the pointer's Y.
void runSofa8(ScriptSteps &steps, const QByteArray &s1);
// ScurryAll: picture 1, 3 s, then 33 steps of 32 pixels from the pointer in a keypad direction
// (1..4, 6..9; any other places nothing but still waits), 200 ms each; sprite 1 cleared.
void runScurryAll(ScriptSteps &steps, int direction, const QByteArray &blob);
// Heart and Circle: up to four pictures named by the blank-separated words, 2 s, then 16 frames
// (400 ms and 300 ms apart), then every sprite cleared.
void runHeart(ScriptSteps &steps, const QByteArray &blobs);
void runCircle(ScriptSteps &steps, const QByteArray &blobs);

// The sprite lists of one frame f (1..16) around the centre (x0, y0): entries "n,b,X,Y,255|".
QByteArray heartFrame(int f, int x0, int y0);
QByteArray circleFrame(int f, int x0, int y0);
// The names offered as pictures 1, 2, 3, 4 (offered in the order 1, 3, 2, 4; a missing name
// repeats the one offered just before).
QList<QByteArray> animationBlobNames(const QByteArray &blobs);

} // namespace qo::scripting
