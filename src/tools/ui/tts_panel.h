// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's speech panel: the voice list, the speed and volume sliders with their
// labels, and the alias table (name, spoken form) kept in "TTSAliases.txt". The first opening
// reads the voice's volume and rate, lists the voices (the first applied) and loads the aliases.
#pragma once

#include "common/settings_store.h"
#include "tools/settings_panels_host.h"

#include <QObject>

class QComboBox;
class QLabel;
class QTableWidget;
class QWidget;

namespace qo::tools::ui {

class TtsPanel : public QObject {
    Q_OBJECT
public:
    TtsPanel(QWidget *panel, SettingsStore &store, SettingsPanelsHost &host);

    void firstOpening();
    // A slider moved by hand: its label, the sentence being spoken cut short, the new value set.
    void sliderMoved(Setting slider, int position);
    // The first alias whose name equals `name` exactly, else `name`.
    QByteArray spokenName(const QByteArray &name) const;
    bool saveAliases(QString *error) const; // TTSSave

    void addAlias();    // TTSAdd
    void takeRow();     // TTSLeft
    void putRow();      // TTSRight
    void deleteAlias(); // TTSDel

private:
    QByteArray cell(int row, int column) const;
    void setRow(int row, const QByteArray &name, const QByteArray &alias);

    SettingsStore &m_store;
    SettingsPanelsHost &m_host;
    QComboBox *m_voices = nullptr;
    QLabel *m_speedLabel = nullptr;
    QLabel *m_volumeLabel = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace qo::tools::ui
