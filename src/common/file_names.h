// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed names of the folders and files inside AppDir: one spelling each, the one they are created with.
#pragma once

namespace qo::names {

// Folders
inline constexpr char kCacheDir[] = "Cache";
inline constexpr char kMediaDir[] = "Media";
inline constexpr char kScriptsDir[] = "Scripts";
inline constexpr char kBlobsDir[] = "blobs";
inline constexpr char kDownloadsDir[] = "Downloads";
inline constexpr char kAvDefsDir[] = "avdefs";
inline constexpr char kSoundsDir[] = "Sounds";
inline constexpr char kPropsDir[] = "Props";

// Settings, favourites and captions
inline constexpr char kSettingsFile[] = "Qo.ini";
inline constexpr char kFavouritesFile[] = "Qochat.cfg";
inline constexpr char kFavouritesTemplate[] = "Kel.cfg";
inline constexpr char kCaptionFile[] = "language.txt";
inline constexpr char kSkinFile[] = "Qodefault.skn";

// Built-in AV and readme
inline constexpr char kDefaultAvProp[] = "defaultAV.prp";
inline constexpr char kReadmeFile[] = "QoReadme.txt";

// Prop sets, AV macros and the password store
inline constexpr char kDefaultPropSetFile[] = "Default Prop Set.vps";
inline constexpr char kDefaultAvMacroFile[] = "Default Prop Set.mav";
inline constexpr char kSecretsFile[] = "QoSecrets.dat";

// Start-up switches
inline constexpr char kForceXpFile[] = "forceXP.txt";

// The program and its two other start names: the client, the uninstaller's relay and the
// installer (the relay's copy, and the package's menu command).
inline constexpr char kProgramFile[] = "Qo";
inline constexpr char kRelayFile[] = "removeqo";
inline constexpr char kSetupFile[] = "setupqo";

// What the installer writes besides the prop files
inline constexpr char kRoomPictureFile[] = "DefaultRoom.jpg";
inline constexpr char kConversionResultsFile[] = "Qo-Conversion Results - Do Not Delete.txt";
inline constexpr char kTriviaSetFile[] = "Default Trivia.set";

// Logs
inline constexpr char kAppStartUpLog[] = "QoAppStartUpLog.txt";
inline constexpr char kStartUpLog[] = "QoStartUpLog.txt";
inline constexpr char kShutDownLog[] = "QoShutDownLog.txt";

// Tool-window files
inline constexpr char kBuddiesFile[] = "QoBuddies.dat";
inline constexpr char kFriendsFile[] = "friends.dat";
inline constexpr char kProfileFile[] = "profile.dat";
inline constexpr char kTtsAliasesFile[] = "TTSAliases.txt";
inline constexpr char kMp3DirsFile[] = "MP3Dirs.txt";
inline constexpr char kRadioListFile[] = "radiolist.txt";
inline constexpr char kModUsersFile[] = "modusers.dat";
inline constexpr char kWordsFile[] = "words.dat";

} // namespace qo::names
