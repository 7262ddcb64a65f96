// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog.
#include "tools/ui/authenticate_binding.h"

#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "connection/staff_tags.h"
#include "shell/ui/authenticate_form.h"
#include "tools/staff_sign_on.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace qo::tools::ui {

// The form is the QObject parent and so deletes this object. The other arguments are kept as
// references and have to outlive it.
AuthenticateBinding::AuthenticateBinding(shell::ui::AuthenticateForm &form, connection::ClientContext &ctx,
                                         const connection::StaffState &staff,
                                         const connection::StringCipher &answerCipher, QWidget &mainWindow)
    : QObject(&form), m_form(form), m_ctx(ctx), m_staff(staff), m_answerCipher(answerCipher), m_mainWindow(mainWindow)
{
    m_password = m_form.passwordEdit();
    m_password->installEventFilter(this);
    QObject::connect(m_form.signOnButton(), &QAbstractButton::clicked, this, &AuthenticateBinding::signOn);
    // Cancel only hides the form, so whatever was typed stays in the edits and name() and
    // password() still return it.
    QObject::connect(m_form.cancelButton(), &QAbstractButton::clicked, &m_form, &QWidget::hide);
}

QByteArray AuthenticateBinding::name() const
{
    return text::toWire(m_form.nameEdit()->text());
}

QByteArray AuthenticateBinding::password() const
{
    return text::toWire(m_form.passwordEdit()->text());
}

void AuthenticateBinding::signOn()
{
    // Name, password and badge are read at the moment of the press, and the send is tried before
    // the dialog is hidden.
    const StaffSignOnResult r = staffSignOn(m_ctx.session.authChallenge, m_staff.myBadge, name(), password(),
                                            m_answerCipher, m_ctx.sender, m_ctx.session.connected.load(), &m_ctx.chat);
    // Offline and SendFailed close the dialog just as Sent does; what went wrong is then found in
    // the chat log.
    if (r == StaffSignOnResult::Incomplete)
        return;
    m_form.hide();
    m_mainWindow.activateWindow();
}

bool AuthenticateBinding::eventFilter(QObject *watched, QEvent *event)
{
    // The field, not the form: the filter still sees events while the form's children are destroyed.
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both
        // are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            signOn();
            // True ends the handling of this key press, so neither the edit nor the form acts on
            // it a second time. Every other event goes on to the field.
            return true;
        }
    }
    return false;
}

} // namespace qo::tools::ui
