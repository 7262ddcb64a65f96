// SPDX-License-Identifier: GPL-3.0-or-later
// The user list window bound to the room change, the whisper list and the user tools: a double
// click goes to the user's room by number; the context menu keeps the shared whisper list and,
// under Moderation's "User Tools", relays commands about the selected user to that user's client.
// A tool's argument is the chat input's text (the input is emptied), else what an input box gives.
#pragma once

#include "tools/room_list_change.h"

#include <QObject>

#include <optional>

class QMenu;

namespace qo {
class Prompts;
}
namespace qo::connection {
struct ClientContext;
class ListTags;
class RoomChange;
} // namespace qo::connection
namespace qo::room {
class ChatLine;
class RoomControls;
} // namespace qo::room
namespace qo::shell::ui {
class UserListForm;
}

namespace qo::tools::ui {

// The services the user list reaches beyond its window.
struct UserListServices {
    connection::RoomChange &change;
    TourEnd &tour;
    connection::ListTags &lists; // "[LIST USERS]"
    Prompts &prompts;
    room::ChatLine &chatLine;
    room::RoomControls &controls; // the whisper mark and status
};

class UserListBinding final : public QObject {
public:
    // Owned by `form`.
    UserListBinding(shell::ui::UserListForm &form, const UserListServices &services);

private:
    void goToUsersRoom(int row);
    void addWhisperItems(QMenu *menu);
    void addUserTools(QMenu *tools);
    // The tool's argument; nothing when it is empty or the box was cancelled.
    std::optional<QByteArray> argument(const QString &caption, const QString &prompt, const QString &initial);
    // "[DOFUNCTION]" + L + name + inner tag + inner payload.
    void relay(const QByteArray &name, QByteArrayView innerTag, QByteArrayView innerPayload);
    connection::ClientContext &context();

    shell::ui::UserListForm &m_form;
    UserListServices m_services;
};

} // namespace qo::tools::ui
