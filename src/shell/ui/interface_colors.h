// SPDX-License-Identifier: GPL-3.0-or-later
// SetInterfaceColors: the interface colour pair chosen in the settings window, kept by name in the
// configuration record and painted on the main window, its two status labels and the sounds
// window's MP3 finder. A window or control that does not exist (yet) is skipped.
#pragma once

#include "shell/favourites_file.h"

#include <QColor>

class QWidget;

namespace qo::shell::ui {

class SoundsForm;

void setInterfaceColors(ServerFavorite &config, QWidget *mainWindow, SoundsForm *soundsWindow, const QColor &back,
                        const QColor &font);

} // namespace qo::shell::ui
