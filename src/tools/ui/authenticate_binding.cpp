// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog.
#include "tools/ui/authenticate_binding.h"

#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "connection/staff_tags.h"
#include "tools/staff_sign_on.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

QLineEdit *ensureEdit(QWidget *form, const char *name)
{
    if (auto *e = form->findChild<QLineEdit *>(QString::fromLatin1(name)))
        return e;
    auto *e = new QLineEdit(form);
    e->setObjectName(QString::fromLatin1(name));
    if (form->layout())
        form->layout()->addWidget(e);
    return e;
}

QAbstractButton *ensureButton(QWidget *form, const char *name, const char *caption)
{
    if (auto *b = form->findChild<QAbstractButton *>(QString::fromLatin1(name)))
        return b;
    auto *b = new QToolButton(form);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    if (form->layout())
        form->layout()->addWidget(b);
    return b;
}

} // namespace

AuthenticateBinding::AuthenticateBinding(QWidget *form, connection::ClientContext &ctx,
                                         const connection::StaffState &staff,
                                         const connection::StringCipher &answerCipher, QWidget &mainWindow)
    : QObject(form), m_form(form), m_ctx(ctx), m_staff(staff), m_answerCipher(answerCipher), m_mainWindow(mainWindow)
{
    m_form->setWindowTitle(QStringLiteral("Authentication"));
    m_name = ensureEdit(form, "AuthenticateName");
    m_password = ensureEdit(form, "AuthenticatePassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->installEventFilter(this);
    QObject::connect(ensureButton(form, "AuthenticateSpeedButton", "Sign On"), &QAbstractButton::clicked, this,
                     &AuthenticateBinding::signOn);
    QObject::connect(ensureButton(form, "AutnenticateCancelSpeedButton", "Cancel"), &QAbstractButton::clicked,
                     m_form, &QWidget::hide);
}

QByteArray AuthenticateBinding::name() const
{
    return text::toWire(m_name->text());
}

QByteArray AuthenticateBinding::password() const
{
    return text::toWire(m_password->text());
}

void AuthenticateBinding::signOn()
{
    const StaffSignOnResult r = staffSignOn(m_ctx.session.authChallenge, m_staff.myBadge, name(), password(),
                                            m_answerCipher, m_ctx.sender, m_ctx.session.connected.load(), &m_ctx.chat);
    if (r == StaffSignOnResult::Incomplete)
        return;
    m_form->hide();
    m_mainWindow.activateWindow();
}

bool AuthenticateBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            signOn();
            return true;
        }
    }
    return false;
}

} // namespace qo::tools::ui
