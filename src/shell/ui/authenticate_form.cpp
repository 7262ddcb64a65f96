// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on dialog's controls.
#include "shell/ui/authenticate_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qo::shell::ui {

namespace {

// Builds the sign-on dialog once, in its constructor, as a three-column grid: captions in column
// 0, edits across columns 1 and 2, and one button in each of those two columns below. Two local
// helpers make the field rows and the buttons, and the form keeps the pointers its getters hand
// out. No signal is connected here, so the buttons do nothing until outside code binds them.
constexpr int kEditWidth = 160;
constexpr int kButtonWidth = 76;

} // namespace

AuthenticateForm::AuthenticateForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("AUthenticateForm"));
    setWindowTitle(QStringLiteral("Authentication"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    // Returns the edit and hands the label back through the reference, so one call fills both
    // members of a row.
    auto field = [this, grid](int row, const char *name, const char *caption, QLabel *&label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(kEditWidth);
        label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(edit, row, 1, 1, 2);
        return edit;
    };
    m_name = field(0, "AuthenticateName", "Name:", m_nameCaption);
    m_password = field(1, "AuthenticatePassword", "Password:", m_passwordCaption);
    m_password->setEchoMode(QLineEdit::Password);
    // The password shows one "*" per character, whatever the style's own mask character is.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setMinimumWidth(kButtonWidth);
        return b;
    };
    m_signOn = button("AuthenticateSpeedButton", "Sign On");
    m_cancel = button("AutnenticateCancelSpeedButton", "Cancel");
    // At their minimum widths the buttons and the gap take 76 + 6 + 76 = 158 pixels, which fits
    // under the 160 of the edits.
    grid->addWidget(m_signOn, 2, 1, Qt::AlignRight);
    grid->addWidget(m_cancel, 2, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    // Comes last because the size hint is worked out from the finished layout.
    setFixedSize(sizeHint());
}

} // namespace qo::shell::ui
