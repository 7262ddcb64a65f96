// SPDX-License-Identifier: GPL-3.0-or-later
// The AV editor's dialogs answered from queues: each open or save takes the next chosen file
// (none left: Cancel); questions take `yes`; what was asked is kept.
#pragma once

#include "avatars/editor/picture_chooser.h"

#include <QList>
#include <QStringList>

namespace qo::test {

class FakePictureChooser final : public avatars::PictureChooser {
public:
    std::optional<avatars::ChosenFile> openPicture(const char *filter, const QString &) override
    {
        filters << QString::fromLatin1(filter);
        return opens.isEmpty() ? std::nullopt : std::optional(opens.takeFirst());
    }
    std::optional<avatars::ChosenFile> savePicture(const char *filter, const QString &) override
    {
        filters << QString::fromLatin1(filter);
        return saves.isEmpty() ? std::nullopt : std::optional(saves.takeFirst());
    }
    bool confirmOverwrite(const QString &path) override
    {
        asked << path;
        return yes;
    }
    bool askYesNo(const QString &question) override
    {
        asked << question;
        return yes;
    }
    void showMessage(const QString &text) override { messages << text; }

    QList<avatars::ChosenFile> opens, saves;
    bool yes = true;
    QStringList filters, asked, messages;
};

} // namespace qo::test
