// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's lists without widgets: the search of the server's WAV and MIDI lists, the
// MP3 rows built from the listed folders and their search, the folder tree walk of "Find Subs",
// and the web radio presets file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace qo::tools {

// A row of SoundsList or MidisList: the shown name and the server's file name.
struct SoundRow {
    QByteArray shown, file;
    friend bool operator==(const SoundRow &, const SoundRow &) = default;
};

// SoundsListFindKeyPress / MidisListFindKeyPress: nothing for an empty text or a list of at most
// one row. Otherwise the rows whose file name, upper-cased, contains the text upper-cased (every
// row for "*"), followed by one empty row unless that would make more than two rows.
std::optional<QList<SoundRow>> searchSounds(const QList<SoundRow> &list, const QByteArray &text);

// One MP3 row: the title-cased file name shown, its folder, the lower-cased clean name, and the
// file's real name on disk (the shown name names no file on a case-sensitive system).
struct Mp3Row {
    QByteArray shown;
    QString folder;
    QByteArray clean;
    QString realName;
    friend bool operator==(const Mp3Row &, const Mp3Row &) = default;
};
Mp3Row mp3Row(const QString &folder, const QString &realName);

// The files of each non-empty folder (not its sub-folders): "*.mp3", then "*.wma", then "*.wav",
// any case, regular files only; then sorted by the shown name.
QList<Mp3Row> listMp3Files(const QStringList &folders);
// By the shown name in byte order; equal names keep their order.
void sortMp3Rows(QList<Mp3Row> &rows);
// The rows whose shown name upper-cased contains the text upper-cased, sorted.
QList<Mp3Row> searchMp3Rows(const QList<Mp3Row> &rows, const QByteArray &text);

// "Find Subs": the folders and every sub-folder below them, at any depth, as folder + "/" + name;
// each real folder once, so a symbolic link back up the tree ends the walk. Sorted in byte order.
QStringList findSubFolders(const QStringList &folders);
// A web radio preset: name and address.
struct RadioStation {
    QByteArray name, address;
    friend bool operator==(const RadioStation &, const RadioStation &) = default;
};
// RadioDelete: the only row is emptied; otherwise the row goes.
void deleteStation(QList<RadioStation> &stations, int row);
// A station's address as the desktop may open it: http or https with a host; nothing otherwise.
std::optional<QUrl> radioUrl(const QByteArray &address);

} // namespace qo::tools
