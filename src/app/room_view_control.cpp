// SPDX-License-Identifier: GPL-3.0-or-later
// The room view over the frame and the main tick's AV selector slide.
#include "app/room_view_control.h"

#include "app/client_parts.h"
#include "shell/client_core.h"
#include "room/spot_states.h"
#include "shell/main_controls.h"

namespace qo::app {

void RoomViewControl::requestRedraw()
{
    m_parts.frame.requestRedraw();
}

void RoomViewControl::setFrameReady()
{
    m_parts.frame.setFrameReady(true);
}

void RoomViewControl::clearViewImages()
{
    m_parts.frame.clearViewImages();
}

// The frame composes its AV work picture afresh each time: a redraw clears it.
void RoomViewControl::clearAvWorkImage()
{
    m_parts.frame.requestRedraw();
}

void RoomViewControl::hidePropsPanel()
{
    m_parts.core->tick().state().propsPanelTop = shell::kPropsPanelHidden;
}

void RoomViewControl::setDimming(int value)
{
    m_parts.frame.setDimming(value);
}

void RoomViewControl::setSpotStateLocally(int spot, int state)
{
    if (m_parts.spots) // made with the rooms family, before any line arrives
        m_parts.spots->setSpotState(spot, state);
}

} // namespace qo::app
