// SPDX-License-Identifier: GPL-3.0-or-later
// The interface colours on their controls (see interface_colors.h).
#include "shell/ui/interface_colors.h"

#include "shell/color_names.h"

#include <QWidget>

namespace qo::shell::ui {

namespace {

// Window and Base carry the colour (labels and grids), WindowText, Text and ButtonText the font.
void paint(QWidget *w, const QColor *back, const QColor &font)
{
    if (!w)
        return;
    QPalette p = w->palette();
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
    return in ? in->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

void setInterfaceColors(ServerFavorite &config, QWidget *mainWindow, QWidget *soundsWindow, const QColor &back,
                        const QColor &font)
{
    config.setBackColorName(colorToName(fromQColor(back)));
    config.setFontColorName(colorToName(fromQColor(font)));
    paint(mainWindow, &back, font);
    for (const char *name : {"TransferStatusDisplay", "StatusDisplay2"})
        paint(child(mainWindow, name), &back, font);
    for (const char *name : {"ListMp3s", "AddMp3Dir", "FindSubDirs", "LoadMP3Dirs"})
        paint(child(soundsWindow, name), nullptr, font);
    for (const char *name : {"MP3Label6", "NumberOfFoundMp3s", "MP3Label7", "NumberOfMP3sLabel", "MP3Label8",
                             "NumberOfDirsLabel", "FindMp3sGrid"})
        paint(child(soundsWindow, name), &back, font);
}

} // namespace qo::shell::ui
