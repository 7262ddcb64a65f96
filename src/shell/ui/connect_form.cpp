// SPDX-License-Identifier: GPL-3.0-or-later
// The connect window's controls.
#include "shell/ui/connect_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qo::shell::ui {

ConnectForm::ConnectForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ConnectForm"));
    setWindowTitle(QStringLiteral("Connect"));
    auto *form = new QFormLayout(this);
    static const struct {
        const char *name;
        const char *caption;
    } edits[] = {{"NameEdit", "Name"},           {"PasswordEdit", "Password"},   {"ServerEdit", "Server"},
                 {"PortEdit", "Port"},           {"MediaPortEdit", "Media port"}, {"ChatNameEdit", "Chat name"},
                 {"StartupServer", "Start-up server"}};
    for (const auto &f : edits) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(f.name));
        if (qstrcmp(f.name, "PasswordEdit") == 0)
            e->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromLatin1(f.caption), e);
    }
    static const struct {
        const char *name;
        const char *caption;
    } checks[] = {{"TrustedServer", "Web Spots"}, {"AutoConnect", "Start in:"}, {"ListGeneral", "General"},
                  {"ListAdult", "Adults Only"}, {"ZeroUsers", "0 Users"},    {"ShowServer1", "1"},
                  {"ShowServer2", "2"},         {"ShowServer3", "3"}};
    for (const auto &c : checks) {
        auto *b = new QCheckBox(QString::fromLatin1(c.caption), this);
        b->setObjectName(QString::fromLatin1(c.name));
        form->addRow(b);
        if (qstrcmp(c.name, "TrustedServer") == 0)
            m_trustedServer = b;
    }
    static const struct {
        const char *name;
        const char *caption;
    } buttons[] = {{"ConnectSpeedButton", "Connect"}, {"DissconnectSpeedButton", "Sign Off"},
                   {"RefreshDirectory", "Refresh"}};
    for (const auto &c : buttons) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setText(QString::fromLatin1(c.caption));
        form->addRow(b);
    }
}

QLineEdit *ConnectForm::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

QCheckBox *ConnectForm::check(const char *name) const
{
    return findChild<QCheckBox *>(QString::fromLatin1(name));
}

} // namespace qo::shell::ui
