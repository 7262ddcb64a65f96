// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's file dialogs for props and blobs: non-native QFileDialogs with the fixed filter
// entries, giving the chosen name and the entry (1..4) that selects the format.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qo::avatars {

struct ChosenFile {
    QString path;
    int entry = 1; // 1-based, in the order of the filter
};

// Open dialogs start in the current working folder.
std::optional<ChosenFile> askOpenPicture(QWidget *parent, const char *filter, const QString &defaultSuffix = {});
// The dialog does not confirm an overwrite itself: the save forces the extension first and then
// asks through askOverwrite.
std::optional<ChosenFile> askSavePicture(QWidget *parent, const char *filter, const QString &defaultSuffix = {});
// "The file you have selected already exists, Overwrite?" with Yes and No; true only for Yes.
bool askOverwrite(QWidget *parent, const QString &path);

// The 1-based entry of `selected` among `filters`; 1 when it is not among them.
int entryOfFilter(const QStringList &filters, const QString &selected);

} // namespace qo::avatars
