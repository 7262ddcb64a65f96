// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstaller window: two progress labels over the headless uninstaller, ticked by a 200 ms
// timer.
#pragma once

#include "tools/uninstaller.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qo::tools::ui {

class RemoveQoForm : public QWidget, private RemovalProgress {
    Q_OBJECT
public:
    // `removalFolder`: the running program's folder with its final "/".
    RemoveQoForm(SetupDesk &desk, const QString &removalFolder, QWidget *parent = nullptr);

    // False when the creation check ended the process.
    bool created() const { return m_created; }
    Uninstaller &uninstaller() { return m_uninstaller; }
    QTimer &timer() { return m_timer; }
    QString actionText() const;
    QString statusText() const;

private:
    void setAction(const QString &text) override;
    void setStatus(const QString &text) override;
    void repaintNow() override;

    Uninstaller m_uninstaller;
    QLabel *m_action = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_timer;
    bool m_created = false;
};

} // namespace qo::tools::ui
