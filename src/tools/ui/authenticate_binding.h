// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog's behaviour: Sign On sends the answer when both fields hold text,
// Enter in the password field signs on, Cancel closes. The name and password stay in the edits
// (for a later "[REPOWERUP ]") and never go to a file or the log.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/string_cipher.h"

#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace qo::tools::ui {

class AuthenticateBinding : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QByteArray()> challenge; // AuthChallenge
        std::function<int()> badge;            // MyBadge
        const connection::StringCipher *answerCipher = nullptr; // Babylon4
        LineSender *sender = nullptr;
        std::function<bool()> connected;
        ChatLog *chat = nullptr;
        std::function<void()> focusMainWindow;
    };

    AuthenticateBinding(QWidget *form, Hooks hooks);

    // AuthenticateSpeedButtonClick.
    void signOn();
    QByteArray name() const;
    QByteArray password() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    Hooks m_hooks;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
};

} // namespace qo::tools::ui
