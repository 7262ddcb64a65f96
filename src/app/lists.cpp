// SPDX-License-Identifier: GPL-3.0-or-later
// The server's lists in the running client: rooms, users, sounds, staff, tours and the
// administration lists, into the windows' grids through the window list sink.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/not_available.h"
#include "app/window_list_sink.h"
#include "connection/client_context.h"
#include "connection/list_tags.h"
#include "connection/room_change.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "tools/room_list_change.h"
#include "tools/ui/room_list_binding.h"
#include "tools/ui/user_list_binding.h"
#include "shell/ui/log_window.h"
#include "shell/ui/tool_form_shells.h"
#include "app/input_windows.h"

#include <QWidget>

namespace qo::app {

namespace {

// The tour flag and band of the list tags, and the log window's room move band back in view.
class ListTourEnd final : public tools::TourEnd {
public:
    explicit ListTourEnd(ClientParts &parts) : m_parts(parts) {}
    void endTour() override
    {
        m_parts.lists->endTour();
        if (QWidget *log = m_parts.windows ? m_parts.windows->logForm() : nullptr) {
            if (auto *band = log->findChild<QWidget *>(QStringLiteral("RoomMoveToolBand")))
                band->move(band->x(), 16);
        }
    }

private:
    ClientParts &m_parts;
};

// A list target or action this client lacks: the debug line of every waiting action.
class ListTargetsNotAvailable final : public MissingListTargets {
public:
    explicit ListTargetsNotAvailable(ClientParts &p) : m_parts(p) {}
    void reportMissing(const QByteArray &what) override { notAvailable(m_parts, what); }

private:
    ClientParts &m_parts;
};

} // namespace

void installLists(ClientParts &p)
{
    p.listMissing = std::make_unique<ListTargetsNotAvailable>(p);
    p.listSink = std::make_unique<WindowListSink>(*p.listMissing);
    p.lists = std::make_unique<connection::ListTags>(*p.context, *p.listSink, *p.roomChange);
    p.lists->install(p.core->dispatcher());
    p.tourEnd = std::make_unique<ListTourEnd>(p);
}

// Every target is looked up once, in the windows of the creation table.
void attachListWindows(ClientParts &p)
{
    QList<QWidget *> windows;
    for (const QByteArray &name : p.windows->windowNames())
        windows << p.windows->window(name);
    p.listSink->bind(windows);
    if (QWidget *rooms = p.windows->window("RoomListForm"))
        new tools::ui::RoomListBinding(*rooms, *p.roomChange, *p.tourEnd, *p.lists); // owned by the window
    if (shell::ui::UserListForm *users = p.windows->userListForm()) {
        const tools::ui::UserListServices services{*p.roomChange, *p.tourEnd, *p.lists,
                                                   p.prompts(),     *p.inputWindows, *p.inputWindows};
        new tools::ui::UserListBinding(*users, services); // owned by the window
    }
}

} // namespace qo::app
