// SPDX-License-Identifier: GPL-3.0-or-later
// The user menu widget.
#include "room/ui/user_context_menu.h"

#include "avatars/record_file.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_reset.h"
#include "connection/room_view.h"
#include "connection/session_state.h"
#include "room/chat_line.h"
#include "room/room_controls.h"
#include "room/step_sequencer.h"
#include "room/tool_windows.h"
#include "scripting/sprite_routines.h"

#include <QDir>

namespace qo::room {

using connection::RoomUserRec;

namespace {

// Builds the user menu once and runs its items against one bound user. bind() stores a MenuTarget,
// and when an item fires, target() resolves it against the current user list, so a slot number is
// looked up afresh instead of being remembered. Items that need text go through askValue(), and
// userTool() wraps the resulting command in a [DOFUNCTION] message. The sequencer supplies the
// room number compared before and after a dialog, and runs the delayed steps of a blob offer.
QString str(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

UserContextMenu::UserContextMenu(connection::ClientContext &ctx, connection::RoomView &view, Prompts &prompts,
                                 StepSequencer &sequencer, ChatLine &chatLine, RoomControls &controls,
                                 ToolWindows &windows, scripting::HostServices &services, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_view(view), m_prompts(prompts), m_sequencer(sequencer), m_chatLine(chatLine),
      m_controls(controls), m_windows(windows), m_services(services)
{
    build();
}

void UserContextMenu::setModerationEnabled(bool on)
{
    m_moderation->setEnabled(on);
}

bool UserContextMenu::moderationEnabled() const
{
    return m_moderation->isEnabled();
}

// A failed bind also drops the earlier target, so a later action cannot fall back on the previous
// user.
bool UserContextMenu::bind(int slot)
{
    m_target = bindTarget(m_ctx.users, slot);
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

// Nobody bound and a user who no longer resolves end the same way, with one chat line. Callers
// therefore return silently on nullopt; a message of their own would be a second one.
std::optional<int> UserContextMenu::target()
{
    if (m_target) {
        if (auto slot = resolveTarget(m_ctx.users, *m_target))
            return slot;
    }
    m_ctx.chat.addChatLine(kTargetGoneLine);
    return std::nullopt;
}

QAction *UserContextMenu::add(QMenu *menu, const char *caption, std::function<void(RoomUserRec &)> run)
{
    QAction *a = menu->addAction(QString::fromLatin1(caption));
    // This changes only the owner: the action stays listed in the menu that created it, but now
    // lives as long as the root menu.
    a->setParent(&m_menu);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        // The record is looked up at trigger time, and the reference is meant for this call only;
        // a callback that opened a dialog would have to resolve the slot again.
        if (auto slot = target())
            run(m_ctx.users[*slot]);
    });
    return a;
}

std::optional<int> UserContextMenu::stillThere(std::uint32_t roomBefore)
{
    const bool sameRoom = m_sequencer.current().room == roomBefore;
    const bool up = m_ctx.session.connected;
    // Resolved before the room and connection results are judged: target() logs its own line for a
    // missing user, so only one line appears even if the room changed too.
    auto slot = target();
    if (!slot)
        return std::nullopt;
    if (!sameRoom || !up) {
        m_ctx.chat.addChatLine("The room or the connection changed: nothing was sent.");
        return std::nullopt;
    }
    return slot;
}

std::optional<std::pair<int, QByteArray>> UserContextMenu::askValue(const QString &title, const QString &label,
                                                                    const QString &fallback)
{
    // Checked before takeText() empties the chat input, so text typed there is not lost when the
    // user is already gone.
    auto slot = target();
    if (!slot)
        return std::nullopt;
    const std::uint32_t room = m_sequencer.current().room;
    // Text waiting in the chat input serves as the answer and skips the dialog. No nested loop
    // runs in that case, so the slot found above still holds.
    QByteArray value = text::toWire(m_chatLine.takeText());
    if (value.isEmpty()) {
        const auto answer = m_prompts.askText(text::toWire(title), text::toWire(label), false, text::toWire(fallback));
        if (!answer)
            return std::nullopt; // Cancel sends nothing, not even the default
        value = *answer;
        // The dialog ran a nested loop: the room, the connection or the user may be gone.
        slot = stillThere(room);
        if (!slot)
            return std::nullopt;
    }
    return std::pair{*slot, value};
}

// Asks for a value, lets `inner` turn it into a command line and sends that line to the target.
// `inner` runs after the dialog and gets the freshly resolved record; its nullopt means the answer
// was refused, and nothing is sent.
void UserContextMenu::userTool(const QString &title, const QString &label, const QString &fallback,
                               std::function<std::optional<QByteArray>(const QByteArray &, RoomUserRec &)> inner)
{
    const auto value = askValue(title, label, fallback);
    if (!value)
        return;
    RoomUserRec &u = m_ctx.users[value->first];
    const auto line = inner(value->second, u);
    if (!line)
        return;
    // `inner` must return a tag of exactly 12 bytes followed by its argument: "[MOVETOROOM]Lobby"
    // splits into "[MOVETOROOM]" and "Lobby". A tag of another length would be cut in the wrong
    // place.
    if (auto payload = doFunctionPayload(u.name, line->first(12), line->sliced(12)))
        m_ctx.sender.sendLine("[DOFUNCTION]", *payload);
}

void UserContextMenu::shareBlob()
{
    if (!target())
        return;
    // Noted before the file dialog, whose nested loop may let the room change; stillThere()
    // compares against it.
    const std::uint32_t room = m_sequencer.current().room;
    const auto file = m_prompts.askOpenPath(QStringLiteral("Share BLB"),
                                            QDir::current().filePath(QString::fromLatin1(names::kBlobsDir)),
                                            QStringLiteral("Blobs (*.blb)"));
    if (!file)
        return;
    const auto slot = stillThere(room);
    if (!slot)
        return;
    QString error;
    const auto blob = avatars::readBlobFile(*file, &error);
    if (!blob) {
        m_ctx.chat.addChatLine("Error reading blob: " + text::toWire(error));
        return;
    }
    const QByteArray blobName = blobNameOfFile(*file);
    const QByteArray name = m_ctx.users[*slot].name;
    // Built before the sprite is created, so a refused name ends the offer with no sprite made.
    const auto payload = blobOfferPayload(blobName, blob->id(), name);
    if (!payload) {
        m_ctx.chat.addChatLine("Blob name refused: " + blobName);
        return;
    }
    scripting::createSpriteByName(m_services, blobName, 1);
    // A copy, because the menu may be bound to another user before the delayed steps run. The name
    // and payload are copied for the same reason.
    const MenuTarget bound = *m_target;
    auto offered = [this, name, blobName] {
        m_ctx.chat.addChatLine("You have offered " + name + " " + blobName + ".blb.");
    };
    auto send = [this, bound, payload = *payload] {
        // The offer names its user: one who left meanwhile gets nothing.
        if (!resolveTarget(m_ctx.users, bound)) {
            m_ctx.chat.addChatLine(kTargetGoneLine);
            return;
        }
        m_ctx.sender.sendLine("[BLBOFFERED]", payload);
    };
    m_sequencer.run({StepSequencer::Step{750, offered}, StepSequencer::Step{750, send}});
}

void UserContextMenu::build()
{
    m_moderation = m_menu.addMenu(QStringLiteral("Moderation"));
    m_moderation->setEnabled(false);
    QMenu *tools = m_moderation->addMenu(QStringLiteral("User Tools"));
    // Unlike add(), this does not resolve the target first: askValue() does so itself, and a
    // second check would log the missing user twice.
    auto toolAction = [this, tools](const char *caption, std::function<void()> run) {
        QAction *a = tools->addAction(QString::fromLatin1(caption));
        a->setParent(&m_menu);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    toolAction("Move +/-", [this] {
        // The title takes its name from the binding, not the user list, so it can be built before
        // the target is resolved.
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        userTool(QStringLiteral("Move %1 to an relative coordinate.").arg(name), QStringLiteral("Move +/-:"),
                 QStringLiteral("0,0"), [](const QByteArray &a, RoomUserRec &u) -> std::optional<QByteArray> {
                     // The offset applies to the position read after the dialog closed, so a user
                     // who walked meanwhile is moved from where they stand now.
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
        // The row is captured by reference, so it must be a table element that outlives the menu,
        // not a loop copy.
        connect(a, &QAction::triggered, this, [this, &row] {
            if (auto slot = target())
                sendModeration(row, m_ctx.users[*slot].name, m_ctx.sender, m_ctx.chat);
        });
    }

    // Lambdas capturing these by reference refer to the context's own objects, not to build()'s
    // locals, so they stay valid after it returns as long as the context lives.
    connection::RoomLocalState &local = m_ctx.local;
    ChatLog &chat = m_ctx.chat;
    add(&m_menu, "Ignore", [&local, &chat](RoomUserRec &u) { addToIdentityList(local.ignoreList, u, "You are Ignoring ", chat); });
    add(&m_menu, "Stop Ignoring", [&local, &chat](RoomUserRec &u) {
        removeFromIdentityList(local.ignoreList, u, ListFlag::Ignored, "You are no longer ignoring ", chat);
    });
    add(&m_menu, "Shun", [&local, &chat](RoomUserRec &u) { shun(local.shunList, u, chat); });
    add(&m_menu, "Stop Shunning", [&local, &chat](RoomUserRec &u) {
        removeFromIdentityList(local.shunList, u, ListFlag::Shunned, "Thou hast UnShunned ", chat);
    });
    add(&m_menu, "Prop Gag", [&local, &chat](RoomUserRec &u) { addToIdentityList(local.propGagList, u, "You have propgagged ", chat); });
    add(&m_menu, "Unprop Gag", [&local, &chat](RoomUserRec &u) {
        removeFromIdentityList(local.propGagList, u, ListFlag::PropGagged, "You have unpropgagged ", chat);
    });
    add(&m_menu, "Add to whisper list", [this, &local, &chat](RoomUserRec &u) {
        if (addWhisper(local.whispers, u.name, chat))
            m_controls.showWhisperImage(true);
    });
    add(&m_menu, "Remove from whisper list", [this, &local, &chat](RoomUserRec &u) {
        // The image goes only with the last entry: removing one of two names leaves a count of 1
        // and the image stays.
        if (removeWhisper(local.whispers, u.name, chat) && local.whispers.count == 0)
            m_controls.showWhisperImage(false);
    });
    QAction *clear = m_menu.addAction(QStringLiteral("Clear entire whisper list"));
    clear->setParent(&m_menu);
    // Connected without add() because it needs no user: the list can be cleared even after the
    // bound one has left.
    connect(clear, &QAction::triggered, this, [this, &local] {
        local.whispers.clear();
        m_controls.showWhisperImage(false);
        m_view.requestRedraw();
    });
    add(&m_menu, "Share AV", [this](RoomUserRec &u) {
        m_ctx.sender.sendLine("[AV OFFERED]", u.name);
        m_ctx.chat.addChatLine("You have offered " + u.name + " your AV.");
    });
    add(&m_menu, "Profile", [this](RoomUserRec &u) {
        m_ctx.sender.sendLine("[SNDPROFILE]", u.name);
        m_ctx.chat.addChatLine("Requested profile from: " + u.name);
    });
    add(&m_menu, "Naked", [this](RoomUserRec &u) {
        showNaked(u);
        m_view.requestRedraw();
    });
    add(&m_menu, "Add To Buddies", [this](RoomUserRec &u) { m_windows.addToBuddies(u.name, u.ident3); });
    add(&m_menu, "Clear Talk Balloons", [this](RoomUserRec &u) {
        clearTalkBalloons(u);
        m_view.requestRedraw();
    });
    QAction *spoof = m_menu.addAction(QStringLiteral("Spoof"));
    spoof->setParent(&m_menu);
    // Connected directly, since askValue() resolves the target both before and after its dialog.
    connect(spoof, &QAction::triggered, this, [this] {
        const QString name = m_target ? text::fromWire(m_target->name) : QString();
        const auto value = askValue(QStringLiteral("Spoofing %1").arg(name), QStringLiteral("Enter text to send:"), {});
        if (!value)
            return;
        if (auto payload = spoofPayload(m_ctx.users[value->first].name, value->second))
            m_ctx.sender.sendLine("[ROOMSPEACH]", *payload);
    });
    QAction *share = m_menu.addAction(QStringLiteral("Share BLB"));
    share->setParent(&m_menu);
    connect(share, &QAction::triggered, this, [this] { shareBlob(); });
    // Makes the callback for both items. `above` is captured by value because the returned lambda
    // outlives this call.
    auto zLine = [this](bool above) {
        return [this, above](RoomUserRec &u) {
            // The number sent is derived from the target's z at the moment of the click; the
            // message carries no user name.
            if (m_ctx.session.connected)
                m_ctx.sender.sendLine("[SET MY Z  ]", QByteArray::number(above ? zAbove(u.z) : zBelow(u.z)));
        };
    };
    add(&m_menu, "Move Over", zLine(true));
    add(&m_menu, "Move Under", zLine(false));
}

} // namespace qo::room
