// SPDX-License-Identifier: GPL-3.0-or-later
// The named AV macros window (see named_av_macros_form.h).
#include "avatars/ui/named_av_macros_form.h"

#include "avatars/av_macro.h"
#include "avatars/props_actions.h"
#include "common/file_names.h"

#include <QDir>
#include <QListWidget>
#include <QVBoxLayout>

namespace qo::avatars::ui {

// Builds a top-level window without a parent, so Qt does not delete it along with another widget.
// The list starts empty and is filled by refreshList(). The wearer is kept by reference and must
// outlive the form.
NamedAVMacrosForm::NamedAVMacrosForm(NamedAvWearer &wearer) : QWidget(nullptr, Qt::Window), m_wearer(wearer)
{
    setObjectName(QStringLiteral("NamedAVMacrosForm"));
    setWindowTitle(QStringLiteral("Named AV Macros"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    auto *inner = new QVBoxLayout(panel);
    m_list = new QListWidget(panel);
    m_list->setObjectName(QStringLiteral("NamedMacrosFileListBox"));
    inner->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { wearSelected(); });
    resize(200, 300);
}

void NamedAVMacrosForm::refreshList()
{
    // addItems() appends, so without this a second refresh would show each file twice.
    m_list->clear();
    const QDir folder(QString::fromLatin1(names::kAvDefsDir));
    // The entries are bare file names without a path, sorted without regard to case;
    // wearSelected() relies on that when it turns the text into a name. A folder that does not
    // exist gives an empty list.
    m_list->addItems(folder.entryList({QStringLiteral("*") + QLatin1String(kNamedAvExtension)}, QDir::Files,
                                      QDir::Name | QDir::IgnoreCase));
}

void NamedAVMacrosForm::wearSelected()
{
    // The current item is null in an empty list or before anything is chosen.
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const QString file = item->text();
    if (!file.endsWith(QLatin1String(kNamedAvExtension)))
        return; // exact: another extension wears nothing
    // Cuts the four characters of ".avd", so "hat.avd" is worn as "hat". The count must follow the
    // extension if that ever changes in length.
    m_wearer.wearNamedAv(file.chopped(4));
}

} // namespace qo::avatars::ui
