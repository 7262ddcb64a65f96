// SPDX-License-Identifier: GPL-3.0-or-later
// Prop set record operations.
#include "avatars/prop_set_file.h"

#include "common/record_bytes.h"

#include "common/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace qo::avatars {

namespace {
// Treats a prop set as a bare run of fixed-size records without a header: record i starts at i *
// 200802, and the count comes from the file size. The operations open the file by path when
// called, so an index is valid only until the set is next changed. Appending writes in place,
// while insert, remove and exchange hand a copy step to rebuild, which streams the records into an
// AtomicWriter and commits it over the set. The two functions at the end make props for new and
// default sets.
constexpr char kDefaultPropName[] = "Default Qo Prop";

QString fileError(const QString &path, const QFile &f)
{
    return QStringLiteral("%1: %2").arg(path, f.errorString());
}
} // namespace

PropSetFile::PropSetFile(QString path) : m_path(std::move(path))
{
}

int PropSetFile::count() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return 0;
    // Integer division ignores an incomplete record at the end: 502,005 bytes, two and a half
    // records, count as 2.
    return static_cast<int>(info.size() / kPropRecSize);
}

// `limit` is exclusive and differs by caller: the count for an existing record, count + 1 for an
// insert position, count - 1 where a following record is needed. The message gives the real count,
// not the limit.
bool PropSetFile::checkIndex(int index, int limit, QString *error) const
{
    if (index >= 0 && index < limit)
        return true;
    if (error)
        *error = QStringLiteral("%1: no record %2 (the set holds %3)").arg(m_path).arg(index).arg(count());
    return false;
}

std::optional<PropRec> PropSetFile::read(int index, QString *error) const
{
    if (!checkIndex(index, count(), error))
        return std::nullopt;
    QFile f(m_path);
    // The qint64 keeps the offset from overflowing where qsizetype has 32 bits: record 10695
    // starts at 2,147,577,390, past the 32-bit limit.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(index) * kPropRecSize)) {
        if (error)
            *error = fileError(m_path, f);
        return std::nullopt;
    }
    const QByteArray bytes = f.read(kPropRecSize);
    // The file can shrink after it was counted, so the length is checked again through fromBytes.
    auto rec = PropRec::fromBytes(bytes);
    if (!rec && error)
        *error = QStringLiteral("%1: record %2 is short").arg(m_path).arg(index);
    return rec;
}

// Searches from the start and returns the first match with its index, so of duplicate IDs the
// lowest index wins. The comparison is exact to the byte. A set that cannot be opened fills
// `error`; an ID that is not found leaves it alone.
std::optional<std::pair<int, PropRec>> PropSetFile::findById(QByteArrayView id, QString *error) const
{
    QFile f(m_path);
    // Each step reads 29 bytes and then jumps about 200 KB, so buffered read-ahead would mostly be
    // thrown away.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = fileError(m_path, f);
        return std::nullopt;
    }
    // Only the ID field of each record is read; the one that matches is then read whole.
    constexpr qsizetype kIdField = qsizetype(rec::shortStringSize(kPropIdLength));
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const qint64 start = qint64(i) * kPropRecSize;
        if (!f.seek(start + kPropLayout.id))
            break;
        const QByteArray field = f.read(kIdField);
        if (field.size() != kIdField)
            break;
        if (rec::shortString(field.constData(), 0, kPropIdLength) != id)
            continue;
        // The ID lies behind the planes, so the position goes back to the record's start before
        // the whole record is read.
        if (!f.seek(start))
            break;
        auto rec = PropRec::fromBytes(f.read(kPropRecSize));
        if (!rec)
            break;
        return std::make_pair(i, *rec);
    }
    return std::nullopt;
}

// Writes after the last whole record. ReadWrite creates a missing file and does not truncate an
// existing one, so this also starts a set at record 0. If the write breaks off, the partial record
// is not counted and the next append goes over it.
bool PropSetFile::append(const PropRec &rec, QString *error)
{
    const int n = count();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(n) * kPropRecSize) ||
        f.write(rec.bytes()) != kPropRecSize) {
        if (error)
            *error = fileError(m_path, f);
        return false;
    }
    // A partial tail shorter than a record was overwritten; nothing may follow the new record.
    if (f.size() > qint64(n + 1) * kPropRecSize)
        f.resize(qint64(n + 1) * kPropRecSize);
    return true;
}

// `copy` starts with `in` at offset 0 and must write the complete new contents to `out`. When it
// returns false the output is cancelled and the set keeps its old contents.
bool PropSetFile::rebuild(const std::function<bool(QFile &in, files::AtomicWriter &out)> &copy, QString *error)
{
    QFile in(m_path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileError(m_path, in);
        return false;
    }
    files::AtomicWriter out(m_path);
    if (!out.open()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    if (!copy(in, out)) {
        // A read error on the old set takes precedence; otherwise the writer's message is passed
        // on.
        if (error)
            *error = in.error() != QFile::NoError ? QStringLiteral("%1: %2").arg(m_path, in.errorString())
                                                   : out.errorString();
        out.cancel();
        return false;
    }
    // Closed before the commit because Windows would not let the set be replaced while this handle
    // is open.
    in.close();
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

namespace {

// `count` records from `in`'s position to `out`, one at a time: a set is never held whole.
bool copyRecords(QFile &in, files::AtomicWriter &out, int count)
{
    // A count of 0 succeeds without reading, which inserting at the front and removing the last
    // record depend on.
    for (int i = 0; i < count; ++i) {
        const QByteArray rec = in.read(kPropRecSize);
        if (rec.size() != kPropRecSize || !out.write(rec))
            return false;
    }
    return true;
}

} // namespace

bool PropSetFile::insert(int index, const PropRec &rec, QString *error)
{
    return insert(index, std::span<const PropRec>(&rec, 1), error);
}

// `recs` go in, in their order, before record `index`; index == count puts them at the end. With 5
// records, index 2 and two new ones, 2 are copied, 2 written and 3 copied, 7 in all. An incomplete
// tail is dropped, since only whole records are copied.
bool PropSetFile::insert(int index, std::span<const PropRec> recs, QString *error)
{
    const int n = count();
    if (!checkIndex(index, n + 1, error))
        return false;
    // Checked after the index, so a bad index fails even with nothing to insert, and a valid one
    // leaves the file unwritten.
    if (recs.empty())
        return true;
    return rebuild(
        [&](QFile &in, files::AtomicWriter &out) {
            if (!copyRecords(in, out, index))
                return false;
            for (const PropRec &rec : recs)
                if (!out.write(rec.bytes()))
                    return false;
            return copyRecords(in, out, n - index);
        },
        error);
}

bool PropSetFile::remove(int index, QString *error)
{
    const int n = count();
    if (n < 2) {
        if (error)
            *error = QStringLiteral("%1: a set keeps at least one prop").arg(m_path);
        return false;
    }
    if (!checkIndex(index, n, error))
        return false;
    return rebuild(
        [&](QFile &in, files::AtomicWriter &out) {
            // With 5 records and index 2: copies 0 and 1, seeks to record 3, then copies the
            // remaining 5 - 2 - 1 = 2.
            return copyRecords(in, out, index) && in.seek(qint64(index + 1) * kPropRecSize) &&
                   copyRecords(in, out, n - index - 1);
        },
        error);
}

// Swaps record `index` with the one after it, which is why the last index is refused. With 5
// records and index 1 the new order is 0, 2, 1, 3, 4.
bool PropSetFile::exchange(int index, QString *error)
{
    const int n = count();
    if (!checkIndex(index, n - 1, error))
        return false;
    return rebuild(
        [&](QFile &in, files::AtomicWriter &out) {
            if (!copyRecords(in, out, index))
                return false;
            const QByteArray a = in.read(kPropRecSize);
            const QByteArray b = in.read(kPropRecSize);
            if (a.size() != kPropRecSize || b.size() != kPropRecSize || !out.write(b) ||
                !out.write(a))
                return false;
            return copyRecords(in, out, n - index - 2);
        },
        error);
}

// The record is in memory and the source closed before the target is opened, so both may be the
// same set.
bool PropSetFile::copyTo(int index, PropSetFile &target, QString *error) const
{
    auto rec = read(index, error);
    return rec && target.append(*rec, error);
}

bool PropSetFile::create(const PropRec &first, QString *error)
{
    return files::writeAtomically(m_path, first.bytes(), files::Access::Normal, error);
}

// The planes stay all zero, which is fully transparent. The anchors put Talk at (75, 45), Think at
// (35, 75), Sticky at (75, 105) and NameY at 95.
PropRec newSetBlankProp()
{
    PropRec rec;
    const std::uint8_t anchors[7] = {75, 45, 35, 75, 75, 105, 95};
    for (int a = 0; a < 7; ++a)
        rec.setAnchor(static_cast<Anchor>(a), anchors[a]);
    rec.setId(kBlankPropId);
    rec.setReservedByte(255);
    return rec;
}

PropRec defaultSetProp(const QImage &picture78)
{
    PropRec rec;
    const QImage img = picture78.convertToFormat(QImage::Format_ARGB32);
    // A smaller picture is copied as far as its shorter side reaches, and a null image gives side
    // 0, so no pixel is set.
    const int side = std::min({78, img.width(), img.height()});
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            const QRgb c = img.pixel(x, y);
            PlanePixel p{std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)),
                         std::uint8_t(qAlpha(c))};
            // Pure black serves as the transparent colour; a pixel such as (1, 0, 0) keeps its
            // alpha.
            if (p.r == 0 && p.g == 0 && p.b == 0)
                p.a = 0;
            // 73 + 78 + 73 = 224, so a full 78-pixel picture sits in the middle of the prop.
            rec.setPixel(73 + x, 73 + y, p);
        }
    }
    const std::uint8_t anchors[7] = {148, 168, 158, 108, 133, 173, 160};
    for (int a = 0; a < 7; ++a)
        rec.setAnchor(static_cast<Anchor>(a), anchors[a]);
    // Despite its picture and name the prop carries the blank ID, so isBlankPropId() is true for
    // it.
    rec.setId(kBlankPropId);
    rec.setName(kDefaultPropName);
    rec.setCreator(kDefaultSetCreator);
    return rec;
}

} // namespace qo::avatars
