// SPDX-License-Identifier: GPL-3.0-or-later
// MP3 requests seen in the chat log: the clean form of song names, the listed sound files indexed
// by that form, and the search that finds the file a request names.
//
// Requests come from any user in the room, so the name they carry is treated as outside input: it
// must be a bare file name, it is looked up only in the listed MP3 folders and the listed files,
// and only regular .mp3, .wma and .wav files are ever handed to the desktop to open.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qo::shell {

// CleanMp3Name: "01 - Artist - Song.mp3" gives "Artist - Song.mp3"; "Song.mp3" gives
// "Song - Song.mp3". Windows-1252 bytes; letters are A..Z and a..z only.
QByteArray cleanMp3Name(QByteArrayView name);

// One row of the sounds window's listed files.
struct Mp3Entry {
    QByteArray fileName;  // with its extension, title case
    QString folder;
    QByteArray cleanName; // lower-case cleanMp3Name of fileName, extension included
};

// The listed files with an index from the clean name without its extension to the rows, in row
// order, so a request is found without walking the list.
class Mp3List {
public:
    void setEntries(QList<Mp3Entry> entries);
    const QList<Mp3Entry> &entries() const { return m_entries; }
    const QList<int> &rowsFor(const QByteArray &cleanStem) const;

private:
    QList<Mp3Entry> m_entries;
    QHash<QByteArray, QList<int>> m_byStem;
};

struct Mp3Hit {
    QString path;         // the file to open
    QByteArray foundName; // the listed file name, when the hit came from the list
};

// The four searches of a request, the first hit winning: every folder with the raw name and
// ".mp3", ".wma", ".wav"; then the listed files whose clean stem is the clean name, is "the " +
// the clean name, or with "the " in front is the clean name. `rawName` and `cleanName` are lower
// case without extension. Nothing when the raw name is not a bare file name.
std::optional<Mp3Hit> findRequestedMp3(const QStringList &folders, const Mp3List &list,
                                       const QByteArray &rawName, const QByteArray &cleanName);

// True for an existing regular file ending in .mp3, .wma or .wav (any case).
bool isPlayableSoundFile(const QString &path);

} // namespace qo::shell
