// SPDX-License-Identifier: GPL-3.0-or-later
// What the chat log writer reaches in the running client: the log window, the close flag, the
// start-up log's debug copy, the MP3 folders of the main window, the song player and the
// connection.
#pragma once

#include "shell/chat_log_writer.h"

namespace qo::app {

struct ClientParts;

class ChatLogControl final : public shell::ChatLogHost {
public:
    explicit ChatLogControl(ClientParts &parts) : m_parts(parts) {}
    shell::ChatLogSink *logWindow() override;
    bool closing() const override;
    void debugCopy(const QByteArray &line) override;
    QList<shell::FriendColour> friendColours() override;
    QStringList mp3Folders() override;
    void playSong(const QString &path) override;
    bool sendRoomSpeech(const QByteArray &text) override;
    void gameScored(shell::QuizGame game) override;

private:
    ClientParts &m_parts;
};

} // namespace qo::app
