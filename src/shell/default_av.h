// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in default AV in the prop cache, fresh prop IDs, the old defaultAV.prp upgrade and the
// readme: start-up services of the main window, also called by the editors and transfers.
#pragma once

#include "avatars/av_macro.h"
#include "avatars/prop_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace qo::shell {

// Makes prop and blob IDs: 8 upper-case hex digits of the machine serial, local time as
// "ddMMyyhhmmsszzz", then a counter 1..99, 0, 1, ... in decimal; any character outside 0-9 and
// A-Z becomes "-". 24 or 25 characters.
class AvHash {
public:
    struct Sources {
        std::function<QDateTime()> now;          // local time
        std::function<void(int ms)> sleep;       // the 2 ms wait
        std::function<std::uint32_t()> serial;   // 0 when unreadable
    };
    AvHash(); // the process clock, a real sleep and platform::machineSerial()
    explicit AvHash(Sources sources);
    QByteArray next();

private:
    Sources m_sources;
    std::atomic<int> m_counter{0};
};

// GetAVHash: the process-wide generator.
QByteArray getAvHash();
AvHash &processAvHash();

// The ID of built-in variant k (1..18): "1000000000000000" followed by k.
QByteArray variantPropId(int k);

// One pixel of variant k (1..18) from source R, G, B: integer division, then clamped to 0..255.
struct VariantRgb {
    int r, g, b;
    friend bool operator==(const VariantRgb &, const VariantRgb &) = default;
};
VariantRgb variantColour(int k, int r, int g, int b);

// The built-in AV's 224 x 224 source picture (ARGB32, not premultiplied), from the resources.
QImage builtInAvPicture();

// The blank-ID prop (k = 0) or variant k built from `source`, with the fixed fields and `date`.
avatars::PropRec buildDefaultAvProp(const QImage &source, int k, QByteArrayView date);

// CacheDefaultAV: writes Cache/0000000000000000.prp and the 18 variants, replacing them, dated
// today. `cacheFolder` empty means AppDir's "Cache" (created when missing).
bool cacheDefaultAv(QString *error = nullptr, const QString &cacheFolder = {});

// The own AV of a first start: "defaultAV.prp" in `folder` (empty: the current folder, AppDir)
// when no file of that name exists there in any case. It is the built-in picture with the fields
// of the installed default prop "20000000000000001" (name height 188, talk 116,127, think 134,46,
// sticky 8,207, no date). An existing file is left alone.
bool writeDefaultAvPropIfMissing(QString *error = nullptr, const QString &folder = {});
inline constexpr char kDefaultAvPropId[] = "20000000000000001";

enum class UpgradeResult { NotNeeded, Upgraded, Failed };
// UpgradeDefaultAV at start: only a "defaultAV.prp" of exactly 90,098 bytes is converted to the
// current layout (written through a temporary name, so no "temppropset.tmp" is left behind).
UpgradeResult upgradeDefaultAvFile(QString *error = nullptr, const QString &folder = {});

// WriteReadme: "QoReadme.txt" with CR LF when missing; an existing file is left alone.
bool writeReadme(QString *error = nullptr, const QString &folder = {});
QList<QByteArray> readmeLines();

// The 78 x 78 picture of the default prop set's one record.
QImage builtInSetPicture();

// The default prop set "Default Prop Set.vps" when missing (one record, logged as "Creating
// Default Propset..." and "Created Prop Set..." through `log`). An existing set is left alone.
bool writeDefaultPropSetIfMissing(const std::function<void(QByteArrayView)> &log, QString *error = nullptr,
                                  const QString &folder = {});

// AVMacros at start: ten blank macros; a missing "Default Prop Set.mav" is created from them,
// an existing one must hold 5,320 bytes (else an error naming the file and both sizes, and the
// file is left as it is).
std::optional<avatars::AvMacros> loadDefaultMacros(QString *error = nullptr, const QString &folder = {});

inline constexpr char kDefaultPropName[] = "Default Qo Prop";
inline constexpr char kDefaultPropCreator[] = "Qo Client";

} // namespace qo::shell
