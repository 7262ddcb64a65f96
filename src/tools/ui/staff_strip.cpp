// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's staff strip.
#include "tools/ui/staff_strip.h"

#include "tools/log_window_model.h"
#include "tools/spot_nudge_band.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

struct StaffTool {
    const char *name;
    const char *caption;
    const char *hint;
    int width = 0; // 0: as wide as the caption; a band whose parts are found by X has its own
};

// The strip in its order; the hints are the caption file's built-in texts.
constexpr StaffTool kStaffTools[] = {
    {"AdminIcon", "Admin", "Administer The Server."},
    {"AuthorIcon", "Author", "Room Editor."},
    {"ToolBandB", "Badge", "Change Badge."},
    {"RoomMoveToolBand", "Move Room", ""},
    {"ToolBandC", "\u2190\u2193\u2191\u2192 H+W+W-H- \u25c2\u25b8", "", kSpotNudgeBandWidth},
    {"ToolBandCop", "Sign On", "Authenticate."},
};

// The captions' font: small enough that a caption fits the strip's height.
constexpr int kCaptionPixels = 11;
constexpr int kCaptionPadding = 8; // horizontal, both sides together
constexpr int kGap = 2;

} // namespace

StaffStrip::StaffStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffToolBar"));
    QFont small = font();
    small.setPixelSize(kCaptionPixels);
    for (const StaffTool &t : kStaffTools) {
        auto *a = new QAction(QString::fromUtf8(t.caption), this);
        a->setObjectName(QString::fromLatin1(t.name));
        a->setToolTip(QString::fromLatin1(t.hint));
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setFont(small);
        const int width = t.width ? t.width : QFontMetrics(small).horizontalAdvance(a->text()) + kCaptionPadding;
        b->setFixedSize(width, kStaffStripHeight);
        // The caption file finds the button by the name and sets its hint there; the action
        // takes it over, so the button keeps it when the action changes.
        b->setObjectName(a->objectName());
        b->installEventFilter(this);
        connect(a, &QAction::changed, this, &StaffStrip::layoutTools);
        m_actions.insert(a->objectName(), a);
        m_buttons.insert(a->objectName(), b);
        m_order.append(b);
    }
    reset();
}

void StaffStrip::layoutTools()
{
    int x = 0;
    for (QToolButton *b : m_order) {
        const bool shown = b->defaultAction()->isVisible();
        b->setVisible(shown);
        if (!shown)
            continue;
        b->move(x, 0);
        x += b->width() + kGap;
    }
}

void StaffStrip::enable(connection::StaffControl control)
{
    auto on = [this](const char *name, bool enable) {
        QAction *a = m_actions.value(QString::fromLatin1(name));
        if (enable)
            a->setEnabled(true);
        a->setVisible(true);
    };
    switch (control) {
    case connection::StaffControl::ToolBandB: on("ToolBandB", true); break;
    case connection::StaffControl::AdminIcon: on("AdminIcon", false); break;
    case connection::StaffControl::AuthorIcon: on("AuthorIcon", false); break;
    case connection::StaffControl::RoomMoveToolBand: on("RoomMoveToolBand", true); break;
    case connection::StaffControl::ModerationMenus: break; // the user menus, not this strip
    }
}

void StaffStrip::reset()
{
    for (const char *band : {"ToolBandB", "RoomMoveToolBand", "ToolBandC"}) {
        QAction *a = m_actions.value(QString::fromLatin1(band));
        a->setEnabled(false);
        a->setVisible(false);
    }
    hideIcons();
}

void StaffStrip::hideIcons()
{
    for (const char *icon : {"AuthorIcon", "AdminIcon"})
        m_actions.value(QString::fromLatin1(icon))->setVisible(false);
}

bool StaffStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange) {
        QToolButton *b = m_buttons.value(watched->objectName());
        if (b && watched == b)
            b->defaultAction()->setToolTip(b->toolTip());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qo::tools::ui
