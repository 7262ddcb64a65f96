// SPDX-License-Identifier: GPL-3.0-or-later
// The main window Form1: the caption strip's ten buttons, the room and chat input panels, the
// folder grid, the script memos, the main timer and the hand-off listener. Its creation, show
// and close steps are the headless sequences; the window only turns events into calls on them.
#pragma once

#include "platform/single_instance.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace qo::shell::ui {

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    // The ten caption buttons, shown at `top` -1 or hidden at -40.
    void setCaptionButtons(bool visible, int top);
    QToolButton *captionButton(const char *name) const;

    QTimer &timer1() { return m_timer; }
    platform::InstanceServer &instanceServer() { return m_instance; }
    QTableWidget *dirsGrid() const { return m_dirsGrid; }
    QPlainTextEdit *memo1() const { return m_memo1; }
    QLineEdit *edit1() const { return m_edit1; }
    QWidget *controlsPanel() const { return m_controlsPanel; }
    QWidget *roomPanel() const { return m_roomPanel; }
    void placePanels(int controlsTop, int roomTop);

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
    QToolBar *m_captionStrip;
    QWidget *m_roomPanel;
    QWidget *m_controlsPanel;
    QLineEdit *m_edit1;
    QTableWidget *m_dirsGrid;
    QPlainTextEdit *m_memo1;
    QPlainTextEdit *m_roomScriptMemo;
    QTimer m_timer;
    platform::InstanceServer m_instance;
    bool m_painted = false;
};

} // namespace qo::shell::ui
