// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window: four panels (the server's WAVs, its MIDIs, the user's MP3 folders and the web
// radio stations), their grids and the buttons the start and the close run. The MP3 folders live
// in the main window's DirsGrid, which the window is given; "Load Dirs" fills it from MP3Dirs.txt.
#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QLabel;
class QTableWidget;
class QToolButton;

namespace qo::shell::ui {

class SoundsForm : public QWidget {
    Q_OBJECT
public:
    // `dirsGrid` is the main window's DirsGrid: one MP3 folder per row in column 0.
    explicit SoundsForm(QTableWidget &dirsGrid, QWidget *parent = nullptr);

    // Which panel shows: the others move out of view to the left.
    enum class Mode { Wavs, Midis, Mp3s, Radio };
    void showMode(Mode mode);

    QWidget *wavsPanel() const { return m_wavs; }
    QWidget *midisPanel() const { return m_midis; }
    QWidget *mp3sPanel() const { return m_mp3s; }
    QWidget *radioPanel() const { return m_radio; }
    QTableWidget *soundsList() const { return m_soundsList; }
    QTableWidget *midisList() const { return m_midisList; }
    QTableWidget *mp3sInFolderGrid() const { return m_mp3Grid; }
    QTableWidget *findMp3sGrid() const { return m_findGrid; }
    QTableWidget *radioGrid() const { return m_radioGrid; }
    QToolButton *listMp3sButton() const { return m_listMp3s; }
    QToolButton *loadMp3DirsButton() const { return m_loadDirs; }
    QToolButton *radioSaveButton() const { return m_radioSave; }
    // The MP3 panel's buttons and labels that take the interface colours.
    QList<QWidget *> mp3Buttons() const;
    QList<QWidget *> mp3Labels() const;

    // Rows 0.. of the grid: column 0 the name, column 1 the web address.
    void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations);

    // LoadMP3Dirs: when MP3Dirs.txt exists in AppDir, DirsGrid is refilled from its non-empty
    // trimmed lines, each without one trailing separator, in ascending byte order; the count
    // shows in NumberOfDirsLabel. A missing file changes nothing.
    void loadMp3Dirs();
    // The RadioSave button's handler: a shell for now, it writes nothing.
    bool radioSave(QString * /*error*/) { return true; }

private:
    QTableWidget &m_dirs;
    QWidget *m_wavs, *m_midis, *m_mp3s, *m_radio;
    QTableWidget *m_soundsList, *m_midisList, *m_mp3Grid, *m_findGrid, *m_radioGrid;
    QToolButton *m_listMp3s, *m_loadDirs, *m_addDir, *m_findSubDirs, *m_radioSave;
    QList<QLabel *> m_mp3Labels;
    QLabel *m_dirCount = nullptr;
};

} // namespace qo::shell::ui
