// SPDX-License-Identifier: GPL-3.0-or-later
// What the AV importer window needs from the rest of the client: the picture dialog and the
// clipboard, the AV editor's hand-off, fresh prop IDs, the active prop set and its views, the
// message box, the chat line and the tutorial. The composition root implements it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <optional>

namespace qo::avatars {

class ImporterHost {
public:
    virtual ~ImporterHost() = default;
    // The picture open dialog (starting in the current folder); the chosen file or nothing.
    virtual std::optional<QString> choosePicture() = 0;
    // The clipboard's bitmap, nothing when it holds none.
    virtual std::optional<QImage> clipboardPicture() = 0;
    virtual void copyToClipboard(const QImage &picture) = 0;
    // The AV editor gets `picture` as a single prop with these anchors (record order) and is shown.
    virtual void handToEditor(const QImage &picture, const std::array<int, 7> &anchors) = 0;
    virtual QByteArray newPropId() = 0;
    virtual QString activePropSetPath() const = 0;
    // Records were appended to the set at `path`: its views re-read it, the matrix at its end.
    virtual void propSetAppended(const QString &path) = 0;
    virtual void showMessage(const QString &text) = 0;
    virtual void enterChatLine(const QByteArray &line) = 0;
    // Up or Down released in the chat line: the typed-line history's entry to show, if any.
    virtual std::optional<QByteArray> chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt) = 0;
    virtual void openTutorial() = 0;
};

} // namespace qo::avatars
