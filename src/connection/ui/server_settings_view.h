// SPDX-License-Identifier: GPL-3.0-or-later
// A thin read-only view of the server settings model that the settings lines fill, opened by the
// log window's AdminIcon until the full administration window binds to the same model. Its
// REFRESH button asks the server again with "[LIST SETUP]".
#pragma once

#include "common/line_sender.h"
#include "connection/staff_tags.h"

#include <QWidget>

class QFormLayout;

namespace qo::connection {

class ServerSettingsView : public QWidget {
public:
    ServerSettingsView(const ServerSettingsModel &model, LineSender &sender, QWidget *parent = nullptr);

    // Re-reads the model (after StaffWindows::serverSettingsChanged).
    void refresh();
    // The REFRESH button.
    void requestSettings();
    // The text shown for a row, by its caption (for tests).
    QString shown(const QString &caption) const;

private:
    const ServerSettingsModel &m_model;
    LineSender &m_sender;
    QFormLayout *m_form = nullptr;
};

} // namespace qo::connection
