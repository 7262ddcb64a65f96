// SPDX-License-Identifier: GPL-3.0-or-later
// What the AV editor needs from the rest of the client: the chat log, fresh prop IDs, the active
// prop set and the props window's view of it, and the windows its buttons open. The composition
// root implements it; avatars lies below the shell and the room, so they are reached only here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qo::avatars {

class AvEditorHost {
public:
    virtual ~AvEditorHost() = default;
    virtual void addChatLine(QByteArrayView text) = 0;
    // GetAVHash: a unique prop ID (the editor cuts it to 28 or 32 characters).
    virtual QByteArray newPropId() = 0;
    // The program's folder + ActivePropSetFile.
    virtual QString activePropSetPath() const = 0;
    // A record was appended to `path`, now `lastIndex` + 1 records long: the props window's page
    // slider and LastProp1, and PropSet2LastIndex when the second set is the same file.
    virtual void propSetAppended(const QString &path, int lastIndex) = 0;
    // The chat line's Enter: the typed-line history and the main window's Enter handling.
    virtual void enterChatLine(const QByteArray &line) = 0;
    // Up or Down released in the chat line (`up` false: Down): the typed-line history walk the
    // log window's line uses; the line's new text when it changes.
    virtual std::optional<QByteArray> chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt) = 0;
    virtual void showImporter() = 0;
    // The help button: the chat-log line and the tutorial page on the product site.
    virtual void openTutorial() = 0;
};

} // namespace qo::avatars
