// SPDX-License-Identifier: GPL-3.0-or-later
// Saved AVs: TAVMacroRec (532 bytes), the AV-macro file of a prop set (ten of them, 5,320 bytes)
// and named AV files avdefs/<name>.avd (one).
//
// TAVMacroRec: PropIDs[1..16] string[32] each, entry k at (k - 1) * 33; PropCount int32 at 528.
#pragma once

#include "common/file_names.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace qo::avatars {

inline constexpr qsizetype kAvMacroSize = 532;
inline constexpr int kAvMacroProps = 16;
inline constexpr int kAvMacroCount = 10;
inline constexpr qsizetype kAvMacroFileSize = kAvMacroSize * kAvMacroCount; // 5,320
inline constexpr const char *kDefaultPropSet = names::kDefaultPropSetFile;
inline constexpr const char *kDefaultMacroFile = names::kDefaultAvMacroFile;
inline constexpr char kNamedAvExtension[] = ".avd";

class AvMacroRec {
public:
    AvMacroRec(); // all zero
    static std::optional<AvMacroRec> fromBytes(QByteArrayView bytes); // exactly 532
    // The blank macro: the blank prop ID in all 16 entries, PropCount 1.
    static AvMacroRec blank();

    const QByteArray &bytes() const { return m_bytes; }
    // k in 1..16; out of range reads empty and writes nothing.
    QByteArray propId(int k) const;
    void setPropId(int k, QByteArrayView id); // cut to 32
    // Clamped to 0..16 on read: a damaged file never asks for a 17th prop.
    int propCount() const;
    std::int32_t rawPropCount() const;
    void setPropCount(int count);

    friend bool operator==(const AvMacroRec &a, const AvMacroRec &b) { return a.m_bytes == b.m_bytes; }

private:
    explicit AvMacroRec(QByteArray b) : m_bytes(std::move(b)) {}
    QByteArray m_bytes;
};

using AvMacros = std::array<AvMacroRec, kAvMacroCount>; // AVMacros[1..10] at [0..9]

AvMacros blankAvMacros();

// A macro saved from an AV: all sixteen IDs are copied whatever the count.
AvMacroRec makeAvMacro(const std::array<QByteArray, kAvMacroProps> &ids, int count);

// The macro file of a set: the set's name with its last four characters replaced by ".mav".
QString macroFileNameFor(const QString &propSetFile);

// A macro file must be exactly 5,320 bytes; the error names the file, its size and 5,320.
std::optional<AvMacros> readAvMacroFile(const QString &path, QString *error);
bool writeAvMacroFile(const QString &path, const AvMacros &macros, QString *error);

// Named AVs: the name is an outside name and goes through the one file-name validator; a refused
// name gives nothing and an error.
std::optional<QString> namedAvPath(const QString &name, QString *error = nullptr);
std::optional<AvMacroRec> readNamedAv(const QString &name, QString *error);
bool writeNamedAv(const QString &name, const AvMacroRec &macro, QString *error);

} // namespace qo::avatars
