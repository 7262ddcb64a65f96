// SPDX-License-Identifier: GPL-3.0-or-later
// What the script editor window reaches in the running client: the script host (Memo1, the
// compile and run starters, the message list), the connection, the chat log and the main chat
// line, the current room's script and the web site's tutorial pages.
#pragma once

#include "scripting/script_editor_model.h"

namespace qo::scripting::ui {
class ScriptEditorForm;
}

namespace qo::app {

struct ClientParts;

class ScriptEditorControl final : public scripting::ScriptEditorHost {
public:
    explicit ScriptEditorControl(ClientParts &parts) : m_parts(parts) {}

    void compile(const QByteArray &source, const QByteArray &arg) override;
    void run(const QByteArray &source, const QByteArray &arg) override;
    void clearMessages() override;
    void addMessages(const QByteArrayList &lines) override;
    Said sayInRoom(const QByteArray &text, QString *error) override;
    void chatLine(const QByteArray &line) override;
    std::optional<QString> roomScriptPath(bool *refused) override;
    QString scriptsFolder() const override;
    void openWebPage(const QByteArray &path) override;
    void enterChatLine(const QByteArray &line) override;
    std::optional<QByteArray> chatKeyUp(int key, bool shift, bool ctrl, bool alt) override;

private:
    ClientParts &m_parts;
};

// The window over the control; its message list follows the host's from then on.
scripting::ui::ScriptEditorForm *makeScriptEditor(ClientParts &p);

} // namespace qo::app
