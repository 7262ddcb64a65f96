// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's commands.
#include "avatars/editor/av_editor.h"

#include "avatars/editor/editor_palette.h"
#include "avatars/editor/preview_balloons.h"
#include "avatars/picture_reader.h"
#include "avatars/prop_image.h"
#include "avatars/prop_picture_file.h"
#include "avatars/prop_set_file.h"
#include "common/atomic_file.h"
#include "common/text_codec.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace qo::avatars {

namespace {

// The largest offset at which the 64-pixel blob window still lies inside the 224-pixel image.
constexpr int kBlobViewLimit = kPropSide - kBlobSide; // 160
// The settings stepBlur moves through, in this order and wrapping at both ends.
constexpr std::array<int, 10> kBlurSteps{8, 12, 16, 24, 32, 48, 64, 96, 128, 164};

// Hue across, from full colour at the top through to black at the bottom.
QImage gradientPanel()
{
    QImage img(64, 80, QImage::Format_ARGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 64; ++x) {
            // Dividing by 63 and 79, the last column and row, makes both scales reach their ends:
            // hue runs from 0 to 359 and value from 255 to 0. Row 40 gets 255 - 129 = 126.
            const QColor c = QColor::fromHsv(x * 359 / 63, 255, 255 - y * 255 / 79);
            img.setPixel(x, y, qRgba(c.red(), c.green(), c.blue(), 255));
        }
    return img;
}


} // namespace

AvEditor::AvEditor(AvEditorHost &host, PictureChooser &chooser, QString folder)
    : preview(filledImage(kPropSide, kOpaqueBlack)),
      blob(filledImage(kBlobSide, kImportBackground)),
      m_host(host),
      m_chooser(chooser),
      m_folder(std::move(folder))
{
    palette = buildPalette(colour.activeAlpha, kInitialStripColour);
    // The swatch needs its size here, because colourChanged only fills it.
    swatch = QImage(28, 14, QImage::Format_ARGB32);
    swatch.fill(colour.active);
    brushView = brushIndicator(tools.brushSize);
    colourPanel = gradientPanel();
}

void AvEditor::pickColourPanel(QPoint at)
{
    if (!colourPanel.rect().contains(at))
        return;
    const QRgb c = colourPanel.pixel(at);
    colour.red = qRed(c);
    colour.green = qGreen(c);
    colour.blue = qBlue(c);
    // The active alpha is kept. Panel pixels are all opaque, so taking the whole pixel would reset
    // the alpha to 255 with each pick.
    colour.active = qRgba(colour.red, colour.green, colour.blue, qAlpha(colour.active));
    colourChanged();
}

// Brings the swatch, the brush view and the shade strip inside the palette image into line with
// the colour. Commands that change the colour call it after its fields are set.
void AvEditor::colourChanged()
{
    swatch.fill(colour.active);
    brushView = brushIndicator(tools.brushSize);
    drawShadeStrip(palette, colour.active, colour.activeAlpha);
}

void AvEditor::stepLabel(int which, int delta)
{
    // Index 0 is red, 1 green, 2 blue and 3 alpha; an index outside that range is clamped, so it
    // falls on red or alpha. The value stops at its limits instead of wrapping: 250 stepped by 10
    // gives 255.
    int *labels[] = {&colour.red, &colour.green, &colour.blue, &colour.alpha};
    int &v = *labels[std::clamp(which, 0, 3)];
    v = std::clamp(v + delta, 0, 255);
    colour.fromLabelsAndAlpha();
    colourChanged();
}

void AvEditor::resetLabel(int which)
{
    // The colour labels return to the middle, 128, and alpha to fully opaque, 255.
    int *labels[] = {&colour.red, &colour.green, &colour.blue, &colour.alpha};
    *labels[std::clamp(which, 0, 3)] = which == 3 ? 255 : 128;
    colour.fromLabelsAndAlpha();
    colourChanged();
}

void AvEditor::pickPalette(QPoint at)
{
    if (!palette.rect().contains(at))
        return;
    colour.palettePick(palette.pixel(at));
    colourChanged();
}

void AvEditor::backup(const char *name) const
{
    // Nothing reads these back; a failed write costs only the backup, and a crash during it
    // leaves the previous backup whole.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a picture that cannot be encoded never touches the file on
    // disk.
    if (images.fullSize.save(&encoded, "BMP"))
        files::writeAtomically(QDir(m_folder).filePath(QString::fromLatin1(name)), encoded.data());
}

void AvEditor::chooseTool(ToolMode mode)
{
    // Copy and Spread leave a polygon in progress alone; choosing any other tool starts it afresh.
    if (mode != ToolMode::Copy && mode != ToolMode::Spread)
        tools.restartPolygon();
    tools.mode = mode;
    if (mode != ToolMode::Magnifier)
        images.magnifier.fill(0u);
    else
        magnifierTools.refill(); // the cells show the canvas again, never stale ones
    showAlphaDown = false; // released without restoring; Undo brings the picture back
    colour.fromLabelsAndAlpha();
    colourChanged();
    if (mode != ToolMode::Spread)
        backup(kBackupFile);
}

void AvEditor::undo()
{
    tools.restartPolygon();
    images.undo();
}

void AvEditor::transform(Transform t, int times)
{
    // A count of zero or less changes nothing.
    for (int i = 0; i < times; ++i)
        images.transform(t);
}

void AvEditor::setShowAlpha(bool down)
{
    // A repeated state must be ignored: a second release would otherwise run undo again and take
    // back an earlier step as well. The release goes through undo(), so it also restarts the
    // polygon.
    if (down == showAlphaDown)
        return;
    showAlphaDown = down;
    if (down)
        images.showAlpha();
    else
        undo();
}

void AvEditor::copyCanvasToFullSize()
{
    // The full-size image is saved under its own backup name before the canvas replaces it. The
    // blob view, the second backup and the preview all read the full-size image, so they have to
    // follow the copy.
    backup(kBackupBeforeCopyFile);
    images.canvasToFullSize();
    refreshBlobView();
    backup(kBackupFile);
    redrawPreview();
}

void AvEditor::copyFullSizeToCanvas()
{
    tools.restartPolygon();
    // The blob view and the preview are made from the full-size image, which is only the source
    // here, so neither is refreshed.
    backup(kBackupFile);
    images.fullSizeToCanvas();
}

void AvEditor::clearAsked()
{
    if (!m_chooser.askYesNo(QString::fromLatin1(kClearQuestion)))
        return;
    images.canvas.fill(kOpaqueBlack);
    images.fullSize.fill(kOpaqueBlack);
    images.magnifier.fill(kOpaqueBlack);
}

void AvEditor::eraseColour()
{
    colour.erase();
    colourChanged();
    backup(kBackupFile);
}

// Appends at the file's end and takes the index from the record count, so a stale index can
// neither overwrite a record nor leave a gap; a failure changes nothing but says so.
bool AvEditor::toProps()
{
    backup(kBackupFile);
    // Starting from a copy of propBuffer carries over whatever the lines below do not set.
    // propBuffer itself is replaced only after the append succeeded, so a failure leaves it as it
    // was.
    PropRec rec = propBuffer;
    imageToProp(images.fullSize, rec);
    for (int i = 0; i < 7; ++i)
        rec.setAnchor(Anchor(i), std::uint8_t(fields.anchors[std::size_t(i)]));
    // The ID is requested before the append, so a failed attempt has already used one call to the
    // host.
    rec.setId(m_host.newPropId());
    rec.setDelay(std::uint8_t(fields.delay));
    rec.setGridPos(fields.gridPos(propBuffer.gridPos()));
    PropSetFile set(m_host.activePropSetPath());
    QString error;
    if (!set.append(rec, &error)) {
        m_host.addChatLine(
            text::toWire("AV Editor - To Props: cannot append to " + QFileInfo(set.path()).fileName() + ": " + error));
        return false;
    }
    propBuffer = rec;
    // The host hears of the new record only once it is in the file, and gets the index from the
    // set after the append.
    m_host.propSetAppended(set.path(), set.lastIndex());
    return true;
}

void AvEditor::setFieldsFromRecord(const PropRec &rec, bool withGrid)
{
    for (int i = 0; i < 7; ++i)
        fields.anchors[std::size_t(i)] = rec.anchor(Anchor(i));
    fields.delay = rec.delay();
    // Without withGrid the tile buttons and the animate flag stay as the user left them.
    if (withGrid)
        setTileGroup(rec.gridPos());
}

// GridPos 1..9 presses that button, 0 checks "Animate" with AVGrid5 down; other values leave
// the group with no button down.
void AvEditor::setTileGroup(int g)
{
    if (g >= 1 && g <= 9) {
        fields.animate = false;
        fields.gridButton = g;
    } else if (g == 0) {
        fields.animate = true;
        fields.gridButton = 5;
    } else {
        fields.animate = false;
        fields.gridButton = 0; // none down: "To Props" keeps PropBuffer's GridPos
    }
}

void AvEditor::pastePicture(const QImage &clipboard)
{
    // Checked before the full-size image is cleared, so an unusable clipboard leaves the picture
    // alone.
    if (clipboard.isNull() || clipboard.width() < 1 || clipboard.height() < 1) {
        m_chooser.showMessage(QString::fromLatin1(kPasteInvalid));
        return;
    }
    const QImage source = clipboard.convertToFormat(QImage::Format_ARGB32);
    images.fullSize.fill(kEmptyRgba);
    // The picture is pasted unscaled at the top left and cropped to the image: 300 x 100 fills 224
    // x 100, and the rest stays kEmptyRgba.
    const int w = std::min(kPropSide, source.width()), h = std::min(kPropSide, source.height());
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *row = reinterpret_cast<QRgb *>(images.fullSize.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = in[x];
            // A fully transparent pixel gets its green set to 255 and keeps its red, blue and
            // alpha, so 0x00000000 becomes 0x0000FF00.
            if (qAlpha(c) == 0)
                c |= 0x0000FF00u;
            // A pixel that has the marker's colour is moved to 0x020000 with its alpha kept. The
            // test runs after the green step and so sees the colour that step left.
            if ((c & 0xFFFFFFu) == kMarkerRgb)
                c = (c & 0xFF000000u) | 0x020000u;
            row[x] = c;
        }
    }
    redrawPreview();
}

// The picture is decoded and checked first: a failure keeps the full-size image.
void AvEditor::quickImport()
{
    const auto chosen = m_chooser.openPicture(kQuickImportFilter, QStringLiteral("*.png"));
    if (!chosen)
        return;
    static const char *formats[] = {"png", "jpg", "bmp"};
    // The chooser's filter entries count from 1. The clamp keeps the index into formats valid.
    const int entry = std::clamp(chosen->entry, 1, 3);
    QString reason;
    const auto read = readPictureFile(chosen->path, formats[entry - 1], &reason);
    if (!read) {
        m_host.addChatLine(text::toWire("AV Editor - Quick Import (" + QFileInfo(chosen->path).fileName() + "): " + reason));
        return;
    }
    const bool png = entry == 1;
    // Qt gives PNG alpha channels and tRNS colours as alpha; other pictures are opaque.
    const QImage &picture = *read;
    images.fullSize.fill(png ? kEmptyRgba : kQuickImportBackground);

    // 64-bit sizes keep 224 * w and 224 * h from overflowing with very large pictures.
    const qint64 w = picture.width(), h = picture.height();
    // s = min(224 / W, 224 / H): the drawn size is (floor(W s) + 1) x (floor(H s) + 1).
    const int dw = int(w >= h ? 224 : 224 * w / h) + 1;
    // A 448 x 300 picture gets 225 x 151: the longer side gives 224 + 1, the shorter 224 * 300 /
    // 448 + 1.
    const int dh = int(w >= h ? 224 * h / w : 224) + 1;
    // The ratio is already in dw and dh, so Qt must not apply it again. The longer side is 225,
    // and the copy loops below drop its last row or column.
    const QImage scaled = picture.scaled(dw, dh, Qt::IgnoreAspectRatio,
                                         importer.filter == ResampleFilter::Linear ? Qt::SmoothTransformation
                                                                                   : Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(kPropSide, scaled.height()); ++y)
        for (int x = 0; x < std::min(kPropSide, scaled.width()); ++x)
            images.fullSize.setPixel(x, y, scaled.pixel(x, y));
    // The comparison is inclusive: with a threshold of 10, alpha 10 is replaced and alpha 11
    // stays. The whole square is tested, including the part the picture did not cover.
    if (png)
        for (int y = 0; y < kPropSide; ++y) {
            auto *row = reinterpret_cast<QRgb *>(images.fullSize.scanLine(y));
            for (int x = 0; x < kPropSide; ++x)
                if (qAlpha(row[x]) <= pngThreshold)
                    row[x] = kQuickImportBackground;
        }
    // The importer gets the picture as read, before scaling and thresholding.
    importer.image = picture;
    redrawPreview();
    refreshBlobView();
}

void AvEditor::loadProp()
{
    if (const auto chosen = m_chooser.openPicture(kPropOpenFilter, {})) {
        QString line;
        // Which parts come back depends on the file, so anchors, delay and record are each applied
        // only when present, and the others keep their values. After a cancel or a failure the two
        // views are still redrawn, from the unchanged picture.
        auto loaded = loadPropPicture(chosen->path, PropOpenEntry(chosen->entry), kImportBackground, &line);
        if (!loaded) {
            m_host.addChatLine(text::toWire(line));
        } else {
            images.fullSize = loaded->image;
            if (loaded->anchors)
                for (std::size_t i = 0; i < 7; ++i)
                    fields.anchors[i] = (*loaded->anchors)[i];
            if (loaded->delay)
                fields.delay = *loaded->delay;
            if (loaded->record) {
                // saveProp passes this record on, while toProps builds on propBuffer, which a load
                // does not change.
                images.prop = *loaded->record;
                // With a grid position present, anchors and delay are taken from the record too,
                // replacing what was set just above.
                if (loaded->gridPos)
                    setFieldsFromRecord(*loaded->record, true);
            }
        }
    }
    redrawPreview();
    refreshBlobView();
}

void AvEditor::saveProp()
{
    const auto chosen = m_chooser.savePicture(kPropSaveFilter, {});
    if (!chosen)
        return;
    QString path = chosen->path;
    PropSaveFields f;
    for (std::size_t i = 0; i < 7; ++i)
        f.anchors[i] = std::uint8_t(fields.anchors[i]);
    f.delay = std::uint8_t(fields.delay);
    QString error;
    const SaveResult r = savePropPicture(path, PropSaveEntry(chosen->entry), images.fullSize, images.prop, f,
                                         m_host.newPropId(),
                                         [this](const QString &p) { return m_chooser.confirmOverwrite(p); }, &error);
    // Only Failed puts a line in the chat; other results pass silently.
    if (r == SaveResult::Failed)
        m_host.addChatLine(text::toWire("AV Editor - Save (" + QFileInfo(path).fileName() + "): " + error));
}

void AvEditor::receiveProp(const QImage &picture, const std::array<int, 7> &anchors,
                           std::optional<std::uint8_t> gridPos, std::optional<std::uint8_t> delay)
{
    // The image is filled first, so a picture smaller than the square leaves kImportBackground
    // around it. A larger one is cropped at the right and bottom.
    images.fullSize = filledImage(kPropSide, kImportBackground);
    const QImage in = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(kPropSide, in.height()); ++y)
        for (int x = 0; x < std::min(kPropSide, in.width()); ++x)
            images.fullSize.setPixel(x, y, in.pixel(x, y));
    fields.anchors = anchors;
    // Anchors always replace the current ones, but delay and grid position are optional, and a
    // missing one leaves its field as it was.
    if (delay)
        fields.delay = *delay;
    if (gridPos)
        setTileGroup(*gridPos);
    redrawPreview();
    refreshBlobView();
}

void AvEditor::refreshBlobView()
{
    // The reads stay inside the full-size image as long as blobView is within 0..160, since 160 +
    // 63 = 223 is the last pixel. moveBlobView keeps to that range.
    for (int y = 0; y < kBlobSide; ++y)
        for (int x = 0; x < kBlobSide; ++x)
            blob.setPixel(x, y, images.fullSize.pixel(blobView.x() + x, blobView.y() + y));
}

void AvEditor::moveBlobView(int dx, int dy)
{
    // The window stops at the edge: moving from 150 by 20 gives 160.
    blobView.setX(std::clamp(blobView.x() + dx, 0, kBlobViewLimit));
    blobView.setY(std::clamp(blobView.y() + dy, 0, kBlobViewLimit));
    refreshBlobView();
}

void AvEditor::blobToFullSize()
{
    // The blob lands in the top left corner of the full-size image, wherever blobView stands.
    for (int y = 0; y < kBlobSide; ++y)
        for (int x = 0; x < kBlobSide; ++x)
            images.fullSize.setPixel(x, y, blob.pixel(x, y));
}

void AvEditor::mirrorBlob()
{
    // The blob passes through the record format, and the mirrored pixels are read from that
    // separate copy. Mirroring in place would read columns already overwritten. Column 0 takes
    // column 63, and blobBuffer keeps the unmirrored picture.
    imageToBlob(blob, blobBuffer);
    const QImage unmirrored = blobToImage(blobBuffer);
    for (int y = 0; y < kBlobSide; ++y)
        for (int x = 0; x < kBlobSide; ++x)
            blob.setPixel(x, y, unmirrored.pixel(kBlobSide - 1 - x, y));
}

void AvEditor::loadBlob()
{
    const auto chosen = m_chooser.openPicture(kBlobOpenFilter, QString::fromLatin1(kBlobDefaultExtension));
    if (!chosen)
        return;
    QString line;
    const auto loaded = loadBlobPicture(chosen->path, BlobOpenEntry(chosen->entry), kImportBackground, &line);
    if (!loaded) {
        m_host.addChatLine(text::toWire(line));
        return;
    }
    blob = loaded->image;
    // A file without a record leaves the previous blobBuffer in place, and saveBlob hands that one
    // on.
    if (loaded->record)
        blobBuffer = *loaded->record;
}

void AvEditor::saveBlob()
{
    const auto chosen = m_chooser.savePicture(kBlobSaveFilter, QString::fromLatin1(kBlobDefaultExtension));
    if (!chosen)
        return;
    QString path = chosen->path;
    QString error;
    const SaveResult r =
        saveBlobPicture(path, BlobSaveEntry(chosen->entry), blob, blobBuffer, m_host.newPropId(),
                        [this](const QString &p) { return m_chooser.confirmOverwrite(p); }, &error);
    if (r == SaveResult::Failed)
        m_host.addChatLine(text::toWire("AV Editor - Save (" + QFileInfo(path).fileName() + "): " + error));
}

void AvEditor::redrawPreview()
{
    // The copy keeps the balloons out of the picture: they are painted on the preview only and
    // never reach the full-size image.
    preview = images.fullSize.copy();
    if (showBalloons)
        renderPreviewBalloons(preview, fields.anchors);
}

void AvEditor::previewClick(QPoint at, bool shift, bool ctrl, bool alt)
{
    // Anchors 0 and 1 are the x and y set by a plain click, 2 and 3 by Shift, 4 and 5 by Ctrl. Alt
    // sets only entry 6, a y capped at 216, so a click at 220 stores 216. Keys held together each
    // set their own entries from the same point.
    auto &a = fields.anchors;
    if (!shift && !ctrl && !alt) {
        a[0] = at.x();
        a[1] = at.y();
    }
    if (shift) {
        a[2] = at.x();
        a[3] = at.y();
    }
    if (ctrl) {
        a[4] = at.x();
        a[5] = at.y();
    }
    if (alt)
        a[6] = std::min(at.y(), 216);
    redrawPreview();
}

void AvEditor::stepBrushSize(int delta)
{
    // Sizes run from 1 to 8 and wrap: 8 stepped by 1 gives 1, and 1 stepped by -1 gives 8. Adding
    // 8 keeps the remainder from going negative on a step down.
    tools.brushSize = (tools.brushSize - 1 + delta + 8) % 8 + 1;
    brushView = brushIndicator(tools.brushSize);
}

void AvEditor::stepBlur(int delta)
{
    const auto it = std::find(kBlurSteps.begin(), kBlurSteps.end(), labelNumber(tools.blurSetting));
    // The text must be exactly one of the listed numbers, apart from blanks around it. Anything
    // else stays as it is instead of jumping to a nearby step.
    if (it == kBlurSteps.end() || QString::number(*it) != tools.blurSetting.trimmed())
        return;
    const int n = int(kBlurSteps.size());
    // Adding n before the remainder lets a step back from the first entry wrap: 8 goes to 164, and
    // 164 stepped forward goes to 8.
    const int i = (int(it - kBlurSteps.begin()) + delta + n) % n;
    tools.blurSetting = QString::number(kBlurSteps[std::size_t(i)]);
}

void AvEditor::stepDelay(int delta)
{
    // Wraps within a byte, 255 to 0 and 0 to 255, so the uint8 casts in toProps and saveProp lose
    // nothing.
    fields.delay = (fields.delay + delta + 256) % 256;
}

void AvEditor::setApplyColour(bool down)
{
    tools.mask.applyColour = down;
    // At least one of the two masks has to stay on, or painting would apply neither colour nor
    // alpha. Releasing the last one switches the other on.
    if (!down && !tools.mask.applyAlpha)
        tools.mask.applyAlpha = true;
}

void AvEditor::setApplyAlpha(bool down)
{
    tools.mask.applyAlpha = down;
    // The same rule from the other side: with only alpha on, releasing it turns colour on.
    if (!down && !tools.mask.applyColour)
        tools.mask.applyColour = true;
}

} // namespace qo::avatars
