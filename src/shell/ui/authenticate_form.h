// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog's controls: the staff name and the masked password, each with its
// caption on its left, and the Sign On and Cancel buttons below them. What the buttons do is the
// tools' sign-on binding; the object names stay for the caption file and scripts.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qo::shell::ui {

class AuthenticateForm : public QWidget {
    Q_OBJECT
public:
    explicit AuthenticateForm(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }         // AuthenticateName
    QLineEdit *passwordEdit() const { return m_password; } // AuthenticatePassword, shown as "*"
    QLabel *nameCaption() const { return m_nameCaption; }
    QLabel *passwordCaption() const { return m_passwordCaption; }
    QToolButton *signOnButton() const { return m_signOn; } // AuthenticateSpeedButton
    QToolButton *cancelButton() const { return m_cancel; } // AutnenticateCancelSpeedButton

private:
    QLineEdit *m_name, *m_password;
    QLabel *m_nameCaption, *m_passwordCaption;
    QToolButton *m_signOn, *m_cancel;
};

} // namespace qo::shell::ui
