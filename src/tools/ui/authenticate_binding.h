// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog's behaviour: Sign On sends the answer when both fields hold text,
// Enter in the password field signs on, Cancel closes. The name and password stay in the edits
// (for a later "[REPOWERUP ]") and never go to a file or the log.
#pragma once

#include "connection/string_cipher.h"

#include <QObject>

class QLineEdit;

class QWidget;

namespace qo::shell::ui {
class AuthenticateForm;
}
namespace qo::connection {
struct ClientContext;
struct StaffState;
} // namespace qo::connection

namespace qo::tools::ui {

class AuthenticateBinding : public QObject {
    Q_OBJECT
public:
    // The answer goes through `ctx`'s writer with the session's challenge and `staff`'s badge,
    // enciphered by `answerCipher` (Babylon4); after a sign-on `mainWindow` takes the focus again.
    AuthenticateBinding(shell::ui::AuthenticateForm &form, connection::ClientContext &ctx,
                        const connection::StaffState &staff, const connection::StringCipher &answerCipher,
                        QWidget &mainWindow);

    // The Sign On button: sends the answer when both fields hold text, then hides the dialog.
    void signOn();
    QByteArray name() const;
    QByteArray password() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    shell::ui::AuthenticateForm &m_form;
    QLineEdit *m_password = nullptr;
    connection::ClientContext &m_ctx;
    const connection::StaffState &m_staff;
    const connection::StringCipher &m_answerCipher;
    QWidget &m_mainWindow;
};

} // namespace qo::tools::ui
