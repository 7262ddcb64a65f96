// SPDX-License-Identifier: GPL-3.0-or-later
// The main window Form1: the caption strip's ten buttons, the room and chat input panels with the
// small controls (tool band, upgrade icon, mini buttons, whisper indicator, About box, AV
// selector), the folder grid, the script memos, the main timer and the hand-off listener. Its
// creation, show and close steps are the headless sequences; the controls' handlers are bound by
// MainWindowControls. The window only turns events into calls on them.
#pragma once

#include "platform/single_instance.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace qo::shell::ui {

class PictureButton;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // The ten caption buttons, shown at `top` -1 or hidden at -40.
    void setCaptionButtons(bool visible, int top);
    QToolButton *captionButton(const char *name) const;

    QTimer &timer1() { return m_timer; }
    platform::InstanceServer &instanceServer() { return m_instance; }
    QTableWidget *dirsGrid() const { return m_dirsGrid; }
    QPlainTextEdit *memo1() const { return m_memo1; }
    QLineEdit *chatLine() const { return m_chatLine; }
    QWidget *controlsPanel() const { return m_controlsPanel; }
    QWidget *roomPanel() const { return m_roomPanel; }
    void placePanels(int controlsTop, int roomTop);

    PictureButton *toolBand() const { return m_toolBand; }
    // The tool band's picture: six 16 x 16 icons, which the welcome screen shows too.
    const QImage &toolBandPicture() const { return m_toolBandPicture; }
    // A re-skinned tool band picture (the skin file's first six icons).
    void setToolBandPicture(const QImage &picture);
    QWidget *propsPanel() const { return m_propsPanel; }
    PictureButton *propsImage() const { return m_propsImage; }
    QWidget *aboutBox() const { return m_aboutBox; }
    // The status labels: users in room and on server ("StatusDisplay2"), the connection and
    // whisper state ("TransferStatusDisplay").
    QLabel *statusDisplay() const { return m_statusDisplay; }
    QLabel *transferStatusDisplay() const { return m_transferStatusDisplay; }
    // The lag gauge ("Lagometer"): the ping's round trip in milliseconds, 0..10000.
    QProgressBar *lagometer() const { return m_lagometer; }
    // ViewAVsButton on the controls panel: shown in prop rooms only.
    QToolButton *viewAvsButton() const { return m_viewAvsButton; }
    // The small controls beside the chat line.
    QLabel *microBlob() const { return m_microBlob; }       // MicroBlob: the quick blobs button
    QLabel *roomAvsImage() const { return m_roomAvsImage; } // RoomAVsImage32: the room AV strip
    QLabel *joystickGrid() const { return m_joystickGrid; } // JoystickGrid: the key-capture button
    PictureButton *whisperImage() const { return m_whisperImage; } // WhisperImage
    PictureButton *upgradeButton() const { return m_upgradeIcon; } // Toolbandu
    // The AV buttons (miniFlip, miniUpsideDown, ...), left to right; each is known by its object name.
    const QList<PictureButton *> &miniButtons() const { return m_miniButtons; }
    QToolButton *previewOffButton() const { return m_previewOff; }       // PreviewOff
    QToolButton *aboutToggleButton() const { return m_aboutToggle; }     // AboutBoxToggleSpeedButton
    // The About box's links: the home page (AboutLabel12), the web site (Label10), the tutorials (Label1).
    QLabel *homePageLink() const { return m_homePageLink; }
    QLabel *webSiteLink() const { return m_webSiteLink; }
    QLabel *tutorialsLink() const { return m_tutorialsLink; }
    // The transfer gauge ("ProgressBar1"), shown while a transfer runs.
    QProgressBar *transferGauge() const { return m_transferGauge; }
    // The AV selector's close button (CloseProps), its "save it" texts (Label17, Label19, Label20) and
    // the C L O S E letters down its right edge (Label27 ... Label22).
    QToolButton *closePropsButton() const { return m_closeProps; }
    const QList<QLabel *> &propsSaveTexts() const { return m_propsSaveTexts; }
    const QList<QLabel *> &propsCloseLetters() const { return m_propsCloseLetters; }
    // The room view goes into the room panel below the AV selector and the About box.
    void addRoomView(QWidget *view);

    // FormCloseQuery: false keeps the window open. FormClose: runs the close (it ends the process).
    std::function<bool()> closeQuery;
    std::function<void()> closeHandler;
    // A show after the first (the short branch of the show sequence).
    std::function<void()> laterShow;
    bool firstShowDone = false;

signals:
    void captionButtonClicked(const QByteArray &name);
    void firstPaint();
    void tick(); // Timer1: the main tick's handler connects here

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls();
    void buildAboutBox();
    void buildPropsPanel();

    QToolBar *m_captionStrip;
    QWidget *m_roomPanel;
    QWidget *m_controlsPanel;
    QLineEdit *m_chatLine;
    QTableWidget *m_dirsGrid;
    QPlainTextEdit *m_memo1;
    QPlainTextEdit *m_roomScriptMemo;
    PictureButton *m_toolBand = nullptr;
    QImage m_toolBandPicture;
    QWidget *m_propsPanel = nullptr;
    PictureButton *m_propsImage = nullptr;
    QWidget *m_aboutBox = nullptr;
    QLabel *m_statusDisplay = nullptr;
    QLabel *m_transferStatusDisplay = nullptr;
    QProgressBar *m_lagometer = nullptr;
    QToolButton *m_viewAvsButton = nullptr;
    QLabel *m_microBlob = nullptr;
    QLabel *m_roomAvsImage = nullptr;
    QLabel *m_joystickGrid = nullptr;
    PictureButton *m_whisperImage = nullptr;
    PictureButton *m_upgradeIcon = nullptr;
    QList<PictureButton *> m_miniButtons;
    QToolButton *m_previewOff = nullptr;
    QToolButton *m_aboutToggle = nullptr;
    QLabel *m_homePageLink = nullptr;
    QLabel *m_webSiteLink = nullptr;
    QLabel *m_tutorialsLink = nullptr;
    QProgressBar *m_transferGauge = nullptr;
    QToolButton *m_closeProps = nullptr;
    QList<QLabel *> m_propsSaveTexts;
    QList<QLabel *> m_propsCloseLetters;
    QTimer m_timer;
    platform::InstanceServer m_instance;
    bool m_painted = false;
};

} // namespace qo::shell::ui
