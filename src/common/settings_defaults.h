// SPDX-License-Identifier: GPL-3.0-or-later
// Default addresses and names that the settings start with, and the older defaults the settings
// reader brings up to date. Operators of a deployment change them here.
#pragma once

namespace qo::defaults {

inline constexpr char kDirServer1[] = "http://directory.qochat.example/slist.asp";
inline constexpr char kDirServer2[] = "http://directory2.qochat.example/slist.asp";
inline constexpr char kDirServer3[] = "http://directory3.qochat.example/slist.asp";
inline constexpr char kDirDefaultPicture[] = "http://directory.qochat.example/images/default.jpg";
inline constexpr char kDirDefaultDescription[] = "http://directory.qochat.example/desc/default.txt";
inline constexpr char kUpdateServer[] = "http://update.qochat.example/";
inline constexpr char kBuddyServer1[] = "http://buddies.qochat.example/";
inline constexpr char kBuddyServer2[] = "http://buddies2.qochat.example/";

// Older directory addresses: DirServerEdit holding either, or DirServerEdit2/3 holding the more
// recent one, is set to kDirServer1.
inline constexpr char kOldDirServerA[] = "http://dir.qochat.example/list.asp";
inline constexpr char kOldDirServerB[] = "http://dir.qochat.example/slist.asp"; // the more recent

inline constexpr char kStartupServer[] = "Zi Dirivazuvi";
inline constexpr char kOldStartupServer[] = "Zi Dirivazuvi Central";

inline constexpr char kBuddyHandle[] = "Change to Prevent spoofing.";

// The deployment's web site, its name and the pages the text commands and links open; the
// installer is "setupqo.exe" at the site's root.
inline constexpr char kWebSite[] = "http://www.qochat.example";
inline constexpr char kWebSiteName[] = "Qo";
inline constexpr char kWikiPage[] = "http://www.qochat.example/wiki/";
inline constexpr char kBarnPage[] = "http://www.qochat.example/barn/";
inline constexpr char kHomePage[] = "http://www.qochat.example/index.html";
inline constexpr char kGroupPage[] = "http://www.qochat.example/group/";
inline constexpr char kMyGroupPage[] = "http://www.qochat.example/mygroup/";
inline constexpr char kProfilePage[] = "http://www.qochat.example/profile/";
inline constexpr char kHostsPage[] = "http://www.qochat.example/hosts/";
inline constexpr char kToolsPage[] = "http://www.qochat.example/tools/";
inline constexpr char kTutorialsPage[] = "http://www.qochat.example/tutorials/";
inline constexpr char kAvTutorialsPage[] = "http://www.qochat.example/tutorials/avs/";
inline constexpr char kScriptTutorialsPage[] = "http://www.qochat.example/tutorials/scripts/";
inline constexpr char kInstallerAddress[] = "http://www.qochat.example/setupqo.exe";
inline constexpr char kWebSpotPicture[] = "http://www.qochat.example/images/webspot.jpg";

} // namespace qo::defaults
