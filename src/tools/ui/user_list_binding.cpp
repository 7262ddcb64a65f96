// SPDX-License-Identifier: GPL-3.0-or-later
// The user list window's double click, whisper items and user tools.
#include "tools/ui/user_list_binding.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/list_tags.h"
#include "connection/room_change.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "room/chat_line.h"
#include "room/room_controls.h"
#include "room/user_menu_commands.h"
#include "shell/ui/tool_form_shells.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

namespace qo::tools::ui {

namespace {

// Binds the user list window's grid and context menu to the rest of the client. The constructor
// lays out the grid, connects the double click and adds the whisper items and user tools to the
// form's existing menu. Each menu action reads the selected user when it is triggered, so no
// selection is kept here. Whisper items edit the list in the shared client context and then bring
// the whisper mark into line. User tools first pass one common check, collect an argument where
// they need one, and send a "[DOFUNCTION]" or "[CHANGENAME]" line.
constexpr int kUserListAfterRenameMs = 500; // before the fresh user list is asked for

} // namespace

// The form is the QObject parent, so the binding dies with the window. The services struct is
// copied, but its members are references, so the objects behind them must outlive the window.
UserListBinding::UserListBinding(shell::ui::UserListForm &form, const UserListServices &services)
    : QObject(&form), m_form(form), m_services(services)
{
    m_form.setWindowTitle(QStringLiteral("User List"));
    m_form.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (auto *grid = form.findChild<QTableWidget *>(QStringLiteral("UserList"))) {
        // Row 0 carries the captions as ordinary cells, so users start at row 1; the minimum of
        // two rows keeps one row below the captions even in an empty list.
        grid->setRowCount(std::max(grid->rowCount(), 2));
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("User")));
        grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Room Name")));
        // Column 2 holds the room number that goToUsersRoom() reads back. It is hidden rather than
        // removed, because the double click depends on it.
        grid->setColumnHidden(2, true);
        grid->setColumnWidth(1, 230);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QObject::connect(grid, &QTableWidget::cellDoubleClicked, this, &UserListBinding::goToUsersRoom);
    }
    QMenu *menu = form.userMenu();
    addWhisperItems(menu);
    // The moderation menu is found by object name but its submenu by visible caption, so changing
    // the text "User Tools" would leave the tools out without an error.
    if (auto *moderation = menu->findChild<QMenu *>(QStringLiteral("Moderation1"))) {
        for (QAction *a : moderation->actions()) {
            if (a->menu() && a->text() == QStringLiteral("User Tools"))
                addUserTools(a->menu());
        }
    }
}

connection::ClientContext &UserListBinding::context()
{
    return m_services.change.context();
}

// Only a row below the header with a room number goes anywhere; the window hides in any case.
void UserListBinding::goToUsersRoom(int row)
{
    const auto *grid = m_form.findChild<QTableWidget *>(QStringLiteral("UserList"));
    // Row 0 is the caption row, and a cell that was never filled has no item, so both cases end up
    // as a null pointer here.
    const QTableWidgetItem *number = grid && row >= 1 ? grid->item(row, 2) : nullptr;
    if (number && !number->text().isEmpty())
        changeRoomFromList(m_services.change, m_services.tour, true, "[ENTER ROOM]", text::toWire(number->text()));
    m_form.hide();
}

void UserListBinding::addWhisperItems(QMenu *menu)
{
    // Taken once, before anything is inserted. Each new item goes in front of this same action, so
    // the items appear in the order of the calls below and ahead of the original ones. In an empty
    // menu it is null, and insertAction() then appends.
    QAction *first = menu->actions().value(0);
    auto item = [this, menu, first](const char *name, const char *caption, auto run) {
        auto *a = new QAction(QString::fromLatin1(caption), menu);
        a->setObjectName(QString::fromLatin1(name));
        menu->insertAction(first, a);
        QObject::connect(a, &QAction::triggered, this, run);
    };
    // This list appends a name already listed: the same name may be whispered to twice.
    item("Whisper1", "Add to Whisper list", [this] {
        const QByteArray name = m_form.selectedUser();
        connection::WhisperList &list = context().local.whispers;
        if (name.isEmpty())
            return;
        // A negative count is treated as an empty list, so the increment below cannot produce an
        // index under 1.
        list.count = std::max(list.count, 0);
        if (list.count >= connection::kWhisperSlots)
            return;
        const QByteArray entry = name.left(connection::kWhisperNameLength);
        // Names are stored from index 1: with a count of 0 the first name goes to names[1] and the
        // count becomes 1. The highest index written is kWhisperSlots, so the array needs one
        // element more than that.
        list.names[std::size_t(++list.count)] = entry;
        context().chat.addChatLine(entry + " Added to your whisper list.");
        m_services.controls.showWhisperStatus();
        m_services.controls.showWhisperImage(true);
    });
    item("StopWhispering1", "Remove from Whisper list", [this] {
        connection::WhisperList &list = context().local.whispers;
        // The removal runs first and updates the count, so the mark goes out only when this very
        // removal emptied the list.
        if (room::removeWhisper(list, m_form.selectedUser(), context().chat) && list.count == 0)
            m_services.controls.showWhisperImage(false);
    });
    item("Clearentirewhisperlist1", "Clear entire whisper list", [this] {
        context().local.whispers.clear();
        m_services.controls.showWhisperImage(false);
    });
}

std::optional<QByteArray> UserListBinding::argument(const QString &caption, const QString &prompt,
                                                    const QString &initial)
{
    // Taking the text empties the chat input at once, so it is used up even if the calling tool
    // then rejects it as an argument. With "5,7" typed there, "Move To" uses it and shows no box.
    QByteArray value = text::toWire(m_services.chatLine.takeText());
    if (value.isEmpty()) {
        const auto answer =
            m_services.prompts.askText(text::toWire(caption), text::toWire(prompt), false, text::toWire(initial));
        if (!answer)
            return std::nullopt;
        value = *answer;
    }
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

void UserListBinding::relay(const QByteArray &name, QByteArrayView innerTag, QByteArrayView innerPayload)
{
    if (const auto payload = room::doFunctionPayload(name, innerTag, innerPayload))
        context().sender.sendLine("[DOFUNCTION]", *payload);
}

void UserListBinding::addUserTools(QMenu *tools)
{
    QAction *dewhisper = tools->actions().value(0);
    // Wraps each tool in the same check, made at the moment of the click, so a tool body can rely
    // on a non-empty name. The body gets the name twice: wire bytes for sending and chat, and
    // decoded text for captions.
    auto tool = [this, tools, dewhisper](const char *caption, auto run) {
        auto *a = new QAction(QString::fromLatin1(caption), tools);
        tools->insertAction(dewhisper, a);
        QObject::connect(a, &QAction::triggered, this, [this, run] {
            // The user tools are staff tools: Moderation is enabled only with staff rights.
            const auto *moderation = m_form.userMenu()->findChild<QMenu *>(QStringLiteral("Moderation1"));
            const QByteArray name = m_form.selectedUser();
            if (!name.isEmpty() && moderation && moderation->isEnabled())
                run(name, text::fromWire(name));
        });
    };
    tool("Bring To This Room", [this](const QByteArray &name, const QString &) {
        const QByteArray room = context().room.name();
        if (room.isEmpty())
            return;
        context().chat.addChatLine("You have called " + name + " to this room.");
        relay(name, "[MOVETOROOM]", room);
    });
    tool("Move To", [this](const QByteArray &name, const QString &shown) {
        const auto arg = argument(QStringLiteral("Move %1 to an absolute room coordinate.").arg(shown),
                                  QStringLiteral("Move To:"), QStringLiteral("0,0"));
        // A cancelled box and text that yields no coordinate payload both end here without sending
        // anything.
        if (const auto xy = arg ? room::moveSelfToPayload(*arg) : std::nullopt)
            relay(name, "[MOVESELFTO]", *xy);
    });
    tool("Send To Room", [this](const QByteArray &name, const QString &shown) {
        const auto room = argument(QStringLiteral("Send %1 to another room.").arg(shown),
                                   QStringLiteral("Send To(room name):"), QString());
        if (!room)
            return;
        context().chat.addChatLine("You have sent " + name + " to " + *room);
        relay(name, "[MOVETOROOM]", *room);
    });
    tool("Send To Server", [this](const QByteArray &name, const QString &shown) {
        const auto arg = argument(QStringLiteral("Send %1 to another server.").arg(shown),
                                  QStringLiteral("Send To(qoc://address:port:mediaport):"), QStringLiteral("qoc://"));
        const auto address = arg ? room::connectToAddress(*arg) : std::nullopt;
        if (!address)
            return;
        context().chat.addChatLine("You have sent " + name + " to " + *address);
        relay(name, "[CONNECT TO]", *address);
    });
    // Builds its line itself instead of using relay(), since the outer tag differs. For the new
    // name "Bob" the part after the user's name reads "110,Bob".
    tool("Change Name", [this](const QByteArray &name, const QString &shown) {
        const auto newName = argument(QStringLiteral("Set %1's name to another name.").arg(shown),
                                      QStringLiteral("Set Name To:"), QString());
        if (!newName)
            return;
        context().chat.addChatLine("You have changed " + name + "'s name to " + *newName);
        // The length character and the name, then the fixed "110," before the new name.
        if (const auto payload = room::doFunctionPayload(name, "110", "," + *newName))
            context().sender.sendLine("[CHANGENAME]", *payload);
        // The delay gives the rename time to take effect before the list is requested. The binding
        // may be destroyed in the meantime, for instance with its window, so the callback must not
        // touch it unchecked.
        const QPointer<UserListBinding> self(this);
        QTimer::singleShot(kUserListAfterRenameMs, this, [self] {
            if (self)
                self->m_services.lists.sendListUsers();
        });
    });
}

} // namespace qo::tools::ui
