// SPDX-License-Identifier: GPL-3.0-or-later
// The user menu widget.
#include "room/ui/user_context_menu.h"

#include "avatars/record_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

namespace qo::room {

using connection::RoomUserRec;

namespace {

QString str(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

std::optional<QString> askWithInputBox(const QString &title, const QString &label, const QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

UserContextMenu::UserContextMenu(UserMenuHooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.ask) {
        m_hooks.ask = askWithInputBox;
    }
    if (!m_hooks.askBlobFile) {
        m_hooks.askBlobFile = []() -> std::optional<QString> {
            const QString dir = QDir::current().filePath(QString::fromLatin1(names::kBlobsDir));
            const QString file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Share BLB"), dir,
                                                              QStringLiteral("Blobs (*.blb)"));
            if (file.isEmpty())
                return std::nullopt;
            return file;
        };
    }
    build();
}

void UserContextMenu::setModerationEnabled(bool on)
{
    m_moderation->setEnabled(on);
}

bool UserContextMenu::bind(int slot)
{
    if (!m_hooks.users)
        return false;
    m_target = bindTarget(*m_hooks.users, slot);
    return m_target.has_value();
}

bool UserContextMenu::popup(int slot, const QPoint &globalPos)
{
    if (!bind(slot))
        return false;
    m_menu.popup(globalPos);
    return true;
}

QAction *UserContextMenu::action(const QString &caption) const
{
    for (QAction *a : m_menu.findChildren<QAction *>()) {
        if (a->text() == caption)
            return a;
    }
    return nullptr;
}

std::optional<int> UserContextMenu::target()
{
    if (m_hooks.users && m_target) {
        if (auto slot = resolveTarget(*m_hooks.users, *m_target))
            return slot;
    }
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(kTargetGoneLine);
    return std::nullopt;
}

QAction *UserContextMenu::add(QMenu *menu, const char *caption, std::function<void(RoomUserRec &)> run)
{
    QAction *a = menu->addAction(QString::fromLatin1(caption));
    a->setParent(&m_menu);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        if (auto slot = target())
            run((*m_hooks.users)[*slot]);
    });
    return a;
}

std::optional<int> UserContextMenu::stillThere(std::uint32_t roomBefore)
{
    const bool sameRoom = !m_hooks.roomGeneration || m_hooks.roomGeneration() == roomBefore;
    const bool up = !m_hooks.connected || m_hooks.connected();
    auto slot = target();
    if (!slot)
        return std::nullopt;
    if (!sameRoom || !up) {
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("The room or the connection changed: nothing was sent.");
        return std::nullopt;
    }
    return slot;
}

std::optional<std::pair<int, QByteArray>> UserContextMenu::askValue(const QString &title, const QString &label,
                                                                    const QString &fallback)
{
    auto slot = target();
    if (!slot)
        return std::nullopt;
    const std::uint32_t room = m_hooks.roomGeneration ? m_hooks.roomGeneration() : 0;
    QString value = m_hooks.takeChatInput ? m_hooks.takeChatInput() : QString();
    if (value.isEmpty()) {
        const auto answer = m_hooks.ask(title, label, fallback);
        if (!answer)
            return std::nullopt; // Cancel sends nothing, not even the default
        value = *answer;
        // The dialog ran a nested loop: the room, the connection or the user may be gone.
        slot = stillThere(room);
        if (!slot)
            return std::nullopt;
    }
    return std::pair{*slot, text::toWire(value)};
}

void UserContextMenu::userTool(const QString &title, const QString &label, const QString &fallback,
                               std::function<std::optional<QByteArray>(const QByteArray &, RoomUserRec &)> inner)
{
    const auto value = askValue(title, label, fallback);
    if (!value)
        return;
    RoomUserRec &u = (*m_hooks.users)[value->first];
    const auto line = inner(value->second, u);
    if (!line)
        return;
    if (auto payload = doFunctionPayload(u.name, line->first(12), line->sliced(12)); payload && m_hooks.sender)
        m_hooks.sender->sendLine("[DOFUNCTION]", *payload);
}

void UserContextMenu::shareBlob()
{
    if (!target() || !m_hooks.askBlobFile)
        return;
    const std::uint32_t room = m_hooks.roomGeneration ? m_hooks.roomGeneration() : 0;
    const auto file = m_hooks.askBlobFile();
    if (!file)
        return;
    const auto slot = stillThere(room);
    if (!slot)
        return;
    QString error;
    const auto blob = avatars::readBlobFile(*file, &error);
    if (!blob) {
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("Error reading blob: " + text::toWire(error));
        return;
    }
    const QByteArray blobName = blobNameOfFile(*file);
    const QByteArray name = (*m_hooks.users)[*slot].name;
    const auto payload = blobOfferPayload(blobName, blob->id(), name);
    if (!payload) {
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("Blob name refused: " + blobName);
        return;
    }
    if (m_hooks.createSprite)
        m_hooks.createSprite(blobName, 1);
    const MenuTarget bound = *m_target;
    auto offered = [this, name, blobName] {
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("You have offered " + name + " " + blobName + ".blb.");
    };
    auto send = [this, bound, payload = *payload] {
        // The offer names its user: one who left meanwhile gets nothing.
        if (!m_hooks.users || !resolveTarget(*m_hooks.users, bound)) {
            if (m_hooks.chat)
                m_hooks.chat->addChatLine(kTargetGoneLine);
            return;
        }
        if (m_hooks.sender)
            m_hooks.sender->sendLine("[BLBOFFERED]", payload);
    };
    if (!m_hooks.sequencer) {
        offered();
        send();
        return;
    }
    m_hooks.sequencer->run({StepSequencer::Step{750, offered}, StepSequencer::Step{750, send}});
}

void UserContextMenu::build()
{
    m_moderation = m_menu.addMenu(QStringLiteral("Moderation"));
    m_moderation->setEnabled(false);
    QMenu *tools = m_moderation->addMenu(QStringLiteral("User Tools"));
    auto toolAction = [this, tools](const char *caption, std::function<void()> run) {
        QAction *a = tools->addAction(QString::fromLatin1(caption));
        a->setParent(&m_menu);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    toolAction("Move +/-", [this] {
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        userTool(QStringLiteral("Move %1 to an relative coordinate.").arg(name), QStringLiteral("Move +/-:"),
                 QStringLiteral("0,0"), [](const QByteArray &a, RoomUserRec &u) -> std::optional<QByteArray> {
                     auto p = moveSelfToPayload(a, u.x, u.y);
                     return p ? std::optional(QByteArray("[MOVESELFTO]") + *p) : std::nullopt;
                 });
    });
    toolAction("Move To", [this] {
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        userTool(QStringLiteral("Move %1 to an absolute room coordinate.").arg(name), QStringLiteral("Move To:"),
                 QStringLiteral("0,0"), [](const QByteArray &a, RoomUserRec &) -> std::optional<QByteArray> {
                     auto p = moveSelfToPayload(a);
                     return p ? std::optional(QByteArray("[MOVESELFTO]") + *p) : std::nullopt;
                 });
    });
    toolAction("Send To Room", [this] {
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        userTool(QStringLiteral("Send %1 to another room.").arg(name), QStringLiteral("Send To(room name):"), {},
                 [](const QByteArray &a, RoomUserRec &) -> std::optional<QByteArray> {
                     return a.isEmpty() ? std::nullopt : std::optional(QByteArray("[MOVETOROOM]") + a);
                 });
    });
    toolAction("Send To Server", [this] {
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        userTool(QStringLiteral("Send %1 to another server.").arg(name),
                 QStringLiteral("Send To(qoc://address:port:mediaport):"), QStringLiteral("qoc://"),
                 [](const QByteArray &a, RoomUserRec &) -> std::optional<QByteArray> {
                     auto addr = connectToAddress(a);
                     return addr ? std::optional(QByteArray("[CONNECT TO]") + *addr) : std::nullopt;
                 });
    });
    QMenu *more = nullptr;
    for (const ModerationRow &row : kModerationRows) {
        QMenu *into = m_moderation;
        if (row.caption == "Dewhisper")
            into = tools;
        else if (row.caption.starts_with("Un "))
            into = more ? more : (more = m_moderation->addMenu(QStringLiteral("More")));
        QAction *a = into->addAction(str(row.caption));
        a->setParent(&m_menu);
        connect(a, &QAction::triggered, this, [this, &row] {
            if (auto slot = target(); slot && m_hooks.sender && m_hooks.chat)
                sendModeration(row, (*m_hooks.users)[*slot].name, *m_hooks.sender, *m_hooks.chat);
        });
    }

    auto *local = m_hooks.local;
    auto *chat = m_hooks.chat;
    if (local && chat) {
        add(&m_menu, "Ignore", [local, chat](RoomUserRec &u) { addToIdentityList(local->ignoreList, u, "You are Ignoring ", *chat); });
        add(&m_menu, "Stop Ignoring", [local, chat](RoomUserRec &u) {
            removeFromIdentityList(local->ignoreList, u, ListFlag::Ignored, "You are no longer ignoring ", *chat);
        });
        add(&m_menu, "Shun", [local, chat](RoomUserRec &u) { shun(local->shunList, u, *chat); });
        add(&m_menu, "Stop Shunning", [local, chat](RoomUserRec &u) {
            removeFromIdentityList(local->shunList, u, ListFlag::Shunned, "Thou hast UnShunned ", *chat);
        });
        add(&m_menu, "Prop Gag", [local, chat](RoomUserRec &u) { addToIdentityList(local->propGagList, u, "You have propgagged ", *chat); });
        add(&m_menu, "Unprop Gag", [local, chat](RoomUserRec &u) {
            removeFromIdentityList(local->propGagList, u, ListFlag::PropGagged, "You have unpropgagged ", *chat);
        });
        add(&m_menu, "Add to whisper list", [this, local, chat](RoomUserRec &u) {
            if (addWhisper(local->whispers, u.name, *chat) && m_hooks.showWhisperImage)
                m_hooks.showWhisperImage(true);
        });
        add(&m_menu, "Remove from whisper list", [this, local, chat](RoomUserRec &u) {
            if (removeWhisper(local->whispers, u.name, *chat) && local->whispers.count == 0 && m_hooks.showWhisperImage)
                m_hooks.showWhisperImage(false);
        });
        QAction *clear = m_menu.addAction(QStringLiteral("Clear entire whisper list"));
        clear->setParent(&m_menu);
        connect(clear, &QAction::triggered, this, [this, local] {
            local->whispers.clear();
            if (m_hooks.showWhisperImage)
                m_hooks.showWhisperImage(false);
            if (m_hooks.requestRedraw)
                m_hooks.requestRedraw();
        });
    }
    add(&m_menu, "Share AV", [this](RoomUserRec &u) {
        if (m_hooks.sender)
            m_hooks.sender->sendLine("[AV OFFERED]", u.name);
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("You have offered " + u.name + " your AV.");
    });
    add(&m_menu, "Profile", [this](RoomUserRec &u) {
        if (m_hooks.sender)
            m_hooks.sender->sendLine("[SNDPROFILE]", u.name);
        if (m_hooks.chat)
            m_hooks.chat->addChatLine("Requested profile from: " + u.name);
    });
    add(&m_menu, "Naked", [this](RoomUserRec &u) {
        showNaked(u);
        if (m_hooks.requestRedraw)
            m_hooks.requestRedraw();
    });
    add(&m_menu, "Add To Buddies", [this](RoomUserRec &u) {
        if (m_hooks.buddies && m_hooks.chat)
            addToBuddies(*m_hooks.buddies, u.name, u.ident3, *m_hooks.chat);
    });
    add(&m_menu, "Clear Talk Balloons", [this](RoomUserRec &u) {
        clearTalkBalloons(u);
        if (m_hooks.requestRedraw)
            m_hooks.requestRedraw();
    });
    QAction *spoof = m_menu.addAction(QStringLiteral("Spoof"));
    spoof->setParent(&m_menu);
    connect(spoof, &QAction::triggered, this, [this] {
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        const auto value = askValue(QStringLiteral("Spoofing %1").arg(name), QStringLiteral("Enter text to send:"), {});
        if (!value)
            return;
        if (auto payload = spoofPayload((*m_hooks.users)[value->first].name, value->second); payload && m_hooks.sender)
            m_hooks.sender->sendLine("[ROOMSPEACH]", *payload);
    });
    QAction *share = m_menu.addAction(QStringLiteral("Share BLB"));
    share->setParent(&m_menu);
    connect(share, &QAction::triggered, this, [this] { shareBlob(); });
    auto zLine = [this](bool above) {
        return [this, above](RoomUserRec &u) {
            if (m_hooks.sender && (!m_hooks.connected || m_hooks.connected()))
                m_hooks.sender->sendLine("[SET MY Z  ]", QByteArray::number(above ? zAbove(u.z) : zBelow(u.z)));
        };
    };
    add(&m_menu, "Move Over", zLine(true));
    add(&m_menu, "Move Under", zLine(false));
}

} // namespace qo::room
