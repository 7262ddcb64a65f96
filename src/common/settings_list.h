// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of settings: a new setting, with or without a key in "Qo.ini", is one row here.
//
//   QO_SETTING(identifier, kind and default, file rule)
//
// The identifier names qo::Setting; it is also the control name, unless .named() gives another
// (the window places and the log window's rich edit, whose names hold a dot). Scripts, the caption
// file and stored files see the control names, so they never change.
//
// Kind and default (read by common/settings_store.cpp):
//   check(on, caption, page)  edit(text, page)  label(text, page)  slider(position, min, max, page)
//   number(value)             .hidden(): made on its page but not shown. Page "" is no page.
// File rule (read by shell/settings_file.cpp), noKey or:
//   flag(n, key)              key + "ON" / "OFF", the whole line compared
//   upperFlag(n, key[, len])  the same, the line's first len bytes (default: all) upper-cased
//   value(n, key)             key + the text after the line's first "=";  .trimmed(),
//                             .matching(prefix): recognised by a shorter start of the key,
//                             .as(Special::...): what the line does besides (settings_file.h)
//   fixed(n, key)             key + the text after the key
//   position(n, "NAME = ")    a window place in pixels, recognised by NAME
// n is the line's place in the written file, 0 first; the places are 0..count-1, each once, which
// the reader checks when it compiles. A new key takes the next n and is written last.
//
// The rows stay in the settings window's order: each page lays its controls out in it. Include
// this file only with QO_SETTING defined; it has no include guard on purpose.
#ifndef QO_SETTING
#error "define QO_SETTING(identifier, def, rule) before including common/settings_list.h"
#endif

// Window level
QO_SETTING(RunInDebugMode, check(false, "Debug Mode", "Window"), noKey)
QO_SETTING(HardwareID, label("", "Window").hidden(), noKey)
QO_SETTING(Zstatus, label("Z:", "Window"), noKey)
QO_SETTING(XYStatus, label("X,Y:", "Window"), noKey)
// General
QO_SETTING(StopWatch, label("00:00:00", "General"), noKey)
QO_SETTING(ShowSecondPropSet, check(false, "Show 2nd Prop Set", "General"), flag(69, "2NDPROPS "))
QO_SETTING(AllowAnimation, check(false, "Show Animated AVs", "General"), upperFlag(82, "ANIMATION "))
QO_SETTING(ShowUsersSendingAvs, check(true, "Show Who ULs Props", "General"), upperFlag(80, "AVTELLTALE "))
QO_SETTING(shownames, check(true, "Show Names", "General"), noKey)
QO_SETTING(NTMode, check(true, "NT/2K/XP Mode", "General"), upperFlag(71, "XP MODE ", 15))
QO_SETTING(DialUpSpeed, check(false, "Dial Up Speed", "General"), flag(70, "DIALUP "))
QO_SETTING(TextBoxOnTop, check(false, "Text Box On Top", "General"), upperFlag(76, "TEXTBOXONTOP "))
QO_SETTING(TimeStampLog, check(true, "Timestamp Log", "General"), upperFlag(73, "LOG STAMP "))
QO_SETTING(CheckForUpdates, check(true, "Auto check for updates.", "General"), upperFlag(155, "UPDATECHECKS "))
QO_SETTING(CacheDays, edit("15", "General"), value(89, "CACHEDAYS = ").trimmed().matching("CACHEDAYS"))
QO_SETTING(PropChunkDelay, edit("100", "General"), value(5, "PROPCHUNKDELAY="))
QO_SETTING(EnableWebSpots, check(false, "Use Web Spots", "General"), flag(55, "WEBSPOTS "))
QO_SETTING(AskBeforeClosing, check(false, "Ask Before Closing", "General"), flag(51, "ASKCLOSE="))
QO_SETTING(PropChunkDLDelay, edit("1500", "General"), value(6, "PROPCHUNKDLDELAY="))
QO_SETTING(DisplayTalkBallons, check(true, "Enable Talk Ballons", "General"), flag(7, "TALKBALLOONS="))
QO_SETTING(ShowUsersByeByeing, check(true, "Show Bye Byes", "General"), upperFlag(81, "BYEBYETELLTALE "))
QO_SETTING(ShowWhispers, check(true, "Show Who I Whisper To", "General"), noKey)
QO_SETTING(WhisperModeInTextBox, check(true, "Whispermode In Text Box", "General"), flag(63, "WHISPERSINBOX "))
QO_SETTING(LargeBalloons, check(false, "Large Chat Balloons", "General"), flag(8, "LARGETALKBALLOONS="))
QO_SETTING(LoadAVMacros, check(true, "Load AV Macros", "General"), flag(9, "LOADAVMACROS="))
QO_SETTING(ExternalLogWindow, check(false, "External Log", "General"), flag(50, "LOGWINDOWSEPERATE "))
QO_SETTING(ShowTitleBarButtons, check(true, "Show Title Bar Buttons", "General"),
           flag(47, "TITLEBARBUTTONS ").as(Special::TitleBar))
QO_SETTING(AskAboutURLs, check(false, "Ask About Visiting Log URLs", "General"), flag(48, "ASKABOUTURLS "))
QO_SETTING(VistaOffset, check(false, "Vista Mode (text box offset)", "General"), upperFlag(77, "VISTAOFFSET "))
QO_SETTING(VistaDeltaEdit, edit("20", "General"), value(78, "VISTADELTA=").trimmed())
QO_SETTING(DeletePropPngs, check(true, "Delete Prop UL Pngs", "General"), noKey)
QO_SETTING(SuppressAnimation, check(false, "Room Anims Off", "General"), flag(49, "SUPPRESSANIMS "))
// Media
QO_SETTING(TalkInterval, label("50", "Media"), noKey)
QO_SETTING(AnimMultiplier, label("1", "Media"), noKey)
QO_SETTING(TimerInterval, label("100", "Media"), noKey)
QO_SETTING(AutoSynch, check(true, "Set timing automatically.", "Media"), upperFlag(79, "AUTOSYNCH "))
QO_SETTING(GaugeBar1, slider(100, 100, 750, "Media"),
           value(123, "ANIM INTERVAL = ").trimmed().matching("ANIM INTERVAL").as(Special::AnimInterval))
QO_SETTING(GaugeBar4, slider(1, 1, 5, "Media"),
           value(124, "ANIM MULTIPLIER = ").trimmed().matching("ANIM MULTIPLIER").as(Special::AnimMultiplier))
QO_SETTING(GaugeBar3, slider(50, 10, 150, "Media"),
           value(125, "TALK INTERVAL = ").trimmed().matching("TALK INTERVAL").as(Special::TalkInterval))
QO_SETTING(TimerDebugMode, check(false, "Status Shows Times.", "Media"), noKey)
QO_SETTING(MonitorWinamp, check(true, "Monitor Winamp", "Media"), upperFlag(72, "WINAMP "))
QO_SETTING(AutoLoadMp3s, check(true, "Auto list MP3s", "Media"), upperFlag(75, "LOADMP3S "))
QO_SETTING(PreservePlayingMP3s, check(false, "Preserve Playing MP3s", "Media"), upperFlag(141, "PRESERVEMP3S "))
QO_SETTING(LogSongInfo, check(false, "Log MP3 file information.", "Media"), upperFlag(156, "LOGMP3INFO "))
QO_SETTING(PlayMP3S, check(true, "Enable MP3 playing.", "Media"), upperFlag(140, "PLAYMP3S ", 15))
QO_SETTING(AlternateChimes, check(false, "Play Midi w/Wmp", "Media"), upperFlag(66, "ALTCHIMES "))
QO_SETTING(EnableChimesCheckBox, check(true, "Enter/Exit Chimes", "Media"), upperFlag(67, "CHIMES "))
QO_SETTING(PlayMovies, check(true, "Play Vids", "Media"), upperFlag(148, "PMPGS "))
QO_SETTING(PlayWavs, check(true, "Play Wavs", "Media"), upperFlag(146, "PWAVS "))
QO_SETTING(AskDLWavs, check(true, "Ask", "Media"), upperFlag(149, "AWAVS "))
QO_SETTING(DLWavs, check(false, "DL or", "Media"), upperFlag(152, "WAVS "))
QO_SETTING(DLMidis, check(false, "DL or", "Media"), upperFlag(153, "MIDS "))
QO_SETTING(DLMovies, check(false, "DL or", "Media"), upperFlag(154, "MPGS "))
QO_SETTING(AskDLMovies, check(true, "Ask", "Media"), upperFlag(151, "AMPGS "))
QO_SETTING(AskDLMidis, check(true, "Ask", "Media"), upperFlag(150, "AMIDS "))
QO_SETTING(PlayMidis, check(true, "Play Midis", "Media"), upperFlag(147, "PMIDS "))
QO_SETTING(PlayBuddySounds, check(true, "Buddies List Chimes", "Media"), flag(139, "PLAYBUDDYS "))
QO_SETTING(AskAutoListMP3s, check(false, "Ask", "Media"), flag(138, "ASKLOADMP3S "))
QO_SETTING(Edit1, edit("Chat Text Box", "Media"), noKey)
QO_SETTING(WidthEdit, edit("1024", "Media"), value(1, "RESW="))
QO_SETTING(HeightEdit, edit("768", "Media"), value(2, "RESH="))
QO_SETTING(SetRes, check(false, "Set To:", "Media"), flag(0, "SETRES="))
// Directory
QO_SETTING(DirServerEdit, edit(defaults::kDirServer1, "Directory"), fixed(134, "DIRSERVER1 = "))
QO_SETTING(DirServerEdit2, edit(defaults::kDirServer2, "Directory"), fixed(135, "DIRSERVER2 = "))
QO_SETTING(DirServerEdit3, edit(defaults::kDirServer3, "Directory"), fixed(136, "DIRSERVER3 = "))
QO_SETTING(BlockLocalServers, check(true, "Ignore local servers", "Directory"), upperFlag(68, "BLOCKLOCAL "))
QO_SETTING(AutoLoadDirectory, check(true, "Load Directory @ startup.", "Directory"), upperFlag(142, "LOADDIRECTORY "))
QO_SETTING(AutoReconnect, check(true, "Auto Reconnect", "Directory"), flag(60, "AUTORECONNECT "))
QO_SETTING(ShrinkDirectoryWindow, check(false, "Shrink Directory Window", "Directory"), flag(59, "SHRINKDIRECTORY "))
QO_SETTING(LoadDirectoryImages, check(true, "Load Directory Images.", "Directory"), flag(56, "DIRIMAGES "))
QO_SETTING(LoadDirectoryDescriptions, check(true, "Load Directory Descriptions.", "Directory"), flag(57, "DIRDESCS "))
QO_SETTING(BuddyServer1, edit(defaults::kBuddyServer1, "Directory"), noKey)
QO_SETTING(BuddyServer2, edit(defaults::kBuddyServer2, "Directory").hidden(), noKey)
QO_SETTING(UseBuddyServer1, check(true, "Use Buddy Server 1:", "Directory"), flag(61, "USEBUDDYDIR1="))
QO_SETTING(UseBuddyServer2, check(false, "Use Buddy Server 2:", "Directory").hidden(),
           flag(62, "USEBUDDYDIR2=").as(Special::UseBuddyDir2))
QO_SETTING(UpdateServerEdit, edit(defaults::kUpdateServer, "Directory"), fixed(137, "UPDATESERVER = "))
// Privacy. ClientPassword is the masked edit; its stored form is the hash beside it.
QO_SETTING(ClientPassword, edit("", "Privacy"), noKey)
QO_SETTING(LetMyBuddiesLocateMe, check(false, "Allow my buddies to locate me.", "Privacy").hidden(), noKey)
QO_SETTING(BuddyNameEdit, edit("", "Privacy").hidden(), noKey)
QO_SETTING(BuddyIdEdit, edit("", "Privacy").hidden(), noKey)
QO_SETTING(BuddyHandleEdit, edit(defaults::kBuddyHandle, "Privacy").hidden(), value(58, "BUDDYKEY="))
// Tasks
QO_SETTING(TaskBar1, slider(1, 1, 13, "Tasks"), value(126, "TASK1= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar2, slider(2, 1, 13, "Tasks"), value(127, "TASK2= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar3, slider(5, 1, 13, "Tasks"), value(128, "TASK3= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar4, slider(4, 1, 13, "Tasks"), value(129, "TASK4= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar5, slider(3, 1, 13, "Tasks"), value(130, "TASK5= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar6, slider(7, 1, 13, "Tasks"), value(131, "TASK6= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar7, slider(9, 1, 13, "Tasks"), value(132, "TASK7= ").trimmed().as(Special::Number))
QO_SETTING(TaskBar8, slider(10, 1, 13, "Tasks"), value(133, "TASK8= ").trimmed().as(Special::Number))
// Effects
QO_SETTING(CheckBox1, check(false, "Reserved", "Effects").hidden(), noKey)
QO_SETTING(KissPhrase, edit("Kiss!", "Effects"), fixed(114, "KISS= "))
QO_SETTING(HugPhrase, edit("Hugs!", "Effects"), fixed(115, "HUGS= "))
QO_SETTING(KissMacro, edit("2", "Effects"), fixed(116, "KISP= "))
QO_SETTING(HugMacro, edit("2", "Effects"), fixed(117, "HUGP= "))
QO_SETTING(ArrivalAVMacro, edit("1", "Effects"), fixed(120, "HELLOP= "))
QO_SETTING(ByePhrase, edit("Goodbye Everyone!", "Effects"), fixed(118, "BYES= "))
QO_SETTING(ByeMacro, edit("3", "Effects"), fixed(119, "BYEP= "))
QO_SETTING(PopInEffect, check(true, "Use Pop In Effect ", "Effects"), flag(10, "POPIN=").as(Special::PopIn))
// Text to speech
QO_SETTING(EnableTextToSpeech, check(false, "Enable Text To Speech", "TTS"), noKey)
QO_SETTING(VoiceSpeed, slider(0, -10, 10, "TTS"), value(4, "TTSSPEED=").as(Special::TtsSpeed))
QO_SETTING(VoiceVolume, slider(50, 0, 100, "TTS"), value(3, "TTSVOL=").as(Special::TtsVolume))
QO_SETTING(TTSName, edit("", "TTS"), noKey)
QO_SETTING(TTSAlias, edit("", "TTS"), noKey)
// Profile. Its stored place is the profile record, not Qo.ini; a new record holds it off.
QO_SETTING(SetupEnableProfileCheckBox, check(false, "Enable Profile", "Profile"), noKey)
// Not on the settings window. The connect window's stored controls:
QO_SETTING(AutoConnect, check(true, "Start in:", ""), flag(64, "AUTOCONNECT "))
QO_SETTING(StartupServer, edit(defaults::kStartupServer, ""),
           value(65, "AUTOCONNECT TO=").trimmed().as(Special::AutoConnectTo))
QO_SETTING(ShowServer1, check(true, "", ""), flag(52, "USEDIR1="))
QO_SETTING(ShowServer2, check(true, "", ""), flag(53, "USEDIR2="))
QO_SETTING(ShowServer3, check(false, "", ""), flag(54, "USEDIR3="))
QO_SETTING(ListGeneral, check(true, "General", ""), flag(143, "LISTGDIR "))
QO_SETTING(ListAdult, check(true, "Adults Only", ""), flag(144, "LISTADIR "))
QO_SETTING(ZeroUsers, check(true, "0 Users", ""), flag(145, "LISTZDIR "))
// Colour indexes of the chat input (1..8), TextBoxTextIndex / TextBoxBackIndex on the window.
QO_SETTING(ChatFontColorIndex, number(1), value(87, "CHATFONTCOLOR = ").trimmed().as(Special::ChatColour))
QO_SETTING(ChatColorIndex, number(1), value(88, "CHATCOLOR = ").trimmed().as(Special::ChatColour))
// Tops of the caption buttons: -1 (main window) and -2 (AV editor) shown, -40 hidden.
QO_SETTING(MainCaptionButtonTop, number(-1), noKey)
QO_SETTING(AVEditorCaptionButtonTop, number(-2), noKey)
// The longest one HTTP download may take, in seconds, however steadily its bytes come; a value
// below 1 counts as 1.
QO_SETTING(DownloadTimeLimit, number(120), noKey)
// What room scripts, which come from the server, may leave here: props added to the prop set and
// new blob files per room visit, bytes of one record file and of all ScriptQuiz files, and bytes
// of all String globals together (for client scripts too).
QO_SETTING(ScriptPropSetAppends, number(16), noKey)
QO_SETTING(ScriptBlobFiles, number(64), noKey)
QO_SETTING(ScriptRecordFileBytes, number(16 << 20), noKey)
QO_SETTING(ScriptRecordTotalBytes, number(128 << 20), noKey)
QO_SETTING(ScriptGlobalStringBytes, number(16 << 20), noKey)
// The server directory's picture and description for servers that name none or a wrong kind.
QO_SETTING(DirDefaultPicture, edit(defaults::kDirDefaultPicture, "").hidden(), noKey)
QO_SETTING(DirDefaultDescription, edit(defaults::kDirDefaultDescription, "").hidden(), noKey)
// The parental lock's stored form (marked salted hash), "" when the lock is off.
QO_SETTING(ClientPasswordHash, edit("", "").hidden(), value(74, "HARDWARE=").as(Special::Hardware))
// The password the lock was passed with in this run (memory only, never written).
QO_SETTING(ClientPasswordVerified, edit("", "").hidden(), noKey)
// The log window's rich edit: font name, colours (TColor 00BBGGRR) and size in points.
QO_SETTING(LogRichEditFontName, edit("Arial", "").hidden().named("LogRichEdit.FontName"),
           value(83, "LOGFONT = ").trimmed().matching("LOGFONT "))
QO_SETTING(LogRichEditFontColor, number(0x000000).named("LogRichEdit.FontColor"),
           value(84, "LOGFONTCOLOR = ").trimmed().matching("LOGFONTCOLOR").as(Special::Colour))
QO_SETTING(LogRichEditColor, number(0xFFFFFF).named("LogRichEdit.Color"),
           value(85, "LOGCOLOR = ").trimmed().matching("LOGCOLOR").as(Special::Colour))
QO_SETTING(LogRichEditFontSize, number(10).named("LogRichEdit.FontSize"),
           value(86, "LOGSIZE = ").trimmed().matching("LOGSIZE").as(Special::Number))
QO_SETTING(LogWindowWidth, number(0), value(122, "LOGW = ").trimmed().matching("LOGW").as(Special::Number))
QO_SETTING(LogWindowHeight, number(0), value(121, "LOGH = ").trimmed().matching("LOGH").as(Special::Number))
// Window positions in pixels.
QO_SETTING(Form1Left, number(-1).named("Form1.Left"), position(90, "QOCX = "))
QO_SETTING(Form1Top, number(0).named("Form1.Top"), position(91, "QOCY = "))
QO_SETTING(Form1Height, number(743).named("Form1.Height"), position(92, "QOCH = "))
QO_SETTING(Form1Width, number(1022).named("Form1.Width"), position(93, "QOCW = "))
QO_SETTING(LogFormLeft, number(700).named("LogForm.Left"), position(94, "LOGX = "))
QO_SETTING(LogFormTop, number(10).named("LogForm.Top"), position(95, "LOGY = "))
QO_SETTING(SoundsFormLeft, number(120).named("SoundsForm.Left"), position(96, "WAVX = "))
QO_SETTING(SoundsFormTop, number(120).named("SoundsForm.Top"), position(97, "WAVY = "))
QO_SETTING(AVImporterFormLeft, number(60).named("AVImporterForm.Left"), position(98, "AVIX = "))
QO_SETTING(AVImporterFormTop, number(60).named("AVImporterForm.Top"), position(99, "AVIY = "))
QO_SETTING(AVEditorFormLeft, number(40).named("AVEditorForm.Left"), position(100, "AVEX = "))
QO_SETTING(AVEditorFormTop, number(40).named("AVEditorForm.Top"), position(101, "AVEY = "))
QO_SETTING(SystemAdminFormLeft, number(100).named("SystemAdminForm.Left"), position(102, "ADMX = "))
QO_SETTING(SystemAdminFormTop, number(80).named("SystemAdminForm.Top"), position(103, "ADMY = "))
QO_SETTING(PropsFormLeft, number(200).named("PropsForm.Left"), position(104, "AVSX = "))
QO_SETTING(PropsFormTop, number(100).named("PropsForm.Top"), position(105, "AVSY = "))
QO_SETTING(SetupFormLeft, number(150).named("SetupForm.Left"), position(106, "SUPX = "))
QO_SETTING(SetupFormTop, number(90).named("SetupForm.Top"), position(107, "SUPY = "))
QO_SETTING(UserListFormLeft, number(240).named("UserListForm.Left"), position(108, "USRX = "))
QO_SETTING(UserListFormTop, number(110).named("UserListForm.Top"), position(109, "USRY = "))
QO_SETTING(RoomListFormLeft, number(260).named("RoomListForm.Left"), position(110, "RMSX = "))
QO_SETTING(RoomListFormTop, number(130).named("RoomListForm.Top"), position(111, "RMSY = "))
QO_SETTING(ConnectFormLeft, number(180).named("ConnectForm.Left"), position(112, "CONX = "))
QO_SETTING(ConnectFormTop, number(70).named("ConnectForm.Top"), position(113, "CONY = "))
// The props window's 36 bookmarks.
QO_SETTING(PropBookmark1, number(0), value(11, "PROPPRESET1=").as(Special::Number))
QO_SETTING(PropBookmark2, number(0), value(12, "PROPPRESET2=").as(Special::Number))
QO_SETTING(PropBookmark3, number(0), value(13, "PROPPRESET3=").as(Special::Number))
QO_SETTING(PropBookmark4, number(0), value(14, "PROPPRESET4=").as(Special::Number))
QO_SETTING(PropBookmark5, number(0), value(15, "PROPPRESET5=").as(Special::Number))
QO_SETTING(PropBookmark6, number(0), value(16, "PROPPRESET6=").as(Special::Number))
QO_SETTING(PropBookmark7, number(0), value(17, "PROPPRESET7=").as(Special::Number))
QO_SETTING(PropBookmark8, number(0), value(18, "PROPPRESET8=").as(Special::Number))
QO_SETTING(PropBookmark9, number(0), value(19, "PROPPRESET9=").as(Special::Number))
QO_SETTING(PropBookmark10, number(0), value(20, "PROPPRESET10=").as(Special::Number))
QO_SETTING(PropBookmark11, number(0), value(21, "PROPPRESET11=").as(Special::Number))
QO_SETTING(PropBookmark12, number(0), value(22, "PROPPRESET12=").as(Special::Number))
QO_SETTING(PropBookmark13, number(0), value(23, "PROPPRESET13=").as(Special::Number))
QO_SETTING(PropBookmark14, number(0), value(24, "PROPPRESET14=").as(Special::Number))
QO_SETTING(PropBookmark15, number(0), value(25, "PROPPRESET15=").as(Special::Number))
QO_SETTING(PropBookmark16, number(0), value(26, "PROPPRESET16=").as(Special::Number))
QO_SETTING(PropBookmark17, number(0), value(27, "PROPPRESET17=").as(Special::Number))
QO_SETTING(PropBookmark18, number(0), value(28, "PROPPRESET18=").as(Special::Number))
QO_SETTING(PropBookmark19, number(0), value(29, "PROPPRESET19=").as(Special::Number))
QO_SETTING(PropBookmark20, number(0), value(30, "PROPPRESET20=").as(Special::Number))
QO_SETTING(PropBookmark21, number(0), value(31, "PROPPRESET21=").as(Special::Number))
QO_SETTING(PropBookmark22, number(0), value(32, "PROPPRESET22=").as(Special::Number))
QO_SETTING(PropBookmark23, number(0), value(33, "PROPPRESET23=").as(Special::Number))
QO_SETTING(PropBookmark24, number(0), value(34, "PROPPRESET24=").as(Special::Number))
QO_SETTING(PropBookmark25, number(0), value(35, "PROPPRESET25=").as(Special::Number))
QO_SETTING(PropBookmark26, number(0), value(36, "PROPPRESET26=").as(Special::Number))
QO_SETTING(PropBookmark27, number(0), value(37, "PROPPRESET27=").as(Special::Number))
QO_SETTING(PropBookmark28, number(0), value(38, "PROPPRESET28=").as(Special::Number))
QO_SETTING(PropBookmark29, number(0), value(39, "PROPPRESET29=").as(Special::Number))
QO_SETTING(PropBookmark30, number(0), value(40, "PROPPRESET30=").as(Special::Number))
QO_SETTING(PropBookmark31, number(0), value(41, "PROPPRESET31=").as(Special::Number))
QO_SETTING(PropBookmark32, number(0), value(42, "PROPPRESET32=").as(Special::Number))
QO_SETTING(PropBookmark33, number(0), value(43, "PROPPRESET33=").as(Special::Number))
QO_SETTING(PropBookmark34, number(0), value(44, "PROPPRESET34=").as(Special::Number))
QO_SETTING(PropBookmark35, number(0), value(45, "PROPPRESET35=").as(Special::Number))
QO_SETTING(PropBookmark36, number(0), value(46, "PROPPRESET36=").as(Special::Number))
// The deployment's web site and the pages the text commands open (not on the settings window).
QO_SETTING(WebSite, edit(defaults::kWebSite, "").hidden(), noKey)
QO_SETTING(WebSiteName, edit(defaults::kWebSiteName, "").hidden(), noKey)
QO_SETTING(WikiPage, edit(defaults::kWikiPage, "").hidden(), noKey)
QO_SETTING(BarnPage, edit(defaults::kBarnPage, "").hidden(), noKey)
QO_SETTING(HomePage, edit(defaults::kHomePage, "").hidden(), noKey)
QO_SETTING(GroupPage, edit(defaults::kGroupPage, "").hidden(), noKey)
QO_SETTING(MyGroupPage, edit(defaults::kMyGroupPage, "").hidden(), noKey)
QO_SETTING(ProfilePage, edit(defaults::kProfilePage, "").hidden(), noKey)
QO_SETTING(HostsPage, edit(defaults::kHostsPage, "").hidden(), noKey)
QO_SETTING(ToolsPage, edit(defaults::kToolsPage, "").hidden(), noKey)
QO_SETTING(TutorialsPage, edit(defaults::kTutorialsPage, "").hidden(), noKey)
QO_SETTING(AvTutorialsPage, edit(defaults::kAvTutorialsPage, "").hidden(), noKey)
QO_SETTING(ScriptTutorialsPage, edit(defaults::kScriptTutorialsPage, "").hidden(), noKey)
QO_SETTING(InstallerAddress, edit(defaults::kInstallerAddress, "").hidden(), noKey)
QO_SETTING(WebSpotPicture, edit(defaults::kWebSpotPicture, "").hidden(), noKey)
