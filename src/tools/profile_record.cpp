// SPDX-License-Identifier: GPL-3.0-or-later
// My profile record and its file (see profile_record.h).
#include "tools/profile_record.h"

#include "common/atomic_file.h"
#include "common/numbers.h"
#include "common/record_bytes.h"

#include <QFile>

namespace qo::tools {

namespace {

// Converts the profile between its struct and the fixed 892-byte layout, moves it to and from a
// file, and parses the colour text. Reading goes through fromBytes() and writing through
// toBytes(); both use these offsets, so a changed offset moves a field in both directions. Writing
// does not call blankEmptyTexts(), so a caller that wants blanks must do so first.
constexpr std::size_t kPropIdAt = 0;
constexpr std::size_t kNameAt = 33;
constexpr std::size_t kEmailAt = 114;
constexpr std::size_t kUrlAt = 195;
constexpr std::size_t kAboutAt = 276; // five string[100], 101 bytes apart
constexpr std::size_t kEnabledAt = 781;
constexpr std::size_t kReservedFlagAt = 782;
constexpr std::size_t kReservedNumberAt = 784;
constexpr std::size_t kColourAt = 788;
constexpr int kIdCapacity = 32;
constexpr int kShortCapacity = 80;
constexpr int kLongCapacity = 100;

} // namespace

QByteArray ProfileRecord::toBytes() const
{
    // No setter touches byte 783 or bytes 889 to 891, so this zero fill is what gives the padding
    // its value.
    QByteArray out(kProfileRecSize, '\0');
    char *b = out.data();
    rec::setShortString(b, kPropIdAt, kIdCapacity, propId);
    rec::setShortString(b, kNameAt, kShortCapacity, name);
    rec::setShortString(b, kEmailAt, kShortCapacity, email);
    rec::setShortString(b, kUrlAt, kShortCapacity, url);
    for (std::size_t i = 0; i < about.size(); ++i)
        rec::setShortString(b, kAboutAt + i * rec::shortStringSize(kLongCapacity), kLongCapacity, about[i]);
    rec::setU8(b, kEnabledAt, enabled ? 1 : 0);
    rec::setU8(b, kReservedFlagAt, reservedFlag);
    rec::setI32(b, kReservedNumberAt, reservedNumber);
    rec::setShortString(b, kColourAt, kLongCapacity, colour);
    return out;
}

std::optional<ProfileRecord> ProfileRecord::fromBytes(QByteArrayView bytes)
{
    // The reads below use fixed offsets without further checks, so this test must stay ahead of
    // them.
    if (bytes.size() != kProfileRecSize)
        return std::nullopt;
    const char *b = bytes.data();
    ProfileRecord r;
    r.propId = rec::shortString(b, kPropIdAt, kIdCapacity);
    r.name = rec::shortString(b, kNameAt, kShortCapacity);
    r.email = rec::shortString(b, kEmailAt, kShortCapacity);
    r.url = rec::shortString(b, kUrlAt, kShortCapacity);
    // Entries lie 101 bytes apart, a length byte and 100 of text: about[2] is at 276 + 2 × 101 =
    // 478.
    for (std::size_t i = 0; i < r.about.size(); ++i)
        r.about[i] = rec::shortString(b, kAboutAt + i * rec::shortStringSize(kLongCapacity), kLongCapacity);
    // A byte other than 0 counts as enabled, and toBytes() writes it back as 1.
    r.enabled = rec::u8(b, kEnabledAt) != 0;
    r.reservedFlag = rec::u8(b, kReservedFlagAt);
    r.reservedNumber = rec::i32(b, kReservedNumberAt);
    r.colour = rec::shortString(b, kColourAt, kLongCapacity);
    return r;
}

void ProfileRecord::blankEmptyTexts()
{
    for (QByteArray *t : {&propId, &name, &email, &url})
        if (t->isEmpty())
            *t = " ";
    for (QByteArray &t : about)
        if (t.isEmpty())
            t = " ";
}

std::optional<ProfileRecord> readProfileFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // One byte more than a record is asked for, so a longer file gives 893 bytes and fails the
    // exact size test without being loaded whole.
    const QByteArray bytes = f.read(kProfileRecSize + 1);
    std::optional<ProfileRecord> r = ProfileRecord::fromBytes(bytes);
    if (!r && error)
        *error = QStringLiteral("%1 is not a profile record of %2 bytes").arg(path).arg(kProfileRecSize);
    return r;
}

bool writeProfileFile(const QString &path, const ProfileRecord &rec, QString *error)
{
    return files::writeAtomically(path, rec.toBytes(), files::Access::Secret, error);
}

Rgb8 parseRgbSwatch(QByteArrayView text)
{
    // Each step takes the text before the next comma (counted when the comma is not its first
    // byte) and drops everything up to and including that comma; without a comma nothing is
    // dropped, so the last step sees what is left.
    Rgb8 c;
    QByteArrayView rest = text;
    for (int *part : {&c.red, &c.green}) {
        // For "10,20,30" red takes 10 and leaves "20,30", then green takes 20 and leaves "30" for
        // blue. For "7" no comma is found in either pass, so red and green stay 0 and blue becomes
        // 7.
        const qsizetype comma = rest.indexOf(',');
        if (comma > 0)
            *part = leadingDigits(rest.first(comma));
        if (comma >= 0)
            rest = rest.sliced(comma + 1);
    }
    // "1,2," leaves nothing here, so blue keeps its 0.
    if (!rest.isEmpty())
        c.blue = leadingDigits(rest);
    return c;
}

} // namespace qo::tools
