// SPDX-License-Identifier: GPL-3.0-or-later
// What the AV editor reaches in the running client: the chat log, prop IDs, the active prop set,
// the props window, the chat line and the importer.
#pragma once

#include "avatars/editor/av_editor_host.h"

namespace qo::app {

struct ClientParts;

class AvEditorControl final : public avatars::AvEditorHost {
public:
    explicit AvEditorControl(ClientParts &parts) : m_parts(parts) {}

    void addChatLine(QByteArrayView text) override;
    QByteArray newPropId() override;
    QString activePropSetPath() const override;
    void propSetAppended(const QString &path, int lastIndex) override;
    void enterChatLine(const QByteArray &line) override;
    std::optional<QByteArray> chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt) override;
    void showImporter() override;
    void openTutorial() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
