// SPDX-License-Identifier: GPL-3.0-or-later
// The AV importer window (see av_importer_form.h).
#include "avatars/ui/av_importer_form.h"

#include "avatars/importer_host.h"
#include "avatars/picture_reader.h"
#include "common/chat_line_recall.h"
#include "common/text_codec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <functional>

namespace qo::avatars::ui {

// The view and the clip on screen: colour only, so transparent parts show their colour.
class ImporterView : public QWidget {
public:
    // Keeps a reference to the caller's image rather than a copy, so after the importer redraws
    // its picture an update() is enough to show it. The image object must stay at the same address
    // for as long as this widget can paint.
    ImporterView(const char *name, const QImage &image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        setObjectName(QString::fromLatin1(name));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The conversion makes a temporary without alpha on each paint. The importer's own image
        // keeps its transparency, which the editor hand-off still needs.
        QPainter(this).drawImage(0, 0, m_image.convertToFormat(QImage::Format_RGB32));
    }

private:
    const QImage &m_image;
};

namespace {

// Maps a gauge position of 0 to 100 onto a factor from 0.50 to 1.50: 50 gives (50 + 50) / 100 =
// "1.00", 0 gives "0.50" and 100 gives "1.50".
QString twoDecimals(int position)
{
    return QString::number((position + 50) / 100.0, 'f', 2);
}

// The anchors the editor gets with a clip: talk (75, 50), think (75, 25), sticky (75, 65), name 150.
constexpr std::array<int, 7> kEditorAnchors{75, 50, 75, 25, 75, 65, 150};

} // namespace

// Builds all the widgets in one pass. The slider and box starting values are literals and nothing
// here copies them into the importer, so a changed start value must be changed in the importer's
// defaults as well. The numbers are filled in last, once every slider and label that showNumbers()
// looks up exists.
AVImporterForm::AVImporterForm(ImporterHost &host) : QWidget(nullptr, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("AVImporterForm"));
    setWindowTitle(QStringLiteral("AV Importer"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFixedSize(1018, 708);

    m_view = new ImporterView("Dst", m_importer.view(), this);
    // The view and the clip take their size from constants, but the scroll bars beside them use
    // literal lengths (672 and 224) and do not follow if those constants change.
    m_view->setGeometry(2, 2, kImporterView, kImporterView);
    slider("ScrollBar1", Qt::Horizontal, 1000, 0, {2, 676, 672, 16}, &AVImporterForm::viewScrolled);
    slider("ScrollBar2", Qt::Vertical, 1000, 0, {676, 2, 16, 672}, &AVImporterForm::viewScrolled);

    const int px = 700;
    m_clip = new ImporterView("ImporterNormalSizeImage32", m_importer.clip(), this);
    m_clip->setGeometry(px, 2, kImporterClip, kImporterClip);
    m_clip->setToolTip(QStringLiteral("This is the image that will be exported."));
    slider("MyXScrollBar", Qt::Horizontal, 1000, 0, {px, 228, 224, 14}, &AVImporterForm::clipScrolled);
    slider("MyYScrollBar", Qt::Vertical, 1000, 0, {px + 226, 2, 14, 224}, &AVImporterForm::clipScrolled);

    // The form is the parent of each button and also the receiver of the connection, so both the
    // widget and its handler go away with the form.
    auto button = [this](const char *name, const QString &caption, QRect at, std::function<void()> run) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setGeometry(at);
        connect(b, &QToolButton::clicked, this, std::move(run));
        return b;
    };
    const int bx = px + 246;
    // The box gets the address of the importer's field and writes each toggle straight into it.
    // Toggling alone redraws nothing.
    box("FlipHorizontal", QStringLiteral("H"), {bx, 2, 34, 18}, &m_importer.flipHorizontal);
    box("FlipVertical", QStringLiteral("V"), {bx + 36, 2, 34, 18}, &m_importer.flipVertical);
    button("SpeedButton2", QStringLiteral("CLEAR"), {bx, 22, 70, 18}, [this] {
        m_importer.clearSource();
        afterNewSource();
    });
    button("LoadButton", QStringLiteral("Load"), {bx, 42, 70, 18}, [this] { load(); });
    // Qt reads no ".psp": its boxes stay, disabled.
    box("PspAutoAlpha", QStringLiteral("Psp Alpha"), {bx, 62, 70, 18}, nullptr)->setEnabled(false);
    box("ProtectRGB", QStringLiteral("Protect rgb"), {bx, 82, 70, 18}, nullptr)->setEnabled(false);
    button("PasteClipboardToMain", QStringLiteral("Paste"), {bx, 102, 70, 18}, [this] {
        // The clip origin returns to the top left before the clipboard is looked at, so this
        // happens even when there is no picture to paste.
        m_importer.clipOriginX = m_importer.clipOriginY = 0;
        const auto picture = m_host.clipboardPicture();
        if (!picture) {
            m_host.showMessage(QStringLiteral("Could not load from clipboard, invalid format."));
            return;
        }
        m_importer.setSource(*picture);
        afterNewSource();
    });
    button("CopyRGBToClipboard", QStringLiteral("Copy"), {bx, 122, 70, 18},
           [this] { m_host.copyToClipboard(m_importer.clip().convertToFormat(QImage::Format_RGB32)); });
    button("AVToEditorButton", QStringLiteral("Edit"), {bx, 142, 70, 18}, [this] { edit(); });
    // Lays the nine buttons out three to a row: n = 5 gives column 4 % 3 = 1 and row 4 / 3 = 1, so
    // it sits at bx + 24, 184. The temporary name from toLatin1() lives until the call ends, which
    // is enough because button() copies it into a QString.
    for (int n = 1; n <= 9; ++n)
        button(QStringLiteral("AVGrid%1").arg(n).toLatin1().constData(), QString::number(n),
               {bx + ((n - 1) % 3) * 24, 164 + ((n - 1) / 3) * 20, 22, 18}, [this, n] { tiles(n); });

    int y = 246;
    // Adds one caption, slider and optional number at the current y, then moves y down 20 pixels,
    // so the order of the calls is the order on screen. The caption is recorded with its slider's
    // name and reset position, and eventFilter() uses that record when the caption is clicked. A
    // null `number` leaves the row without a readout, and showNumbers() must then not look for
    // one.
    auto row = [&](const char *name, const char *captionName, const char *caption, int reset, const char *number,
                   int max, int value, void (AVImporterForm::*changed)(int)) {
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(captionName));
        label->setGeometry(px, y, 90, 16);
        label->installEventFilter(this);
        m_captionResets[label] = {name, reset};
        slider(name, Qt::Horizontal, max, value, {px + 92, y, 180, 16}, changed);
        if (number) {
            auto *n = new QLabel(this);
            n->setObjectName(QString::fromLatin1(number));
            n->setGeometry(px + 276, y, 40, 16);
            m_numbers[name] = n;
        }
        y += 20;
    };
    auto *sensitivity = box("UseSensitivity", QStringLiteral("Alpha Sensitivity:"), {px, y, 120, 16},
                            &m_importer.useSensitivity);
    Q_UNUSED(sensitivity);
    slider("PNGThreshold", Qt::Horizontal, 255, 254, {px + 124, y, 148, 16}, &AVImporterForm::adjustmentChanged);
    y += 20;
    // A click on a caption puts its slider back (the background ones to 128, unlike Reset's 127).
    row("BrightnessAdjust", "StaticText2", "Bright:", 128, "DeltaBrightnessStaticText", 256, 128,
        &AVImporterForm::adjustmentChanged);
    row("ContrastGaugeBar", "StaticText5", "Contr", 50, "DeltaContrastStaticText", 100, 50,
        &AVImporterForm::adjustmentChanged);
    row("SaturationGaugeBar", "StaticText16", "Satur:", 50, "DeltaSaturationStaticText", 100, 50,
        &AVImporterForm::adjustmentChanged);
    // Shares its line with the R row: y is not advanced until that row is added.
    auto *background = new QLabel(QStringLiteral("Background"), this);
    background->setGeometry(px, y, 74, 16);
    row("RedBGGaugeBar", "StaticText10", "R", 128, nullptr, 255, 127, &AVImporterForm::backgroundChanged);
    row("GreenBGGaugeBar", "StaticText11", "G", 128, nullptr, 255, 127, &AVImporterForm::backgroundChanged);
    row("BlueBGGaugeBar", "StaticText12", "B", 128, nullptr, 255, 127, &AVImporterForm::backgroundChanged);
    // row() puts captions at the left edge, where "Background" already stands in the first of
    // these rows. All three are moved right to px + 76, past its 74 pixels, and narrowed to 14 so
    // that they end before the sliders at px + 92.
    for (const char *name : {"StaticText10", "StaticText11", "StaticText12"}) {
        QLabel *l = findChild<QLabel *>(QString::fromLatin1(name));
        l->setGeometry(px + 76, l->y(), 14, 16);
    }
    row("RedAdjust", "StaticText3", "Cyan - Red", 128, "DeltaRedStaticText", 256, 128,
        &AVImporterForm::adjustmentChanged);
    row("GreenAdjust", "StaticText7", "Magenta-Green", 128, "DeltaGreenStaticText", 256, 128,
        &AVImporterForm::adjustmentChanged);
    row("BlueAdjust", "StaticText9", "Yellow - Blue", 128, "DeltaBlueStaticText", 256, 128,
        &AVImporterForm::adjustmentChanged);
    // The importer is reset first and the controls then follow it. The explicit render is needed
    // because sliders already in place send no signal, and the brightness, contrast, saturation
    // and colour sliders do not render the view when they move.
    button("ResetAdjustmentsButton", QStringLiteral("Reset"), {px, y, 60, 18}, [this] {
        m_importer.resetAdjustments();
        syncControls();
        m_importer.renderView();
        m_view->update();
    });
    y += 22;

    auto *group = new QGroupBox(QStringLiteral("Resize Mode"), this);
    group->setObjectName(QStringLiteral("rgStretchFilter"));
    group->setGeometry(px, y, 310, 40);
    auto *groupRow = new QHBoxLayout(group);
    m_filters = new QButtonGroup(this);
    // The index of a caption becomes its button id, and that id is cast directly to ScaleFilter,
    // so the order here must stay that of the enum.
    const char *captions[] = {"Boxy", "Draft", "Norm", "Sharp", "Spline", "Lan..", "Mitch.."};
    for (int i = 0; i < 7; ++i) {
        auto *r = new QRadioButton(QString::fromLatin1(captions[i]), group);
        groupRow->addWidget(r);
        m_filters->addButton(r, i);
    }
    // The group shows "Boxy" while the filter is linear, until the user picks one.
    m_filters->button(0)->setChecked(true);
    // idClicked comes only from a user's click, so checking a button from code leaves the
    // importer's filter alone.
    connect(m_filters, &QButtonGroup::idClicked, this, [this](int id) {
        m_importer.filter = ScaleFilter(id);
        m_importer.renderView();
        m_view->update();
    });
    y += 44;
    row("sbScale", "StaticText4", "Size", 500, "SizeStaticText", 1000, 500, &AVImporterForm::scaleChanged);
    // `value` is a position of the size slider, where 500 means full size: 5% is 25, 1/3 is
    // rounded to 167 and 200% is the slider's maximum, 1000.
    struct Percent {
        const char *name, *caption;
        int value;
    };
    // Eight columns of four, rising top to bottom, then left to right.
    static const Percent percents[] = {
        {"ResizeButton6", "5%", 25},           {"ResizeButton10percent", "10%", 50},
        {"ResizeButton8", "13%", 65},          {"ResizeButton1", "15%", 75},
        {"ResizeButton7", "16%", 80},          {"ResizeButton3", "18%", 90},
        {"ResizeButton20percent", "20%", 100}, {"ResizeButton4", "22%", 110},
        {"ResizeQuarterSizeButton", "25%", 125}, {"ResizeButton11", "28%", 140},
        {"ResizeButton30percent", "30%", 150}, {"ResizeThirdSizeButton", "1/3", 167},
        {"ResizeButton2", "35%", 175},         {"ResizeButton15", "38%", 190},
        {"ResizeButton40Percent", "40%", 200}, {"ResizeButton12", "45%", 225},
        {"ResizeHalfSizeButton", "50%", 250},  {"ResizeButton9", "55%", 275},
        {"ResizeButton60percent", "60%", 300}, {"ResizeButton10", "65%", 325},
        {"ResizetwothirdsButton", "2/3", 333}, {"ResizeButton70percent", "70%", 350},
        {"ResizeThreeQuartersButton", "75%", 375}, {"ResizeButton80percent", "80%", 400},
        {"ResizeButton13", "85%", 425},        {"ResizeButton90percent", "90%", 450},
        {"ResizeButton14", "95%", 475},        {"ResizeOneHundredPercentButton", "100%", 500},
        {"ResizeOnePointTwoFiveButton", "125%", 625}, {"ResizeOnePointFiveButton", "150%", 750},
        {"ResizeOnePointSevenFiveButton", "175%", 875}, {"ResizeButton5", "200%", 1000},
    };
    int i = 0;
    for (const Percent &p : percents) {
        // Positions fill a column of four before moving right: entry 5 ("18%") lands in column 1,
        // row 1, at px + 38, y + 20. The view goes back to its top left corner before the scale
        // changes. setViewScroll() is called directly as well because bars already at 0 send no
        // signal. Moving the size slider then runs scaleChanged(), which renders at the new size.
        button(p.name, QString::fromLatin1(p.caption), {px + (i / 4) * 38, y + (i % 4) * 20, 37, 18}, [this, v = p.value] {
            m_sliders["ScrollBar1"]->setValue(0);
            m_sliders["ScrollBar2"]->setValue(0);
            m_importer.setViewScroll(0, 0);
            m_sliders["sbScale"]->setValue(v);
        });
        ++i;
    }
    m_chatLine = new QLineEdit(this);
    m_chatLine->setObjectName(QStringLiteral("Edit1"));
    m_chatLine->setGeometry(px, 684, 280, 20);
    m_chatLine->installEventFilter(this);
    // The text is converted before the box is cleared, and the box is already empty when the host
    // receives the line.
    connect(m_chatLine, &QLineEdit::returnPressed, this, [this] {
        const QByteArray line = text::toWire(m_chatLine->text());
        m_chatLine->clear();
        m_host.enterChatLine(line);
    });
    button("AVImporterHelp", QStringLiteral("?"), {px + 284, 684, 24, 20}, [this] { m_host.openTutorial(); });
    // The eight instruction lines, in the room left between the percentage pad and the chat line.
    auto *help = new QLabel(QStringLiteral("Click the Load button to open an image to make an AV from.\n"
                                           "Then use the cyan sliders to adjust the main view into the image.\n"
                                           "The pink sliders navigate the 224x224 clip across the main view.\n"
                                           "You can use the red slider or the % buttons to resize the images.\n"
                                           "The resize mode determines which method is used to resize.\n"
                                           "The Bright, Contr, Satur and green sliders adjust the 224x224 clip.\n"
                                           "When you have the 224x224 clip adjusted and sized, click Edit.\n"
                                           "That will send it to the Editor so you can remove its background."),
                            this);
    help->setObjectName(QStringLiteral("InstructionLines"));
    QFont small = help->font();
    small.setPixelSize(8);
    help->setFont(small);
    // By this point y is 532, so the label runs from 614, just under the four 20-pixel rows of
    // buttons, to 684, where the chat line starts. Adding a row above pushes it into the chat
    // line.
    help->setGeometry(px, y + 82, 316, 70);
    showNumbers();
}

AVImporterForm::~AVImporterForm() = default;

// Serves two kinds of watched widget: captions, where releasing any mouse button resets the
// matching slider, and the chat line, whose other events go to recallChatLine(). The event is not
// consumed here, so the watched widget still handles it.
bool AVImporterForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto reset = m_captionResets.find(watched);
        if (reset != m_captionResets.end()) {
            const auto &[slider, position] = reset->second;
            m_sliders.at(slider)->setValue(position);
            // The size caption redraws the view even when the slider already stands at 500, a case
            // in which setValue() sends no signal and scaleChanged() does not run.
            if (slider == QByteArray("sbScale")) {
                m_importer.renderView();
                m_view->update();
            }
        }
    } else if (watched == m_chatLine) {
        recallChatLine(m_chatLine, event, [this](bool up, bool shift, bool ctrl, bool alt) {
            return m_host.chatLineKeyUp(up, shift, ctrl, alt);
        });
    }
    return QWidget::eventFilter(watched, event);
}

// The name decides the widget: a prefix of "ScrollBar" or "My" makes a scroll bar, anything else a
// slider. It is also the key in m_sliders by which the handlers find the control, so renaming one
// means changing its lookups too.
QAbstractSlider *AVImporterForm::slider(const char *name, Qt::Orientation o, int max, int value, QRect at,
                                        void (AVImporterForm::*changed)(int))
{
    QAbstractSlider *s = nullptr;
    if (QByteArrayView(name).startsWith("ScrollBar") || QByteArrayView(name).startsWith("My"))
        s = new QScrollBar(o, this);
    else
        s = new QSlider(o, this);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, max);
    s->setValue(value);
    s->setGeometry(at);
    // Connected only after the range and value are set. Otherwise the handlers would run during
    // construction and look up sliders and number labels that have not been built yet.
    connect(s, &QAbstractSlider::valueChanged, this, changed);
    m_sliders[name] = s;
    return s;
}

// With a null `field` the box is only a widget. Otherwise the field must outlive the box, since
// the connection keeps its bare address. The field is not read here, so the box starts unticked
// whatever it holds.
QCheckBox *AVImporterForm::box(const char *name, const QString &caption, QRect at, bool *field)
{
    auto *b = new QCheckBox(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    if (field)
        connect(b, &QCheckBox::toggled, this, [field](bool on) { *field = on; });
    return b;
}

// Shows positions as the user's units: the 0 to 256 sliders are centred on 128, so 128 reads 0 and
// 256 reads 128, while a size of 250 reads 250 / 500 = "0.50". Every slider and label named here
// must exist, since at() throws on an unknown name.
void AVImporterForm::showNumbers()
{
    auto value = [this](const char *n) { return m_sliders.at(n)->value(); };
    m_numbers["BrightnessAdjust"]->setText(QString::number(value("BrightnessAdjust") - 128));
    m_numbers["RedAdjust"]->setText(QString::number(value("RedAdjust") - 128));
    m_numbers["GreenAdjust"]->setText(QString::number(value("GreenAdjust") - 128));
    m_numbers["BlueAdjust"]->setText(QString::number(value("BlueAdjust") - 128));
    m_numbers["ContrastGaugeBar"]->setText(twoDecimals(value("ContrastGaugeBar")));
    m_numbers["SaturationGaugeBar"]->setText(twoDecimals(value("SaturationGaugeBar")));
    m_numbers["sbScale"]->setText(QString::number(value("sbScale") / 500.0, 'f', 2));
}

void AVImporterForm::scaleChanged(int v)
{
    m_importer.scale = v;
    showNumbers();
    m_importer.renderView();
    m_view->update();
}

void AVImporterForm::viewScrolled(int)
{
    m_importer.setViewScroll(m_sliders["ScrollBar1"]->value(), m_sliders["ScrollBar2"]->value());
    m_view->update();
}

// Only passes the position on. The clip itself is recopied and repainted by refreshPreview(), or
// recopied by edit().
void AVImporterForm::clipScrolled(int)
{
    m_importer.setClipScroll(m_sliders["MyXScrollBar"]->value(), m_sliders["MyYScrollBar"]->value());
}

// One handler serves all seven sliders: whichever moved, all seven positions are written to the
// importer. No render happens here, so the view stays as it is and only the numbers change.
void AVImporterForm::adjustmentChanged(int)
{
    m_importer.brightness = m_sliders["BrightnessAdjust"]->value();
    m_importer.contrast = m_sliders["ContrastGaugeBar"]->value();
    m_importer.saturation = m_sliders["SaturationGaugeBar"]->value();
    m_importer.redAdjust = m_sliders["RedAdjust"]->value();
    m_importer.greenAdjust = m_sliders["GreenAdjust"]->value();
    m_importer.blueAdjust = m_sliders["BlueAdjust"]->value();
    m_importer.threshold = m_sliders["PNGThreshold"]->value();
    showNumbers();
}

void AVImporterForm::backgroundChanged(int)
{
    m_importer.redBg = m_sliders["RedBGGaugeBar"]->value();
    m_importer.greenBg = m_sliders["GreenBGGaugeBar"]->value();
    m_importer.blueBg = m_sliders["BlueBGGaugeBar"]->value();
    m_importer.renderView();
    m_view->update();
}

// Moves the controls to the importer's values. Each setValue() that changes a slider runs its
// handler, which writes back into the same importer.
void AVImporterForm::syncControls()
{
    const AvImporter &m = m_importer;
    // The values are copied before any slider moves, and that matters. If brightness moves first,
    // adjustmentChanged() also stores the contrast slider's old position, say 80, over the
    // importer's 50. The copy still holds 50, so the contrast slider's own turn puts it right.
    // Reading the importer inside the loop would pick up the 80.
    const std::pair<const char *, int> values[] = {
        {"BrightnessAdjust", m.brightness}, {"ContrastGaugeBar", m.contrast}, {"SaturationGaugeBar", m.saturation},
        {"RedBGGaugeBar", m.redBg},         {"GreenBGGaugeBar", m.greenBg},   {"BlueBGGaugeBar", m.blueBg},
        {"RedAdjust", m.redAdjust},         {"GreenAdjust", m.greenAdjust},   {"BlueAdjust", m.blueAdjust},
        {"sbScale", m.scale},
    };
    for (const auto &[name, v] : values)
        m_sliders[name]->setValue(v);
    findChild<QCheckBox *>(QStringLiteral("FlipHorizontal"))->setChecked(m.flipHorizontal);
    findChild<QCheckBox *>(QStringLiteral("FlipVertical"))->setChecked(m.flipVertical);
    showNumbers();
}

// Shared by clearing, pasting and loading, and called after the importer has its new source,
// because syncControls() and the render both read from it.
void AVImporterForm::afterNewSource()
{
    // The source's resets: brightness, the clip bars, the scale (the view offsets are the model's).
    m_sliders["MyXScrollBar"]->setValue(0);
    m_sliders["MyYScrollBar"]->setValue(0);
    syncControls();
    m_importer.renderView();
    m_view->update();
}

void AVImporterForm::load()
{
    // While this is set refreshPreview() returns at once, so a refresh that arrives during the
    // load does not copy from a half-changed state. Each path below, including a cancelled choice
    // and an unreadable file, reaches the line that clears it.
    m_importer.loadInProgress = true;
    m_importer.clipOriginX = m_importer.clipOriginY = 0;
    const auto path = m_host.choosePicture();
    if (path) {
        QString reason;
        const auto picture = readPictureFile(*path, QByteArray(), &reason);
        if (!picture) {
            m_host.showMessage(QStringLiteral("%1: %2").arg(*path, reason));
        } else {
            // Pictures without transparency enter opaque: only alpha 0 is transparent here.
            m_importer.setSource(*picture);
            afterNewSource();
        }
    }
    m_importer.loadInProgress = false;
}

// Recopies the clip from the importer at the current origin with the current settings, which is
// how slider changes that do not render the view reach the clip on screen.
void AVImporterForm::refreshPreview()
{
    if (m_importer.loadInProgress)
        return;
    m_importer.copyImageOver(m_importer.clipOriginX, m_importer.clipOriginY);
    m_clip->update();
}

void AVImporterForm::edit()
{
    // Copies once more so that the hand-off has the latest slider positions even if no preview
    // refresh has run since they moved. It must come before clipForEditor().
    m_importer.copyImageOver(m_importer.clipOriginX, m_importer.clipOriginY);
    m_host.handToEditor(m_importer.clipForEditor(), kEditorAnchors);
    hide();
}

void AVImporterForm::tiles(int n)
{
    QString error;
    // The path is taken once, so the set that receives the tiles is the one reported to the host
    // afterwards.
    const QString path = m_host.activePropSetPath();
    const int made = m_importer.makeTileGroup(n, [this] { return m_host.newPropId(); }, path, &error);
    // The two checks are independent: if some tiles were made and an error is also set, the host
    // hears about the additions first and the user then sees the message.
    if (made > 0)
        m_host.propSetAppended(path);
    if (!error.isEmpty())
        m_host.showMessage(error);
    m_clip->update();
}

} // namespace qo::avatars::ui
