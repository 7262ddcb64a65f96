// SPDX-License-Identifier: GPL-3.0-or-later
// The modal questions models put to the user. Each one runs a nested event loop: code after a
// question must check again that the room and the connection it started with are still there.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qo {

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual bool askYesNo(const QString &question) = 0;
    // An input box with `initial` filled in; nothing on Cancel. `masked` hides the typing.
    virtual std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                              const QByteArray &initial = {}) = 0;
    // A save dialog in `folder` proposing `fileName` (the overwrite question inside); the chosen
    // path or nothing. `filter` as QFileDialog takes it ("Blobs (*.blb)").
    virtual std::optional<QString> askSavePath(const QString &caption, const QString &folder,
                                               const QString &fileName, const QString &filter) = 0;
    // An open dialog in `folder`; the chosen file or nothing.
    virtual std::optional<QString> askOpenPath(const QString &caption, const QString &folder,
                                               const QString &filter) = 0;
    // A message box with an OK button.
    virtual void showMessage(const QString &text) = 0;
};

} // namespace qo
