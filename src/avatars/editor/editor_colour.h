// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's colour state: the four value labels RedV, GreenV, BlueV, AlphaV (0..255), the
// alpha slider AlphaBar, ActiveColor (0xAARRGGBB) and ActiveAlpha. Picks set the colour directly
// and the controls follow; a tool choice derives the colour from the labels.
#pragma once

#include <QRgb>

namespace qo::avatars {

struct EditorColour {
    int red = 0, green = 0, blue = 0, alpha = 255; // the labels
    int alphaBar = 255;                            // AlphaBar's position
    QRgb active = 0xFF000000u;                     // ActiveColor, opaque black at creation
    int activeAlpha = 255;                         // ActiveAlpha

    // ApplyColorLabels: ActiveAlpha and ActiveColor from the four labels.
    void fromLabels()
    {
        activeAlpha = alpha;
        active = qRgba(red, green, blue, alpha);
    }
    // ApplyColorLabelsAndAlpha: the slider moves to the alpha label first.
    void fromLabelsAndAlpha()
    {
        alphaBar = alpha;
        fromLabels();
    }
    // A right-button pick on the canvas or the magnifier: all four labels and the slider follow.
    void pick(QRgb c)
    {
        active = c;
        red = qRed(c);
        green = qGreen(c);
        blue = qBlue(c);
        alpha = alphaBar = qAlpha(c);
    }
    // A palette pick: red, green and blue labels only; the picked alpha stays in ActiveColor.
    void palettePick(QRgb c)
    {
        active = c;
        red = qRed(c);
        green = qGreen(c);
        blue = qBlue(c);
    }
    // The erase colour: the empty pixel, the slider at 0.
    void erase()
    {
        alphaBar = 0;
        active = 0x0000FF00u;
        red = 0;
        green = 255;
        blue = 0;
    }
};

} // namespace qo::avatars
