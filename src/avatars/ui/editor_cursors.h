// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's 13 canvas cursors, numbered as the tools select them: 1 GrabColor, 2 MagGlass,
// 3 DrawLine, 4 Fill, 5 DrawBWRect, 6 DrawRect, 7 DrawDot, 8 DrawBWDot, 9 Draw, 10 Paste, 11 Copy,
// 12 BlurFill, 13 Blend; 0 is the default arrow. Drawn here: a cross-hair on the hot spot and a
// small sign of the tool beside it.
#pragma once

#include <QCursor>

namespace qo::avatars::ui {

QCursor editorCursor(int number);

} // namespace qo::avatars::ui
