// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes, input boxes and file dialogs parented to the active window.
#include "app/dialog_prompts.h"

#include "common/text_codec.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace qo::app {

namespace {

// Puts questions to the user through Qt's modal static dialogs, each call blocking until the
// dialog closes. Cancelling a text or file question returns nullopt, so callers can tell it from
// an answer.
const QString kTitle = QStringLiteral("Qo");

QWidget *parentWindow()
{
    // Looked up per call, since the active window changes; it is null when no window of the
    // program is active, and the dialog then has no parent.
    return QApplication::activeWindow();
}

} // namespace

bool DialogPrompts::askYesNo(const QString &question)
{
    // Escape or closing the box counts as No.
    return QMessageBox::question(parentWindow(), kTitle, question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QByteArray> DialogPrompts::askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                                 const QByteArray &initial)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parentWindow(), text::fromWire(caption), text::fromWire(prompt),
                              masked ? QLineEdit::Password : QLineEdit::Normal, text::fromWire(initial), &ok);
    // The flag, not the text, tells a cancel: OK on an empty line returns empty bytes, not
    // nullopt.
    if (!ok)
        return std::nullopt;
    return text::toWire(answer);
}

std::optional<QString> DialogPrompts::askSavePath(const QString &caption, const QString &folder,
                                                  const QString &fileName, const QString &filter)
{
    // Folder /a and name b.txt propose /a/b.txt; an absolute name would replace the folder.
    const QString path = QFileDialog::getSaveFileName(parentWindow(), caption, QDir(folder).filePath(fileName), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DialogPrompts::askOpenPath(const QString &caption, const QString &folder,
                                                  const QString &filter)
{
    const QString path = QFileDialog::getOpenFileName(parentWindow(), caption, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void DialogPrompts::showMessage(const QString &text)
{
    QMessageBox::information(parentWindow(), kTitle, text);
}

} // namespace qo::app
