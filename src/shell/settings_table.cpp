// SPDX-License-Identifier: GPL-3.0-or-later
// Every setting with its kind, default and range: the settings window's controls (by page) and the
// values other windows keep in the settings file.
#include "shell/settings_defaults.h"
#include "shell/settings_store.h"

#include <array>

namespace qo::shell {

namespace {

using K = SettingKind;
namespace d = defaults;

// Builds, at compile time, the fixed list of settings with their defaults, from which
// SettingsStore makes its live values. Small builder functions, one per kind, fill the fields a
// kind does not use, so a row states only what matters for it. The rows go into one constant
// array, and settingTable hands out a view of it. The store copies the defaults but keeps a
// pointer to each row, which it uses later for the kind, the slider range, the name in its signals
// and the way back to the default.
constexpr SettingDef check(const char *name, bool on, const char *caption, const char *page, bool hidden = false)
{
    // The values are matched to the fields of SettingDef by position, so a field added or moved
    // there must be followed in each builder. The box state travels as a number: true becomes 1,
    // and the store turns any number other than 0 into on. Later changes through setChecked touch
    // only that on state, not the number, so a box has to be read with checked(); number() would
    // go on giving the default.
    return SettingDef{name, K::Check, on ? 1 : 0, "", 0, 0, caption, page, hidden};
}
constexpr SettingDef edit(const char *name, const char *text, const char *page, bool hidden = false)
{
    // The number is fixed at 0 because an edit keeps its content as text, figures included.
    // CacheDays, for example, starts as the text "15", and number("CacheDays") gives 0, so a
    // reader has to convert the text itself. The text must not be left out by passing null:
    // resetToDefaults compares the live text with this pointer.
    return SettingDef{name, K::Edit, 0, text, 0, 0, "", page, hidden};
}
constexpr SettingDef label(const char *name, const char *text, const char *page, bool hidden = false)
{
    // A label is stored just like an edit and differs only in its kind. TimerInterval "100",
    // AnimMultiplier "1" and TalkInterval "50" start at the same figures as the sliders GaugeBar1,
    // GaugeBar4 and GaugeBar3; no code ties these rows together, so a new default has to be
    // entered in both to keep them equal.
    return SettingDef{name, K::Label, 0, text, 0, 0, "", page, hidden};
}
// The order is start position, minimum, maximum. All three are plain ints, so the compiler does
// not notice when two are swapped.
constexpr SettingDef slider(const char *name, int pos, int min, int max, const char *page)
{
    // The range takes effect in SettingsStore::setNumber: with 100 to 750, a value of 40 is stored
    // as 100 and 900 as 750. The start position is not clamped, neither when the store is built
    // nor on a reset, so it must lie inside the range as written. The minimum must not exceed the
    // maximum, because std::clamp has no defined result then.
    return SettingDef{name, K::Slider, pos, "", min, max, "", page, false};
}
constexpr SettingDef number(const char *name, int value)
{
    // Minimum and maximum of 0 do not limit anything here, since the store clamps sliders only;
    // that is why a value such as -40 for a hidden caption button or 0xFFFFFF for a colour is kept
    // as given. The empty page and the hidden flag mark the row as one without a control on the
    // settings window.
    return SettingDef{name, K::Number, value, "", 0, 0, "", "", true};
}

// Each name may appear once. With a duplicate, the store would still create two values, but its
// hash would keep only the later position, so the earlier row could no longer be reached by name.
// Names are looked up at run time: after a rename here, code that still uses the old name compiles
// and then throws std::out_of_range. The array takes its size from the rows, so adding one needs
// no count to be changed. Row order is also the order in which resetToDefaults emits its signals.
constexpr std::array kTable = {
    // Window level
    check("RunInDebugMode", false, "Debug Mode", "Window"),
    label("HardwareID", "", "Window", true),
    label("Zstatus", "Z:", "Window"),
    label("XYStatus", "X,Y:", "Window"),
    // General
    label("StopWatch", "00:00:00", "General"),
    check("ShowSecondPropSet", false, "Show 2nd Prop Set", "General"),
    check("AllowAnimation", false, "Show Animated AVs", "General"),
    check("ShowUsersSendingAvs", true, "Show Who ULs Props", "General"),
    check("shownames", true, "Show Names", "General"),
    check("NTMode", true, "NT/2K/XP Mode", "General"),
    check("DialUpSpeed", false, "Dial Up Speed", "General"),
    check("TextBoxOnTop", false, "Text Box On Top", "General"),
    check("TimeStampLog", true, "Timestamp Log", "General"),
    check("CheckForUpdates", true, "Auto check for updates.", "General"),
    edit("CacheDays", "15", "General"),
    edit("PropChunkDelay", "100", "General"),
    check("EnableWebSpots", false, "Use Web Spots", "General"),
    check("AskBeforeClosing", false, "Ask Before Closing", "General"),
    edit("PropChunkDLDelay", "1500", "General"),
    check("DisplayTalkBallons", true, "Enable Talk Ballons", "General"),
    check("ShowUsersByeByeing", true, "Show Bye Byes", "General"),
    check("ShowWhispers", true, "Show Who I Whisper To", "General"),
    check("WhisperModeInTextBox", true, "Whispermode In Text Box", "General"),
    check("LargeBalloons", false, "Large Chat Balloons", "General"),
    check("LoadAVMacros", true, "Load AV Macros", "General"),
    check("ExternalLogWindow", false, "External Log", "General"),
    check("ShowTitleBarButtons", true, "Show Title Bar Buttons", "General"),
    check("AskAboutURLs", false, "Ask About Visiting Log URLs", "General"),
    check("VistaOffset", false, "Vista Mode (text box offset)", "General"),
    edit("VistaDeltaEdit", "20", "General"),
    check("DeletePropPngs", true, "Delete Prop UL Pngs", "General"),
    check("SuppressAnimation", false, "Room Anims Off", "General"),
    // Media
    label("TalkInterval", "50", "Media"),
    label("AnimMultiplier", "1", "Media"),
    label("TimerInterval", "100", "Media"),
    check("AutoSynch", true, "Set timing automatically.", "Media"),
    slider("GaugeBar1", 100, 100, 750, "Media"),
    slider("GaugeBar4", 1, 1, 5, "Media"),
    slider("GaugeBar3", 50, 10, 150, "Media"),
    check("TimerDebugMode", false, "Status Shows Times.", "Media"),
    check("MonitorWinamp", true, "Monitor Winamp", "Media"),
    check("AutoLoadMp3s", true, "Auto list MP3s", "Media"),
    check("PreservePlayingMP3s", false, "Preserve Playing MP3s", "Media"),
    check("LogSongInfo", false, "Log MP3 file information.", "Media"),
    check("PlayMP3S", true, "Enable MP3 playing.", "Media"),
    check("AlternateChimes", false, "Play Midi w/Wmp", "Media"),
    check("EnableChimesCheckBox", true, "Enter/Exit Chimes", "Media"),
    check("PlayMovies", true, "Play Vids", "Media"),
    check("PlayWavs", true, "Play Wavs", "Media"),
    check("AskDLWavs", true, "Ask", "Media"),
    check("DLWavs", false, "DL or", "Media"),
    check("DLMidis", false, "DL or", "Media"),
    check("DLMovies", false, "DL or", "Media"),
    check("AskDLMovies", true, "Ask", "Media"),
    check("AskDLMidis", true, "Ask", "Media"),
    check("PlayMidis", true, "Play Midis", "Media"),
    check("PlayBuddySounds", true, "Buddies List Chimes", "Media"),
    check("AskAutoListMP3s", false, "Ask", "Media"),
    edit("Edit1", "Chat Text Box", "Media"),
    edit("WidthEdit", "1024", "Media"),
    edit("HeightEdit", "768", "Media"),
    check("SetRes", false, "Set To:", "Media"),
    // Directory
    edit("DirServerEdit", d::kDirServer1, "Directory"),
    edit("DirServerEdit2", d::kDirServer2, "Directory"),
    edit("DirServerEdit3", d::kDirServer3, "Directory"),
    check("BlockLocalServers", true, "Ignore local servers", "Directory"),
    check("AutoLoadDirectory", true, "Load Directory @ startup.", "Directory"),
    check("AutoReconnect", true, "Auto Reconnect", "Directory"),
    check("ShrinkDirectoryWindow", false, "Shrink Directory Window", "Directory"),
    check("LoadDirectoryImages", true, "Load Directory Images.", "Directory"),
    check("LoadDirectoryDescriptions", true, "Load Directory Descriptions.", "Directory"),
    edit("BuddyServer1", d::kBuddyServer1, "Directory"),
    edit("BuddyServer2", d::kBuddyServer2, "Directory", true),
    check("UseBuddyServer1", true, "Use Buddy Server 1:", "Directory"),
    check("UseBuddyServer2", false, "Use Buddy Server 2:", "Directory", true),
    edit("UpdateServerEdit", d::kUpdateServer, "Directory"),
    // Privacy. ClientPassword is the masked edit; its stored form is the hash beside it.
    edit("ClientPassword", "", "Privacy"),
    check("LetMyBuddiesLocateMe", false, "Allow my buddies to locate me.", "Privacy", true),
    edit("BuddyNameEdit", "", "Privacy", true),
    edit("BuddyIdEdit", "", "Privacy", true),
    edit("BuddyHandleEdit", d::kBuddyHandle, "Privacy", true),
    // Tasks
    slider("TaskBar1", 1, 1, 13, "Tasks"),
    slider("TaskBar2", 2, 1, 13, "Tasks"),
    slider("TaskBar3", 5, 1, 13, "Tasks"),
    slider("TaskBar4", 4, 1, 13, "Tasks"),
    slider("TaskBar5", 3, 1, 13, "Tasks"),
    slider("TaskBar6", 7, 1, 13, "Tasks"),
    slider("TaskBar7", 9, 1, 13, "Tasks"),
    slider("TaskBar8", 10, 1, 13, "Tasks"),
    // Effects
    check("CheckBox1", false, "Reserved", "Effects", true),
    edit("KissPhrase", "Kiss!", "Effects"),
    edit("HugPhrase", "Hugs!", "Effects"),
    edit("KissMacro", "2", "Effects"),
    edit("HugMacro", "2", "Effects"),
    edit("ArrivalAVMacro", "1", "Effects"),
    edit("ByePhrase", "Goodbye Everyone!", "Effects"),
    edit("ByeMacro", "3", "Effects"),
    check("PopInEffect", true, "Use Pop In Effect ", "Effects"),
    // Text to speech
    check("EnableTextToSpeech", false, "Enable Text To Speech", "TTS"),
    slider("VoiceSpeed", 0, -10, 10, "TTS"),
    slider("VoiceVolume", 50, 0, 100, "TTS"),
    edit("TTSName", "", "TTS"),
    edit("TTSAlias", "", "TTS"),

    // Not on the settings window. The connect window's stored controls:
    check("AutoConnect", true, "Start in:", ""),
    edit("StartupServer", d::kStartupServer, ""),
    check("ShowServer1", true, "", ""),
    check("ShowServer2", true, "", ""),
    check("ShowServer3", false, "", ""),
    check("ListGeneral", true, "General", ""),
    check("ListAdult", true, "Adults Only", ""),
    check("ZeroUsers", true, "0 Users", ""),
    // Colour indexes of the chat input (1..8), TextBoxTextIndex / TextBoxBackIndex on the window.
    number("ChatFontColorIndex", 1),
    number("ChatColorIndex", 1),
    // Tops of the caption buttons: -1 (main window) and -2 (AV editor) shown, -40 hidden.
    number("MainCaptionButtonTop", -1),
    number("AVEditorCaptionButtonTop", -2),
    // The parental lock's stored form (marked salted hash), "" when the lock is off.
    SettingDef{"ClientPasswordHash", K::Edit, 0, "", 0, 0, "", "", true},
    // The password the lock was passed with in this run (memory only, never written).
    SettingDef{"ClientPasswordVerified", K::Edit, 0, "", 0, 0, "", "", true},
    // The log window's rich edit: font name, colours (TColor 00BBGGRR) and size in points.
    SettingDef{"LogRichEdit.FontName", K::Edit, 0, "Arial", 0, 0, "", "", true},
    number("LogRichEdit.FontColor", 0x000000),
    number("LogRichEdit.Color", 0xFFFFFF),
    number("LogRichEdit.FontSize", 10),
    number("LogWindowWidth", 0),
    number("LogWindowHeight", 0),
    // Window positions in pixels.
    number("Form1.Left", -1), number("Form1.Top", 0), number("Form1.Height", 743), number("Form1.Width", 1022),
    number("LogForm.Left", 700), number("LogForm.Top", 10),
    number("SoundsForm.Left", 120), number("SoundsForm.Top", 120),
    number("AVImporterForm.Left", 60), number("AVImporterForm.Top", 60),
    number("AVEditorForm.Left", 40), number("AVEditorForm.Top", 40),
    number("SystemAdminForm.Left", 100), number("SystemAdminForm.Top", 80),
    number("PropsForm.Left", 200), number("PropsForm.Top", 100),
    number("SetupForm.Left", 150), number("SetupForm.Top", 90),
    number("UserListForm.Left", 240), number("UserListForm.Top", 110),
    number("RoomListForm.Left", 260), number("RoomListForm.Top", 130),
    number("ConnectForm.Left", 180), number("ConnectForm.Top", 70),
    // The props window's 36 bookmarks.
    number("PropBookmark1", 0), number("PropBookmark2", 0), number("PropBookmark3", 0),
    number("PropBookmark4", 0), number("PropBookmark5", 0), number("PropBookmark6", 0),
    number("PropBookmark7", 0), number("PropBookmark8", 0), number("PropBookmark9", 0),
    number("PropBookmark10", 0), number("PropBookmark11", 0), number("PropBookmark12", 0),
    number("PropBookmark13", 0), number("PropBookmark14", 0), number("PropBookmark15", 0),
    number("PropBookmark16", 0), number("PropBookmark17", 0), number("PropBookmark18", 0),
    number("PropBookmark19", 0), number("PropBookmark20", 0), number("PropBookmark21", 0),
    number("PropBookmark22", 0), number("PropBookmark23", 0), number("PropBookmark24", 0),
    number("PropBookmark25", 0), number("PropBookmark26", 0), number("PropBookmark27", 0),
    number("PropBookmark28", 0), number("PropBookmark29", 0), number("PropBookmark30", 0),
    number("PropBookmark31", 0), number("PropBookmark32", 0), number("PropBookmark33", 0),
    number("PropBookmark34", 0), number("PropBookmark35", 0), number("PropBookmark36", 0),
};

} // namespace

std::span<const SettingDef> settingTable()
{
    // The span points straight into the array, which lives as long as the program. SettingsStore
    // depends on that, because it keeps the addresses of the rows; a table built inside this
    // function would leave those pointers dangling after the return.
    return kTable;
}

} // namespace qo::shell
