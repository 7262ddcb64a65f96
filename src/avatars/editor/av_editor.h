// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's core, without widgets: its pictures, colour, tools, anchors, tile position and
// blob window, and every command of its buttons and keys as a function. The window turns clicks
// and keys into these calls and repaints from the images.
#pragma once

#include "avatars/blob_record.h"
#include "avatars/editor/av_editor_host.h"
#include "avatars/editor/canvas_tools.h"
#include "avatars/editor/editor_colour.h"
#include "avatars/editor/editor_images.h"
#include "avatars/editor/magnifier_tools.h"
#include "avatars/editor/picture_chooser.h"
#include "avatars/prop_record.h"

#include <QImage>
#include <QString>
#include <array>
#include <optional>

namespace qo::avatars {

// The anchor labels AVTalkX .. AVNameY in record order, the delay label and the tile group.
struct PropFields {
    std::array<int, 7> anchors{0, 0, 0, 0, 0, 0, 150};
    int delay = 0;        // PropDelay, 0..255
    int gridButton = 5;   // the AVGrid button down, 1..9; 0: none
    bool animate = false; // AnimatedProp
    // GridPos as "To Props" stores it: 0 when animated, the button, else `held`.
    std::uint8_t gridPos(std::uint8_t held) const
    {
        return animate ? 0 : gridButton >= 1 && gridButton <= 9 ? std::uint8_t(gridButton) : held;
    }
};

inline constexpr char kBackupFile[] = "PropEditorSave.bmp";
inline constexpr char kBackupBeforeCopyFile[] = "PropEditorSave2.bmp";
// The importer's source picture Image1 and its resampling filter, which the quick import loads
// and draws through; the importer window takes it over when it is built.
enum class ResampleFilter { Nearest, Linear };
struct ImporterPicture {
    QImage image;
    ResampleFilter filter = ResampleFilter::Linear;
};
inline constexpr char kQuickImportFilter[] = "Png|*.png|Jpg|*.jpg|Bmp|*.bmp"; // no PSP decoder
inline constexpr QRgb kQuickImportBackground = 0x004040C0u;                  // (64, 64, 192, 0)

inline constexpr char kPasteInvalid[] = "Could not load from clipboard, invalid format.";
inline constexpr char kClearQuestion[] = "Do you really want to clear the AV editor images?";

class AvEditor {
public:
    // `folder` is the program's folder (with or without a trailing "/"): the backups go there.
    AvEditor(AvEditorHost &host, PictureChooser &chooser, QString folder);

    EditorImages images;
    EditorColour colour;
    CanvasTools tools{images, colour};
    MagnifierTools magnifierTools{images, colour, tools};
    PropFields fields;
    PropRec propBuffer; // PropBuffer, the prop set Parts' shared record
    QImage preview;     // EditorPreviewImage
    QImage blob;        // BlobEditImage32, 64 x 64
    BlobRec blobBuffer; // BlobBuffer
    QPoint blobView{0, 0}; // BlobViewX/Y, 0..160
    bool showAlphaDown = false;
    bool showBalloons = true; // ShowBalloons
    QImage palette;   // PaletteSelectGrid
    QImage swatch;    // ActiveColorImage32, 28 x 14
    QImage brushView; // ShowBrushSizeImage32

    // A tool button, title-bar button or key; the side effects of the tool choice.
    void chooseTool(ToolMode mode);
    void undo();
    void transform(Transform t, int times = 1);
    void setShowAlpha(bool down);
    void copyCanvasToFullSize(); // Ctrl+R
    void copyFullSizeToCanvas(); // Ctrl+L
    void clearAsked();           // Ctrl+X: asks, then clears to opaque black
    void eraseColour();          // Ctrl+E
    // Ctrl+P and the title-bar "SAVE": the full-size image appended to the active set.
    bool toProps();
    // Ctrl+V with the clipboard's picture, none when it holds no image: the picture replaces the
    // full-size image only once it is known to be one.
    void pastePicture(const QImage &clipboard);
    // "Quick Prop Import": a PNG, JPG or BMP scaled to prop size; PNG alpha at or below
    // PNGThreshold becomes the import background.
    void quickImport();
    ImporterPicture importer; // Image1
    int pngThreshold = 254;   // PNGThreshold
    void loadProp(); // Ctrl+O
    void saveProp(); // Ctrl+S

    // A prop handed over by the props window or the importer: the full-size image, the anchor
    // labels and, when given, the tile group and the delay label; then the preview and the blob area.
    void receiveProp(const QImage &picture, const std::array<int, 7> &anchors, std::optional<std::uint8_t> gridPos,
                     std::optional<std::uint8_t> delay = std::nullopt);

    // The blob window onto the full-size image.
    void refreshBlobView();
    void moveBlobView(int dx, int dy);
    void blobToFullSize();
    void mirrorBlob();
    void loadBlob();
    void saveBlob();

    // The preview: the full-size image, then the sample balloons when "Balloons" is checked.
    void redrawPreview();
    // A left release on the preview: no modifier the talk anchor, Shift the think, Ctrl the
    // sticky anchor, Alt the name (at most 216); modifiers combine. Then the redraw.
    void previewClick(QPoint at, bool shift, bool ctrl, bool alt);

    // The colour update after every change of ActiveColor: swatch, indicator, shade strip.
    void colourChanged();
    // A value label's "-" / "+" (0 red .. 3 alpha), kept within 0..255; a double click sets
    // 128, or 255 for alpha. Then the colour from the labels with the slider.
    void stepLabel(int which, int delta);
    void resetLabel(int which);
    // A mouse release on the palette: its pixel, alpha included, becomes ActiveColor.
    void pickPalette(QPoint at);
    // The colour panel (JvGammaPanel1): its red, green and blue with the current alpha; all four
    // labels follow, the alpha label unchanged.
    void pickColourPanel(QPoint at);
    QImage colourPanel; // the panel's gradient, 64 x 80
    // Brush size by the indicator: +1 wrapping 8 to 1, -1 wrapping 1 to 8.
    void stepBrushSize(int delta);
    // The blur threshold's "+" and "-": the fixed steps, any other text left alone.
    void stepBlur(int delta);
    void stepDelay(int delta);
    // Apply toggles: at least one stays down.
    void setApplyColour(bool down);
    void setApplyAlpha(bool down);

private:
    void backup(const char *name) const;
    void setFieldsFromRecord(const PropRec &rec, bool withGrid);
    void setTileGroup(int gridPos);

    AvEditorHost &m_host;
    PictureChooser &m_chooser;
    QString m_folder;
};

} // namespace qo::avatars
