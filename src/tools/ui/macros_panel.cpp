// SPDX-License-Identifier: GPL-3.0-or-later
// The text macro panel (see macros_panel.h).
#include "tools/ui/macros_panel.h"

#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "tools/cache_purge.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QListWidget>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

// Ends in .lst, so relist() picks the new file up.
constexpr char kNewMacroFile[] = "New Macro.lst";

} // namespace

// The panel is the parent of this object and of each widget made here, so they are all destroyed
// with it. A grid already on the panel is reused, because a widget can hold only one layout.
MacrosPanel::MacrosPanel(QWidget *panel, SettingsStore &store, SettingsPanelsHost &host)
    : QObject(panel), m_store(store), m_host(host)
{
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid)
        grid = new QGridLayout(panel);
    m_list = new QListWidget(panel);
    m_list->setObjectName(QStringLiteral("MacroFileListBox"));
    // The list spans five columns, one for each button in the row below, so another button needs a
    // wider span here.
    grid->addWidget(m_list, 0, 0, 1, 5);
    const struct {
        const char *name, *caption;
        void (MacrosPanel::*action)();
    } buttons[] = {{"SpeedButton7", "New", &MacrosPanel::newMacro},
                   {"SpeedButton6", "Edit", &MacrosPanel::editMacro},
                   {"SpeedButton16", "Delete", &MacrosPanel::deleteMacro},
                   {"SpeedButton5", "Relist", &MacrosPanel::relist},
                   {"SpeedButton1", "Purge Cache Over", &MacrosPanel::purgeCache}};
    int col = 0;
    for (const auto &b : buttons) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.caption));
        grid->addWidget(button, 1, col++);
        connect(button, &QToolButton::clicked, this, b.action);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { playSelected(); });
    relist();
}

// Reads the names afresh from the current working directory, sorted without regard to case.
// Clearing the list also drops its current entry.
void MacrosPanel::relist()
{
    m_list->clear();
    const QStringList files = QDir().entryList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_list->addItems(files);
}

// Returns an empty string when the list has no current entry. Callers test for that before they
// hand the path to the host.
QString MacrosPanel::selectedFile() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? QDir().absoluteFilePath(item->text()) : QString();
}

void MacrosPanel::newMacro()
{
    const QString path = QDir().absoluteFilePath(QLatin1String(kNewMacroFile));
    // A file left from an earlier click is opened as it stands and is not overwritten. If creating
    // it fails, the error goes to the chat and nothing is opened.
    if (!QFile::exists(path)) {
        QString error;
        if (!files::writeLines(path, {QByteArray()}, files::Access::Normal, &error)) {
            m_host.chat().addChatLine(text::toWire(error));
            return;
        }
        relist();
    }
    m_host.openTextFile(path);
}

void MacrosPanel::editMacro()
{
    const QString path = selectedFile();
    if (!path.isEmpty())
        m_host.openTextFile(path);
}

void MacrosPanel::deleteMacro()
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // The name is copied before the question is asked, so nothing after the answer depends on the
    // list item still existing.
    const QString name = item->text();
    if (!m_host.askYesNo(QStringLiteral("Delete ") + name))
        return;
    QFile::remove(QDir().absoluteFilePath(name));
    // The list comes from the disk again, so a file that could not be removed stays in it.
    relist();
}

void MacrosPanel::playSelected()
{
    const QString path = selectedFile();
    if (!path.isEmpty())
        m_host.playMacroFile(path);
}

void MacrosPanel::purgeCache()
{
    // The age limit is read from the settings at each click, so a changed CacheDays counts at
    // once.
    tools::purgeCache(QString::fromLatin1(names::kCacheDir), m_store.text(Setting::CacheDays), m_host.now(),
                      m_host.chat());
}

} // namespace qo::tools::ui
