// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's shell: the edits of the connection in use and the stored directory and
// start-up controls. The directory and favourites work fills it in later.
#pragma once

#include <QWidget>

class QLineEdit;
class QCheckBox;

namespace qo::shell::ui {

class ConnectForm : public QWidget {
    Q_OBJECT
public:
    explicit ConnectForm(QWidget *parent = nullptr);

    QLineEdit *edit(const char *name) const;
    QCheckBox *check(const char *name) const;
    // TrustedServer: the trust flag of the favourite connected to; web spots show while it is ticked.
    QCheckBox *trustedServer() const { return m_trustedServer; }

private:
    QCheckBox *m_trustedServer = nullptr;
};

} // namespace qo::shell::ui
