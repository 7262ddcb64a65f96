// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's host and the absent room editor over the running client.
#include "app/frame_host_control.h"

#include "app/client_parts.h"
#include "connection/presence_tags.h"
#include "room/keyboard_input.h"
#include "room/ui/room_view_widget.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"
#include "shell/ui/main_window_controls.h"
#include "shell/ui/picture_button.h"

#include <QLineEdit>

namespace qo::app {

void FrameHostControl::repaint()
{
    if (m_parts.view)
        m_parts.view->update();
}

int FrameHostControl::roomCount() const
{
    return m_parts.presence ? m_parts.presence->roomCount() : 0;
}

bool FrameHostControl::ctrlDown() const
{
    return m_parts.keys && m_parts.keys->down.ctrl;
}

bool FrameHostControl::upgradeAnnounced() const
{
    return m_parts.mainControls && m_parts.mainControls->upgradeBlink;
}

void FrameHostControl::setUpgradeIconVisible(bool visible)
{
    if (m_parts.windows && m_parts.windows->mainWindow())
        m_parts.windows->mainWindow()->upgradeButton()->setVisible(visible);
}

void FrameHostControl::setChatInputPointSize(int pt)
{
    QLineEdit *edit = m_parts.windows && m_parts.windows->mainWindow() ? m_parts.windows->mainWindow()->chatLine() : nullptr;
    if (!edit || pt <= 0 || edit->font().pointSize() == pt)
        return; // every balloon asks; the font changes only with the balloon size
    QFont font = edit->font();
    font.setPointSize(pt);
    edit->setFont(font);
}

// The settings window shows its labels from the store.
void FrameHostControl::showMyPosition(int x, int y, int z)
{
    SettingsStore &s = m_parts.settings;
    const QByteArray xy = QByteArray::number(x) + ',' + QByteArray::number(y);
    if (s.text(Setting::XYStatus) != xy)
        s.setText(Setting::XYStatus, xy);
    const QByteArray zText = QByteArray::number(z);
    if (s.text(Setting::Zstatus) != zText)
        s.setText(Setting::Zstatus, zText);
}

} // namespace qo::app
