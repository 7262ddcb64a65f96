// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's AV-macro strip (AVMacrosImage): ten 16-pixel cells, macro n's thumbnail in
// cell n. A left release wears the macro under the pointer; any other button opens AVPopupMenu,
// whose "Save AV Macro" saves my worn AV into that macro (AVMacroMenuSlot).
#pragma once

#include "avatars/prop_record.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QMenu;

namespace qo::tools::ui {

// What the strip's presses do.
class AvMacroStripActions {
public:
    virtual ~AvMacroStripActions() = default;
    virtual void wearAvMacro(int slot) = 0; // refused with its line while I am pinned
    virtual void saveAvMacro(int slot) = 0;
};

// The macro under X: X div 16 + 1, only 1..10 (X 160 and left of the strip are no macro).
std::optional<int> avMacroSlotAt(int x);

class AvMacroStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 161;
    static constexpr int kHeight = 16;

    AvMacroStrip(AvMacroStripActions &actions, QWidget *parent);

    // Macro n's thumbnail, or its cell cleared when it has no prop.
    void showMacro(int slot, const avatars::PropRec *prop);
    const QImage &picture() const { return m_strip; }
    int menuSlot() const { return m_menuSlot; }
    QMenu *menu() const { return m_menu; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AvMacroStripActions &m_actions;
    QImage m_strip;
    QMenu *m_menu = nullptr;
    int m_menuSlot = 0;
};

} // namespace qo::tools::ui
