// SPDX-License-Identifier: GPL-3.0-or-later
// The AV-macro strip.
#include "tools/ui/av_macro_strip.h"

#include "avatars/prop_record.h"
#include "room/keyboard_input.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace qo::tools::ui {

namespace {

// Keeps the ten thumbnails in one offscreen image and turns a mouse release into a wear request or
// a save menu. avMacroSlotAt maps the pointer to a macro number. The menu path parks that number
// in m_menuSlot, because the save action fires after the release handler has returned. showMacro
// draws into the image and paintEvent merely copies it, so a repaint needs no macro data.
constexpr int kCell = 16;
constexpr int kMacros = 10;

} // namespace

std::optional<int> avMacroSlotAt(int x)
{
    // Tested before the division, which truncates toward zero: x = -5 would give -5 / 16 + 1 = 1
    // and pass as the first macro.
    if (x < 0)
        return std::nullopt;
    const int slot = x / kCell + 1;
    if (slot < 1 || slot > kMacros)
        return std::nullopt;
    return slot;
}

AvMacroStrip::AvMacroStrip(AvMacroStripActions &actions, QWidget *parent)
    : QWidget(parent), m_actions(actions), m_strip(kWidth, kHeight, QImage::Format_ARGB32)
{
    setObjectName(QStringLiteral("AVMacrosImage"));
    setToolTip(QStringLiteral("AV macros: click to wear, right click to save."));
    m_strip.fill(QColor(48, 48, 92));
    resize(kWidth, kHeight);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("AVPopupMenu"));
    QAction *save = m_menu->addAction(QStringLiteral("Save AV Macro"));
    connect(save, &QAction::triggered, this, [this] {
        // m_menuSlot starts at 0, so the action saves nothing until a release has picked a cell.
        if (m_menuSlot >= 1 && m_menuSlot <= kMacros)
            m_actions.saveAvMacro(m_menuSlot);
    });
}

void AvMacroStrip::showMacro(int slot, const avatars::PropRec *prop)
{
    if (slot < 1 || slot > kMacros)
        return;
    if (prop) {
        room::drawAvMacroThumb(m_strip, slot, *prop);
    } else {
        QPainter p(&m_strip);
        // The constructor's fill colour again, so a cleared cell looks like one never drawn. Slot
        // 3 covers x 32 to 47.
        p.fillRect(QRect((slot - 1) * kCell, 0, kCell, kHeight), QColor(48, 48, 92));
    }
    update();
}

void AvMacroStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<int> slot = avMacroSlotAt(int(event->position().x()));
    if (!slot)
        return;
    if (event->button() == Qt::LeftButton) {
        m_actions.wearAvMacro(*slot);
        return;
    }
    m_menuSlot = *slot;
    m_menu->popup(event->globalPosition().toPoint());
}

void AvMacroStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_strip);
}

} // namespace qo::tools::ui
