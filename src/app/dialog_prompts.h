// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's dialogs behind the models' questions.
#pragma once

#include "common/prompts.h"

namespace qo::app {

// Implements the Prompts questions with modal desktop dialogs; it adds no state of its own between
// calls.
class DialogPrompts final : public Prompts {
public:
    bool askYesNo(const QString &question) override;
    // No value means cancelled; an empty value is an answer. With masked set the typing is hidden.
    std::optional<QByteArray> askText(const QByteArray &caption, const QByteArray &prompt, bool masked,
                                      const QByteArray &initial = {}) override;
    // No value when cancelled, never an empty path.
    std::optional<QString> askSavePath(const QString &caption, const QString &folder, const QString &fileName,
                                       const QString &filter) override;
    std::optional<QString> askOpenPath(const QString &caption, const QString &folder, const QString &filter) override;
    void showMessage(const QString &text) override;
};

} // namespace qo::app
