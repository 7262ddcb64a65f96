// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's questions to the user: the file dialogs with their filter entries, the
// overwrite and yes/no questions, and message boxes. The window gives the desktop's dialogs;
// tests give a fake.
#pragma once

#include <QString>
#include <optional>

namespace qo::avatars {

struct ChosenFile {
    QString path;
    int entry = 1; // 1-based, in the order of the filter
};

class PictureChooser {
public:
    virtual ~PictureChooser() = default;
    // `filter` is of the form "Caption|pattern|Caption|pattern"; open dialogs start in the
    // current folder.
    virtual std::optional<ChosenFile> openPicture(const char *filter, const QString &defaultSuffix) = 0;
    virtual std::optional<ChosenFile> savePicture(const char *filter, const QString &defaultSuffix) = 0;
    // "The file you have selected already exists, Overwrite?": true only for Yes.
    virtual bool confirmOverwrite(const QString &path) = 0;
    virtual bool askYesNo(const QString &question) = 0;
    virtual void showMessage(const QString &text) = 0;
};

} // namespace qo::avatars
