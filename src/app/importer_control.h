// SPDX-License-Identifier: GPL-3.0-or-later
// What the AV importer reaches in the running client: the picture dialog (the options' chooser in
// tests), the clipboard, the AV editor, prop IDs, the active prop set and the props window's views
// of it, the chat line and the tutorial.
#pragma once

#include "avatars/importer_host.h"

namespace qo::app {

struct ClientParts;

class ImporterControl final : public avatars::ImporterHost {
public:
    explicit ImporterControl(ClientParts &parts) : m_parts(parts) {}
    std::optional<QString> choosePicture() override;
    std::optional<QImage> clipboardPicture() override;
    void copyToClipboard(const QImage &picture) override;
    void handToEditor(const QImage &picture, const std::array<int, 7> &anchors) override;
    QByteArray newPropId() override;
    QString activePropSetPath() const override;
    void propSetAppended(const QString &path) override;
    void showMessage(const QString &text) override;
    void enterChatLine(const QByteArray &line) override;
    std::optional<QByteArray> chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt) override;
    void openTutorial() override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
