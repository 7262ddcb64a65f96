// SPDX-License-Identifier: GPL-3.0-or-later
// The script editor's questions and file dialogs on the desktop: message boxes and Qt's own
// (non-native) file dialogs over "Scripts (*.pas)", the save dialog without its overwrite question.
#pragma once

#include "scripting/script_editor_model.h"

class QWidget;

namespace qo::scripting::ui {

class DesktopScriptEditorDialogs final : public ScriptEditorDialogs {
public:
    // `parent`: the editor window the dialogs sit on.
    explicit DesktopScriptEditorDialogs(QWidget *parent) : m_parent(parent) {}

    Answer ask(const QString &question, bool withCancel) override;
    std::optional<QString> openPath(const QString &folder, const QString &fileName) override;
    std::optional<QString> savePath(const QString &folder, const QString &fileName) override;
    void showMessage(const QString &text) override;

private:
    QWidget *m_parent;
};

} // namespace qo::scripting::ui
