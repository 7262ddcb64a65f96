// SPDX-License-Identifier: GPL-3.0-or-later
// Script record files (see record_files.h).
#include "scripting/record_files.h"

#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/record_bytes.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <span>

namespace qo::scripting {

namespace {

// Turns quiz, user and phrase records into fixed-size byte blocks and keeps those blocks in files
// addressed by index. One layout per kind gives the size and field offsets, and the encoder and
// the decoder both walk it, so a field moved there moves for both. The public RecordFiles calls
// lock the mutex, find the path and count the whole records before they touch a record. A file
// without one goes through create, and growth is checked against the caps before file bytes are
// written. The private helpers take no lock and rely on the caller's.
struct TextField {
    std::size_t offset;
    // Text bytes without the length byte in front, so a field takes capacity + 1 bytes: offset 256
    // with capacity 80 ends where the next begins, at 337.
    int capacity;
};

// The spans point at the constexpr arrays below, which have static storage, so a Layout can be
// returned by value.
struct Layout {
    qsizetype size;
    std::span<const TextField> texts;
    std::span<const std::size_t> numbers;
};

// Entry k describes texts[k] of a QuizRecord; reordering entries would change what existing files
// mean.
constexpr TextField kQuizTexts[] = {{0, 255}, {256, 80}, {337, 80}, {418, 80}, {499, 80}};
constexpr std::size_t kQuizNumbers[] = {580, 584};
// Byte 439 pads the numbers to a 4-byte boundary; it stays 0.
constexpr TextField kUserTexts[] = {{0, 40}, {41, 40}, {82, 100}, {183, 255}};
constexpr std::size_t kUserNumbers[] = {440, 444, 448, 452, 456};
constexpr TextField kPhraseTexts[] = {{0, 255}, {256, 255}};
constexpr std::size_t kPhraseNumbers[] = {512, 516};

Layout layoutOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Quiz: return {588, kQuizTexts, kQuizNumbers};
    case RecordKind::User: return {460, kUserTexts, kUserNumbers};
    case RecordKind::Phrase: return {520, kPhraseTexts, kPhraseNumbers};
    }
    // Reached only by a value outside the enumerators.
    return {588, kQuizTexts, kQuizNumbers};
}

constexpr char kPrefix[] = "ScriptQuiz-";

// Being noreturn, it lets callers go on without a return of their own. The message carries the
// file name without its folder.
[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw RecordFileError(text::toWire(QStringLiteral("Record file error (%1): %2").arg(QFileInfo(path).fileName(), why))
                              .toStdString());
}

} // namespace

qsizetype recordSize(RecordKind kind)
{
    return layoutOf(kind).size;
}

QByteArray encodeRecord(RecordKind kind, const QuizRecord &rec)
{
    const Layout l = layoutOf(kind);
    QByteArray bytes(l.size, '\0');
    char *base = bytes.data();
    // Stops at the shorter of layout and list: surplus values are dropped, and an empty QuizRecord
    // leaves the block all zeros, which is how read makes its empty record.
    for (std::size_t i = 0; i < l.texts.size() && i < std::size_t(rec.texts.size()); ++i)
        rec::setShortString(base, l.texts[i].offset, l.texts[i].capacity, rec.texts[qsizetype(i)]);
    for (std::size_t i = 0; i < l.numbers.size() && i < std::size_t(rec.numbers.size()); ++i)
        rec::setI32(base, l.numbers[i], rec.numbers[qsizetype(i)]);
    return bytes;
}

QuizRecord decodeRecord(RecordKind kind, QByteArrayView bytes)
{
    const Layout l = layoutOf(kind);
    QuizRecord rec;
    // Input shorter than a record is not decoded in part: a zero block takes its place, so the
    // offsets below stay inside the buffer.
    const QByteArray zero = bytes.size() < l.size ? QByteArray(l.size, '\0') : QByteArray();
    const char *base = zero.isEmpty() ? bytes.data() : zero.constData();
    for (const TextField &t : l.texts)
        rec.texts.append(rec::shortString(base, t.offset, t.capacity));
    for (std::size_t off : l.numbers)
        rec.numbers.append(rec::i32(base, off));
    return rec;
}

QString quizFileName(QByteArrayView fname)
{
    QByteArray name;
    // "Round1" and "Round2" both become "Round_" and so share one file. Dots and slashes turn into
    // "_" as well, so the name holds no path parts.
    for (qsizetype i = 0; i < std::min<qsizetype>(fname.size(), 8); ++i) {
        const char c = fname[i];
        const char up = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        name.append(up >= 'A' && up <= 'Z' ? c : '_');
    }
    if (name.isEmpty())
        name = "Blank";
    return QString::fromLatin1(kPrefix) + QString::fromLatin1(name) + QStringLiteral(".Dat");
}

QString RecordFiles::pathOf(const QString &appDir, QByteArrayView fname, bool create)
{
    const QString root = appDir.isEmpty() ? QStringLiteral(".") : appDir;
    const QString dir = paths::findNoCase(root, QString::fromLatin1(names::kScriptsDir));
    // count passes false here, so asking for a number never makes the folder.
    if (create && !QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        fail(dir, QStringLiteral("the folder cannot be created"));
    return paths::findNoCase(dir, quizFileName(fname));
}

qint64 RecordFiles::wholeRecords(const QString &path, qsizetype size)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    if (info.isDir())
        fail(path, QStringLiteral("a folder is in its place"));
    // Integer division leaves a partial tail out: 1180 bytes of 588-byte records give 2.
    const qint64 n = info.size() / size;
    // A file without a whole record would be read past its end: it counts as missing.
    return n > 0 ? n : -1;
}

void RecordFiles::checkGrowth(const QString &path, qint64 newSize, qint64 growth, const RecordCaps &caps) const
{
    const QString file = QFileInfo(path).fileName();
    auto limit = [&] { throw RecordFileError("Record file limit reached: " + text::toWire(file).toStdString()); };
    if (caps.fileBytes > 0 && newSize > caps.fileBytes)
        limit();
    if (caps.totalBytes <= 0 || growth <= 0)
        return;
    // The sum already holds the present size of the file being written, which is why only its
    // growth is added: with 1000 bytes on disk, 588 more need a cap of at least 1588.
    qint64 total = 0;
    const QDir dir(QFileInfo(path).absolutePath());
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.fileName().startsWith(QLatin1String(kPrefix), Qt::CaseInsensitive)
            && f.fileName().endsWith(QLatin1String(".Dat"), Qt::CaseInsensitive))
            total += f.size();
    }
    if (total + growth > caps.totalBytes)
        limit();
}

void RecordFiles::create(const QString &path, const QByteArray &bytes, const RecordCaps &caps) const
{
    const QFileInfo info(path);
    // A file too short for one record is replaced, so only the difference counts: 588 bytes over
    // 100 grow by 488.
    checkGrowth(path, bytes.size(), bytes.size() - (info.exists() ? info.size() : 0), caps);
    QString error;
    if (!files::writeAtomically(path, bytes, files::Access::Normal, &error))
        fail(path, error);
}

int RecordFiles::count(const QString &appDir, RecordKind kind, QByteArrayView fname)
{
    std::lock_guard lock(m_mutex);
    const qint64 n = wholeRecords(pathOf(appDir, fname, false), recordSize(kind));
    // The limit guards the conversion to int; -1 passes through unchanged.
    return int(std::min<qint64>(n, INT32_MAX));
}

bool RecordFiles::read(const QString &appDir, RecordKind kind, QByteArrayView fname, int i, QuizRecord *out,
                       const RecordCaps &caps)
{
    std::lock_guard lock(m_mutex);
    const qsizetype size = recordSize(kind);
    const QString path = pathOf(appDir, fname, true);
    const qint64 n = wholeRecords(path, size);
    if (n < 0) {
        const QByteArray empty = encodeRecord(kind, {});
        create(path, empty, caps);
        *out = decodeRecord(kind, empty);
        return false;
    }
    // n is at least 1 here, so the clamp's bounds are in order: with 4 records, -3 reads record 0
    // and 9 reads record 3.
    const qint64 at = std::clamp<qint64>(i, 0, n - 1);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(path, f.errorString());
    if (!f.seek(at * size))
        fail(path, f.errorString());
    const QByteArray bytes = f.read(size);
    if (bytes.size() != size)
        fail(path, f.errorString());
    *out = decodeRecord(kind, bytes);
    return true;
}

bool RecordFiles::write(const QString &appDir, RecordKind kind, QByteArrayView fname, int i, const QuizRecord &rec,
                        const RecordCaps &caps)
{
    std::lock_guard lock(m_mutex);
    const qsizetype size = recordSize(kind);
    const QString path = pathOf(appDir, fname, true);
    const QByteArray bytes = encodeRecord(kind, rec);
    const qint64 n = wholeRecords(path, size);
    if (n < 0) {
        create(path, bytes, caps);
        return false;
    }
    // The upper bound is n, not n - 1, so any index past the end appends exactly one record and
    // leaves no gap.
    const qint64 at = std::clamp<qint64>(i, 0, n);
    const qint64 end = (at + 1) * size;
    // Uses the real size, partial tail included: a 1100-byte phrase file holds 2 records, so
    // appending ends at 1560 and grows by 460.
    const qint64 had = QFileInfo(path).size();
    if (end > had)
        checkGrowth(path, end, end - had, caps);
    // The file is replaced whole with the record in its place, so a crash leaves the old or the
    // new file, never a record half over its predecessor.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(path, f.errorString());
    QByteArray all = f.readAll();
    // Closed before the replacement, since an open handle can block that on Windows.
    f.close();
    // An append needs room for the whole record, because replace below overwrites bytes in place;
    // a partial tail is covered by the new record.
    if (all.size() < end)
        all.resize(end, '\0');
    all.replace(at * size, size, bytes);
    QString error;
    if (!files::writeAtomically(path, all, files::Access::Normal, &error))
        fail(path, error);
    return true;
}

} // namespace qo::scripting
