// SPDX-License-Identifier: GPL-3.0-or-later
// What the shell needs of the settings window, which the tools build: its buttons the start and
// the close run, and the requests its handlers make of other windows.
#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;

namespace qo::shell::ui {

class SetupWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void addShortcut() = 0;                         // AddShortcut
    virtual bool saveTtsAliases(QString *error) = 0;        // TTSSave
    virtual bool saveBuddiesSettings(QString *error) = 0;   // SaveBuddiesSettings
    // While the parental lock has failed no new lock password may be set: locked, the password
    // field is disabled and nothing typed reaches the settings.
    virtual void setPasswordLocked(bool locked) = 0;
    // The sample chat line (Edit1) that shows the colour scheme; none while the window has none.
    virtual QLineEdit *sampleChatLine() const = 0;

    // While the log window is a window of its own, Float Log does nothing.
    void setLogWindowSeparate(bool on) { m_logWindowSeparate = on; }

signals:
    void applyColorSchemeRequested();
    void interfaceColorsChosen(const QColor &background, const QColor &text);
    void timerIntervalChanged(int ms);
    void taskButtonsChanged();
    void chatPositionChanged(int controlsTop, int roomTop);
    void propsHeightRequested(bool tall);
    void balloonSizesChanged(int room, int chatInput);
    void titleBarButtonsChanged(bool visible);
    void floatLogChanged(bool stayOnTop);
    void ttsAliasesLoaded();

protected:
    bool m_logWindowSeparate = false;
};

} // namespace qo::shell::ui
