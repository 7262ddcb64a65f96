// SPDX-License-Identifier: GPL-3.0-or-later
// AV macro records, the macro file of a prop set and named AV files.
#include "avatars/av_macro.h"

#include "avatars/prop_record.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/record_bytes.h"

#include <QDir>

namespace qo::avatars {

namespace {
// An entry takes 33 bytes, one length byte and up to 32 characters, which is why idOffset steps by
// 33 and not by this length.
constexpr int kIdLength = 32;
constexpr qsizetype kCountOffset = 528;
// Entries count from 1, so entry 1 starts at 0 and entry 16 at 495. Entry 16 ends at 528, exactly
// where the count begins, so the record has no padding.
constexpr qsizetype idOffset(int k) { return qsizetype(k - 1) * 33; }
} // namespace

AvMacroRec::AvMacroRec() : m_bytes(kAvMacroSize, '\0')
{
}

std::optional<AvMacroRec> AvMacroRec::fromBytes(QByteArrayView bytes)
{
    // The exact size is checked here once. The private constructor takes its bytes unchecked, and
    // the accessors read at fixed offsets on the strength of this test.
    if (bytes.size() != kAvMacroSize)
        return std::nullopt;
    return AvMacroRec(bytes.toByteArray());
}

AvMacroRec AvMacroRec::blank()
{
    AvMacroRec m;
    for (int k = 1; k <= kAvMacroProps; ++k)
        m.setPropId(k, kBlankPropId);
    m.setPropCount(1);
    return m;
}

QByteArray AvMacroRec::propId(int k) const
{
    if (k < 1 || k > kAvMacroProps)
        return {};
    return rec::shortString(m_bytes.constData(), idOffset(k), kIdLength);
}

void AvMacroRec::setPropId(int k, QByteArrayView id)
{
    if (k < 1 || k > kAvMacroProps)
        return;
    rec::setShortString(m_bytes.data(), idOffset(k), kIdLength, id);
}

std::int32_t AvMacroRec::rawPropCount() const
{
    return rec::i32(m_bytes.constData(), kCountOffset);
}

int AvMacroRec::propCount() const
{
    // Only the returned value is clamped: a stored 40 reads as 16 and a stored -1 as 0, while the
    // bytes stay as loaded and would be written back unchanged.
    return std::clamp<int>(rawPropCount(), 0, kAvMacroProps);
}

void AvMacroRec::setPropCount(int count)
{
    // Clamped before storing, so a count set here reads the same through rawPropCount and
    // propCount.
    rec::setI32(m_bytes.data(), kCountOffset, std::clamp(count, 0, kAvMacroProps));
}

AvMacros blankAvMacros()
{
    AvMacros m;
    // The ten copies share one buffer until one of them is written, as QByteArray copies do.
    m.fill(AvMacroRec::blank());
    return m;
}

AvMacroRec makeAvMacro(const std::array<QByteArray, kAvMacroProps> &ids, int count)
{
    // The array counts from 0 and the record from 1, so ids[0] becomes entry 1.
    AvMacroRec m;
    for (int k = 1; k <= kAvMacroProps; ++k)
        m.setPropId(k, ids[std::size_t(k - 1)]);
    m.setPropCount(count);
    return m;
}

QString macroFileNameFor(const QString &propSetFile)
{
    // Four characters go whatever they are: "Default.prp" gives "Default.mav", but "a.props" gives
    // "a.p.mav". A name of four characters or fewer leaves just ".mav".
    return propSetFile.left(std::max<qsizetype>(0, propSetFile.size() - 4)) + QStringLiteral(".mav");
}

std::optional<AvMacros> readAvMacroFile(const QString &path, QString *error)
{
    auto bytes = readRecordFile(path, kAvMacroFileSize, error);
    if (!bytes)
        return std::nullopt;
    AvMacros out;
    // Dereferencing without a test is valid because each slice is exactly one record long, the
    // size fromBytes asks for. The last slice starts at 4,788 and ends at 5,320.
    for (int n = 0; n < kAvMacroCount; ++n)
        out[std::size_t(n)] = *AvMacroRec::fromBytes(QByteArrayView(*bytes).sliced(n * kAvMacroSize, kAvMacroSize));
    return out;
}

bool writeAvMacroFile(const QString &path, const AvMacros &macros, QString *error)
{
    QByteArray bytes;
    bytes.reserve(kAvMacroFileSize);
    for (const auto &m : macros)
        bytes += m.bytes();
    return files::writeAtomically(path, bytes, files::Access::Normal, error);
}

std::optional<QString> namedAvPath(const QString &name, QString *error)
{
    std::optional<QString> path;
    // The path is built only from a name that passed the check. A refusal by either step leaves
    // path empty and ends in the same error text.
    if (paths::isSafeName(name))
        path = paths::pathInFolder(QString::fromLatin1(names::kAvDefsDir), name + QLatin1String(kNamedAvExtension));
    if (!path && error)
        *error = QStringLiteral("Refused AV name: ") + name;
    return path;
}

std::optional<AvMacroRec> readNamedAv(const QString &name, QString *error)
{
    auto path = namedAvPath(name, error);
    if (!path)
        return std::nullopt;
    auto bytes = readRecordFile(*path, kAvMacroSize, error);
    if (!bytes)
        return std::nullopt;
    return AvMacroRec::fromBytes(*bytes);
}

bool writeNamedAv(const QString &name, const AvMacroRec &macro, QString *error)
{
    auto path = namedAvPath(name, error);
    if (!path)
        return false;
    // The folder is made only after the name was accepted, so a refused name leaves the disk
    // untouched.
    QDir().mkpath(QString::fromLatin1(names::kAvDefsDir));
    return files::writeAtomically(*path, macro.bytes(), files::Access::Normal, error);
}

} // namespace qo::avatars
