// SPDX-License-Identifier: GPL-3.0-or-later
// The named AV macros window `NamedAVMacrosForm`: the ".avd" files of the program's "avdefs"
// folder in `NamedMacrosFileListBox`; a double click on one wears that named AV.
#pragma once

#include <QWidget>

class QListWidget;

namespace qo::avatars {
class NamedAvWearer;
}

namespace qo::avatars::ui {

class NamedAVMacrosForm : public QWidget {
    Q_OBJECT
public:
    explicit NamedAVMacrosForm(NamedAvWearer &wearer);

    // Points the list at the avdefs folder again and reads it.
    void refreshList();
    QListWidget *list() const { return m_list; }
    // The double click's work on the selected entry: a ".avd" file is worn, anything else not.
    void wearSelected();

private:
    NamedAvWearer &m_wearer;
    QListWidget *m_list = nullptr;
};

} // namespace qo::avatars::ui
