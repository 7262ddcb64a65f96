// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's actions in the running client: pages open through the log window's
// opener, media uploads go through the transfers.
#pragma once

#include "tools/admin_window_actions.h"

namespace qo::app {

struct ClientParts;

class AdminWindowControl final : public tools::AdminWindowActions {
public:
    explicit AdminWindowControl(ClientParts &parts) : m_parts(parts) {}

    void openUrl(const QUrl &url) override;
    bool requestMediaUpload(const QString &path, std::function<void(bool ok)> done) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
