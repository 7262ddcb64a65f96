// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds window's lists.
#include "tools/sound_lists.h"

#include "common/text_case.h"
#include "common/text_codec.h"
#include "shell/chat_quiz.h"
#include "shell/mp3_request.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace qo::tools {

// No value means that no search took place; a search without a hit returns one empty row instead,
// so a caller can tell the two apart.
std::optional<QList<SoundRow>> searchSounds(const QList<SoundRow> &list, const QByteArray &text)
{
    if (text.isEmpty() || list.size() <= 1)
        return std::nullopt;
    const QByteArray wanted = shell::quizUpper(text);
    QList<SoundRow> found;
    for (const SoundRow &row : list) {
        if (text == "*" || shell::quizUpper(row.file).contains(wanted))
            found.append(row);
    }
    // No hit gives one empty row and one hit gives the hit plus an empty row. Two or more hits
    // stay as they are, so the result is never an empty list.
    if (found.size() + 1 <= 2)
        found.append(SoundRow{});
    return found;
}

Mp3Row mp3Row(const QString &folder, const QString &realName)
{
    Mp3Row row;
    row.shown = text::titleCaseWords(text::toWire(realName));
    row.folder = folder;
    // Made from the title-cased name, so `shown` has to be set first.
    row.clean = shell::cleanMp3Name(row.shown).toLower();
    row.realName = realName;
    return row;
}

void sortMp3Rows(QList<Mp3Row> &rows)
{
    // The shown names are the keys, read once; rows move whole.
    std::stable_sort(rows.begin(), rows.end(), [](const Mp3Row &a, const Mp3Row &b) { return a.shown < b.shown; });
}

QList<Mp3Row> listMp3Files(const QStringList &folders)
{
    QList<Mp3Row> rows;
    for (const QString &folder : folders) {
        // A worker asked to stop (the client is quitting) ends early; its rows are not used.
        if (QThread::currentThread()->isInterruptionRequested())
            break;
        if (folder.trimmed().isEmpty())
            continue;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        // One pass per extension over the same directory listing. The order matters only for equal
        // shown names, which the stable sort leaves as they were appended, so the same name in two
        // folders keeps the folder order.
        for (const char *ext : {".mp3", ".wma", ".wav"}) {
            for (const QFileInfo &f : entries) {
                // More than 4 characters means that something stands before the extension: ".mp3"
                // alone is left out, "a.mp3" is taken.
                if (f.isFile() && f.fileName().endsWith(QLatin1String(ext), Qt::CaseInsensitive)
                    && f.fileName().size() > 4)
                    rows.append(mp3Row(folder, f.fileName()));
            }
        }
    }
    sortMp3Rows(rows);
    return rows;
}

QList<Mp3Row> searchMp3Rows(const QList<Mp3Row> &rows, const QByteArray &text)
{
    const QByteArray wanted = shell::quizUpper(text);
    QList<Mp3Row> found;
    for (const Mp3Row &row : rows) {
        // An empty `wanted` is contained in every name and so returns all rows. Unlike
        // searchSounds, "*" has no special meaning and no empty row is added.
        if (shell::quizUpper(row.shown).contains(wanted))
            found.append(row);
    }
    sortMp3Rows(found);
    return found;
}

QStringList findSubFolders(const QStringList &folders)
{
    QStringList listed;
    QSet<QString> seenText, seenReal;
    QStringList pending;
    for (const QString &f : folders) {
        if (f.isEmpty() || seenText.contains(f))
            continue;
        seenText.insert(f);
        listed.append(f);
        pending.append(f);
        // The starting folders are marked before the walk begins: given "/a" and "/a/b", the walk
        // of "/a" finds "/a/b" already seen. A starting folder that does not exist has no
        // canonical path but is still listed.
        const QString real = QFileInfo(f).canonicalFilePath();
        if (!real.isEmpty())
            seenReal.insert(real);
    }
    // A queue, so the walk goes level by level. An interruption ends it early and the folders
    // found so far are returned, sorted.
    while (!pending.isEmpty() && !QThread::currentThread()->isInterruptionRequested()) {
        const QString folder = pending.takeFirst();
        const QStringList subs = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : subs) {
            const QString path = folder + QLatin1Char('/') + name;
            const QString real = QFileInfo(path).canonicalFilePath();
            if (real.isEmpty() || seenReal.contains(real) || seenText.contains(path))
                continue;
            seenReal.insert(real);
            seenText.insert(path);
            listed.append(path);
            pending.append(path);
        }
    }
    std::sort(listed.begin(), listed.end(),
              [](const QString &a, const QString &b) { return text::toWire(a) < text::toWire(b); });
    return listed;
}

void deleteStation(QList<RadioStation> &stations, int row)
{
    // The list never ends up empty: with one row or none it becomes a single blank station,
    // whatever `row` is.
    if (stations.size() <= 1) {
        stations = {RadioStation{}};
        return;
    }
    if (row >= 0 && row < stations.size())
        stations.removeAt(row);
}

std::optional<QUrl> radioUrl(const QByteArray &address)
{
    const QUrl url(text::fromWire(address.trimmed()), QUrl::StrictMode);
    // Text such as "http:stream" can parse without naming a host, so validity alone is not enough.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

} // namespace qo::tools
