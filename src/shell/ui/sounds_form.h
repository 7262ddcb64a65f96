// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's shell: its panels, the radio station grid and the buttons the start and the
// close run. The sounds work fills their handlers in later; until then they write nothing.
#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QTableWidget;

namespace qo::shell::ui {

class SoundsForm : public QWidget {
    Q_OBJECT
public:
    explicit SoundsForm(QWidget *parent = nullptr);

    QTableWidget *radioGrid() const { return m_radio; }
    // Rows 0.. of the grid: column 0 the name, column 1 the web address.
    void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations);

    // The LoadMP3Dirs and RadioSave buttons' handlers: shells, they change nothing.
    void loadMp3Dirs() {}
    bool radioSave(QString * /*error*/) { return true; }

private:
    QTableWidget *m_radio;
};

} // namespace qo::shell::ui
