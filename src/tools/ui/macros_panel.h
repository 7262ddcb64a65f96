// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's text macro panel: the list of "*.lst" files in AppDir (a double click
// plays one), New, Edit, Delete and Relist, and "Purge Cache Over", which deletes the cache files
// older than CacheDays.
#pragma once

#include "common/settings_store.h"
#include "tools/settings_panels_host.h"

#include <QObject>

class QListWidget;
class QWidget;

namespace qo::tools::ui {

class MacrosPanel : public QObject {
    Q_OBJECT
public:
    MacrosPanel(QWidget *panel, SettingsStore &store, SettingsPanelsHost &host);

    void relist();        // SpeedButton5Click
    void newMacro();      // SpeedButton7Click
    void editMacro();     // SpeedButton6Click
    void deleteMacro();   // SpeedButton16Click
    void playSelected();  // MacroFileListBox, double click
    void purgeCache();    // SpeedButton1Click

private:
    QString selectedFile() const;

    SettingsStore &m_store;
    SettingsPanelsHost &m_host;
    QListWidget *m_list = nullptr;
};

} // namespace qo::tools::ui
