// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's controls: four panels (the server's WAVs, its MIDIs, the user's MP3 folders
// and the web radio stations), their grids, find boxes, edits and buttons under the names the
// list tags, the caption file and the close use. What they do is bound by the tool windows
// (tools::ui::SoundsBinding). The MP3 folders live in the main window's DirsGrid, which the
// window is given; "Load Dirs" fills it from MP3Dirs.txt.
#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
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
    QTableWidget *dirsGrid() const { return &m_dirs; }
    QTableWidget *soundsList() const { return m_soundsList; }
    QTableWidget *midisList() const { return m_midisList; }
    QTableWidget *soundsSearchList() const { return m_soundsSearch; }
    QTableWidget *midisSearchList() const { return m_midisSearch; }
    QLineEdit *soundsListFind() const { return m_soundsFind; }
    QLineEdit *midisListFind() const { return m_midisFind; }
    QTableView *mp3sInFolderGrid() const { return m_mp3Grid; }
    QTableView *findMp3sGrid() const { return m_findGrid; }
    QLineEdit *findMp3() const { return m_findMp3; }
    QTableWidget *radioGrid() const { return m_radioGrid; }
    QLineEdit *radioEditName() const { return m_radioName; }
    QLineEdit *radioEditAddress() const { return m_radioAddress; }
    QLabel *mp3Count() const { return m_mp3Count; }
    QLabel *foundCount() const { return m_foundCount; }
    QLabel *dirCount() const { return m_dirCount; }
    QToolButton *listMp3sButton() const { return m_listMp3s; }
    QToolButton *loadMp3DirsButton() const { return m_loadDirs; }
    QToolButton *radioSaveButton() const { return m_radioSave; }
    // Any button of the window by object name; nullptr for none.
    QToolButton *button(const char *name) const;
    // The MP3 panel's buttons and labels that take the interface colours.
    QList<QWidget *> mp3Buttons() const;
    QList<QWidget *> mp3Labels() const;

    // Rows 0.. of the grid: column 0 the name, column 1 the web address.
    void setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations);

    // LoadMP3Dirs: when MP3Dirs.txt exists in AppDir, DirsGrid is refilled from its non-empty
    // trimmed lines, each without one trailing separator, in ascending byte order; the count
    // shows in NumberOfDirsLabel. A missing file changes nothing.
    void loadMp3Dirs();
    // RadioSave: radiolist.txt rewritten from the grid, two lines a station.
    bool radioSave(QString *error);

private:
    QTableWidget &m_dirs;
    QWidget *m_wavs, *m_midis, *m_mp3s, *m_radio;
    QTableWidget *m_soundsList, *m_midisList, *m_soundsSearch, *m_midisSearch, *m_radioGrid;
    QTableView *m_mp3Grid, *m_findGrid;
    QLineEdit *m_soundsFind, *m_midisFind, *m_findMp3, *m_radioName, *m_radioAddress;
    QToolButton *m_listMp3s, *m_loadDirs, *m_addDir, *m_findSubDirs, *m_radioSave;
    QList<QLabel *> m_mp3Labels;
    QLabel *m_mp3Count = nullptr, *m_foundCount = nullptr, *m_dirCount = nullptr;
};

} // namespace qo::shell::ui
