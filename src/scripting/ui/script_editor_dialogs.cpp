// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's desktop dialogs.
#include "scripting/ui/script_editor_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace qo::scripting::ui {

namespace {

// Puts the script editor's questions to the user in modal message boxes and file dialogs that
// share one title. Opening and saving go through one helper that is steered by the accept mode. A
// dismissed file dialog comes back as an empty optional, so callers must read a missing value as
// "cancelled" and not as an empty path.
const QString kFilter = QStringLiteral("Scripts (*.pas)");
const QString kTitle = QStringLiteral("Script Editor");

std::optional<QString> runDialog(QWidget *parent, QFileDialog::AcceptMode mode, const QString &folder,
                                 const QString &fileName)
{
    QFileDialog dialog(parent, kTitle, folder, kFilter);
    dialog.setAcceptMode(mode);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Opening needs a file that exists, while saving must accept a name that is not there yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave)
        dialog.setDefaultSuffix(QStringLiteral("pas"));
    // Only the last part of the name is preselected, so the dialog stays in `folder` even when the
    // name carries a path.
    if (!fileName.isEmpty())
        dialog.selectFile(QFileInfo(fileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

ScriptEditorDialogs::Answer DesktopScriptEditorDialogs::ask(const QString &question, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(m_parent, kTitle, question, buttons)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // A result other than Yes or No counts as Cancel only if Cancel was offered, so the caller
    // never gets an answer it did not ask for.
    default: return withCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<QString> DesktopScriptEditorDialogs::openPath(const QString &folder, const QString &fileName)
{
    return runDialog(m_parent, QFileDialog::AcceptOpen, folder, fileName);
}

std::optional<QString> DesktopScriptEditorDialogs::savePath(const QString &folder, const QString &fileName)
{
    return runDialog(m_parent, QFileDialog::AcceptSave, folder, fileName);
}

void DesktopScriptEditorDialogs::showMessage(const QString &text)
{
    QMessageBox::information(m_parent, kTitle, text);
}

} // namespace qo::scripting::ui
