// SPDX-License-Identifier: GPL-3.0-or-later
// The user menu's commands, headless: the 26 moderation rows, the "[DOFUNCTION]" user tools, the
// local ignore / shun / prop-gag lists, the whisper list and the small offers and toggles. The
// menu widget only binds a target and calls these. Main thread only.
//
// A menu binds to the user it opened on (slot, name and identifiers); every item first resolves
// that binding again, since the user may have left or the slot been reused while the menu was open.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <string_view>

namespace qo::connection {
struct ClientContext;
}

namespace qo::room {

// One moderation item: sends tag + " " + name, then writes chat + name (or, for Remove Sprites,
// chat + name + chatAfter) whether or not the send worked.
struct ModerationRow {
    std::string_view caption;
    std::string_view tag;
    std::string_view chat;
    std::string_view chatAfter = {};
};

inline constexpr std::array kModerationRows = std::to_array<ModerationRow>({
    {"Kill (Ban)", "[KILL      ]", "You have killed "},
    {"Kick (Disconnect)", "[KICK      ]", "You have kicked "},
    {"Jail", "[TIME OUT  ]", "You have jailed "},
    {"Un Jail", "[UNTIME OUT]", "You have un jailed "},
    {"Isolate", "[ISOLATE   ]", "You have isolated "},
    {"Un Isolate", "[UNISOLATE ]", "You have un isolated "},
    {"Pin", "[PIN       ]", "You have pinned "},
    {"Un Pin", "[UNPIN     ]", "You have unpinned "},
    {"Gag", "[GAG       ]", "You have gagged "},
    {"Un Gag", "[UNGAG     ]", "You have ungagged "},
    {"AV Gag", "[PROPGAG   ]", "You have AV gagged "},
    {"Un AV Gag", "[UNPROPGAG ]", "You have un AV gagged "},
    {"Name Gag", "[NAMEGAG   ]", "You have name gagged "},
    {"Un Name Gag", "[UNNAMEGAG ]", "You have un name gagged "},
    {"Sounds Gag", "[SOUNDGAG  ]", "You have sounds gagged "},
    {"Un Sounds Gag", "[UNSOUNDGAG]", "You have un sound gagged "},
    {"Whisper Gag", "[WHISPERGAG]", "You have whisper gagged "},
    {"Un Whisper Gag", "[UNWHISPERG]", "You have un whisper gagged "},
    {"Room Gag", "[ROOMGAG   ]", "You have room gagged "},
    {"Un Room Gag", "[UNROOMGAG ]", "You have un room gagged "},
    {"Users Gag", "[USERSGAG  ]", "You have users gagged "},
    {"Un Users Gag", "[UNUSERSGAG]", "You have un users gagged "},
    {"Script Gag", "[SCRIPTGAG ]", "You have script gagged "},
    {"Un Script Gag", "[UNSCRIPTGA]", "You have un script gagged "},
    {"Dewhisper", "[WHISPEROFF]", "You have Dewhispered "},
    {"Remove Sprites", "[BLOBS OFF ]", "You have removed ", "'s sprites."},
});

// The row of `caption`, or nothing.
const ModerationRow *moderationRow(std::string_view caption);

// The user a menu opened on.
struct MenuTarget {
    int slot = -1;
    QByteArray name, userId, ident2, ident3;
};

// Binds to the user in `slot`; nothing for an empty or out-of-range slot or a nameless user.
std::optional<MenuTarget> bindTarget(const connection::RoomUsers &users, int slot);

// The target's slot now: the bound slot when it still holds the same user, else nothing (the
// caller writes kTargetGoneLine).
std::optional<int> resolveTarget(const connection::RoomUsers &users, const MenuTarget &target);
inline constexpr char kTargetGoneLine[] = "That user is no longer in the room.";

// --- sends ---

// The confirmation of a moderation row for `name`.
QByteArray moderationChatText(const ModerationRow &row, QByteArrayView name);
// Sends the moderation row for `name` and writes its confirmation. An empty name sends nothing.
void sendModeration(const ModerationRow &row, QByteArrayView name, LineSender &sender, ChatLog &chat);

// "[DOFUNCTION]" payload: length character of name + name + inner tag + inner payload; nothing
// for an empty name or one longer than a length character can code.
std::optional<QByteArray> doFunctionPayload(QByteArrayView name, QByteArrayView innerTag, QByteArrayView innerPayload);

// The x,y payload of "[MOVESELFTO]" from a typed answer "x,y" (leading digits on each side, none
// gives 0), offset by (dx, dy) and clamped to -25..690, -25..490; nothing without a ",".
std::optional<QByteArray> moveSelfToPayload(QByteArrayView answer, int dx = 0, int dy = 0);

// The "[CONNECT TO]" address: "qoc://" put in front unless the answer already starts with it in
// any case; nothing for an empty answer.
std::optional<QByteArray> connectToAddress(QByteArrayView answer);

// The Z of Move Over (+1 while below 255) and Move Under (-1 while above 0), and of Z+ / Z-.
int zAbove(int z);
int zBelow(int z);

// The toggle lines of my AV menu: flag set sends the OFF line.
QByteArrayView flipTag(bool flipped);
QByteArrayView smallTag(bool small);
QByteArrayView upsideTag(bool upsideDown);
// Flip AV (the menu item, Alt+Left, Alt+Right): the toggle line of my flag; my flag changes only
// when the server echoes it.
void sendFlipToggle(connection::ClientContext &ctx);

// "[NAMECHANGE]" payload: NameY + "," + new name; nothing for an empty name.
std::optional<QByteArray> nameChangePayload(int nameY, QByteArrayView newName);

// --- local lists ---

// Ignore and Prop Gag: appends the target's identifiers; a full list refuses it with a chat line.
void addToIdentityList(connection::IdentityList &list, const connection::RoomUserRec &target,
                       QByteArrayView okText, ChatLog &chat);
// Shun: as above with the Shun texts.
void shun(connection::IdentityList &list, connection::RoomUserRec &target, ChatLog &chat);

enum class ListFlag { Ignored, Shunned, PropGagged };
// Stop Ignoring / Stop Shunning / Unprop Gag: every entry that matches one of the target's
// identifiers (exact) is removed, with one chat line each, and the target's flag is cleared.
int removeFromIdentityList(connection::IdentityList &list, connection::RoomUserRec &target, ListFlag flag,
                           QByteArrayView text, ChatLog &chat);

// Add to whisper list: a name already listed is skipped; a full list refuses with a chat line.
// True when the name was added.
bool addWhisper(connection::WhisperList &list, QByteArrayView name, ChatLog &chat);
// Removes the first entry equal to `name`; true when one was removed.
bool removeWhisper(connection::WhisperList &list, QByteArrayView name, ChatLog &chat);
// The whisper toggle of a click: removes the name when listed, else adds it.
void toggleWhisper(connection::WhisperList &list, QByteArrayView name, ChatLog &chat);

inline constexpr char kWhisperStatusText[] = "To stop whispering click here.";

// --- offers and local views ---

// "[BLBOFFERED]" payload: blob name + "|" + blob ID + "|" + name. Nothing when a field is empty
// or holds "|", which would shift the fields at the receiver.
std::optional<QByteArray> blobOfferPayload(QByteArrayView blobName, QByteArrayView blobId, QByteArrayView name);
// The blob name of a chosen file: its file name without the last four characters (".blb").
QByteArray blobNameOfFile(const QString &path);

// "[ROOMSPEACH]" payload of Spoof: "|" + name + "|" + text; nothing for an empty text.
std::optional<QByteArray> spoofPayload(QByteArrayView name, QByteArrayView text);

// The settings window's buddies grid: a fixed number of rows, column 0 the name, column 1 the
// user identifier.
class BuddyRows {
public:
    virtual ~BuddyRows() = default;
    virtual int rowCount() const = 0;
    virtual QByteArray name(int row) const = 0;
    virtual QByteArray id(int row) const = 0;
    virtual void setRow(int row, const QByteArray &name, const QByteArray &id) = 0;
};
// Add To Buddies: the row with the target's Ident3 gets the new name, else the first empty row
// takes name and Ident3; a grid without either is left unchanged. True when a row changed.
bool addToBuddies(BuddyRows &rows, QByteArrayView name, QByteArrayView ident3, ChatLog &chat);

// Naked (user menu): the user drawn without props until its next AV change; nothing is sent.
void showNaked(connection::RoomUserRec &u);
// Clear Talk Balloons: the queued balloons dropped.
void clearTalkBalloons(connection::RoomUserRec &u);

} // namespace qo::room
