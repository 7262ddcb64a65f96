// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor window `AVEditorForm`: the canvas with its tool buttons, the right panel (preview,
// magnifier, blob area, colour, anchors and tile position, file commands), the caption strip and
// the chat line. Every click and key becomes a call on the editor's core (avatars::AvEditor).
#pragma once

#include "avatars/editor/av_editor.h"

#include <QWidget>
#include <map>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace qo::platform {
class ScreenGrabber;
}

namespace qo::avatars::ui {

class AutoMagView;
class PictureView;

class AVEditorForm : public QWidget {
    Q_OBJECT
public:
    // `chooser` null: the desktop's dialogs; `grabber` null: the screen through QScreen.
    // `folder` is the program's folder.
    AVEditorForm(AvEditorHost &host, PictureChooser *chooser, const QString &folder,
                 platform::ScreenGrabber *grabber = nullptr);
    ~AVEditorForm() override;

    AvEditor &editor() { return *m_editor; }
    // The caption strip: shown at `top` -2, hidden at -40.
    void setCaptionButtons(bool visible, int top);
    // Repaints every picture and label from the core.
    void refresh();
    // The hand-off of the props window and the importer: the prop into the full-size image,
    // anchors and tile group, preview and blob area redrawn, the window shown.
    void receiveProp(const QImage &picture, const std::array<int, 7> &anchors, std::optional<std::uint8_t> gridPos,
                     std::optional<std::uint8_t> delay = std::nullopt);
    // The screen magnifier off (the close does it first).
    void stopAutoMag();
    // Set by each key the window handles; the chat line drops what the key would type.
    bool keySwallow() const { return m_keySwallow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *button(const char *name, const QString &caption, const QString &hint, QWidget *parent);
    void buildCanvasPanel();
    void buildRightPanel();
    void buildCaptionStrip();
    void chooseTool(ToolMode mode);
    void afterCanvasEvent();
    bool handleKey(int key, Qt::KeyboardModifiers mods);
    void clickNamed(const char *name, int times = 1);
    void showFields();
    void readFields();

    std::unique_ptr<PictureChooser> m_ownChooser;
    std::unique_ptr<platform::ScreenGrabber> m_ownGrabber;
    AutoMagView *m_autoMag = nullptr;
    QToolButton *m_autoMagButton = nullptr;
    AvEditorHost &m_host;
    std::unique_ptr<AvEditor> m_editor;
    QWidget *m_strip = nullptr;
    QList<QToolButton *> m_captionButtons;
    PictureView *m_canvas = nullptr;
    PictureView *m_preview = nullptr;
    PictureView *m_magnifier = nullptr;
    PictureView *m_blob = nullptr;
    QList<QWidget *> m_views; // every picture, repainted by refresh()
    QButtonGroup *m_tools = nullptr;
    std::map<QAbstractButton *, ToolMode> m_toolModes;
    QLabel *m_red = nullptr, *m_green = nullptr, *m_blue = nullptr, *m_alpha = nullptr;
    QSlider *m_alphaBar = nullptr;
    QLabel *m_blurSetting = nullptr;
    QLabel *m_delay = nullptr;
    std::array<QLabel *, 7> m_anchors{};
    QSlider *m_nameY = nullptr;
    std::array<QToolButton *, 9> m_grid{};
    QCheckBox *m_animate = nullptr;
    QCheckBox *m_balloons = nullptr;
    QToolButton *m_applyColour = nullptr, *m_applyAlpha = nullptr;
    QToolButton *m_paste = nullptr;
    QToolButton *m_showAlpha = nullptr;
    QLineEdit *m_chatLine = nullptr;
    bool m_keySwallow = false;
    bool m_showingFields = false;
};

} // namespace qo::avatars::ui
