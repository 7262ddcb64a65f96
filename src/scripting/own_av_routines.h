// SPDX-License-Identifier: GPL-3.0-or-later
// Own-AV routines that tests drive directly: the two scripted gestures.
#pragma once

#include "scripting/script_steps.h"

namespace qo::scripting {

inline constexpr int kMaxAvFrames = 16; // MaxAVFrames

enum class Gesture { Kiss, Hug };

// Kiss and Hugs: Z 255, to the pointer less 75, the gesture's AV macro and phrase; 5 s later back
// where I was, the props I wore put on again and announced, my Z restored. A redraw after each
// step; a cancel during the wait ends it there.
void runGesture(ScriptSteps &steps, Gesture gesture);

} // namespace qo::scripting
