// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers in the running client: the prop, blob and file transfer tags, the profile tags, the
// prop upload, and the windows and downloads they reach (transfer_window_control.h).
#include "app/client_parts.h"
#include "app/install.h"
#include "app/own_avatar_control.h"
#include "app/room_view_control.h"
#include "app/transfer_window_control.h"
#include "connection/client_context.h"
#include "connection/prop_upload.h"
#include "connection/transfer_tags.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/main_window.h"

namespace qo::app {

void installTransfers(ClientParts &p)
{
    p.transferWindows = std::make_unique<TransferWindowControl>(p);
    TransferWindowControl &w = *p.transferWindows;
    p.transferDisplay = &w;
    p.transfers = std::make_unique<connection::TransferTags>(*p.context, w, *p.ownAvatar, *p.roomView, w, w);
    p.transfers->install(p.core->dispatcher());

    // The reader thread uploads prop pictures through it.
    p.propUpload = std::make_unique<connection::PropUpload>(*p.transfers, w);
    p.uploader.target = p.propUpload.get();
}

void attachTransferWindows(ClientParts &p)
{
    p.transferWindows->bind(*p.windows->mainWindow());
}

} // namespace qo::app
