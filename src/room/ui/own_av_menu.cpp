// SPDX-License-Identifier: GPL-3.0-or-later
// My AV menu.
#include "room/ui/own_av_menu.h"

#include "avatars/prop_record.h"
#include "common/prompts.h"
#include "connection/client_context.h"
#include "connection/own_avatar.h"
#include "connection/room_view.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "room/mouse_input.h"
#include "room/tool_windows.h"
#include "room/user_menu_commands.h"

#include "common/chat_log.h"
#include "common/line_sender.h"

namespace qo::room {

using connection::RoomUserRec;

OwnAvMenu::OwnAvMenu(connection::ClientContext &ctx, connection::RoomView &view, Prompts &prompts,
                     connection::OwnAvatar &ownAvatar, ToolWindows &windows, RoomImageCommands &images,
                     StepSequencer &sequencer, connection::RoomChange &roomChange, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_view(view), m_prompts(prompts), m_windows(windows)
{
    // The caption is what action() looks up and the second string what trigger() looks up, so
    // changing either breaks callers that use it.
    add("Change My Name", "ChangeMyName1", [this] { changeMyName(); });
    add("Clear My Talk Baloons", "ClearMyTalkBaloons1", [this] {
        if (RoomUserRec *u = me())
            clearTalkBalloons(*u);
        m_view.requestRedraw();
    });
    m_menu.addSeparator();
    // The flags change only when the server echoes the line.
    add("Flip AV", "FlipAV1", [&ctx] { sendFlipToggle(ctx); });
    add("Upside Down AV", "UpsideDownAV1", [this] {
        // The tag is picked from the flag as last echoed, so a second click before the echo sends
        // the same tag again.
        if (RoomUserRec *u = me())
            send(upsideTag(u->upsideDown));
    });
    add("Small AV", "SmallAV1", [this] {
        if (RoomUserRec *u = me())
            send(smallTag(u->small));
    });
    add("Normal AV", "NormalAV1", [this] {
        // All three are sent whatever the flags are now. The blanks belong to the tags, which are
        // 12 characters each.
        send("[FLIP OFF  ]");
        send("[SMALL OFF ]");
        send("[UPSIDE OFF]");
    });
    // Holds only `this`, and both Z actions copy it, so it may outlive the constructor. The new Z
    // is worked out from the current one and sent, not stored here.
    auto z = [this](bool up) {
        RoomUserRec *u = me();
        if (u && m_ctx.session.connected)
            send("[SET MY Z  ]", QByteArray::number(up ? zAbove(u->z) : zBelow(u->z)));
    };
    add("Z+", "ZPlus1", [z] { z(true); });
    add("Z-", "ZMinus1", [z] { z(false); });
    m_menu.addSeparator();
    // The sequencer and room change are held by reference in the action, not as members; they must
    // outlive this menu, as must the avatar and image commands below.
    add("Pop", "Pop1", [&sequencer, &roomChange] { popOutAndBackIn(sequencer, roomChange); });
    add("Naked", "Naked1", [&ownAvatar] { ownAvatar.goNaked(); });
    m_menu.addSeparator();
    add("Remove Room Image", "RemoveRoomImage1", [&images] { images.removeRoomImage(); });
    add("Delete Room Image", "DeleteRoomImage1", [&images] { images.deleteRoomImage(); });
}

QAction *OwnAvMenu::action(const QString &caption) const
{
    for (QAction *a : m_menu.actions()) {
        if (a->text() == caption)
            return a;
    }
    return nullptr;
}

bool OwnAvMenu::trigger(const QString &name)
{
    for (QAction *a : m_menu.actions()) {
        if (a->objectName() == name) {
            // Goes through the action itself, so a button and the menu item run the same handler.
            a->trigger();
            return true;
        }
    }
    return false;
}

RoomUserRec *OwnAvMenu::me()
{
    // Gives null when my slot lies past the last user, so each caller must test the result. The
    // pointer is looked up afresh for every command and not kept, since the user list can change
    // between them.
    const int slot = m_ctx.users.myUserIndex();
    return slot <= m_ctx.users.lastUserIndex() ? m_ctx.users.at(slot) : nullptr;
}

QAction *OwnAvMenu::add(const char *caption, const char *name, std::function<void()> run)
{
    QAction *a = m_menu.addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    // With this object as the context, the handler is disconnected when the menu object goes.
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

void OwnAvMenu::send(QByteArrayView tag, QByteArrayView payload)
{
    m_ctx.sender.sendLine(tag, payload);
}

void OwnAvMenu::changeMyName()
{
    // Noted before the query opens, to be compared after it closes; a reconnect meanwhile changes
    // the generation.
    const std::uint32_t before = m_ctx.session.connectGeneration;
    const auto answer = m_prompts.askText("Enter New Name:", "Name:", false);
    if (!answer)
        return;
    // The query ran a nested loop: the name goes to the connection it was asked for, or nowhere.
    RoomUserRec *u = me();
    // The user record is also fetched only after the query, because a pointer taken before it
    // could be stale by now.
    if (m_ctx.session.connectGeneration != before || !u) {
        m_ctx.chat.addChatLine("The connection changed: your name was not changed.");
        return;
    }
    // The payload carries the name together with the NameY anchor of my first prop. When none can
    // be made from the answer, the command ends without changing or sending anything.
    const auto payload = nameChangePayload(u->av.props[0].anchor(avatars::Anchor::NameY), *answer);
    if (!payload)
        return;
    // Done only once the payload exists, so a rejected name never reaches the connect window or
    // the next sign-on.
    m_windows.setMyName(*answer);
    send("[NAMECHANGE]", *payload);
    m_view.requestRedraw();
}

} // namespace qo::room
