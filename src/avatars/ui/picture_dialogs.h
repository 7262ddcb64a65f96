// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's file dialogs for props and blobs: non-native QFileDialogs with the fixed filter
// entries, giving the chosen name and the entry (1..4) that selects the format.
#pragma once

#include "avatars/editor/picture_chooser.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qo::avatars {


// Open dialogs start in the current working folder.
std::optional<ChosenFile> askOpenPicture(QWidget *parent, const char *filter, const QString &defaultSuffix = {});
// The dialog does not confirm an overwrite itself: the save forces the extension first and then
// asks through askOverwrite.
std::optional<ChosenFile> askSavePicture(QWidget *parent, const char *filter, const QString &defaultSuffix = {});
// "The file you have selected already exists, Overwrite?" with Yes and No; true only for Yes.
bool askOverwrite(QWidget *parent, const QString &path);

// The desktop's dialogs behind the editor's chooser, parented to `parent`.
class DesktopPictureChooser final : public PictureChooser {
public:
    explicit DesktopPictureChooser(QWidget *parent) : m_parent(parent) {}
    std::optional<ChosenFile> openPicture(const char *filter, const QString &defaultSuffix) override
    {
        return askOpenPicture(m_parent, filter, defaultSuffix);
    }
    std::optional<ChosenFile> savePicture(const char *filter, const QString &defaultSuffix) override
    {
        return askSavePicture(m_parent, filter, defaultSuffix);
    }
    bool confirmOverwrite(const QString &path) override { return askOverwrite(m_parent, path); }
    bool askYesNo(const QString &question) override;
    void showMessage(const QString &text) override;

private:
    QWidget *m_parent;
};

// The 1-based entry of `selected` among `filters`; 1 when it is not among them.
int entryOfFilter(const QStringList &filters, const QString &selected);

} // namespace qo::avatars
