// SPDX-License-Identifier: GPL-3.0-or-later
// My AV menu.
#include "room/ui/own_av_menu.h"

#include "avatars/prop_record.h"
#include "common/text_codec.h"
#include "room/ui/user_context_menu.h"
#include "room/user_menu_commands.h"


namespace qo::room {

using connection::RoomUserRec;

OwnAvMenu::OwnAvMenu(OwnAvMenuHooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.ask) {
        m_hooks.ask = askWithInputBox;
    }

    add("Change My Name", "ChangeMyName1", [this] { changeMyName(); });
    add("Clear My Talk Baloons", "ClearMyTalkBaloons1", [this] {
        if (RoomUserRec *u = me())
            clearTalkBalloons(*u);
        if (m_hooks.requestRedraw)
            m_hooks.requestRedraw();
    });
    m_menu.addSeparator();
    // The flags change only when the server echoes the line.
    add("Flip AV", "FlipAV1", [this] {
        if (RoomUserRec *u = me())
            send(flipTag(u->flip));
    });
    add("Upside Down AV", "UpsideDownAV1", [this] {
        if (RoomUserRec *u = me())
            send(upsideTag(u->upsideDown));
    });
    add("Small AV", "SmallAV1", [this] {
        if (RoomUserRec *u = me())
            send(smallTag(u->small));
    });
    add("Normal AV", "NormalAV1", [this] {
        send("[FLIP OFF  ]");
        send("[SMALL OFF ]");
        send("[UPSIDE OFF]");
    });
    auto z = [this](bool up) {
        RoomUserRec *u = me();
        if (u && (!m_hooks.connected || m_hooks.connected()))
            send("[SET MY Z  ]", QByteArray::number(up ? zAbove(u->z) : zBelow(u->z)));
    };
    add("Z+", "ZPlus1", [z] { z(true); });
    add("Z-", "ZMinus1", [z] { z(false); });
    m_menu.addSeparator();
    add("Pop", "Pop1", [this] {
        if (m_hooks.pop)
            m_hooks.pop();
    });
    add("Naked", "Naked1", [this] {
        if (m_hooks.goNaked)
            m_hooks.goNaked();
    });
    m_menu.addSeparator();
    add("Remove Room Image", "RemoveRoomImage1", [this] {
        if (m_hooks.removeRoomImage)
            m_hooks.removeRoomImage();
    });
    add("Delete Room Image", "DeleteRoomImage1", [this] {
        if (m_hooks.deleteRoomImage)
            m_hooks.deleteRoomImage();
    });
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
            a->trigger();
            return true;
        }
    }
    return false;
}

RoomUserRec *OwnAvMenu::me()
{
    if (!m_hooks.users)
        return nullptr;
    const int slot = m_hooks.users->myUserIndex();
    return slot <= m_hooks.users->lastUserIndex() ? m_hooks.users->at(slot) : nullptr;
}

QAction *OwnAvMenu::add(const char *caption, const char *name, std::function<void()> run)
{
    QAction *a = m_menu.addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

void OwnAvMenu::send(QByteArrayView tag, QByteArrayView payload)
{
    if (m_hooks.sender)
        m_hooks.sender->sendLine(tag, payload);
}

void OwnAvMenu::changeMyName()
{
    const std::uint32_t before = m_hooks.connectionGeneration ? m_hooks.connectionGeneration() : 0;
    const auto answer = m_hooks.ask(QStringLiteral("Enter New Name:"), QStringLiteral("Name:"), {});
    if (!answer)
        return;
    // The query ran a nested loop: the name goes to the connection it was asked for, or nowhere.
    const bool same = !m_hooks.connectionGeneration || m_hooks.connectionGeneration() == before;
    RoomUserRec *u = me();
    if (!same || !u) {
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("The connection changed: your name was not changed.");
        return;
    }
    const QByteArray name = text::toWire(*answer);
    const auto payload = nameChangePayload(u->av.props[0].anchor(avatars::Anchor::NameY), name);
    if (!payload)
        return;
    if (m_hooks.setMyName)
        m_hooks.setMyName(name);
    send("[NAMECHANGE]", *payload);
    if (m_hooks.requestRedraw)
        m_hooks.requestRedraw();
}

} // namespace qo::room
