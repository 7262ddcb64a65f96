// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls and event handlers.
#include "shell/ui/main_window.h"

#include "room/welcome_screen.h"
#include "shell/ui/picture_button.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <tuple>

namespace qo::shell::ui {

namespace {

// Builds the main window at fixed pixel positions: a tool bar of caption buttons, a room panel,
// and a narrow controls strip below it. The About box and the AV selector are children of the room
// panel, parked outside its visible area until other code moves them in. The constructor makes
// both panels before it runs the build helpers, which place their widgets on them and keep the
// pointers that the accessors hand out. Events are passed on: caption clicks, timer ticks and the
// first paint leave as signals, while closing and later shows go through callbacks that may be
// unset.
struct CaptionButton {
    const char *name;
    const char *caption;
};

constexpr CaptionButton kCaptionButtons[] = {
    {"JvCaptionButtonDir", "DIR"},         {"JvCaptionButtonRooms", "ROOMS"}, {"JvCaptionButtonUsers", "USERS"},
    {"JvCaptionButtonAVs", "AVS"},         {"JvCaptionButtonSetup", "SETUP"}, {"JvCaptionButtonWAVs", "WAV"},
    {"JvCaptionButtonMIDIs", "MIDI"},      {"JvCaptionButtonMP3s", "MP3"},    {"JvCaptionButtonMakeAVs", "AV EDIT"},
    {"JvCaptionButtonWhispersOff", "W/O"},
};

// The room lies on top and the controls start at y = 694, so the two together take 694 + 26 = 720
// pixels of height.
constexpr int kRoomWidth = 1014;
constexpr int kRoomHeight = 694;
constexpr int kControlsHeight = 26;

// The controls panel, left to right. Labels that only show text or are drawn by others.
struct PanelLabel {
    const char *name;
    const char *hint;
    // Pixels within the controls panel. Neighbours keep a gap of two: MicroBlob ends at 778 + 18 =
    // 796 and RoomAVsImage32 starts at 798. The last label ends at 940 + 74 = 1014, the full panel
    // width, so widening one means moving others.
    int x, width;
};

constexpr PanelLabel kPanelLabels[] = {
    {"MicroBlob", "Quick Blobs.", 778, 18},
    {"RoomAVsImage32", "These are the AV controls.", 798, 80},
    {"StatusDisplay2", "Users In Room / Users On Server.", 880, 40},
    {"JoystickGrid", "Captures Keypresses.", 922, 16},
    {"TransferStatusDisplay", "Qo Status - Click Here To Stop Whispering.", 940, 74},
};

// The mini buttons: 16 x 16 pictures with a one- or two-letter glyph.
struct MiniButton {
    const char *name;
    const char *hint;
    const char *glyph;
};

constexpr MiniButton kMiniButtons[] = {
    {"miniFlip", "Flip AV Horizontally.", "<>"},
    {"miniUpsideDown", "Flip AV Vertically.", "^v"},
    {"miniSmall", "Make AV Small/Normal.", "s"},
    {"miniZplus", "Go up one Z level.", "Z+"},
    {"miniZminus", "Go down one Z level.", "Z-"},
    {"Image321", "Make An AV.", "AV"},
    {"miniWebHelp", "Web Tutorials.", "?"},
    {"miniTTSToggle", "Turn Text To Speach On or Off.", "T"},
    {"miniPop", "Pop out of the room and back in.", "P"},
};

constexpr int kEditWidth = 330;
constexpr int kToolBandX = 334;
// Six icons of 16 pixels each: 6 * 16 = 96.
constexpr int kToolBandWidth = 96;
constexpr int kIcon = 16;
// Centres an icon in the 24 pixels that the strip's controls use: (26 - 2 - 16) / 2 = 4.
constexpr int kIconTop = (kControlsHeight - 2 - kIcon) / 2;
// The upgrade icon before it ends at 334 + 96 + 2 + 16 = 448, which leaves a gap of four.
constexpr int kMiniX = 452;
constexpr int kMiniStep = 18;
constexpr int kWhisperX = 634;
constexpr int kLagGaugeX = 880;           // under StatusDisplay2
constexpr int kLagGaugeWidth = 40;
// The top of the bar's range. QProgressBar ignores a value outside its range, so a longer round
// trip has to be capped before it is set.
constexpr int kLagGaugeMaximumMs = 10000;

// Paints a 16 x 16 picture in code: the back colour, a black frame, then the glyph centred in the
// fore colour. It uses QPixmap, so the GUI application object must exist first.
QPixmap glyphIcon(const char *glyph, QColor back, QColor fore)
{
    QPixmap pm(kIcon, kIcon);
    pm.fill(back);
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 0));
    // A one-pixel pen makes drawRect cover one pixel more than the given size, so 15 puts the
    // right and bottom edges on pixel 15, the last one in the picture.
    p.drawRect(0, 0, kIcon - 1, kIcon - 1);
    QFont f = p.font();
    // Two characters such as Z+ get the 8-pixel font to fit the width; a single one such as s gets
    // 11.
    f.setPixelSize(qstrlen(glyph) > 1 ? 8 : 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(fore);
    p.drawText(QRect(0, 0, kIcon, kIcon), Qt::AlignCenter, QString::fromLatin1(glyph));
    return pm;
}

// The upgrade icon: a green arrow pointing up.
QPixmap upgradeIcon()
{
    QPixmap pm(kIcon, kIcon);
    pm.fill(QColor(212, 208, 200));
    QPainter p(&pm);
    p.setPen(QColor(0, 80, 0));
    p.setBrush(QColor(40, 190, 60));
    const QPoint arrow[] = {{8, 1}, {15, 8}, {11, 8}, {11, 14}, {5, 14}, {5, 8}, {1, 8}};
    p.drawPolygon(arrow, 7);
    return pm;
}

// The parent owns the label, and the geometry is relative to that parent. There is no layout
// behind it, so the rectangle stays as given when the window is resized.
QLabel *label(QWidget *parent, const char *name, const char *text, const QRect &geometry)
{
    auto *l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

// Like label(), but for a button. Auto-raise keeps its frame flat until the mouse is over it.
QToolButton *speedButton(QWidget *parent, const char *name, const char *caption, const QRect &geometry)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setAutoRaise(true);
    b->setGeometry(geometry);
    return b;
}

} // namespace

// The order of the steps matters: buildControls() needs m_controlsPanel, and buildAboutBox() and
// buildPropsPanel() need m_roomPanel. The widgets all hang in this window's parent tree, so Qt
// deletes them and the members are plain pointers.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Qo 1.0 - Velmora, Ostrevin"));
    resize(1022, 743);

    m_captionStrip = addToolBar(QStringLiteral("Caption"));
    m_captionStrip->setObjectName(QStringLiteral("CaptionStrip"));
    m_captionStrip->setMovable(false);
    for (const CaptionButton &c : kCaptionButtons) {
        auto *b = new QToolButton(m_captionStrip);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setText(QString::fromLatin1(c.caption));
        // A dynamic property that records the strip's top position; setting it does not itself
        // move the button. The value -1 stands for shown, as in setCaptionButtons().
        b->setProperty("captionTop", -1);
        m_captionStrip->addWidget(b);
        // The lambda keeps its own copy of the name, so one signal serves the whole strip and
        // tells the receiver which button was clicked.
        const QByteArray name(c.name);
        connect(b, &QToolButton::clicked, this, [this, name] { emit captionButtonClicked(name); });
    }

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    setCentralWidget(central);
    m_roomPanel = new QWidget(central);
    m_roomPanel->setObjectName(QStringLiteral("RoomPanel"));
    m_roomPanel->setGeometry(0, 0, kRoomWidth, kRoomHeight);
    // Without this the panel would not paint its own background, and the black Window colour set
    // below would not show.
    m_roomPanel->setAutoFillBackground(true);
    QPalette black = m_roomPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_roomPanel->setPalette(black);

    m_controlsPanel = new QWidget(central);
    m_controlsPanel->setObjectName(QStringLiteral("ControlsPanel"));
    m_controlsPanel->setGeometry(0, kRoomHeight, kRoomWidth, kControlsHeight);
    m_chatLine = new QLineEdit(m_controlsPanel);
    m_chatLine->setObjectName(QStringLiteral("Edit1"));
    m_chatLine->setGeometry(0, 0, kEditWidth, kControlsHeight - 2);
    // The transfer gauge, shown while a transfer runs; per mille unless a download sets another maximum.
    auto *gauge = m_transferGauge = new QProgressBar(m_controlsPanel);
    gauge->setObjectName(QStringLiteral("ProgressBar1"));
    gauge->setRange(0, 1000);
    gauge->setTextVisible(false);
    // The gauge lies over the right end of the chat line: it starts at 330 - 140 = 190 and ends at
    // 326. It is drawn on top because it is created after the line edit.
    gauge->setGeometry(kEditWidth - 140, 4, 136, kControlsHeight - 10);
    gauge->hide();
    buildControls();
    buildAboutBox();
    buildPropsPanel();

    m_dirsGrid = new QTableWidget(0, 1, this);
    m_dirsGrid->setObjectName(QStringLiteral("DirsGrid"));
    // The grid and the two memos have no place in a layout. Left unhidden, they would appear at
    // the window's top left corner when it is first shown.
    m_dirsGrid->hide();
    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->hide();
    m_roomScriptMemo = new QPlainTextEdit(this);
    m_roomScriptMemo->setObjectName(QStringLiteral("RoomScriptMemo"));
    m_roomScriptMemo->hide();

    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Ten ticks a second once the timer runs. It is not started here; that is done through
    // timer1().
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &MainWindow::tick);
}

// The image is kept beside the pixmap because toolBandPicture() hands it to others, so both must
// change together.
void MainWindow::setToolBandPicture(const QImage &picture)
{
    m_toolBandPicture = picture;
    m_toolBand->setPixmap(QPixmap::fromImage(m_toolBandPicture));
}

// Places the strip's widgets by hand. Siblings made later lie on top of earlier ones, which the
// lag gauge depends on.
void MainWindow::buildControls()
{
    m_toolBand = new PictureButton(m_controlsPanel);
    m_toolBand->setObjectName(QStringLiteral("ToolBand"));
    m_toolBand->setToolTip(QStringLiteral("Connect, Log, Users, Rooms, Midis, Wavs, Setup, Props."));
    m_toolBandPicture = room::builtInToolBand();
    m_toolBand->setPixmap(QPixmap::fromImage(m_toolBandPicture));
    m_toolBand->setGeometry(kToolBandX, kIconTop, kToolBandWidth, kIcon);

    auto *upgrade = m_upgradeIcon = new PictureButton(m_controlsPanel);
    upgrade->setObjectName(QStringLiteral("Toolbandu"));
    upgrade->setToolTip(QStringLiteral("An upgrade is available click here to go get it."));
    upgrade->setPixmap(upgradeIcon());
    upgrade->setGeometry(kToolBandX + kToolBandWidth + 2, kIconTop, kIcon, kIcon);
    upgrade->hide(); // until the update check finds one
    // Hiding and disabling are separate states: code that reveals the icon must also enable it, or
    // it will get no mouse events.
    upgrade->setEnabled(false);

    int x = kMiniX;
    for (const MiniButton &m : kMiniButtons) {
        auto *b = new PictureButton(m_controlsPanel);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setToolTip(QString::fromLatin1(m.hint));
        b->setPixmap(glyphIcon(m.glyph, QColor(212, 208, 200), QColor(0, 0, 96)));
        b->setGeometry(x, kIconTop, kIcon, kIcon);
        x += kMiniStep;
        m_miniButtons.append(b);
    }
    // x has now passed the nine mini buttons: 452 + 9 * 18 = 614. This button is 18 wide and ends
    // at 632, two pixels before the whisper icon at 634, so a tenth mini button would push it over
    // that icon.
    m_previewOff = speedButton(m_controlsPanel, "PreviewOff", "x", QRect(x, kIconTop - 1, kIcon + 2, kIcon + 2));
    m_previewOff->setToolTip(QStringLiteral("Clear the preview sprite."));

    for (const PanelLabel &l : kPanelLabels) {
        QLabel *w = label(m_controlsPanel, l.name, "", QRect(l.x, 0, l.width, kControlsHeight - 2));
        w->setToolTip(QString::fromLatin1(l.hint));
        const QByteArrayView name(l.name);
        // The name decides which member keeps the label. If a name changes in kPanelLabels but not
        // here, the label still appears but its member stays null.
        if (name == "StatusDisplay2")
            m_statusDisplay = w;
        else if (name == "TransferStatusDisplay")
            m_transferStatusDisplay = w;
        else if (name == "MicroBlob")
            m_microBlob = w;
        else if (name == "RoomAVsImage32")
            m_roomAvsImage = w;
        else if (name == "JoystickGrid")
            m_joystickGrid = w;
    }
    // The lag gauge: a thin bar under the users label, empty until the first ping comes back.
    m_lagometer = new QProgressBar(m_controlsPanel);
    m_lagometer->setObjectName(QStringLiteral("Lagometer"));
    m_lagometer->setRange(0, kLagGaugeMaximumMs);
    m_lagometer->setTextVisible(false);
    // Takes y 20 to 23, the lowest four of the 24 pixels of StatusDisplay2, at the same left edge
    // and width.
    m_lagometer->setGeometry(kLagGaugeX, kControlsHeight - 6, kLagGaugeWidth, 4);
    // Shown while the whisper list holds names.
    auto *whisper = m_whisperImage = new PictureButton(m_controlsPanel);
    whisper->setObjectName(QStringLiteral("WhisperImage"));
    whisper->setPixmap(glyphIcon("W", QColor(255, 255, 255), QColor(160, 0, 0)));
    whisper->setGeometry(kWhisperX, kIconTop, kIcon, kIcon);
    whisper->setToolTip(QStringLiteral("Whispering - click to stop."));
    whisper->hide();

    auto *about = m_aboutToggle = speedButton(m_controlsPanel, "AboutBoxToggleSpeedButton", "i", QRect(652, kIconTop - 1, 18, 18));
    about->setCheckable(true);
    about->setToolTip(QStringLiteral("About Qo."));
    auto *view = new QToolButton(m_controlsPanel);
    view->setObjectName(QStringLiteral("ViewAVsButton"));
    view->setText(QStringLiteral("View Room Avatars"));
    QFont small = view->font();
    small.setPixelSize(9);
    view->setFont(small);
    // Ends at 672 + 104 = 776, two pixels before MicroBlob.
    view->setGeometry(672, 2, 104, kControlsHeight - 6);
    view->hide(); // prop rooms only
    m_viewAvsButton = view;
}

void MainWindow::buildAboutBox()
{
    m_aboutBox = new QFrame(m_roomPanel);
    m_aboutBox->setObjectName(QStringLiteral("AboutBox"));
    // The member is a plain QWidget pointer, and setFrameStyle belongs to QFrame. The cast holds
    // because the object was created as a QFrame just above.
    static_cast<QFrame *>(m_aboutBox)->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_aboutBox->setAutoFillBackground(true);
    // The box is parked far to the left, where the room panel clips it. It is opened and closed by
    // changing x, with no show or hide; y stays 10.
    m_aboutBox->setGeometry(-1800, 10, 360, 150);
    label(m_aboutBox, "AboutLabel11", "Qo (Velmora, Ostrevin)", QRect(12, 10, 330, 20));
    label(m_aboutBox, "AboutLabel13", "A graphical chat client.", QRect(12, 34, 330, 18));
    // Each tuple carries the address of a member pointer, so one pass both creates the label and
    // stores it: the first sets m_homePageLink to a label at y = 64.
    for (const auto &[link, name, text, y] :
         {std::tuple{&m_homePageLink, "AboutLabel12", "Qo home page", 64}, std::tuple{&m_webSiteLink, "Label10", "www", 88},
          std::tuple{&m_tutorialsLink, "Label1", "Tutorials", 112}}) {
        QLabel *l = *link = label(m_aboutBox, name, "", QRect(12, y, 330, 18));
        // The target is only a placeholder: a click emits linkActivated, and the receiver chooses
        // the page by the label it came from.
        l->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromLatin1(text)));
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    }
}

// Builds the AV selector: a grid picture on the left, then a column with the close button and
// texts, then the letters at the right edge.
void MainWindow::buildPropsPanel()
{
    constexpr int kCell = 56, kAcross = 16, kRows = 2;
    m_propsPanel = new QFrame(m_roomPanel);
    m_propsPanel->setObjectName(QStringLiteral("PropsPanel"));
    m_propsPanel->setAutoFillBackground(true);
    // The height is 56 * 2 + 4 = 116, so at y = -200 the panel ends at -84, out of sight above the
    // room.
    m_propsPanel->setGeometry(0, -200, kRoomWidth, kCell * kRows + 4);
    m_propsImage = new PictureButton(m_propsPanel);
    m_propsImage->setObjectName(QStringLiteral("PropsImage"));
    m_propsImage->setGeometry(2, 2, kCell * kAcross, kCell * kRows);
    QImage black(kCell * kAcross, kCell * kRows, QImage::Format_RGB32);
    black.fill(Qt::black);
    m_propsImage->setPixmap(QPixmap::fromImage(black));
    // 2 + 896 + 6 = 904. The texts beside the picture are 90 wide and end at 994, before the
    // letters at 1014 - 14 = 1000.
    const int right = 2 + kCell * kAcross + 6;
    m_closeProps = speedButton(m_propsPanel, "CloseProps", "X", QRect(right, 4, 20, 20));
    m_closeProps->setToolTip(QStringLiteral("Close The AV Selector."));
    m_propsSaveTexts = {label(m_propsPanel, "Label17", "Click this to save it.", QRect(right, 30, 90, 16)),
                        label(m_propsPanel, "Label19", "If you have found", QRect(right, 50, 90, 16)),
                        label(m_propsPanel, "Label20", "one that you like.", QRect(right, 66, 90, 16))};
    // C L O S E down the panel's right edge.
    const std::pair<const char *, const char *> letters[] = {
        {"Label27", "C"}, {"Label26", "L"}, {"Label25", "O"}, {"Label24", "S"}, {"Label22", "E"}};
    // Five letters 22 pixels high: the last starts at 90 and ends at 112, within the panel's 116.
    int y = 2;
    for (const auto &[name, letter] : letters) {
        QLabel *l = label(m_propsPanel, name, letter, QRect(kRoomWidth - 14, y, 12, 22));
        l->setAlignment(Qt::AlignCenter);
        m_propsCloseLetters.append(l);
        y += 22;
    }
}

// setParent() hides the view, so show() has to come after it. The room panel owns the view from
// then on, and lower() puts it beneath the panel's other children.
void MainWindow::addRoomView(QWidget *view)
{
    view->setParent(m_roomPanel);
    view->move(0, 0);
    view->show();
    view->lower();
}

// Searches the strip by object name on each call; an unknown name gives null.
QToolButton *MainWindow::captionButton(const char *name) const
{
    return m_captionStrip->findChild<QToolButton *>(QString::fromLatin1(name));
}

void MainWindow::setCaptionButtons(bool visible, int top)
{
    for (const CaptionButton &c : kCaptionButtons) {
        QToolButton *b = captionButton(c.name);
        // The position is only recorded here; the tool bar's layout decides where the button
        // stands.
        b->setProperty("captionTop", top);
        // A widget in a tool bar shows and hides through its action.
        for (QAction *a : m_captionStrip->actions())
            if (m_captionStrip->widgetForAction(a) == b)
                a->setVisible(visible);
    }
}

// Both values are y positions within the central panel; sizes stay as they are. The constructor's
// arrangement equals placePanels(694, 0).
void MainWindow::placePanels(int controlsTop, int roomTop)
{
    m_controlsPanel->move(0, controlsTop);
    m_roomPanel->move(0, roomTop);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An unset closeQuery counts as consent. On refusal the handler must not run, so the method
    // returns at once.
    if (closeQuery && !closeQuery()) {
        event->ignore();
        return;
    }
    // Runs only after consent. The event is accepted afterwards if the handler returns or is
    // unset.
    if (closeHandler)
        closeHandler();
    event->accept();
}

// Spontaneous shows come from the window system, such as a restore from minimised, and do not run
// laterShow. firstShowDone is not set in this class; until the start sets it, shows by the program
// are passed over too.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first show sequence is run by the start itself; later shows by the program take the
    // short branch.
    if (!event->spontaneous() && firstShowDone && laterShow)
        laterShow();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (!m_painted) {
        // Set before the signal, so a repaint caused by a connected slot cannot emit firstPaint
        // again.
        m_painted = true;
        emit firstPaint();
    }
}

} // namespace qo::shell::ui
