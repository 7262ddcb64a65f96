// SPDX-License-Identifier: GPL-3.0-or-later
// Built-in default AV, prop IDs, the old default-AV upgrade, the readme and the default set.
#include "shell/default_av.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/app_dir.h"
#include "common/atomic_file.h"
#include "common/file_names.h"
#include "connection/room_reset.h"
#include "platform/machine_id.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

namespace qo::shell {

using avatars::Anchor;
using avatars::PlanePixel;
using avatars::PropRec;

namespace {

// The result is used both to test for a file and to write it, so an existing file is found and
// replaced under whatever case its name has.
QString inFolder(const QString &folder, const char *name)
{
    return paths::findNoCase(folder.isEmpty() ? QStringLiteral(".") : folder, QString::fromLatin1(name));
}

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

AvHash::AvHash()
    : AvHash(Sources{[] { return QDateTime::currentDateTime(); }, [](int ms) { QThread::msleep(ms); },
                     [] { return platform::machineSerial(); }})
{
}

AvHash::AvHash(Sources sources) : m_sources(std::move(sources))
{
}

// An ID is kept distinct by two parts: the time stamp separates calls at different milliseconds,
// and the counter separates calls that fall into the same one.
QByteArray AvHash::next()
{
    // The stamp has millisecond resolution, so waiting 2 ms moves a caller's next ID to a later
    // stamp while the clock runs normally.
    if (m_sources.sleep)
        m_sources.sleep(2);
    int cur = m_counter.load();
    int next = 0;
    // When another thread has taken the step first, the exchange fails and reloads cur, so next is
    // worked out again from the new value. Each successful pass claims one step: 98 gives 99, and
    // 99 gives 0.
    do {
        next = cur + 1 > 99 ? 0 : cur + 1;
    } while (!m_counter.compare_exchange_weak(cur, next));

    const std::uint32_t serial = m_sources.serial ? m_sources.serial() : 0;
    const QDateTime now = m_sources.now ? m_sources.now() : QDateTime::currentDateTime();
    QByteArray id = platform::serialHex(serial) + now.toString(QStringLiteral("ddMMyyhhmmsszzz")).toLatin1() +
                    QByteArray::number(next);
    // Characters are replaced rather than removed, so the length stays the same. Lower-case
    // letters are replaced too.
    for (char &c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            c = '-';
    return id;
}

AvHash &processAvHash()
{
    // One shared instance means one shared counter for all callers; the language makes its first
    // construction safe between threads.
    static AvHash hash;
    return hash;
}

QByteArray getAvHash()
{
    return processAvHash().next();
}

// The result has 17 characters for k up to 9 and 18 from 10 on; k = 3 gives "10000000000000003".
QByteArray variantPropId(int k)
{
    return QByteArray("1000000000000000") + QByteArray::number(k);
}

// Each variant mixes or swaps the source channels. For the source 70, 110, 200, variant 5 gives
// 200, 35, 165, and variant 9 gives 266, 120, 120 before the clamp and 255, 120, 120 after it.
VariantRgb variantColour(int k, int r, int g, int b)
{
    const int rg2 = (r + g) / 2;
    // The products are formed before the division, so the fraction is dropped only once; changing
    // the order would shift colours by a step or more.
    const int rg34 = (3 * r + 3 * g) / 4;
    const int rg23 = (2 * r + 2 * g) / 3;
    const int rg28 = (2 * r + 2 * g) / 8;
    const int b43 = 4 * b / 3;
    const int b69 = 6 * b / 9;
    VariantRgb out{r, g, b};
    switch (k) {
    case 1: out = {b, b, rg2}; break;
    case 2: out = {b, r, g}; break;
    case 3: out = {g, b, r}; break;
    // Variant 4 keeps the source colours, as does a k outside the table; its record differs from k
    // = 0 in the ID and the think anchor.
    case 4: out = {r, g, b}; break;
    case 5: out = {b, r / 2, 3 * g / 2}; break;
    case 6: out = {rg2, b, b}; break;
    case 7: out = {rg34, rg34, rg34}; break;
    case 8: out = {b, rg2, b}; break;
    case 9: out = {b43, rg23, rg23}; break;
    case 10: out = {rg23, b43, rg23}; break;
    case 11: out = {rg23, rg23, b43}; break;
    case 12: out = {b69, b69, rg28}; break;
    case 13: out = {b69, rg28, rg28}; break;
    case 14: out = {rg28, b69, rg28}; break;
    case 15: out = {rg28, rg28, b69}; break;
    case 16: out = {b69, rg28, b69}; break;
    case 17: out = {rg28, b69, b69}; break;
    case 18: out = {rg2, rg2, rg2}; break;
    default: break;
    }
    // Variants 5, 7, 9, 10 and 11 can exceed 255: 3 * 255 / 2 is 382. Without the clamp the
    // narrowing to eight bits in buildDefaultAvProp would wrap bright pixels to dark ones.
    return {clampByte(out.r), clampByte(out.g), clampByte(out.b)};
}

QImage builtInAvPicture()
{
    // A plain figure: head, body and arms on a transparent ground. Drawn, not shipped, so the
    // exact pixels are reproducible from this code.
    QImage img(avatars::kPropSide, avatars::kPropSide, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground must be filled before anything is drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Without smoothing, no half-transparent edge pixels arise: a pixel is either ground, which
    // the prop drops, or full figure colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(40, 40, 60), 3));
    p.setBrush(QColor(70, 110, 200));
    QPainterPath body;
    body.addRoundedRect(QRectF(72, 120, 80, 92), 24, 24);
    p.drawPath(body);
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QRectF(80, 52, 64, 64));
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QRectF(98, 76, 8, 8));
    p.drawEllipse(QRectF(118, 76, 8, 8));
    p.setPen(QPen(QColor(150, 60, 60), 3));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 200 to 340 degrees through the bottom, which makes a smile.
    p.drawArc(QRectF(100, 84, 24, 16), 200 * 16, 140 * 16);
    p.end();
    return img;
}

QImage builtInSetPicture()
{
    // The cut spans x 73 to 150 and y 46 to 123, so it holds the whole head, which is drawn within
    // 80 to 144 and 52 to 116, and the top edge of the body.
    return builtInAvPicture().copy(73, 46, 78, 78);
}

PropRec buildDefaultAvProp(const QImage &source, int k, QByteArrayView date)
{
    // The rows below are read as plain QRgb values, which needs this 32-bit format with colours
    // not premultiplied by alpha.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    PropRec rec;
    for (int y = 0; y < avatars::kPropSide; ++y) {
        // A source smaller than the prop is padded with empty pixels instead of being read past
        // its end; a larger one is cut at the right and bottom.
        const auto *line = y < img.height() ? reinterpret_cast<const QRgb *>(img.constScanLine(y)) : nullptr;
        for (int x = 0; x < avatars::kPropSide; ++x) {
            const QRgb c = (line && x < img.width()) ? line[x] : 0;
            PlanePixel px{std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)),
                          std::uint8_t(qAlpha(c))};
            // A transparent pixel becomes the empty one whatever its colour: only the figure's
            // pixels are recoloured (most of the picture is ground; this runs at every start).
            if (px.a == 0) {
                px = avatars::kEmptyPixel;
            } else if (k >= 1) {
                const VariantRgb v = variantColour(k, px.r, px.g, px.b);
                px.r = std::uint8_t(v.r);
                px.g = std::uint8_t(v.g);
                px.b = std::uint8_t(v.b);
            }
            rec.setPixel(x, y, px);
        }
    }
    rec.setName(kDefaultPropName);
    rec.setCreator(kDefaultPropCreator);
    rec.setDate(date);
    rec.setDelay(1);
    rec.setAnchor(Anchor::NameY, 216);
    rec.setAnchor(Anchor::TalkX, 136);
    rec.setAnchor(Anchor::TalkY, 143);
    rec.setAnchor(Anchor::ThinkX, 140);
    // The think height is the one anchor that differs between the blank prop (20) and the variants
    // (21).
    rec.setAnchor(Anchor::ThinkY, k == 0 ? 20 : 21);
    rec.setAnchor(Anchor::StickyX, 10);
    rec.setAnchor(Anchor::StickyY, 198);
    rec.setId(k == 0 ? QByteArray(avatars::kBlankPropId) : variantPropId(k));
    return rec;
}

// Draws the picture and takes the date once, then writes k = 0 to 18, so all 19 records share
// both. The first failure stops the loop and leaves the records already written in place.
bool cacheDefaultAv(QString *error, const QString &cacheFolder)
{
    const QString folder = cacheFolder.isEmpty() ? inFolder({}, names::kCacheDir) : cacheFolder;
    // mkpath also succeeds when the folder already exists, so this fails only when the folder is
    // really unavailable.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1: the folder cannot be created").arg(folder);
        return false;
    }
    const QImage source = builtInAvPicture();
    const QByteArray date = connection::todayStamp();
    for (int k = 0; k <= 18; ++k) {
        const PropRec rec = buildDefaultAvProp(source, k, date);
        const auto path = avatars::cachePath(rec.id(), ".prp", folder);
        if (!path || !avatars::writePropFile(*path, rec, error))
            return false;
    }
    return true;
}

bool writeDefaultAvPropIfMissing(QString *error, const QString &folder)
{
    const QString path = inFolder(folder, names::kDefaultAvProp);
    if (QFileInfo::exists(path))
        return true;
    // Starts from the blank prop for its pixels, name, creator and delay, then replaces the ID and
    // all seven anchors. The ID must be replaced, or the file would carry the blank prop's ID.
    PropRec rec = buildDefaultAvProp(builtInAvPicture(), 0, {});
    rec.setId(kDefaultAvPropId);
    rec.setAnchor(Anchor::NameY, 188);
    rec.setAnchor(Anchor::TalkX, 116);
    rec.setAnchor(Anchor::TalkY, 127);
    rec.setAnchor(Anchor::ThinkX, 134);
    rec.setAnchor(Anchor::ThinkY, 46);
    rec.setAnchor(Anchor::StickyX, 8);
    rec.setAnchor(Anchor::StickyY, 207);
    return avatars::writePropFile(path, rec, error);
}

UpgradeResult upgradeDefaultAvFile(QString *error, const QString &folder)
{
    const QString path = inFolder(folder, names::kDefaultAvProp);
    const QFileInfo info(path);
    // The exact size is the only mark of the old layout. A missing file or one of another size is
    // not an error, so this can run at every start.
    if (!info.exists() || info.size() != avatars::kOldPropRecSize)
        return UpgradeResult::NotNeeded;
    auto bytes = avatars::readRecordFile(path, avatars::kOldPropRecSize, error);
    if (!bytes)
        return UpgradeResult::Failed;
    // fromBytes is dereferenced directly, which relies on readRecordFile having returned a full
    // record of the size asked for.
    const PropRec upgraded = avatars::upgradeOldProp(*avatars::OldPropRec::fromBytes(*bytes));
    // Written through a temporary name and renamed over the old file: no half-written prop and
    // no scratch copy left behind.
    if (!avatars::writePropFile(path, upgraded, error))
        return UpgradeResult::Failed;
    return UpgradeResult::Upgraded;
}

QList<QByteArray> readmeLines()
{
    return {
        "Qo chat client",
        "==============",
        "",
        "Qo is a desktop client for a graphical chat service. You stand in rooms with",
        "a picture behind you, wear an avatar made of props, talk in balloons and",
        "move about by clicking.",
        "",
        "Getting started",
        "---------------",
        "1. At the first start you are asked for a name to use.",
        "2. The connect window lists your favourite servers. Pick one and connect.",
        "3. Type in the line at the bottom and press Enter to talk.",
        "",
        "Keys",
        "----",
        "Ctrl+P   props window (your prop sets and AV macros)",
        "Ctrl+A   AV editor",
        "Ctrl+Z   connect window",
        "F1..F10  wear an AV macro; Ctrl+F1..F10 stores your AV in it",
        "",
        "Files",
        "-----",
        "Everything the client writes lives in one folder: $QO_HOME when set, else",
        "~/.local/share/Qo/. It holds your settings (Qo.ini), your favourites",
        "(Qochat.cfg), the prop cache (Cache), your prop sets (*.vps) with their AV",
        "macros (*.mav), named AVs (avdefs) and your scripts (Scripts).",
        "",
        "Passwords you save for a server are kept in the desktop's secret store, or,",
        "where none runs, in a file only you can read.",
        "",
        "This file is written once; delete it to get a fresh copy at the next start.",
    };
}

// Returns true both when the file is already there and when it was written; false means the write
// failed.
bool writeReadme(QString *error, const QString &folder)
{
    const QString path = inFolder(folder, names::kReadmeFile);
    if (QFileInfo::exists(path))
        return true;
    return files::writeLines(path, readmeLines(), files::Access::Normal, error);
}

bool writeDefaultPropSetIfMissing(const std::function<void(QByteArrayView)> &log, QString *error,
                                  const QString &folder)
{
    const QString path = inFolder(folder, avatars::kDefaultPropSet);
    if (QFileInfo::exists(path))
        return true;
    // The log is optional, and calling an empty std::function would throw, so it is tested before
    // each use.
    if (log)
        log("Creating Default Propset...");
    avatars::PropSetFile set(path);
    if (!set.create(avatars::defaultSetProp(builtInSetPicture()), error))
        return false;
    // Reached only after create() succeeded, so a first message without this one in the log points
    // to a failed write.
    if (log)
        log("Created Prop Set...");
    return true;
}

// Returns macros only when the file was read in full or newly written; every failure gives
// nullopt, so a caller can tell it from a set of blank macros.
std::optional<avatars::AvMacros> loadDefaultMacros(QString *error, const QString &folder)
{
    const QString path = inFolder(folder, avatars::kDefaultMacroFile);
    const avatars::AvMacros blank = avatars::blankAvMacros();
    if (!QFileInfo::exists(path)) {
        // The blanks are returned only once they are on disk, so memory and file agree after the
        // first start.
        if (!avatars::writeAvMacroFile(path, blank, error))
            return std::nullopt;
        return blank;
    }
    // The first 5,320 bytes are read; a shorter file is a failed start and is left alone.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be read (%2)").arg(path, f.errorString());
        return std::nullopt;
    }
    // Reads at most the expected size, so bytes after the macros in a longer file are ignored.
    const QByteArray bytes = f.read(avatars::kAvMacroFileSize);
    // Catches a short file as well as a read that broke off; the slicing below depends on the full
    // length.
    if (bytes.size() < avatars::kAvMacroFileSize) {
        if (error)
            *error = QStringLiteral("%1: %2 bytes, expected %3 bytes")
                         .arg(path)
                         .arg(f.size())
                         .arg(avatars::kAvMacroFileSize);
        return std::nullopt;
    }
    avatars::AvMacros out;
    // Records lie back to back: ten macros in 5,320 bytes take 532 each, so n = 3 starts at byte
    // 1,596. sliced() requires its range to lie inside the array, which the length check has
    // ensured.
    for (int n = 0; n < avatars::kAvMacroCount; ++n)
        out[std::size_t(n)] =
            *avatars::AvMacroRec::fromBytes(QByteArrayView(bytes).sliced(n * avatars::kAvMacroSize, avatars::kAvMacroSize));
    return out;
}

} // namespace qo::shell
