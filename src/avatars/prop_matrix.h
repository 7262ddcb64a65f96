// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's views of its two prop sets: the active set as a matrix of 60 thumbnails
// (10 columns by 6 rows of 57-pixel cells) with the selected prop at full size, and the second set
// as a strip of twelve small images. Paging, the scroll bars' ranges and positions, the 36
// bookmarks (kept in the settings PropBookmark1..36) and the window caption live here; the window
// only shows them.
//
// Set files are named relative to the program's folder (the current folder). Every write to a set
// file, from anywhere, is reported through setWritten(): each view of that file re-reads its count
// and redraws, so two views of one file never disagree. Main thread only.
#pragma once

#include "avatars/prop_set_file.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>

namespace qo {
class ChatLog;
class SettingsStore;
} // namespace qo

namespace qo::avatars {

inline constexpr int kMatrixColumns = 10;
inline constexpr int kMatrixRows = 6;
inline constexpr int kMatrixCells = kMatrixColumns * kMatrixRows;
inline constexpr int kMatrixCell = 57;
inline constexpr int kMatrixWidth = 571, kMatrixHeight = 343;
inline constexpr int kPageStep = 59; // the last prop of one page is the first of the next
inline constexpr int kStripImages = 12;
inline constexpr int kStripSide = 45;
inline constexpr int kBookmarks = 36;
// The preview background: a transparent pixel (96, 96, 116).
inline constexpr QRgb kPreviewBackground = 0x00606074u;

// One scroll bar as the window shows it: range 0..max, position clamped into it as Qt does.
struct ScrollBarState {
    int max = 0;
    int position = 0;
    void setMax(int m);
    void setPosition(int p);
};

class PropMatrix : public QObject {
    Q_OBJECT
public:
    // `activeFile` is the shell's ActivePropSetFile, read at each use.
    PropMatrix(QString &activeFile, SettingsStore &settings, ChatLog &chat);

    // Window creation: both sets open at their start, the matrix at the end of the active set.
    void open();

    // The active set.
    QString &activeFile() { return m_activeFile; }
    const QString &activeFile() const { return m_activeFile; }
    PropSetFile activeSet() const;
    int top = 0;     // PropSetTopIndex
    int last = 0;    // PropSetLastIndex
    int selCell = 0; // PropMatrixSelCell, 0..59
    bool previewMode = false; // PropViewerMode: the full-size view holds the composition
    ScrollBarState bar;       // PropsGaugeBar1
    int selected() const { return top + selCell; }
    bool hasSelected() const { return selected() >= 0 && selected() <= last; }

    // The second set.
    QString set2File;
    PropSetFile secondSet() const;
    int top2 = 0;
    int last2 = 0;
    ScrollBarState bar2; // PropsGaugeBar2
    bool sameFiles() const { return m_activeFile == set2File; }

    // DrawPropMatrix and DrawSecondPropSet; both write the caption.
    void draw();
    void drawStrip();

    // Paging of the matrix.
    void firstProp();       // FirstProp1
    void lastProp();        // LastProp1
    void priorPage();       // PropsPrior
    void nextPage();        // PropsNext
    void scrollMoved(int position); // a user move of PropsGaugeBar1
    // A press in the matrix at `at` (matrix pixels): selects and redraws; false on the one-pixel
    // edge outside the cells, which changes nothing.
    bool pointAt(QPoint at);
    // Bookmark n (1..36: "A".."Z", "1".."10") released: the right button stores the top, any
    // other goes there.
    void bookmarkReleased(int n, bool rightButton);
    int bookmark(int n) const;

    // Paging of the strip.
    void firstProp2(); // FirstProp2
    void lastProp2();  // LastProp2: the last prop alone in the first image
    void scroll2Moved(int position);
    // LoadPropSet2 with the set list's row: a ".vps" row becomes the second set.
    bool loadSet2(const QString &row);

    // A set file was written: every view of it re-reads its count and redraws.
    void setWritten(const QString &file);

    const QImage &matrix() const { return m_matrix; }
    QImage &viewer() { return m_viewer; } // PropViewer; the preview composes into it
    const QImage &stripImage(int k) const { return m_strip[static_cast<std::size_t>(k - 1)]; } // k 1..12
    const QString &caption() const { return m_caption; }

signals:
    // Something the window shows changed: images, caption, scroll bars.
    void changed();

private:
    void writeCaption();
    void report(const QString &line);

    QString &m_activeFile;
    SettingsStore &m_settings;
    ChatLog &m_chat;
    QImage m_matrix;
    QImage m_viewer;
    std::array<QImage, kStripImages> m_strip;
    QString m_caption;
};

// The set list: every "*.vps" of `folder` in the order the file system gives, then one empty row.
QStringList propSetRows(const QString &folder);

// The whole prop at full size over the preview background made opaque.
void drawFullSizeProp(const PropRec &prop, QImage &target);

} // namespace qo::avatars
