// SPDX-License-Identifier: GPL-3.0-or-later
// The user menu's commands.
#include "room/user_menu_commands.h"

#include "common/numbers.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/field_length.h"

#include <QFileInfo>

#include <algorithm>

namespace qo::room {

using connection::IdentityList;
using connection::RoomUserRec;
using connection::RoomUsers;
using connection::WhisperList;

namespace {

// Wraps the characters without copying them, so the result is valid only as long as the text
// behind `s`. The callers below pass table rows and copy at once where they build a text.
QByteArrayView view(std::string_view s)
{
    return QByteArrayView(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// The caption must match exactly, letter case included. The pointer leads into the constant table,
// so it stays valid and needs no release.
const ModerationRow *moderationRow(std::string_view caption)
{
    for (const auto &row : kModerationRows) {
        if (row.caption == caption)
            return &row;
    }
    return nullptr;
}

std::optional<MenuTarget> bindTarget(const RoomUsers &users, int slot)
{
    // The last test guards the fixed capacity even if the last user index were beyond it; all
    // three must come before the indexing.
    if (slot < 0 || slot > users.lastUserIndex() || slot >= connection::kMaxRoomUsers)
        return std::nullopt;
    const RoomUserRec &u = users[slot];
    if (u.name.isEmpty())
        return std::nullopt;
    // The name and identifiers are stored with the slot so that resolveTarget can tell later
    // whether the slot has passed to someone else.
    return MenuTarget{slot, u.name, u.userId, u.ident2, u.ident3};
}

// Looks only at the bound slot and does not search the others: a user who left and came back in
// another slot counts as gone.
std::optional<int> resolveTarget(const RoomUsers &users, const MenuTarget &target)
{
    if (target.name.isEmpty() || target.slot < 0 || target.slot > users.lastUserIndex()
        || target.slot >= connection::kMaxRoomUsers)
        return std::nullopt;
    const RoomUserRec &u = users[target.slot];
    // All four fields must agree. A newcomer in the slot with the same name but another ident2 is
    // not the target, so a command cannot hit the wrong person.
    if (u.name != target.name || u.userId != target.userId || u.ident2 != target.ident2
        || u.ident3 != target.ident3)
        return std::nullopt;
    return target.slot;
}

QByteArray moderationChatText(const ModerationRow &row, QByteArrayView name)
{
    // For "Remove Sprites" and the name Bob this gives "You have removed Bob's sprites."; rows
    // without chatAfter end with the name.
    QByteArray text = view(row.chat).toByteArray() + name.toByteArray();
    if (!row.chatAfter.empty())
        text += view(row.chatAfter).toByteArray();
    return text;
}

void sendModeration(const ModerationRow &row, QByteArrayView name, LineSender &sender, ChatLog &chat)
{
    if (name.isEmpty())
        return;
    sender.sendLine(view(row.tag), QByteArray(" ") + name.toByteArray());
    chat.addChatLine(moderationChatText(row, name));
}

// Only the name is preceded by its length. The inner tag and inner payload follow with no length
// or separator of their own.
std::optional<QByteArray> doFunctionPayload(QByteArrayView name, QByteArrayView innerTag, QByteArrayView innerPayload)
{
    if (name.isEmpty())
        return std::nullopt;
    const auto code = connection::encodeFieldLength(name);
    if (!code)
        return std::nullopt;
    QByteArray out;
    out += *code;
    out += name.toByteArray();
    out += innerTag.toByteArray();
    out += innerPayload.toByteArray();
    return out;
}

std::optional<QByteArray> moveSelfToPayload(QByteArrayView answer, int dx, int dy)
{
    // The first comma splits the answer; a later one falls into the y part. "10,20" with dx 5 and
    // dy -50 gives 15 and -30, and the clamp turns that into "15,-25".
    const qsizetype comma = answer.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    // Sums are taken in 64 bits: a typed number near the 32-bit limit must not wrap past the clamp.
    const long long x = std::clamp<long long>(static_cast<long long>(leadingDigits(answer.first(comma))) + dx, -25, 690);
    const long long y = std::clamp<long long>(static_cast<long long>(leadingDigits(answer.sliced(comma + 1))) + dy, -25, 490);
    return QByteArray::number(x) + ',' + QByteArray::number(y);
}

std::optional<QByteArray> connectToAddress(QByteArrayView answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    QByteArray a = answer.toByteArray();
    if (!a.first(std::min<qsizetype>(6, a.size())).toLower().startsWith("qoc://"))
        a.prepend("qoc://");
    return a;
}

// Only the limit in the direction of travel is tested: 255 stays 255 here, and a value already
// above it is returned unchanged rather than pulled back.
int zAbove(int z) { return z < 255 ? z + 1 : z; }
int zBelow(int z) { return z > 0 ? z - 1 : z; }

// The flag is the present state and the tag asks for the opposite one. The spaces inside the
// brackets are part of the tag and bring each to 12 characters.
QByteArrayView flipTag(bool flipped) { return flipped ? "[FLIP OFF  ]" : "[FLIP ON   ]"; }
QByteArrayView smallTag(bool small) { return small ? "[SMALL OFF ]" : "[SMALL ON  ]"; }
QByteArrayView upsideTag(bool upsideDown) { return upsideDown ? "[UPSIDE OFF]" : "[UPSIDE ON ]"; }

void sendFlipToggle(connection::ClientContext &ctx)
{
    const RoomUsers &users = ctx.users;
    const int me = users.myUserIndex();
    // My index may lie outside the list; then there is no flag to read and nothing is sent.
    if (me >= 0 && me <= users.lastUserIndex())
        ctx.sender.sendLine(flipTag(users[me].flip), {});
}

std::optional<QByteArray> nameChangePayload(int nameY, QByteArrayView newName)
{
    if (newName.isEmpty())
        return std::nullopt;
    return QByteArray::number(nameY) + ',' + newName.toByteArray();
}

// Changes the list and the chat only. The target's ignored, shunned and propGagged flags are not
// set here, so a caller that needs them must do it.
void addToIdentityList(IdentityList &list, const RoomUserRec &target, QByteArrayView okText, ChatLog &chat)
{
    if (!list.add(target.userId, target.ident2, target.ident3)) {
        chat.addChatLine("The list is full: " + target.name + " was not added.");
        return;
    }
    chat.addChatLine(okText.toByteArray() + target.name);
}

void shun(IdentityList &list, RoomUserRec &target, ChatLog &chat)
{
    // Tested ahead of the shared helper, which would otherwise report a full list in its own
    // general words.
    if (list.count >= connection::kListEntries) {
        chat.addChatLine("Thou hast Shunned too many users, " + target.name + " can not be Shunned.");
        return;
    }
    addToIdentityList(list, target, "Thou hast Shunned ", chat);
}

// Entries sit in slots 1 to count of three parallel arrays, which must be shifted together to keep
// each person's identifiers in one slot. The result is the number of entries removed.
int removeFromIdentityList(IdentityList &list, RoomUserRec &target, ListFlag flag, QByteArrayView text, ChatLog &chat)
{
    int removed = 0;
    // Keeps the loop and the shifting below inside the arrays whatever count held before.
    list.count = std::clamp(list.count, 0, connection::kListEntries);
    int k = 1;
    while (k <= list.count) {
        // As in IdentityList::matches: an empty field names nobody.
        const auto same = [](const QByteArray &e, const QByteArray &f) { return !e.isEmpty() && e == f; };
        // One equal identifier is enough, so an entry is removed even if the user has since
        // changed the other two.
        const bool match = same(list.userIds[k], target.userId) || same(list.ident2s[k], target.ident2)
                           || same(list.ident3s[k], target.ident3);
        if (!match) {
            ++k;
            continue;
        }
        // The flag is cleared only on a match; a target that is not in the list keeps its flag.
        switch (flag) {
        case ListFlag::Ignored: target.ignored = 0; break;
        case ListFlag::Shunned: target.shunned = 0; break;
        case ListFlag::PropGagged: target.propGagged = 0; break;
        }
        chat.addChatLine(text.toByteArray() + target.name);
        // After the shift the next entry sits in slot k, so k is not advanced. With entries A, A,
        // B and target A, slot 1 is removed twice, B ends in slot 1 and the result is 2.
        for (int j = k; j < list.count; ++j) {
            list.userIds[j] = list.userIds[j + 1];
            list.ident2s[j] = list.ident2s[j + 1];
            list.ident3s[j] = list.ident3s[j + 1];
        }
        // The shift leaves a second copy of the last entry in the old last slot; it must be
        // cleared before count drops.
        list.userIds[list.count].clear();
        list.ident2s[list.count].clear();
        list.ident3s[list.count].clear();
        --list.count;
        ++removed;
    }
    return removed;
}

bool addWhisper(WhisperList &list, QByteArrayView name, ChatLog &chat)
{
    if (name.isEmpty())
        return false;
    // Cut to the stored length first, so the duplicate test sees the same bytes that would be
    // saved.
    const QByteArray entry = name.first(std::min<qsizetype>(name.size(), connection::kWhisperNameLength)).toByteArray();
    if (list.count < 0)
        list.count = 0;
    if (list.contains(entry))
        return false;
    if (list.count >= connection::kWhisperSlots) {
        chat.addChatLine("Your whisper list is full: " + entry + " was not added.");
        return false;
    }
    // Names start at slot 1, hence the increment before the write; the full test above keeps the
    // index at kWhisperSlots or below.
    list.names[++list.count] = entry;
    chat.addChatLine(entry + " Added to your whisper list.");
    return true;
}

bool removeWhisper(WhisperList &list, QByteArrayView name, ChatLog &chat)
{
    if (list.count < 0)
        list.count = 0;
    for (int k = 1; k <= list.count; ++k) {
        if (list.names[k] != name)
            continue;
        // Written before the shift, which overwrites slot k.
        chat.addChatLine("You are no longer whispering to " + list.names[k]);
        for (int j = k; j < list.count; ++j)
            list.names[j] = list.names[j + 1];
        list.names[list.count].clear();
        --list.count;
        return true;
    }
    return false;
}

void toggleWhisper(WhisperList &list, QByteArrayView name, ChatLog &chat)
{
    // Adding is tried only when nothing was removed, so one click never does both.
    if (!removeWhisper(list, name, chat))
        addWhisper(list, name, chat);
}

std::optional<QByteArray> blobOfferPayload(QByteArrayView blobName, QByteArrayView blobId, QByteArrayView name)
{
    // All three fields are checked before any text is joined, so no partial payload can come out.
    for (QByteArrayView f : {blobName, blobId, name}) {
        if (f.isEmpty() || f.contains('|'))
            return std::nullopt;
    }
    return blobName.toByteArray() + '|' + blobId.toByteArray() + '|' + name.toByteArray();
}

QByteArray blobNameOfFile(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    // Four characters are dropped whatever they are: "hat.blb" gives "hat". The lower bound of 0
    // turns a name shorter than four characters into an empty one, which blobOfferPayload then
    // refuses.
    return text::toWire(file.left(std::max<qsizetype>(0, file.size() - 4)));
}

std::optional<QByteArray> spoofPayload(QByteArrayView name, QByteArrayView text)
{
    if (text.isEmpty() || name.isEmpty())
        return std::nullopt;
    return '|' + name.toByteArray() + '|' + text.toByteArray();
}

bool addToBuddies(BuddyRows &rows, QByteArrayView name, QByteArrayView ident3, ChatLog &chat)
{
    const int n = rows.rowCount();
    // An empty identifier would equal that of an unused row and be reported as a name update, so
    // it skips this search. The search covers the whole grid before a free row is taken; otherwise
    // a free row above the existing one would lead to a duplicate.
    if (!ident3.isEmpty()) {
        for (int r = 0; r < n; ++r) {
            if (rows.id(r) == ident3) {
                rows.setRow(r, name.toByteArray(), ident3.toByteArray());
                chat.addChatLine("User ID already found in Buddies List, Name Updated.");
                return true;
            }
        }
    }
    for (int r = 0; r < n; ++r) {
        // A row is free when its identifier is empty; a name standing there alone is overwritten.
        if (rows.id(r).isEmpty()) {
            rows.setRow(r, name.toByteArray(), ident3.toByteArray());
            chat.addChatLine(name.toByteArray() + " added to Buddies List.");
            return true;
        }
    }
    // A full grid writes no chat line, so the return value is the caller's only sign of it.
    return false;
}

// The animation is set to a single first frame along with clearing the prop planes, so it does not
// go on stepping through frames whose props are gone.
void showNaked(connection::RoomUserRec &u)
{
    u.av.currentFrame = 1;
    u.av.frameCount = 1;
    u.animFrame = 1;
    u.animTick = 0;
    u.clearPropPlanes();
}

void clearTalkBalloons(connection::RoomUserRec &u)
{
    for (auto &b : u.balloons)
        b.clear();
    // Kinds, count and timer are reset with the texts so that they still describe the same, now
    // empty, queue.
    u.balloonKinds.fill(0);
    u.balloonCount = 0;
    u.balloonTimer = 0;
}

} // namespace qo::room
