// SPDX-License-Identifier: GPL-3.0-or-later
// The thin server settings view.
#include "connection/ui/server_settings_view.h"

#include "common/text_codec.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qo::connection {

namespace {

// Shows a ServerSettingsModel as a two-column form and has the server asked for it again on a
// button press. The view keeps no copy of the settings: refresh() throws all rows away and builds
// them anew from the model held by reference, so the model must outlive the view.
// requestSettings() only sends a line; new values show once the model has been filled and
// refresh() is called from outside.
QString yesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

} // namespace

ServerSettingsView::ServerSettingsView(const ServerSettingsModel &model, LineSender &sender, QWidget *parent)
    : QWidget(parent), m_model(model), m_sender(sender)
{
    setWindowTitle(QStringLiteral("Server Settings"));
    auto *column = new QVBoxLayout(this);
    m_form = new QFormLayout;
    column->addLayout(m_form);
    auto *button = new QPushButton(QStringLiteral("REFRESH"), this);
    column->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { requestSettings(); });
    // Opening the view shows what the model holds at that moment and sends nothing.
    refresh();
}

void ServerSettingsView::requestSettings()
{
    m_sender.sendLine("[LIST SETUP]", {});
}

void ServerSettingsView::refresh()
{
    // removeRow also deletes the row's two labels, so repeated refreshes leave no old widgets
    // behind.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    const ServerSettingsModel &s = m_model;
    auto row = [this](const char *caption, const QString &value) {
        m_form->addRow(QString::fromLatin1(caption), new QLabel(value, this));
    };
    auto wire = [](const QByteArray &b) { return text::fromWire(b); };
    row("Private server", yesNo(s.srPrivateServerCheckBox));
    row("Chat name", wire(s.chatNameEdit));
    row("Log directory updates", yesNo(s.logDirUpdates));
    row("Directory server 1", wire(s.dirServerEdit1));
    row("Directory server 2", wire(s.dirServerEdit2));
    row("Directory server 3", wire(s.dirServerEdit3));
    row("Adult server", yesNo(s.adultServer));
    row("Picture URL", wire(s.picUrlEdit));
    row("Auto-detect IP", yesNo(s.autoDetectIpCheckBox));
    row("Description URL", wire(s.descUrlEdit));
    row("Domain", wire(s.sDomainEdit));
    row("Port", wire(s.sPortEdit));
    row("Media port", wire(s.sMediaPortEdit));
    row("Arrival pages", yesNo(s.srArrivalPageCheckBox));
    row("Exit pages", yesNo(s.exitPages));
    row("Pin prop", wire(s.srPinProp));
    row("Base URL", wire(s.srBaseUrl));
    row("Act as a directory server", yesNo(s.actAsADirServer));
    // The captions are matched to s.roles by index alone, so a role added or moved in the model
    // needs its caption at the same place here.
    static constexpr const char *kRoles[] = {"Owner", "Administrator", "Author", "Moderator", "Host", "Member"};
    for (std::size_t i = 0; i < s.roles.size(); ++i)
        row(kRoles[i], QStringLiteral("[%1] %2").arg(wire(s.roles[i].secLevel), wire(s.roles[i].handle)));
}

QString ServerSettingsView::shown(const QString &caption) const
{
    // A caption that is not found gives an empty string, just as a row with an empty value does.
    for (int r = 0; r < m_form->rowCount(); ++r) {
        auto *label = qobject_cast<QLabel *>(m_form->itemAt(r, QFormLayout::LabelRole)->widget());
        auto *value = qobject_cast<QLabel *>(m_form->itemAt(r, QFormLayout::FieldRole)->widget());
        if (label && value && label->text() == caption)
            return value->text();
    }
    return {};
}

} // namespace qo::connection
