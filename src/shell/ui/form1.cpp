// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls and event handlers.
#include "shell/ui/form1.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

namespace qo::shell::ui {

namespace {

// One button of the caption strip: the object name it is found by and the text it shows. The
// constructor builds the buttons from the table of these, and setCaptionButtons walks the same
// table to find them again, so both follow a row that is added or removed.
struct CaptionButton {
    const char *name;
    const char *caption;
};

// Rows run in strip order. The name is also what captionButtonClicked sends, so renaming a row
// affects the signal's receivers as well.
constexpr CaptionButton kCaptionButtons[] = {
    {"JvCaptionButtonDir", "DIR"},     {"JvCaptionButtonRooms", "ROOMS"}, {"JvCaptionButtonUsers", "USERS"},
    {"JvCaptionButtonAVs", "AVS"},     {"JvCaptionButtonSetup", "SETUP"}, {"JvCaptionButtonWAVs", "WAV"},
    {"JvCaptionButtonMIDIs", "MIDI"},  {"JvCaptionButtonMP3s", "MP3"},    {"JvCaptionButtonMakeAVs", "AV EDIT"},
    {"JvCaptionButtonWhispersOff", "W/O"},
};

// The room and the controls below it take 694 + 26 = 720 of the window's initial height of 743,
// leaving 23 for the caption strip.
constexpr int kRoomWidth = 1014;
constexpr int kRoomHeight = 694;
constexpr int kControlsHeight = 26;

// A label that starts without text; the hint becomes its tool tip.
struct HintedLabel {
    const char *name;
    const char *hint;
};

constexpr HintedLabel kControlLabels[] = {
    {"ToolBand", "Connect, Log, Users, Rooms, Midis, Wavs, Setup, Props."},
    {"Toolbandu", "An upgrade is available click here to go get it."},
    {"MicroBlob", "Quick Blobs."},
    {"StatusDisplay2", "Users In Room / Users On Server."},
    {"RoomAVsImage32", "These are the AV controls."},
    {"TransferStatusDisplay", "Qo Status - Click Here To Stop Whispering."},
    {"JoystickGrid", "Captures Keypresses."},
};

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent)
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
        // The tool bar's layout decides where the button stands, so the top is only recorded as a
        // property; -1 is the value for a shown button.
        b->setProperty("captionTop", -1);
        m_captionStrip->addWidget(b);
        // The lambda keeps its own copy of the name, so one signal serves all the buttons and the
        // receiver tells them apart by name.
        const QByteArray name(c.name);
        connect(b, &QToolButton::clicked, this, [this, name] { emit captionButtonClicked(name); });
    }

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    setCentralWidget(central);
    // The central widget has no layout, so the panels keep the coordinates given here until
    // placePanels moves them; resizing the window does not shift them.
    m_roomPanel = new QWidget(central);
    m_roomPanel->setObjectName(QStringLiteral("RoomPanel"));
    m_roomPanel->setGeometry(0, 0, kRoomWidth, kRoomHeight);
    // A plain QWidget does not fill itself from its palette unless this is on, so the black set
    // below depends on it.
    m_roomPanel->setAutoFillBackground(true);
    QPalette black = m_roomPanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_roomPanel->setPalette(black);

    m_controlsPanel = new QWidget(central);
    m_controlsPanel->setObjectName(QStringLiteral("ControlsPanel"));
    m_controlsPanel->setGeometry(0, kRoomHeight, kRoomWidth, kControlsHeight);
    m_edit1 = new QLineEdit(m_controlsPanel);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setGeometry(0, 0, 700, kControlsHeight - 2);
    // Seven labels, 40 wide and 44 apart, start right of the edit: the last stands at 704 + 6 * 44
    // = 968 and ends at 1008, inside the panel's 1014. An eighth would not fit.
    int x = 704;
    for (const HintedLabel &l : kControlLabels) {
        auto *label = new QLabel(m_controlsPanel);
        label->setObjectName(QString::fromLatin1(l.name));
        label->setToolTip(QString::fromLatin1(l.hint));
        label->setGeometry(x, 0, 40, kControlsHeight - 2);
        x += 44;
    }
    // The result is used without a null check, so kControlLabels must keep a row with this name.
    m_controlsPanel->findChild<QLabel *>(QStringLiteral("Toolbandu"))->hide(); // until an update is found
    // The transfer gauge, shown while a transfer runs; per mille unless a download sets another maximum.
    auto *gauge = new QProgressBar(m_controlsPanel);
    gauge->setObjectName(QStringLiteral("ProgressBar1"));
    gauge->setRange(0, 1000);
    gauge->setTextVisible(false);
    // Spans 560 to 696, over the right end of the 700 wide edit; being created later, it is
    // stacked above the edit when shown.
    gauge->setGeometry(560, 4, 136, kControlsHeight - 10);
    gauge->hide();

    // The grid and the two memos are in no layout and start hidden, so they hold their contents
    // without taking up room in the window.
    m_dirsGrid = new QTableWidget(0, 1, this);
    m_dirsGrid->setObjectName(QStringLiteral("DirsGrid"));
    m_dirsGrid->hide();
    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->hide();
    m_roomScriptMemo = new QPlainTextEdit(this);
    m_roomScriptMemo->setObjectName(QStringLiteral("RoomScriptMemo"));
    m_roomScriptMemo->hide();

    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Ten ticks a second once started; the constructor leaves the timer stopped.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &Form1::tick);
}

QToolButton *Form1::captionButton(const char *name) const
{
    // Searches the strip only, and gives null for a name that no button there has.
    return m_captionStrip->findChild<QToolButton *>(QString::fromLatin1(name));
}

void Form1::setCaptionButtons(bool visible, int top)
{
    for (const CaptionButton &c : kCaptionButtons) {
        QToolButton *b = captionButton(c.name);
        // Nothing moves here: the top is stored for whoever reads the property, and only the
        // action's visibility changes what is seen.
        b->setProperty("captionTop", top);
        // A widget in a tool bar shows and hides through its action.
        for (QAction *a : m_captionStrip->actions())
            if (m_captionStrip->widgetForAction(a) == b)
                a->setVisible(visible);
    }
}

void Form1::placePanels(int controlsTop, int roomTop)
{
    // Only the tops change; both panels keep their size and stay at the left edge.
    m_controlsPanel->move(0, controlsTop);
    m_roomPanel->move(0, roomTop);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The query comes first, so a refusal leaves the window open before any closing work is done.
    // If no query is set, the close goes ahead.
    if (closeQuery && !closeQuery()) {
        event->ignore();
        return;
    }
    if (closeHandler)
        closeHandler();
    event->accept();
}

void Form1::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as restoring a minimised window, and do
    // not count as shows by the program. This class never sets firstShowDone; the code that runs
    // the first show must do so.
    QMainWindow::showEvent(event);
    // The first show sequence is run by the start itself; later shows by the program take the
    // short branch.
    if (!event->spontaneous() && firstShowDone && laterShow)
        laterShow();
}

void Form1::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (!m_painted) {
        // Set before the signal goes out, so a repaint caused by a receiver cannot send firstPaint
        // again.
        m_painted = true;
        emit firstPaint();
    }
}

} // namespace qo::shell::ui
