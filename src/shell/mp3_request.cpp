// SPDX-License-Identifier: GPL-3.0-or-later
// Clean song names and the search for a requested MP3 file.
#include "shell/mp3_request.h"

#include "common/app_dir.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFileInfo>

namespace qo::shell {

namespace {

// Reduces sound file names to an "artist - song" form and finds the file a requested name stands
// for. Mp3List indexes its rows by that form without the extension; findRequestedMp3 tries the raw
// name in the folders first and turns to the index only when that fails. Names pass
// paths::isSafeName before a path is built from them, and a path is returned only if
// isPlayableSoundFile accepts it.
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Digits, hyphens, dots and underscores are missing here, and that is what makes them separators
// in cleanMp3Name.
bool isAllowed(char c)
{
    return isLetter(c) || c == ' ' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '+' || c == ',';
}

QByteArray trimBlanks(const QByteArray &s)
{
    qsizetype b = 0, e = s.size();
    // The cast matters where char is signed: accented bytes would be negative there and be trimmed
    // as blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.mid(b, e - b);
}

constexpr const char *kExtensions[] = {".mp3", ".wma", ".wav"};

QByteArray stemOf(const QByteArray &name)
{
    // Cuts four bytes whatever they are, so it fits only a dot with three letters; shorter names
    // give an empty stem.
    return name.size() >= 4 ? name.left(name.size() - 4) : QByteArray();
}

} // namespace

QByteArray cleanMp3Name(QByteArrayView name)
{
    qsizetype start = 0;
    while (start < name.size() && !isLetter(name[start]))
        ++start;
    const QByteArray rest = name.sliced(start).toByteArray();
    // Also catches names without a usable title: "1.mp3" is cut to "mp3" and gives an empty
    // result.
    if (rest.size() <= 4)
        return {};
    const QByteArray ext = rest.right(4).toLower();
    const QByteArray stem = rest.left(rest.size() - 4);
    // The head grows until the first separator and the tail restarts after each one, so "Artist -
    // Album - Song" keeps "Artist" and "Song" and drops the middle. Without a separator both hold
    // the whole stem.
    QByteArray head, tail;
    bool headOpen = true;
    for (char c : stem) {
        if (isAllowed(c)) {
            if (headOpen)
                head += c;
            tail += c;
        } else {
            headOpen = false;
            tail.clear();
        }
    }
    return trimBlanks(head) + " - " + trimBlanks(tail) + ext;
}

void Mp3List::setEntries(QList<Mp3Entry> entries)
{
    m_entries = std::move(entries);
    // The index holds row numbers, so it must be rebuilt whenever the entries change. Rows with
    // the same stem share one list.
    m_byStem.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        m_byStem[stemOf(m_entries[i].cleanName)].append(i);
}

const QList<int> &Mp3List::rowsFor(const QByteArray &cleanStem) const
{
    // A static empty list lets a miss return a reference too. A reference to a found list lasts
    // only until the next setEntries.
    static const QList<int> none;
    auto it = m_byStem.constFind(cleanStem);
    return it == m_byStem.constEnd() ? none : *it;
}

bool isPlayableSoundFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("mp3") || suffix == QLatin1String("wma") || suffix == QLatin1String("wav");
}

std::optional<Mp3Hit> findRequestedMp3(const QStringList &folders, const Mp3List &list, const QByteArray &rawName,
                                       const QByteArray &cleanName)
{
    if (!paths::isSafeName(text::fromWire(rawName + ".mp3")))
        return std::nullopt;
    // First every listed folder, by the raw name and each extension.
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        for (const char *ext : kExtensions) {
            const QString path = paths::findNoCase(folder, text::fromWire(rawName + ext));
            if (isPlayableSoundFile(path))
                return Mp3Hit{path, {}};
        }
    }
    // Then the listed files, by the clean name: as it is, with "the " in front, and without it.
    auto fromRows = [&list](const QByteArray &stem) -> std::optional<Mp3Hit> {
        for (int row : list.rowsFor(stem)) {
            const Mp3Entry &e = list.entries()[row];
            const QByteArray fileStem = stemOf(e.fileName);
            if (fileStem.isEmpty() || !paths::isSafeName(text::fromWire(e.fileName)))
                continue;
            // The listed extension is ignored and each known one tried, so a row for "Song.wma"
            // can lead to "Song.mp3", while foundName still carries the listed name.
            for (const char *ext : kExtensions) {
                const QString path = paths::findNoCase(e.folder, text::fromWire(fileStem + ext));
                if (isPlayableSoundFile(path))
                    return Mp3Hit{path, e.fileName};
            }
        }
        return std::nullopt;
    };
    if (auto hit = fromRows(cleanName))
        return hit;
    if (auto hit = fromRows("the " + cleanName))
        return hit;
    if (cleanName.startsWith("the ")) {
        if (auto hit = fromRows(cleanName.mid(4)))
            return hit;
    }
    return std::nullopt;
}

} // namespace qo::shell
