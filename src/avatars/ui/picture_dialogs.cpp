// SPDX-License-Identifier: GPL-3.0-or-later
// File dialogs of the AV editor.
#include "avatars/ui/picture_dialogs.h"

#include "avatars/prop_picture_file.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace qo::avatars {

namespace {

// Both picture dialogs run through here, and `save` alone switches between them. The call blocks
// until the dialog closes, and gives an empty optional when the user cancels.
std::optional<ChosenFile> run(QWidget *parent, const char *filter, const QString &defaultSuffix, bool save)
{
    const QStringList filters = nameFiltersFrom(filter);
    QFileDialog dialog(parent);
    // Set before the other properties, because Qt wants this option in place before the dialog is
    // configured.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(QDir::currentPath());
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening takes one existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The suffix may come with or without its dot: ".png" and "png" both set "png". With an empty
    // one, a name typed without an extension stays as typed.
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix.startsWith(QLatin1Char('.')) ? defaultSuffix.mid(1) : defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Both file modes allow a single choice, so the first entry is the whole selection. The
    // filter's position is looked up in the same list the dialog was given.
    return ChosenFile{dialog.selectedFiles().first(), entryOfFilter(filters, dialog.selectedNameFilter())};
}

} // namespace

std::optional<ChosenFile> askOpenPicture(QWidget *parent, const char *filter, const QString &defaultSuffix)
{
    return run(parent, filter, defaultSuffix, false);
}

std::optional<ChosenFile> askSavePicture(QWidget *parent, const char *filter, const QString &defaultSuffix)
{
    return run(parent, filter, defaultSuffix, true);
}

// The path plays no part in the question. No is the default button, and closing the box also
// counts as No, so only an explicit Yes returns true.
bool askOverwrite(QWidget *parent, const QString &)
{
    return QMessageBox::question(parent, QString(), QString::fromLatin1(kOverwriteQuestion),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// As in askOverwrite(), Enter on the default button or closing the box answers No.
bool DesktopPictureChooser::askYesNo(const QString &question)
{
    return QMessageBox::question(m_parent, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DesktopPictureChooser::showMessage(const QString &text)
{
    QMessageBox::information(m_parent, QString(), text, QMessageBox::Ok);
}

// The third filter has index 2 and gives 3. A text not in the list has index -1 and gives 1, the
// same as the first filter; if two entries are equal, the earlier one counts.
int entryOfFilter(const QStringList &filters, const QString &selected)
{
    const qsizetype i = filters.indexOf(selected);
    return i < 0 ? 1 : static_cast<int>(i) + 1;
}

} // namespace qo::avatars
