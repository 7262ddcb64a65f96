// SPDX-License-Identifier: GPL-3.0-or-later
// My profile record ("profile.dat"): one packed little-endian record of 892 bytes, no header.
// string[N] is one length byte and N bytes.
//
//   offset size  field
//        0   33  prop ID       string[32]
//       33   81  name          string[80]
//      114   81  e-mail        string[80]
//      195   81  web address   string[80]
//      276  101  about 1..5    string[100] each, at 276, 377, 478, 579, 680
//      781    1  enabled       1 or 0
//      782    1  reserved      written 0
//      783    1  padding
//      784    4  reserved      int32, written 0
//      788  101  text colour   string[100], "R,G,B" in decimal
//      889    3  padding
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace qo::tools {

inline constexpr qsizetype kProfileRecSize = 892;

struct ProfileRecord {
    QByteArray propId, name, email, url;
    std::array<QByteArray, 5> about;
    bool enabled = false;
    std::uint8_t reservedFlag = 0; // kept as read; Save writes 0
    std::int32_t reservedNumber = 0;
    QByteArray colour = "0,0,0"; // a new record's colour

    // The fixed fields cut to their capacities, padding zero.
    QByteArray toBytes() const;
    // Exactly kProfileRecSize bytes, else nothing; a length byte above its field is clamped.
    static std::optional<ProfileRecord> fromBytes(QByteArrayView bytes);

    // Save's rule: every empty text field but the colour becomes one blank.
    void blankEmptyTexts();
};

// Reads the record at `path`. Nothing when the file cannot be read or is not 892 bytes; `error`
// then names the file.
std::optional<ProfileRecord> readProfileFile(const QString &path, QString *error);
// Writes the record through a temporary name, owner read and write only.
bool writeProfileFile(const QString &path, const ProfileRecord &rec, QString *error);

struct Rgb8 {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb8 &, const Rgb8 &) = default;
};

// ParseRGBSwatch: red is the text before the first ",", counted only when that comma is not the
// first byte; then the text up to that comma is dropped and green is read the same way; blue is
// what is left when not empty. Each is the value of its leading digits; a missing one is 0. So
// ",5,6" is 0,5,6 and "1,2" is 1,0,2.
Rgb8 parseRgbSwatch(QByteArrayView text);

} // namespace qo::tools
