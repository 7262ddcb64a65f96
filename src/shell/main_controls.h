// SPDX-License-Identifier: GPL-3.0-or-later
// The rules behind the main window's small controls, without widgets: the tool band's click zones
// and hints, the room AV strip, the staff rename line. The window turns clicks into these calls.
#pragma once

#include "common/settings_defaults.h"
#include "connection/room_record.h"
#include "connection/room_reset.h"
#include "connection/room_users.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace qo::shell {

inline constexpr char kNoLongerWhispering[] = "You are no longer whispering.";
inline constexpr char kChangeNamePrompt[] = "Set Name To:";
inline constexpr char kAvSavedToPropSet[] = "AV Saved To Prop Set.";
inline constexpr char kGoingToTutorials[] = "** Going to the Qo tutorials web page.";
inline constexpr char kTtsOn[] = "** Turning TTS On.";
inline constexpr char kTtsOff[] = "** Turning TTS Off.";
inline constexpr char kListSoundsError[] = "Error requesting sounds list.";
inline constexpr char kListMidisError[] = "Error requesting midis list.";

// The deployment's web site (the default of the WebSite setting) and the pages the main window's
// links open; the installer is "setupqo.exe" at the site's root.
inline constexpr const char *kWebSite = defaults::kWebSite;
inline constexpr char kHomePage[] = "/index.html";
inline constexpr char kTutorialsPage[] = "/tutorials/";
inline constexpr char kTutorialsIndexPage[] = "/tutorials/index.html";
inline constexpr char kInstallerPage[] = "/setupqo.exe";
QByteArray webPage(const char *path);

// The About box: shown at left 10, hidden at -1800.
inline constexpr int kAboutBoxShownLeft = 10;
inline constexpr int kAboutBoxHiddenLeft = -1800;
int aboutBoxToggledLeft(int left);

// The AV selector's tops: the view button starts the slide up (the tick moves it to 578), the close
// button the slide down (the tick hides it at -200).
inline constexpr int kPropsPanelOpening = 698;
inline constexpr int kPropsPanelClosing = 590;
inline constexpr int kPropsPanelHidden = -200;

// ToolBand: 16-pixel zones from the left; every X past the fifth zone is the props window.
enum class ToolBandZone { Connect, Setup, LogToggle, UsersList, RoomsList, PropSets };
ToolBandZone toolBandZone(int x);

struct ToolBandHint {
    const char *languageKey; // caption-file key, "=" included
    const char *defaultText;
};
ToolBandHint toolBandHint(ToolBandZone zone);

// PropsImage: 56 x 56 cells, 16 across, two rows; the room AV number (1..32) under a point.
int roomAvStripIndex(int x, int y);
// One "[RMAVFRAME#]" + p + "," + prop ID line per non-empty prop ID of room AV `index`; none when
// the index is past the room's AV count or 32.
QList<QByteArray> roomAvFrameLines(const connection::RoomRec &room, int index);

// "Set " + name + "'s name to another name."
QByteArray changeNameCaption(QByteArrayView currentName);
// "[CHANGENAME]" + length code of the current name + the name + NameY + "," + the new name; none for
// an empty new name or a name too long to be coded.
std::optional<QByteArray> changeNameLine(QByteArrayView currentName, int nameY, QByteArrayView newName);

// "Prop Off": with more than one prop worn, the last one comes off (the caller announces the AV);
// with one, the AV goes naked instead of becoming an AV of no props.
enum class PropOffResult { OneFewer, GoNaked };
PropOffResult propOff(connection::AvRec &av);

// "W/O": the whisper list's first WhisperCount names emptied and the count 0.
void stopWhispering(connection::WhisperList &whispers);

} // namespace qo::shell
