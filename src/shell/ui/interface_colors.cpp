// SPDX-License-Identifier: GPL-3.0-or-later
// The interface colours on their controls (see interface_colors.h).
#include "shell/ui/interface_colors.h"

#include "shell/color_names.h"
#include "shell/ui/sounds_form.h"

#include <QWidget>

namespace qo::shell::ui {

namespace {

// Window and Base carry the colour (labels and grids), WindowText, Text and ButtonText the font.
void paint(QWidget *w, const QColor *back, const QColor &font)
{
    // Accepts null so that the result of a failed lookup can be passed straight in.
    if (!w)
        return;
    QPalette p = w->palette();
    // A null back leaves the background as it was and changes the font colours alone.
    if (back) {
        p.setColor(QPalette::Window, *back);
        p.setColor(QPalette::Base, *back);
        w->setAutoFillBackground(true);
    }
    p.setColor(QPalette::WindowText, font);
    p.setColor(QPalette::Text, font);
    p.setColor(QPalette::ButtonText, font);
    w->setPalette(p);
}

QWidget *child(QWidget *in, const char *name)
{
    // Finds nested controls too, not just direct children.
    return in ? in->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

void setInterfaceColors(ServerFavorite &config, QWidget *mainWindow, SoundsForm *soundsWindow, const QColor &back,
                        const QColor &font)
{
    // The record is updated before any painting, so the choice is kept even when neither window
    // exists.
    config.setBackColorName(colorToName(fromQColor(back)));
    config.setFontColorName(colorToName(fromQColor(font)));
    paint(mainWindow, &back, font);
    // Painted on their own so that each label fills its own background.
    for (const char *name : {"TransferStatusDisplay", "StatusDisplay2"})
        paint(child(mainWindow, name), &back, font);
    if (!soundsWindow)
        return;
    // The buttons take only the font colour, while the labels below take both.
    for (QWidget *button : soundsWindow->mp3Buttons())
        paint(button, nullptr, font);
    for (QWidget *label : soundsWindow->mp3Labels())
        paint(label, &back, font);
}

} // namespace qo::shell::ui
