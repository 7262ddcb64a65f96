// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui/remove_qo_form.h"

#include <QGridLayout>
#include <QLabel>

namespace qo::tools::ui {

// Shows the progress of an Uninstaller, which does the work and writes its texts back through the
// RemovalProgress interface this window implements. The uninstaller receives the window before the
// labels exist, so create() is called only at the end, when setAction() and setStatus() have
// labels to write to. The timer that drives tick() starts only if create() returned true.
RemoveQoForm::RemoveQoForm(SetupDesk &desk, const QString &removalFolder, QWidget *parent)
    : QWidget(parent), m_uninstaller(desk, *this, removalFolder)
{
    setObjectName(QStringLiteral("RemoveQoForm"));
    setWindowTitle(QStringLiteral("Qo Uninstaller"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Uninstalling Qo, please stand by."), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Action:"), this), 1, 0);
    m_action = new QLabel(QStringLiteral("Idle"), this);
    m_action->setObjectName(QStringLiteral("Action"));
    grid->addWidget(m_action, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Status:"), this), 2, 0);
    m_status = new QLabel(QStringLiteral("Idle"), this);
    m_status->setObjectName(QStringLiteral("Status"));
    grid->addWidget(m_status, 2, 1);
    setMinimumWidth(420);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_uninstaller.tick(); });
    m_created = m_uninstaller.create();
    if (m_created)
        m_timer.start();
}

QString RemoveQoForm::actionText() const
{
    return m_action->text();
}

QString RemoveQoForm::statusText() const
{
    return m_status->text();
}

void RemoveQoForm::setAction(const QString &text)
{
    m_action->setText(text);
}

void RemoveQoForm::setStatus(const QString &text)
{
    m_status->setText(text);
}

// repaint() draws at once, where update() would wait for the event loop, so new texts appear even
// during a long step.
void RemoveQoForm::repaintNow()
{
    m_action->repaint();
    m_status->repaint();
    repaint();
}

} // namespace qo::tools::ui
