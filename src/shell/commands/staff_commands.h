// SPDX-License-Identifier: GPL-3.0-or-later
// The staff family: room authoring (delete, reorder, look up rooms), the staff badge, server
// administration and moderation of users by name. Rights are only what the client's windows show
// (the moderation menu enabled, the author and admin icons shown, empowered); the server decides.
// Administration needs moderation rights. Server control and moderation without the right say
// kNotAuthorizedLine; every other row stays silent.
//
// Rows in the order tested (authoring, administration, server control, moderation). A moderated
// name starts at the keyword's length + 3, so 'GAGbob gags "ob"; an empty name does nothing.
#pragma once

#include "scripting/text_commands.h"

#include <QByteArray>

#include <array>
#include <string_view>

namespace qo::shell {

struct CommandContext;

// The rights as the windows show them, and the badge changer.
class StaffRights {
public:
    virtual ~StaffRights() = default;
    virtual bool moderation() const = 0;    // the moderation menu (Moderation1) is enabled
    virtual bool authoring() const = 0;     // the log window's AuthorIcon is shown
    virtual bool administrator() const = 0; // the log window's AdminIcon is shown
    virtual bool empowered() const = 0;
    virtual void setMyBadge(int badge) = 0;
    // The enciphered staff text of now (challenge, badge, the sign-on dialog's name and password);
    // it goes only into the line, never into a log.
    virtual QByteArray staffText() const = 0;
};

inline constexpr char kNotAuthorizedLine[] = "You are not authorized to use that command.";

struct ModerateRow {
    std::string_view keyword;
    std::string_view tag;  // 12 characters; the line is tag + " " + name
    std::string_view chat; // followed by the name
};

// JAIL is not sent here: the main tick sends its "[TIME OUT  ] " + name.
inline constexpr auto kModerateRows = std::to_array<ModerateRow>({
    {"KICK", "[KICK      ]", "You have kicked "},
    {"KILL", "[KILL      ]", "You have killed "},
    {"UNKILL", "[UNKILL    ]", "You have un killed "},
    {"JAIL", "[TIME OUT  ]", "You have jailed "},
    {"UNJAIL", "[UNTIME OUT]", "You have un jailed "},
    {"PIN", "[PIN       ]", "You have pinned "},
    {"UNPIN", "[UNPIN     ]", "You have unpinned "},
    {"GAG", "[GAG       ]", "You have gagged "},
    {"UNGAG", "[UNGAG     ]", "You have ungagged "},
    {"AVGAG", "[PROPGAG   ]", "You have AV gagged "},
    {"UNAVGAG", "[UNPROPGAG ]", "You have un AV gagged "},
    {"NAMEGAG", "[NAMEGAG   ]", "You have name gagged "},
    {"UNNAMEGAG", "[UNNAMEGAG ]", "You have un name gagged "},
    {"ROOMGAG", "[ROOMGAG   ]", "You have room gagged "},
    {"UNROOMGAG", "[UNROOMGAG ]", "You have un room gagged "},
    {"ISOLATE", "[ISOLATE   ]", "You have isolated "},
    {"UNISOLATE", "[UNISOLATE ]", "You have un isolated "},
    {"SOUNDGAG", "[SOUNDGAG  ]", "You have sound gagged "},
    {"UNSOUNDGAG", "[UNSOUNDGAG]", "You have un sound gagged "},
    {"USERSGAG", "[USERSGAG  ]", "You have users gagged "},
    {"UNUSERSGAG", "[UNUSERSGAG]", "You have un users gagged "},
    {"SCRIPTGAG", "[SCRIPTGAG ]", "You have script gagged "},
    {"UNSCRIPTGAG", "[UNSCRIPTGA]", "You have un script gagged "},
    {"WHISPERGAG", "[WHISPERGAG]", "You have whisper gagged "},
    {"UNWHISPERGAG", "[UNWHISPERG]", "You have un whisper gagged "},
});

class StaffCommands : public scripting::CommandFamily {
public:
    StaffCommands(CommandContext &ctx, StaffRights &rights) : m_ctx(ctx), m_rights(rights) {}

    void run(QByteArray &line) override;

private:
    void authoring(const QByteArray &line);
    void administration(const QByteArray &line);
    void serverControl(const QByteArray &line);
    void moderate(const QByteArray &line, const ModerateRow &row);
    // Asks `question`; true on Yes while the connection and the room are still the ones asked in.
    bool confirmed(const QString &question);
    void send(QByteArrayView tag, QByteArrayView payload);
    void chat(const QByteArray &text);

    CommandContext &m_ctx;
    StaffRights &m_rights;
};

} // namespace qo::shell
