// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor window's controls and their calls on the core.
#include "avatars/ui/av_editor_form.h"

#include "avatars/ui/picture_dialogs.h"
#include "avatars/ui/auto_mag_view.h"
#include "avatars/ui/editor_cursors.h"
#include "avatars/ui/picture_view.h"
#include "common/chat_line_recall.h"
#include "common/text_codec.h"
#include "platform/screen_grabber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <functional>
#include <tuple>

namespace qo::avatars::ui {

namespace {

// Builds the AV editor window and ties its controls to the AvEditor core, which holds the
// pictures, colour, fields and tools. The constructor makes the core first, then the panels whose
// views point at its images, and puts the event filter on the children once they exist. A typical
// handler copies the labels into the core's fields if the action needs them, calls the core and
// ends in refresh, which writes the core's state back to the widgets. m_showingFields marks that
// write-back, so it is not taken for user input. Shortcuts and caption buttons work by clicking
// other buttons by object name.
constexpr int kStripHeight = 20;

// One row makes one button on the canvas panel: the name becomes its object name, and the hint
// serves as tooltip and, cut to six characters, as caption.
struct ToolButton {
    const char *name;
    const char *hint;
    ToolMode mode;
    int cursor; // editorCursor's number
};
constexpr ToolButton kToolButtons[] = {
    {"DrawModeButton", "Draw", ToolMode::Draw, 9},
    {"LineModeButton", "Draw Lines", ToolMode::Line, 3},
    {"DotDrawButton", "Place dots.", ToolMode::Dots, 7},
    {"BWEffectModeButton", "Convert selected area to B/W.", ToolMode::GreyRectangle, 5},
    {"FillModeButton", "Fill.", ToolMode::Fill, 4},
    {"BWDrawModeButton", "BW Single Pixel Converter.", ToolMode::GreyPixel, 8},
    {"CopyModeButton", "Copy.", ToolMode::Copy, 11},
    {"PasteModeButton", "Paste.", ToolMode::Paste, 10},
    {"MagGlassButton", "Select magnified section.", ToolMode::Magnifier, 2},
    {"RectangleModeButton", "Rectangles.", ToolMode::Rectangle, 6},
    {"BlendModeButton", "Blur to pixel.", ToolMode::Spread, 13},
    {"FillXModeButton", "Blur and Replace.", ToolMode::Replace, 12},
    {"PolygonButton", "Polygon Tool.", ToolMode::Polygon, 0},
};

struct TransformButton {
    const char *name;
    const char *hint;
    Transform transform;
};
constexpr TransformButton kTransformButtons[] = {
    {"AVedSpeedButton10", "Rotate Edit Image.", Transform::RotateLeft},
    {"AVedSpeedButton23", "Rotate Edit Image.", Transform::RotateRight},
    {"AVedSpeedButton22", "Flip Edit Image.", Transform::MirrorX},
    {"AVedSpeedButton20", "Flip Edit Image.", Transform::MirrorY},
    {"AVedSpeedButton24", "Move Edit Image One Pixel", Transform::MoveLeft},
    {"AVedSpeedButton11", "Move Edit Image One Pixel", Transform::MoveUp},
    {"AVedSpeedButton19", "Move Edit Image One Pixel", Transform::MoveDown},
    {"AVedSpeedButton21", "Move Edit Image One Pixel", Transform::MoveRight},
};

// Ctrl+key: the button whose click carries the action.
struct KeyButton {
    int key;
    const char *button;
};
// The strings must equal the object names given in the build methods. clickNamed does nothing for
// a name it cannot find, so renaming a button silently disables its shortcut.
constexpr KeyButton kCtrlKeys[] = {
    {Qt::Key_V, "AVEditPasteSpeedButton"}, {Qt::Key_P, "SendIntoProps"},        {Qt::Key_I, "ImportSpeedButton"},
    {Qt::Key_X, "SpeedButton1"},           {Qt::Key_O, "EditorLoadSpeedButton"}, {Qt::Key_S, "AV_EditorSaveSpeedButton"},
    {Qt::Key_U, "EditorUndoSpeedButton"},  {Qt::Key_R, "EditorRightSpeedButton"}, {Qt::Key_L, "EditorLeftSpeedButton"},
    {Qt::Key_E, "AVEditorEraseSpeedButton"}, {Qt::Key_H, "AVedSpeedButton22"},  {Qt::Key_F, "AVedSpeedButton20"},
    {Qt::Key_J, "AVedSpeedButton10"},      {Qt::Key_K, "AVedSpeedButton23"},
};
// Ctrl+arrow once, Shift+arrow ten times.
constexpr KeyButton kArrowKeys[] = {
    {Qt::Key_Left, "AVedSpeedButton24"},
    {Qt::Key_Up, "AVedSpeedButton11"},
    {Qt::Key_Right, "AVedSpeedButton21"},
    {Qt::Key_Down, "AVedSpeedButton19"},
};

// The core tells only left from not left; the right and middle buttons both become Other.
MouseButton toolButton(Qt::MouseButton b) { return b == Qt::LeftButton ? MouseButton::Left : MouseButton::Other; }

} // namespace

AVEditorForm::AVEditorForm(AvEditorHost &host, PictureChooser *chooser, const QString &folder,
                           platform::ScreenGrabber *grabber)
    : QWidget(nullptr, Qt::Window), m_host(host)
{
    // A null grabber or chooser means the form creates and owns one. A passed one stays the
    // caller's, and since the magnifier keeps a reference to its grabber, that object must outlive
    // its use here.
    if (!grabber) {
        m_ownGrabber = std::make_unique<platform::QtScreenGrabber>();
        grabber = m_ownGrabber.get();
    }
    setObjectName(QStringLiteral("AVEditorForm"));
    setWindowTitle(QStringLiteral("AV Editor"));
    if (!chooser) {
        m_ownChooser = std::make_unique<DesktopPictureChooser>(this);
        chooser = m_ownChooser.get();
    }
    // Must come before the build calls, which take addresses inside *m_editor and read its
    // starting values.
    m_editor = std::make_unique<AvEditor>(host, *chooser, folder);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // The two panels fill the width exactly, 676 + 341 = 1017, and the caption strip adds its 20
    // pixels above them.
    setFixedSize(1017, 706 + kStripHeight);

    buildCaptionStrip();
    buildCanvasPanel();
    buildRightPanel();

    m_autoMag = new AutoMagView(*grabber, this);
    connect(m_autoMag, &AutoMagView::showsOwnWindowsOnly, this, [this] {
        m_host.addChatLine("AV Editor - AutoMag: this desktop lets no program read other windows' pixels; "
                           "the magnifier shows this client's own windows.");
    });
    // The magnifier and its button are children of the form, not of the right panel, so the
    // panel's offset of 676 and the strip's height are added by hand. Created after the panel,
    // they lie above it; the right edge is at 906 + 110 = 1016.
    m_autoMag->move(676 + 230, kStripHeight + 390);
    m_autoMagButton = button("AutoMagSpeedButton", QStringLiteral("AutoMag"), {}, this);
    m_autoMagButton->setCheckable(true);
    m_autoMagButton->setGeometry(676 + 230, kStripHeight + 366, 110, 20);
    // toggled fires for changes made in code as well, which is how stopAutoMag switches the view
    // off by unchecking the button.
    connect(m_autoMagButton, &QToolButton::toggled, m_autoMag, &AutoMagView::setOn);

    // Keyboard preview: the form sees every key of its children first.
    installEventFilter(this);
    // Only children that exist now get the filter. A widget added later needs its own call, or the
    // shortcuts stop working while it has the focus.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    refresh();
}

AVEditorForm::~AVEditorForm() = default;

QToolButton *AVEditorForm::button(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

void AVEditorForm::buildCaptionStrip()
{
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("CaptionStrip"));
    m_strip->setGeometry(0, 0, width(), kStripHeight);
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(2, 0, 2, 0);
    static const struct {
        const char *name;
        const char *caption;
        const char *target;
    } buttons[] = {
        {"JvCaptionButtonErase", "ERASE MODE", "AVEditorEraseSpeedButton"},
        {"JvCaptionButtonDraw", "DRAW", "DrawModeButton"},
        {"JvCaptionButtonLine", "LINE", "LineModeButton"},
        {"JvCaptionButtonRectangle", "BOX", "RectangleModeButton"},
        {"JvCaptionButtonPolygon", "POLYGON", "PolygonButton"},
        {"JvCaptionButtonFill", "FILL", "FillModeButton"},
        {"JvCaptionButtonUndo", "UNDO", "EditorUndoSpeedButton"},
        {"JvCaptionButtonSave", "SAVE", "SendIntoProps"},
    };
    for (const auto &b : buttons) {
        QToolButton *tb = button(b.name, QString::fromLatin1(b.caption), {}, m_strip);
        const char *target = b.target;
        // The target is looked up at click time because the strip is built before the panels that
        // hold the targets. SAVE clicks the To Props button, not the one captioned Save.
        connect(tb, &QToolButton::clicked, this, [this, target] { clickNamed(target); });
        row->addWidget(tb);
        m_captionButtons.append(tb);
    }
    row->addStretch();
}

void AVEditorForm::receiveProp(const QImage &picture, const std::array<int, 7> &anchors,
                               std::optional<std::uint8_t> gridPos, std::optional<std::uint8_t> delay)
{
    // The core takes the prop first, so the refresh shows its fields before the window comes up.
    m_editor->receiveProp(picture, anchors, gridPos, delay);
    refresh();
    show();
    raise();
}

void AVEditorForm::setCaptionButtons(bool visible, int top)
{
    m_strip->setVisible(visible);
    for (QToolButton *b : m_captionButtons) {
        b->setVisible(visible);
        b->setProperty("captionTop", top);
    }
}

void AVEditorForm::buildCanvasPanel()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("LeftPanel"));
    left->setGeometry(0, kStripHeight, 676, 706);
    m_canvas = new PictureView("AVExpandedImage32", &m_editor->images.canvas, left);
    m_canvas->move(2, 2);
    m_canvas->setFrames(&m_editor->tools.frames());
    // Number 9 is the cursor of the Draw row in kToolButtons, matching the button checked below.
    m_canvas->setCursor(editorCursor(9));
    connect(m_canvas, &PictureView::pressed, this, [this](QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers) {
        m_editor->tools.press(at.x(), at.y(), toolButton(b));
        afterCanvasEvent();
    });
    connect(m_canvas, &PictureView::moved, this, [this](QPoint at) {
        m_editor->tools.move(at.x(), at.y());
        afterCanvasEvent();
    });
    connect(m_canvas, &PictureView::released, this, [this](QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers) {
        m_editor->tools.release(at.x(), at.y(), toolButton(b));
        afterCanvasEvent();
    });

    // The tool group along the bottom; Show Alpha shares it.
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    int x = 2;
    for (const ToolButton &t : kToolButtons) {
        QToolButton *b = button(t.name, QString(), QString::fromLatin1(t.hint), left);
        b->setText(QString::fromLatin1(t.hint).left(6));
        b->setCheckable(true);
        b->setGeometry(x, 677, 36, 26);
        x += 38;
        m_tools->addButton(b);
        m_toolModes[b] = t.mode;
        const ToolMode mode = t.mode;
        const int cursor = t.cursor;
        // clicked, unlike toggled, does not fire for setChecked. The initial setChecked on the
        // Draw button therefore does not run chooseTool, which uses m_showAlpha before that button
        // exists.
        connect(b, &QToolButton::clicked, this, [this, mode, cursor] {
            m_canvas->setCursor(editorCursor(cursor));
            chooseTool(mode);
        });
    }
    findChild<QToolButton *>(QStringLiteral("DrawModeButton"))->setChecked(true);
    m_paste = findChild<QToolButton *>(QStringLiteral("PasteModeButton"));
    // Paste stays off until afterCanvasEvent finds that the tools have something copied.
    m_paste->setEnabled(false);

    m_showAlpha = button("AVedSpeedButton9", QStringLiteral("Alpha"), QStringLiteral("Show Alpha."), left);
    m_showAlpha->setCheckable(true);
    // After 13 tools at 38 pixels each, x is 2 + 494 = 496. The button is not added to m_tools, so
    // the group's exclusivity does not release it; chooseTool does that.
    m_showAlpha->setGeometry(x, 677, 36, 26);
    // Of the tool group, but a tool's choice releases it without the restoring Undo.
    connect(m_showAlpha, &QToolButton::clicked, this, [this](bool down) {
        m_editor->setShowAlpha(down);
        refresh();
    });
}

void AVEditorForm::buildRightPanel()
{
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("RightPanel"));
    right->setGeometry(676, kStripHeight, 341, 705);

    m_preview = new PictureView("EditorPreviewImage", &m_editor->preview, right);
    m_preview->move(2, 2);
    connect(m_preview, &PictureView::released, this, [this](QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
        // The labels are read first because the redraw works from the core's fields and refresh
        // then overwrites the labels from them. A button other than the left one only redraws.
        readFields();
        if (b == Qt::LeftButton)
            m_editor->previewClick(at, mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
        m_editor->redrawPreview();
        refresh();
    });
    m_magnifier = new PictureView("MagGlassImage32", &m_editor->images.magnifier, right);
    m_magnifier->move(2, 230);
    m_magnifier->setFrames(&m_editor->magnifierTools.frames());
    connect(m_magnifier, &PictureView::pressed, this, [this](QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers) {
        m_editor->magnifierTools.press(at.x(), at.y(), toolButton(b));
        afterCanvasEvent();
    });
    // A move over the magnifier only refreshes; the extra work in afterCanvasEvent is left to
    // press and release.
    connect(m_magnifier, &PictureView::moved, this, [this](QPoint at) {
        m_editor->magnifierTools.move(at.x(), at.y());
        refresh();
    });
    connect(m_magnifier, &PictureView::released, this, [this](QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers) {
        m_editor->magnifierTools.release(at.x(), at.y(), toolButton(b));
        afterCanvasEvent();
    });
    auto *magGroup = new QButtonGroup(this);
    static const struct {
        const char *name;
        const char *hint;
        MagToolMode mode;
    } magButtons[] = {
        {"MagDrawButton", "Magnified Draw.", MagToolMode::Draw},
        {"MagLineButton", "Magnified Line.", MagToolMode::Line},
        {"SmallRectangleSpeedButton", "Magnified Rectangle.", MagToolMode::Rectangle},
        {"SmallFillSpeedButton", "Magnified Fill.", MagToolMode::Fill},
        {"SmallPolygonSpeedButton", "Magnified Polygon.", MagToolMode::Polygon},
    };
    int mx = 230;
    for (const auto &m : magButtons) {
        QToolButton *b = button(m.name, QString::fromLatin1(m.hint).mid(11, 1), QString::fromLatin1(m.hint), right);
        b->setCheckable(true);
        b->setChecked(m.mode == MagToolMode::Draw);
        b->setGeometry(mx, 298, 20, 20);
        mx += 22;
        magGroup->addButton(b);
        const MagToolMode mode = m.mode;
        connect(b, &QToolButton::clicked, this, [this, mode] { m_editor->magnifierTools.choose(mode); });
    }
    m_blob = new PictureView("BlobEditImage32", &m_editor->blob, right);
    m_blob->move(230, 230);

    // Palette, swatch and brush indicator.
    auto *paletteView = new PictureView("PaletteSelectGrid", &m_editor->palette, right);
    paletteView->move(2, 458);
    connect(paletteView, &PictureView::released, this, [this](QPoint at, Qt::MouseButton, Qt::KeyboardModifiers) {
        m_editor->pickPalette(at);
        refresh();
    });
    auto *swatch = new PictureView("ActiveColorImage32", &m_editor->swatch, right);
    swatch->move(170, 458);
    auto *brush = new PictureView("ShowBrushSizeImage32", &m_editor->brushView, right);
    brush->move(170, 476);
    connect(brush, &PictureView::released, this, [this](QPoint, Qt::MouseButton b, Qt::KeyboardModifiers) {
        // Left makes the brush step up; any other button makes it step down.
        m_editor->stepBrushSize(b == Qt::LeftButton ? 1 : -1);
        refresh();
    });
    auto *panel = new PictureView("JvGammaPanel1", &m_editor->colourPanel, right);
    panel->setFixedSize(24, 80); // the left part of the gradient shows; the whole is picked by scale
    panel->move(200, 458);
    connect(panel, &PictureView::released, this, [this](QPoint at, Qt::MouseButton, Qt::KeyboardModifiers) {
        // The 24 visible pixels stand for a width of 64: a click at x = 12 picks 32 and one at the
        // right edge, x = 23, picks 61.
        m_editor->pickColourPanel(QPoint(at.x() * 64 / 24, at.y()));
        refresh();
    });
    // refresh repaints exactly the views in this list, so a new picture view has to be added here
    // to follow changes in the core.
    m_views = {m_canvas, m_preview, m_magnifier, m_blob, paletteView, swatch, brush, panel};

    // Colour labels and the alpha slider.
    int y = 560;
    // y is captured by reference, so the labels made after y grows by 18 land on the next row, at
    // 578 instead of 560.
    auto label = [&](const char *name, const QString &text, int x, int w) {
        auto *l = new QLabel(text, right);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 16);
        return l;
    };
    m_red = label("RedV", QStringLiteral("000"), 2, 30);
    m_green = label("GreenV", QStringLiteral("000"), 40, 30);
    m_blue = label("BlueV", QStringLiteral("000"), 78, 30);
    m_alpha = label("AlphaV", QStringLiteral("255"), 116, 30);
    static const char *stepNames[4][2] = {
        {"RedMinus", "RedPlus"}, {"GreenMinus", "GreenPlus"}, {"BlueMinus", "BluePlus"}, {"AlphaMinus", "AlphaPlus"}};
    // i is the number passed to stepLabel, in the order red, green, blue, alpha, and d is 0 for
    // minus and 1 for plus. AlphaPlus, for example, sits at x = 2 + 114 + 17 = 133.
    for (int i = 0; i < 4; ++i) {
        for (int d = 0; d < 2; ++d) {
            QToolButton *b = button(stepNames[i][d], d ? QStringLiteral("+") : QStringLiteral("-"), {}, right);
            b->setGeometry(2 + 38 * i + 17 * d, y - 18, 16, 16);
            const int which = i, delta = d ? 1 : -1;
            connect(b, &QToolButton::clicked, this, [this, which, delta] {
                m_editor->stepLabel(which, delta);
                refresh();
            });
        }
    }
    m_alphaBar = new QSlider(Qt::Horizontal, right);
    m_alphaBar->setObjectName(QStringLiteral("AlphaBar"));
    m_alphaBar->setRange(0, 255);
    m_alphaBar->setGeometry(160, y, 170, 16);
    connect(m_alphaBar, &QSlider::valueChanged, this, [this](int v) {
        // refresh moves this slider itself. Without the guard that would count as a user's change,
        // write the value back to the colour and call refresh again from inside refresh.
        if (m_showingFields)
            return;
        m_editor->colour.alpha = m_editor->colour.alphaBar = v;
        m_editor->colour.fromLabels();
        m_editor->colourChanged();
        refresh();
    });
    y += 18;
    m_blurSetting = label("BlurSetting", QStringLiteral("16"), 2, 30);
    m_delay = label("PropDelay", QStringLiteral("0"), 40, 30);
    static const char *anchorNames[] = {"AVTalkX", "AVTalkY", "AVThinkX", "AVThinkY", "AVStickyX", "AVStickyY", "AVNameY"};
    // The order of the names is the order of fields.anchors, which readFields and showFields copy
    // by index; number 6 is the name's height, driven by the slider below.
    for (std::size_t i = 0; i < 7; ++i)
        m_anchors[i] = label(anchorNames[i], QStringLiteral("0"), 80 + int(i) * 34, 30);
    m_nameY = new QSlider(Qt::Vertical, right);
    m_nameY->setObjectName(QStringLiteral("AVNameYGaugeBar"));
    m_nameY->setRange(0, 216);
    m_nameY->setToolTip(QStringLiteral("Adjusts vertical location of name."));
    m_nameY->setGeometry(228, 2, 16, 224);
    connect(m_nameY, &QSlider::valueChanged, this, [this](int v) {
        if (m_showingFields)
            return;
        // The slider's value is stored after readFields, because readFields would put the old
        // label text back into anchors[6].
        readFields();
        m_editor->fields.anchors[6] = v;
        m_editor->redrawPreview();
        refresh();
    });

    // Tile position: AVGrid1..9 row by row, and "Animate".
    auto *grid = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        QToolButton *b = button(QByteArray("AVGrid" + QByteArray::number(i + 1)).constData(), QString::number(i + 1),
                                {}, right);
        b->setCheckable(true);
        // The nine buttons fill three rows from the left: button 6 has i = 5, so column 2 and row
        // 1, at x = 306, y = 26.
        b->setGeometry(250 + (i % 3) * 28, 2 + (i / 3) * 24, 26, 22);
        grid->addButton(b, i + 1);
        m_grid[std::size_t(i)] = b;
    }
    // idClicked fires for clicks only, so checking a button in showFields does not write
    // gridButton. The IDs run from 1 to 9, one above the index in m_grid.
    connect(grid, &QButtonGroup::idClicked, this, [this](int id) { m_editor->fields.gridButton = id; });
    m_animate = new QCheckBox(QStringLiteral("Animate"), right);
    m_animate->setObjectName(QStringLiteral("AnimatedProp"));
    m_animate->setGeometry(250, 76, 80, 18);
    connect(m_animate, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showingFields)
            return;
        // The refresh after this also hides or shows the tile buttons, through showFields.
        m_editor->fields.animate = on;
        refresh();
    });
    m_balloons = new QCheckBox(QStringLiteral("Balloons"), right);
    m_balloons->setObjectName(QStringLiteral("ShowBalloons"));
    m_balloons->setChecked(true);
    m_balloons->setGeometry(250, 96, 80, 18);
    connect(m_balloons, &QCheckBox::clicked, this, [this](bool on) {
        readFields();
        m_editor->showBalloons = on;
        m_editor->redrawPreview();
        refresh();
    });

    // Commands.
    struct Command {
        const char *name;
        const char *caption;
        const char *hint;
        std::function<void()> run;
    };
    // The commands below run long after this function has returned. Capturing e by reference works
    // because it names the object that m_editor owns, so that object must not be replaced while
    // the buttons exist.
    AvEditor &e = *m_editor;
    const Command commands[] = {
        {"SpeedButton1", "Clear", "", [&e] { e.clearAsked(); }},
        {"ImportSpeedButton", "Importer", "", [this] { m_host.showImporter(); }},
        {"EditorUndoSpeedButton", "Undo", "Undo last change to left image.", [&e] { e.undo(); }},
        {"EditorRightSpeedButton", ">>", "Copy left image to right image.",
         [this, &e] {
             readFields();
             e.copyCanvasToFullSize();
         }},
        {"EditorLeftSpeedButton", "<<", "Copy right image to left image.", [&e] { e.copyFullSizeToCanvas(); }},
        {"EditorLoadSpeedButton", "Load", "Load a prop image.", [&e] { e.loadProp(); }},
        {"AV_EditorSaveSpeedButton", "Save", "Save a prop image.",
         [this, &e] {
             readFields();
             e.saveProp();
         }},
        {"AVEditPasteSpeedButton", "Paste", "Paste to normal size editor image above.",
         [&e] {
             const QMimeData *data = QGuiApplication::clipboard()->mimeData();
             // A clipboard without a picture hands over a null QImage, so pastePicture is called
             // either way and has to deal with it.
             e.pastePicture(data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage());
         }},
        {"SendIntoProps", "To Props", "",
         [this, &e] {
             readFields();
             e.toProps();
         }},
        {"AVEditorEraseSpeedButton", "Erase", "", [&e] { e.eraseColour(); }},
        {"BlobUpSpeedButton", "^", "", [&e] { e.moveBlobView(0, -1); }},
        {"BlobLfSpeedButton", "<", "", [&e] { e.moveBlobView(-1, 0); }},
        {"BlobToNormalSpeedButton", "B>", "Copy right image to left image.", [&e] { e.blobToFullSize(); }},
        {"BlobFlipSpeedButton", "Flip", "", [&e] { e.mirrorBlob(); }},
        {"LoadBlobSpeedButton", "Load", "Load a blob image.", [&e] { e.loadBlob(); }},
        {"SaveBlobSpeedButton", "Save", "Save a blob image.", [&e] { e.saveBlob(); }},
        {"HelpSpeedButton", "?", "", [this] { m_host.openTutorial(); }},
        {"SpeedButton4", "Quick Prop Import", "", [this, &e] {
             readFields();
             e.quickImport();
         }},
        {"BlurPlus", "+", "", [&e] { e.stepBlur(1); }},
        {"BlurMinus", "-", "", [&e] { e.stepBlur(-1); }},
        {"DelayPlus", "+", "", [&e] { e.stepDelay(1); }},
        {"DelayMinus", "-", "", [&e] { e.stepDelay(-1); }},
    };
    // x and y run on through the three button loops. A row holds nine buttons, at x = 2 to 306;
    // the 22 commands, 8 transforms and 2 blob moves make 32, which end in a fourth row at y =
    // 662. That row ends at 682, where the chat line begins, so a fifth row would cover it.
    int x = 2;
    y = 596;
    for (const Command &c : commands) {
        QToolButton *b = button(c.name, QString::fromLatin1(c.caption), QString::fromLatin1(c.hint), right);
        b->setGeometry(x, y, 36, 20);
        x += 38;
        if (x > 306) {
            x = 2;
            y += 22;
        }
        // run is copied into the connection because the commands array ends with this function.
        connect(b, &QToolButton::clicked, this, [this, run = c.run] {
            run();
            refresh();
        });
    }
    for (const TransformButton &t : kTransformButtons) {
        QToolButton *b = button(t.name, QString::fromLatin1(t.name).right(2), QString::fromLatin1(t.hint), right);
        b->setGeometry(x, y, 36, 20);
        x += 38;
        if (x > 306) {
            x = 2;
            y += 22;
        }
        const Transform tr = t.transform;
        connect(b, &QToolButton::clicked, this, [this, tr] {
            m_editor->transform(tr);
            refresh();
        });
    }
    // The right and down moves act on release, ten steps with Shift.
    for (const auto &[name, dx, dy] : {std::tuple{"BlobRtSpeedButton", 1, 0}, std::tuple{"BlobDnSpeedButton", 0, 1}}) {
        QToolButton *b = button(name, dx ? QStringLiteral(">") : QStringLiteral("v"), {}, right);
        b->setGeometry(x, y, 36, 20);
        x += 38;
        const int sx = dx, sy = dy;
        connect(b, &QToolButton::clicked, this, [this, sx, sy] {
            // The modifier is read when the click arrives: with Shift the right button passes (10,
            // 0), without it (1, 0).
            const int step = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier ? 10 : 1;
            m_editor->moveBlobView(sx * step, sy * step);
            refresh();
        });
    }
    m_applyColour = button("ApplyColorSpeedButton", QStringLiteral("Apply Color Only"), {}, right);
    m_applyAlpha = button("ApplyAlphaSpeedButton", QStringLiteral("Apply Alpha Only"), {}, right);
    m_applyColour->setGeometry(230, 322, 110, 20);
    m_applyAlpha->setGeometry(230, 344, 110, 20);
    for (QToolButton *b : {m_applyColour, m_applyAlpha}) {
        b->setCheckable(true);
        b->setChecked(true);
        connect(b, &QToolButton::clicked, this, [this, b](bool down) {
            if (b == m_applyColour)
                m_editor->setApplyColour(down);
            else
                m_editor->setApplyAlpha(down);
            // The buttons are then set from the core's mask, so they show what the core settled
            // on, not merely what was clicked.
            refresh();
        });
    }

    auto *threshold = new QSlider(Qt::Horizontal, right);
    threshold->setObjectName(QStringLiteral("PNGThreshold"));
    threshold->setRange(0, 255);
    threshold->setValue(m_editor->pngThreshold);
    threshold->setGeometry(230, 541, 80, 14);
    auto *thresholdLabel = new QLabel(QString::number(m_editor->pngThreshold), right);
    thresholdLabel->setObjectName(QStringLiteral("AlphaThreshold"));
    thresholdLabel->setGeometry(312, 541, 28, 14);
    connect(threshold, &QSlider::valueChanged, this, [this, thresholdLabel](int v) {
        // No refresh is needed here: the value has its own label and no other widget shows it.
        m_editor->pngThreshold = v;
        thresholdLabel->setText(QString::number(v));
    });
    // No PSP decoder on this platform: the boxes stay, disabled.
    for (const auto &[name, caption] : {std::pair{"PspAutoAlpha", "Psp Auto Alpha"}, std::pair{"ProtectRGB", "Try to protect rgb"}}) {
        auto *box = new QCheckBox(QString::fromLatin1(caption), right);
        box->setObjectName(QString::fromLatin1(name));
        box->setEnabled(false);
        // The second letter of the name picks the row: PspAutoAlpha goes to y = 504 and ProtectRGB
        // to 522.
        box->setGeometry(230, name[0] == 'P' && name[1] == 's' ? 504 : 522, 110, 18);
    }

    m_chatLine = new QLineEdit(right);
    m_chatLine->setObjectName(QStringLiteral("Edit1"));
    m_chatLine->setGeometry(2, 682, 335, 22);
    connect(m_chatLine, &QLineEdit::returnPressed, this, [this] {
        // The text is converted to its wire form before it goes to the host; the field is then
        // cleared whatever the host does with the line.
        m_host.enterChatLine(text::toWire(m_chatLine->text()));
        m_chatLine->clear();
    });
}

void AVEditorForm::chooseTool(ToolMode mode)
{
    // setChecked does not emit clicked, so setShowAlpha is not called here. The refresh below sets
    // the button again from showAlphaDown, so the core's flag has the last word.
    if (m_showAlpha->isChecked())
        m_showAlpha->setChecked(false);
    m_editor->chooseTool(mode);
    refresh();
}

void AVEditorForm::stopAutoMag()
{
    // Goes through toggled to AutoMagView::setOn(false), which stops its timer; if the button is
    // already up, nothing is emitted.
    m_autoMagButton->setChecked(false);
}

// Runs after presses, moves and releases on the canvas and after presses and releases on the
// magnified section. The call to redrawAt costs next to nothing while AutoMag is off, as it
// returns at once. The result of takeRepaint is not needed because refresh updates the views in
// any case.
void AVEditorForm::afterCanvasEvent()
{
    m_autoMag->redrawAt(QCursor::pos());
    if (m_editor->tools.copyReady())
        m_paste->setEnabled(true);
    m_editor->tools.takeRepaint();
    m_editor->colourChanged();
    refresh();
}

void AVEditorForm::clickNamed(const char *name, int times)
{
    // click does nothing on a disabled button, so a shortcut obeys the same enabled state as the
    // mouse. Repeated clicks run the whole handler each time: Shift+Left is ten separate one-pixel
    // moves.
    if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(name)))
        for (int i = 0; i < times; ++i)
            b->click();
}

bool AVEditorForm::handleKey(int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    for (const KeyButton &k : kArrowKeys) {
        if (k.key == key && (ctrl || shift)) {
            // Ctrl wins when both are held, so Ctrl+Shift+Left moves once. A plain arrow matches
            // nothing and goes on to the focused widget.
            clickNamed(k.button, ctrl ? 1 : 10);
            return true;
        }
    }
    if (!ctrl)
        return false;
    // Only the Ctrl bit is tested, so the letters also match with Shift or Alt held. The filter
    // sits on the chat line too: Ctrl+V typed there clicks the picture's Paste button.
    for (const KeyButton &k : kCtrlKeys) {
        if (k.key == key) {
            clickNamed(k.button);
            return true;
        }
    }
    return false;
}

bool AVEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    // A handled key is consumed at its first delivery, so it never reaches a parent's filter.
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (handleKey(ke->key(), ke->modifiers())) {
            m_keySwallow = true;
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // The order must match the numbers that stepLabel and resetLabel use: red 0, green 1, blue
        // 2, alpha 3. The double click is not consumed and goes on to the label.
        const QLabel *labels[] = {m_red, m_green, m_blue, m_alpha};
        for (int i = 0; i < 4; ++i)
            if (watched == labels[i]) {
                m_editor->resetLabel(i);
                refresh();
            }
    } else if (watched == m_chatLine) {
        // Key presses and double clicks are caught by the branches above, so this sees the chat
        // line's other events, key releases among them.
        recallChatLine(m_chatLine, event, [this](bool up, bool shift, bool ctrl, bool alt) {
            return m_host.chatLineKeyUp(up, shift, ctrl, alt);
        });
    }
    return QWidget::eventFilter(watched, event);
}

// The labels are what save, "To Props" and the preview read.
void AVEditorForm::readFields()
{
    // Call this before a core method that uses the fields. gridButton is not read here, because
    // the grid's click handler keeps it up to date.
    PropFields &f = m_editor->fields;
    for (std::size_t i = 0; i < 7; ++i)
        f.anchors[i] = labelNumber(m_anchors[i]->text());
    f.delay = labelNumber(m_delay->text());
    f.animate = m_animate->isChecked();
}

void AVEditorForm::showFields()
{
    const PropFields &f = m_editor->fields;
    for (std::size_t i = 0; i < 7; ++i)
        m_anchors[i]->setText(QString::number(f.anchors[i]));
    m_delay->setText(QString::number(f.delay));
    // Only the slider is clamped. An anchor of 300 shows as 300 in its label and puts the slider
    // at 216, and since refresh holds m_showingFields during this call, the 216 is not stored
    // back.
    m_nameY->setValue(std::clamp(f.anchors[6], 0, 216));
    m_animate->setChecked(f.animate);
    for (int i = 0; i < 9; ++i) {
        m_grid[std::size_t(i)]->setVisible(!f.animate);
        // The group is exclusive, so checking the new tile releases the old one: gridButton 5
        // checks the button at index 4.
        m_grid[std::size_t(i)]->setChecked(f.gridButton == i + 1);
    }
}

void AVEditorForm::refresh()
{
    // Covers each setter below that would otherwise fire a guarded handler, those in showFields
    // included. A new control that writes to the core on valueChanged or toggled needs the same
    // test at its start.
    m_showingFields = true;
    const EditorColour &c = m_editor->colour;
    // Pads to three digits with zeros, so 7 shows as 007; alpha is shown without padding.
    auto three = [](int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); };
    m_red->setText(three(c.red));
    m_green->setText(three(c.green));
    m_blue->setText(three(c.blue));
    m_alpha->setText(QString::number(c.alpha));
    m_alphaBar->setValue(c.alphaBar);
    m_blurSetting->setText(m_editor->tools.blurSetting);
    m_applyColour->setChecked(m_editor->tools.mask.applyColour);
    m_applyAlpha->setChecked(m_editor->tools.mask.applyAlpha);
    m_showAlpha->setChecked(m_editor->showAlphaDown);
    showFields();
    m_showingFields = false;
    // update only schedules a repaint, so the many refreshes of a ten-step move are merged instead
    // of drawing every view ten times.
    for (QWidget *w : m_views)
        w->update();
}

} // namespace qo::avatars::ui
