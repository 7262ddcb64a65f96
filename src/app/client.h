// SPDX-License-Identifier: GPL-3.0-or-later
// The running client: the one composition root. It builds every subsystem over one set of state
// objects, creates the windows in their fixed order and connects everything; it holds no rules of
// its own. main() runs one; end-to-end tests run the same builder against the scripted server.
#pragma once

#include "app/client_options.h"

#include <memory>

namespace qo::connection {
class RoomRec;
class RoomUsers;
struct RoomLocalState;
struct SessionState;
} // namespace qo::connection
namespace qo::room {
class FrameComposer;
}
namespace qo::scripting {
class ScriptHost;
}
namespace qo::shell {
class AppStartupLog;
class ChatLogWriter;
class ClientCore;
} // namespace qo::shell
namespace qo::shell::ui {
class ClientWindows;
}
namespace qo::tools::ui {
class LogForm;
}

namespace qo {
class SettingsStore;
}

namespace qo::app {

struct ClientParts;

class Client {
public:
    Client(shell::AppStartupLog &appLog, ClientOptions options = {});
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    enum class Start { Running, Refused, Failed };
    // Creates the windows in table order (the main window's creation runs inside the first row)
    // and connects them; Refused and Failed end the start.
    Start start();
    // The main window's show with its first show sequence.
    void show();

    // For tests and the process entry.
    shell::ui::ClientWindows &windows();
    tools::ui::LogForm *logWindow();
    SettingsStore &settings();
    shell::ClientCore &core();
    connection::SessionState &session();
    connection::RoomUsers &users();
    connection::RoomRec &room();
    connection::RoomLocalState &local();
    room::FrameComposer &frame();
    shell::ChatLogWriter &chatLog();
    scripting::ScriptHost &scripts();
    ClientParts &parts() { return *m_parts; }

private:
    std::unique_ptr<ClientParts> m_parts;
};

} // namespace qo::app
