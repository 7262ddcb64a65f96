// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of the window controls that server lines fill: the list tags' windows, grids and
// controls and the profile window's texts, each under its object name, and the window actions the
// list tags trigger. The enums ListWindow, ListGrid, ListControl and ListAction are generated from
// it, so a target that is not in the list does not compile; the object names stay exact because
// scripts, the caption file and stored files see them.
//
//   WINDOW(name)  a top-level window: shown and captioned
//   GRID(name)    a grid of rows of cells
//   CONTROL(name) an edit, label, button, panel or memo
//   ACTION(identifier, what)  an action of a window, called as the user would trigger it; `what`
//                 names it in debug lines
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// clang-format off
#define QO_LIST_TARGETS(WINDOW, GRID, CONTROL, ACTION) \
    /* the room and user lists */ \
    WINDOW(RoomListForm) GRID(RoomList) GRID(RoomSearchList) CONTROL(RoomListFind) \
    WINDOW(UserListForm) GRID(UserList) \
    ACTION(FilterRoomList, "the room list's find box") \
    /* the sounds window's WAV and MIDI lists */ \
    WINDOW(SoundsForm) GRID(SoundsList) GRID(MidisList) CONTROL(SoundsListFind) CONTROL(MidisListFind) \
    CONTROL(WavsPanel) CONTROL(MidisPanel) CONTROL(Mp3sPanel) \
    ACTION(FilterSoundsList, "the sounds list's find box") \
    ACTION(FilterMidisList, "the MIDI list's find box") \
    ACTION(ShowMidisPanel, "the sounds window's MIDI button") \
    /* tours */ \
    WINDOW(ToursForm) GRID(ToursListGrid) GRID(TourRoomsGrid) CONTROL(TourToolBand) \
    /* the administration window: staff, moderated users, server logs, media files */ \
    GRID(SUUsersEditGrid) CONTROL(SUName) CONTROL(SUSecLevel) CONTROL(SUPassword) CONTROL(SUNotes) \
    CONTROL(SRRefreshSpeedButton) CONTROL(SRFirstUserSpeedButton) CONTROL(SRPriorUserSpeedButton) \
    CONTROL(SRNextUserSpeedButton) CONTROL(SRLastUserSpeedButton) CONTROL(SRNewUserSpeedButton) \
    CONTROL(SRDeleteUserSpeedButton) CONTROL(SRSaveSpeedButton) \
    CONTROL(SRMURefreshSpeedButton) ACTION(ReloadModeratedUsers, "the moderated users' list") \
    CONTROL(ServerLog) CONTROL(ServrLog) CONTROL(DirLog) CONTROL(SaveLog) CONTROL(ErrorLog) \
    GRID(LogFilesGrid) CONTROL(LogLabel3) GRID(MediaFilesGrid) CONTROL(MediaLabel3) \
    /* the profile window */ \
    WINDOW(UserProfileForm) CONTROL(ProfileName) CONTROL(ProfileEmail) CONTROL(ProfileURL) \
    CONTROL(ProfileAbout1) CONTROL(ProfileAbout2) CONTROL(ProfileAbout3) CONTROL(ProfileAbout4) \
    CONTROL(ProfileAbout5)
// clang-format on

#define QO_LIST_SKIP(...)
#define QO_LIST_ENUM(name, ...) name,
#define QO_LIST_NAME(name, ...) std::string_view(#name),
#define QO_LIST_WHAT(name, what) std::string_view(what),

namespace qo::connection {

enum class ListWindow : std::uint8_t { QO_LIST_TARGETS(QO_LIST_ENUM, QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_SKIP) };
enum class ListGrid : std::uint8_t { QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_ENUM, QO_LIST_SKIP, QO_LIST_SKIP) };
enum class ListControl : std::uint8_t { QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_ENUM, QO_LIST_SKIP) };
enum class ListAction : std::uint8_t { QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_ENUM) };

inline constexpr auto kListWindowNames =
    std::to_array<std::string_view>({QO_LIST_TARGETS(QO_LIST_NAME, QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_SKIP)});
inline constexpr auto kListGridNames =
    std::to_array<std::string_view>({QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_NAME, QO_LIST_SKIP, QO_LIST_SKIP)});
inline constexpr auto kListControlNames =
    std::to_array<std::string_view>({QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_NAME, QO_LIST_SKIP)});
inline constexpr auto kListActionNames =
    std::to_array<std::string_view>({QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_NAME)});
inline constexpr auto kListActionTexts =
    std::to_array<std::string_view>({QO_LIST_TARGETS(QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_SKIP, QO_LIST_WHAT)});

inline constexpr std::size_t kListWindowCount = kListWindowNames.size();
inline constexpr std::size_t kListGridCount = kListGridNames.size();
inline constexpr std::size_t kListControlCount = kListControlNames.size();
inline constexpr std::size_t kListActionCount = kListActionNames.size();

// The object name of a target; the identifier of an action.
constexpr std::string_view objectName(ListWindow w) { return kListWindowNames[static_cast<std::size_t>(w)]; }
constexpr std::string_view objectName(ListGrid g) { return kListGridNames[static_cast<std::size_t>(g)]; }
constexpr std::string_view objectName(ListControl c) { return kListControlNames[static_cast<std::size_t>(c)]; }
constexpr std::string_view actionName(ListAction a) { return kListActionNames[static_cast<std::size_t>(a)]; }
// What an action is, for debug lines.
constexpr std::string_view actionText(ListAction a) { return kListActionTexts[static_cast<std::size_t>(a)]; }

} // namespace qo::connection

#undef QO_LIST_SKIP
#undef QO_LIST_ENUM
#undef QO_LIST_NAME
#undef QO_LIST_WHAT
