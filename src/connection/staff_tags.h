// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the staff tags: the challenge's follow-ups, the powers answers that switch staff
// controls on, the 26 notices a moderated user receives, the server settings lines that fill the
// administration model and the usage answers. On the client, rights are only the state of the
// controls; the server checks every staff line.
#pragma once

#include "connection/line_dispatcher.h"
#include "connection/room_view.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <string_view>

namespace qo::connection {

// The staff controls of the main, user list and log windows, as named actions. They are only
// ever switched on here; a new connection switches them off (the main tick).
enum class StaffControl {
    ModerationMenus,  // the user menu's and the user list's Moderation1
    ToolBandB,        // enabled and shown
    AdminIcon,        // shown
    AuthorIcon,       // shown
    RoomMoveToolBand, // enabled and shown
};

struct StaffState {
    bool empowered = false;
    int myBadge = 0;
    bool iAmPinned = false;
};

// SystemAdminForm's settings controls, headless: the window binds to this model.
struct RoleSetting {
    QByteArray secLevel, handle;
};
enum class Role { Owner, Administrator, Author, Moderator, Host, Member };
struct ServerSettingsModel {
    bool srPrivateServerCheckBox = false;
    QByteArray chatNameEdit;
    bool logDirUpdates = false;
    QByteArray dirServerEdit1, dirServerEdit2, dirServerEdit3;
    bool adultServer = false;
    QByteArray picUrlEdit;
    bool autoDetectIpCheckBox = false;
    QByteArray descUrlEdit;
    QByteArray sDomainEdit, sPortEdit, sMediaPortEdit;
    bool srArrivalPageCheckBox = false;
    bool exitPages = false;
    QByteArray srPinProp, srBaseUrl;
    bool actAsADirServer = false;
    std::array<RoleSetting, 6> roles; // by Role
};

enum class NoticeEffect { None, Kicked, Killed, Pinned, Unpinned, Redraw };
struct NoticeRow {
    std::string_view tag, text;
    NoticeEffect effect = NoticeEffect::None;
};
inline constexpr std::array kNoticeRows = std::to_array<NoticeRow>({
    {"[KICKED YOU]", "You have been kicked.", NoticeEffect::Kicked},
    {"[KILLED YOU]", "You have been killed.", NoticeEffect::Killed},
    {"[PINNED YOU]", "You have been pinned.", NoticeEffect::Pinned},
    {"[UN PINNED ]", "You are no longer pinned.", NoticeEffect::Unpinned},
    {"[GAGGED YOU]", "You have been gagged."},
    {"[UN GAGGED ]", "You are no longer gagged."},
    {"[NAMEGAGGED]", "You have been Name Gagged."},
    {"[NGAGGEDOFF]", "You are no longer Name Gagged."},
    {"[WGAGGEDYOU]", "You have been Whisper Gagged."},
    {"[WGAGGEDOFF]", "You are no longer Whisper Gagged."},
    {"[AGAGGEDYOU]", "You have been Anim Gagged."},
    {"[AGAGGEDOFF]", "You are no longer Anim Gagged."},
    {"[PGAGGEDYOU]", "You have been Prop Gagged."},
    {"[PGAGGEDOFF]", "You are no longer Prop Gagged."},
    {"[SHUNNEDYOU]", "You have been Isolated."},
    {"[SHUNNEDOFF]", "You are no longer Isolated."},
    {"[UGAGGEDYOU]", "You have been Users Gagged."},
    {"[UGAGGEDOFF]", "You are no longer Users Gagged."},
    {"[RGAGGEDYOU]", "You have been Rooms Gagged."},
    {"[RGAGGEDOFF]", "You are no longer Rooms Gagged."},
    {"[SGAGGEDYOU]", "You have been Script Gagged."},
    {"[SGAGGEDOFF]", "You are no longer Script Gagged."},
    {"[MGAGGEDYOU]", "You have been Sound Gagged."},
    {"[MGAGGEDOFF]", "You are no longer Sound Gagged."},
    {"[JAILED    ]", "You have been Jailed.", NoticeEffect::Redraw},
    {"[UNJAILED  ]", "You have been Un-Jailed.", NoticeEffect::Redraw},
});

struct UsageRow {
    std::string_view tag, text;
};
inline constexpr std::array kUsageRows = std::to_array<UsageRow>({
    {"[QODIRUSAGE]", "Qo Dir usage: "},
    {"[CACHEUSAGE]", "Scache usage: "},
    {"[MEDIAUSAGE]", "Smedia usage: "},
    {"[SLOGSUSAGE]", "Slogs usage: "},
    {"[PROPSUSAGE]", "Sprops usage: "},
    {"[TOTALUSAGE]", "Total usage: "},
});

// What the staff tags ask of the windows around them. The client's composition root implements
// it. Main thread only.
class StaffWindows {
public:
    virtual ~StaffWindows() = default;
    // A powers answer: `control` enabled and shown.
    virtual void enableStaffControl(StaffControl control) = 0;
    // The connect window's disconnect. It is called from inside the line's handling, so it must
    // close the link without waiting on the reader thread, which waits on this very call.
    virtual void signOff() = 0;
    // The server settings model was written: the administration window reads it again.
    virtual void serverSettingsChanged() = 0;
};

struct ClientContext;

class StaffTags {
public:
    StaffTags(ClientContext &ctx, StaffState &staff, ServerSettingsModel &settings, RoomView &view,
              StaffWindows &windows);

    void install(LineDispatcher &dispatcher);

    // The handlers, for tests.
    void empowered(LineContext &ctx);
    void notEmpowered(LineContext &ctx);
    void repowered(LineContext &ctx);
    void notice(const NoticeRow &row);
    void setting(LineContext &ctx);

    // "Me" is a slot >= 0 that is my slot index and holds my name.
    bool senderIsMe(const LineContext &ctx) const;

private:
    void chat(QByteArrayView text);

    ClientContext &m_ctx;
    StaffState &m_staff;
    ServerSettingsModel &m_settings;
    RoomView &m_view;
    StaffWindows &m_windows;
};

// "[" + a + "]" + b: a and b; nothing without "[" and a later "]".
std::optional<std::pair<QByteArray, QByteArray>> bracketPair(QByteArrayView payload);

} // namespace qo::connection
