// SPDX-License-Identifier: GPL-3.0-or-later
// The help lines, topic by topic, in the order each topic lists its commands.
#include "shell/commands/help_texts.h"

#include <array>

namespace qo::shell {

namespace {

using namespace std::string_view_literals;

// Holds the command help as constant tables: an index, one array of lines for each topic, and
// kTopics, which ties a name and a staff flag to each array. HelpCommands::run() reads them
// through the two functions at the end and prints each entry unchanged as one log line, so the
// leading blanks are part of the layout. The index and kTopics are not linked: a new topic needs a
// row in kTopics to be found and a line here to be announced. SCREENS and DEBUG have no line here
// and show only by name or with ALL. A line without a flag is for everyone.
constexpr auto kIndex = std::to_array<HelpIndexLine>({
    {"  Available Text Box Command Topics"},
    {"   HELP ALL - Lists ALL commands."},
    {"   HELP AVS - Lists AV related commands."},
    {"   HELP CHAT - Lists CHAT related commands."},
    {"   HELP EFFECTS - Lists effects."},
    {"   HELP MISC - Lists miscellaneous commands."},
    {"   HELP WEB - Lists web tutorial launch commands."},
    {"   HELP MODS - Lists MODERATION commands.", true},
    {"   HELP STAFF - Lists AUTHORING commands.", true},
    {"   HELP ADMIN - Lists ADMIN commands.", true},
    {"   HELP USERS - Lists USERS related commands."},
});

// The size follows from the entries, so a line can be added without a count to correct. The lines
// on the GO words describe what GoCommands does, but nothing ties the two together: a keyword
// renamed there has to be renamed here by hand.
constexpr auto kChat = std::to_array<std::string_view>({
    "   PAGE <text> - Pages the moderators.",
    "   BRB - Shows you as be right back.",
    "   UNBRB - Shows you as back again.",
    "   BACK - Shows you as back again.",
    "   HIDE - Hides you from the user lists.",
    "   UNHIDE - Shows you in the user lists again.",
    "   FINDMP3 <text> - Plays the first MP3 of your MP3 folders whose name holds the text.",
    "   RANDMP3 - Plays a random MP3 of your MP3 folders.",
    "   STOPMIDI - Stops the midi playing.",
    "   STOPWAV - Stops the sound playing.",
    "   STOPVID - Stops the video playing.",
    "   POP - Leaves the room and comes back in.",
    "   WOFF - Stops whispering.",
    "   ROOM <room name> - Goes to the room with that name.",
    "   ROOM# <room number> - Goes to the room with that number.",
    "   WEBSPOTS ON - Shows the web spots of rooms.",
    "   WEBSPOTS OFF - Hides the web spots of rooms.",
    "   GATE - Goes to the gate room.",
    "   GOWEB - Opens the last web link shown in the chat log.",
    "   COPYWEB - Copies the last web link shown in the chat log.",
    "   GOHOME - Opens the Qo home page.",
    "   GOGROUP - Opens the Qo group page.",
    "   GOMYGROUP - Opens the second Qo group page.",
    "   GOMYSPACE - Opens the Qo profile page.",
    "   GOWIKI - Opens the Qo wiki.",
    "   GOBARN - Opens the second Qo community page.",
    "   GODIR - Opens the web view of the first directory server.",
    "   GODIR2 - Opens the web view of the second directory server.",
    "   GODIR3 - Opens the web view of the third directory server.",
    "   GOHOSTS - Opens the Qo hosts web page.",
    "   GOTOOLS - Opens the Qo tools web page.",
    "   SETNAME <name> - Changes your name for this visit.",
    "   SAVENAME <name> - Changes your name and saves it.",
    "   SPOOF <text> - Says the text without your name.",
    "   FTOC <degrees> - Converts Fahrenheit to Celsius.",
    "   CTOF <degrees> - Converts Celsius to Fahrenheit.",
    "   KTOC <degrees> - Converts Kelvin to Celsius.",
    "   CTOK <degrees> - Converts Celsius to Kelvin.",
    "   FTOK <degrees> - Converts Fahrenheit to Kelvin.",
    "   KTOF <degrees> - Converts Kelvin to Fahrenheit.",
    "   SCRIPT <scriptname> - executes a script EX: 'script myscript (NOT 'script myscript.pas).",
    "   S <scriptname> <text> - executes a script with the text as its argument.",
    "   ~<text> - Runs MyTalk.pas with the text without \"speaking\" it.",
});

// The first two literals have no comma between them and form one entry, so HEART takes a single
// log line; a comma there would split it in two. FLY is the opposite case, with three entries: one
// for the command and two that share out the eight directions, four each.
constexpr auto kEffects = std::to_array<std::string_view>({
    "   HEART <blob name> <blob name> <blob name> <blob name> - Makes a heart where you point from 1 to 4 blobs. "
    "(omit \".blb\" from the names).",
    "   CIRCLE <blob name> - Makes a circle of blobs where you point.",
    "   POPIN - Pops you into the room with an effect.",
    "   FLY <direction> <blob name> - Flies a blob across the room in one of eight directions.",
    "       Usage:   FLYN <blob name>, FLYS <blob name>, FLYE <blob name>, FLYW <blob name>.",
    "       Usage:   FLYNE <blob name>, FLYNW <blob name>, FLYSE <blob name>, FLYSW <blob name>.",
    "   KISS <name> - Sends kisses to a user.",
    "   HUGS <name> - Sends hugs to a user.",
    "   GOODBYE - Says good bye and signs off.",
    "   GOODNIGHT - Says good night and closes Qo.",
    "   SOFA - Puts a sofa under you.",
    "   SOFAOFF - Takes the sofa away.",
    "   CLEARSPRITES - Clears your sprites.",
    "   CLEARALLSPRITES - Clears the sprites of all users from your view.",
    "   CLEAR - Clears the room of effects and reloads it.",
});

// TEXTMACRO takes the name without its ending, as the line shows: the file is <name>.lst. UPGRADE
// and UPGRADE OFF are entries of their own because each entry is one log line.
constexpr auto kMisc = std::to_array<std::string_view>({
    "   DIR - Opens the server directory.",
    "   RULES - Shows the server's rules.",
    "   NEWS - Shows the server's news.",
    "   UPGRADE - Checks for a newer Qo.",
    "   UPGRADE OFF - Stops the check for a newer Qo.",
    "   REGISTER - Registers Qo as the handler of qoc: links.",
    "   CLEARDLS - clears the download buffers (use if a prop doesnt fully DL).",
    "   TEXTMACRO <name> - Says the lines of the text macro file <name>.lst.",
});

// These lines appear for HELP SCREENS and HELP ALL. The two commands they describe are not topics:
// room::helpIconsSwitch() recognises them at the start of HelpCommands::run(), before any table is
// read.
constexpr auto kScreens = std::to_array<std::string_view>({
    "   HELP ICONS ON - Shows the help and icons screen.",
    "   HELP ICONS OFF - Hides the help and icons screen.",
});

// Only the tutorial pages are listed under WEB. The words that open the community's pages, such as
// GOHOME and GOWIKI, are in the CHAT list, so a user who asks for WEB does not see them.
constexpr auto kWeb = std::to_array<std::string_view>({
    "   TUTORIALS - Opens the Qo tutorials web page.",
    "   AVTUTORIALS - Opens the Qo AV tutorials web page.",
    "   SCRIPTTUTORIALS - Opens the Qo script tutorials web page.",
});

// The ranges in brackets, such as 0-130 for SETNAMEY or 0-255 for SETZ, are plain text and limit
// nothing. If a limit changes where the command is carried out, the line here has to be changed
// with it.
constexpr auto kAvs = std::to_array<std::string_view>({
    "   NAKED - Takes off all your props.",
    "   SETNAMEY <Y> - Sets your name location(0-130).",
    "   SETTALK - Sets your talk location where you point.",
    "   SETTHINK - Sets your think location where you point.",
    "   SETSTICKY - Sets your sticky location where you point.",
    "   SETTALKXY <X>,<Y> - Sets your talk location(0-224,0-224).",
    "   SETTHINKXY <X>,<Y> - Sets your think location(0-224,0-224).",
    "   SETSTICKYXY <X>,<Y> - Sets your sticky location(0-224,0-224).",
    "   NAMES OFF - Hides the names of users.",
    "   NAMES ON - Shows the names of users.",
    "   SETZ <Z> - Sets your level in the room(0-255).",
    "   OVER <name> - Puts you over a user.",
    "   UNDER <name> - Puts you under a user.",
    "   FLIP - Flips your AV.",
    "   UPSIDEDOWN - Turns your AV upside down.",
    "   SMALL - Makes your AV small.",
    "   NORMAL - Makes your AV normal again.",
    "   SAVE <name> - Saves your AV under a name.",
    "   WEAR <name> - Wears the AV saved under a name.",
    "   MYPROPS - Lists the props you wear.",
    "   SETPROP <prop ID> - Wears the prop with that ID.",
    "   PROPOFF - Takes off your last prop.",
    "   PREVIEW OFF - Takes away the prop preview.",
});

// A command and its opposite have separate entries here, while the MODS list puts such a pair on
// one line. This topic is open to everyone, since its row in kTopics has no staff flag set.
constexpr auto kUsers = std::to_array<std::string_view>({
    "   IGNORE <name> - Ignores a user.",
    "   UNIGNORE <name> - Stops ignoring a user.",
    "   PGAG <name> - Hides the props of a user.",
    "   UNPGAG <name> - Shows the props of a user again.",
    "   SHUN <name> - Shuns a user.",
    "   UNSHUN <name> - Stops shunning a user.",
    "   PROFILE <name> - Shows the profile of a user.",
});

// Nothing in the array itself marks it as staff help; the flag in its kTopics row does. That flag
// decides who sees the lines and neither grants nor refuses a command.
constexpr auto kAdmin = std::to_array<std::string_view>({
    "   ROOMCOUNTER <n> - Sets the counter of this room.",
    "   PURGE CACHE <days> - Purges the server's cache of files older than that.",
    "   SHUTDOWN - Shuts the server down.",
    "   RESTART - Restarts the server.",
    "   BASEURL - Shows the server's media base address.",
    "   USAGE - Shows the server's disk usage.",
    "   SYSMSG <text> - Sends a system message to every user.",
    "   PASSWORDS - Lists the room passwords.",
    "   DIRUPDATE - Updates the directory servers.",
});

// DEBUG SERVER is listed here and again in kDebug with the same words, so HELP ALL shows it twice
// to staff. A change to its text belongs in both places.
constexpr auto kStaff = std::to_array<std::string_view>({
    "   LISTSTAFF - Lists the staff.",
    "   USERSTATS <name> - Shows the statistics of users whose names hold the text.",
    "   UPLIST <n> - Moves this room up the room list.",
    "   DNLIST <n> - Moves this room down the room list.",
    "   DELROOM - Deletes this room.",
    "   DELROOM# <room number> - Deletes the room with that number.",
    "   WHATNUMBER <room name> - Shows the number of a room.",
    "   DEBUG SERVER - Shows the server's information.",
    "   MYPROPPNGS - Writes the props you wear as pictures.",
    "   CHECKPROPPNGS - Writes a page of the server's pictures of the props you wear.",
    "   FINDMYPROPS - Looks for the props you wear in the cache.",
    "   DELMYPROPS - Deletes the props you wear from the cache.",
    "   FIXMYPROPS - Fetches the props you wear again.",
});

// Covers six of the twelve words that DebugCommands::run() tests. DEBUG PROPS, DEBUG ON, DEBUG
// OFF, DEBUG1, DEBUG0 and DEBUG# work without being listed. The topic is open to everyone.
constexpr auto kDebug = std::to_array<std::string_view>({
    "   DEBUG - Tells the room about your Qo and computer.",
    "   DEBUGD - Tells the room your directory settings.",
    "   DEBUGU - Tells the room where its users stand.",
    "   DEBUGS - Tells the room your scripts.",
    "   DEBUGP - Tells the room about your prop set.",
    "   DEBUG SERVER - Shows the server's information.",
});

// Most entries hold a command and its opposite, with the two descriptions in the same order on
// either side of the slash. KICK and BADGE stand alone.
constexpr auto kMods = std::to_array<std::string_view>({
    "   KICK <name> - Disconnects a user.",
    "   KILL <name> / UNKILL <name> - Bans a user / lifts the ban.",
    "   PIN <name> / UNPIN <name> - Pins a user / lets the user move again.",
    "   JAIL <name> / UNJAIL <name> - Jails a user / lets the user out.",
    "   GAG <name> / UNGAG <name> - Gags a user / lets the user talk again.",
    "   AVGAG <name> / UNAVGAG <name> - Gags the AV of a user / lifts it.",
    "   NAMEGAG <name> / UNNAMEGAG <name> - Gags the name changes of a user / lifts it.",
    "   ROOMGAG <name> / UNROOMGAG <name> - Gags the room changes of a user / lifts it.",
    "   USERSGAG <name> / UNUSERSGAG <name> - Gags a user towards other users / lifts it.",
    "   SOUNDGAG <name> / UNSOUNDGAG <name> - Gags the sounds of a user / lifts it.",
    "   SCRIPTGAG <name> / UNSCRIPTGAG <name> - Gags the scripts of a user / lifts it.",
    "   WHISPERGAG <name> / UNWHISPERGAG <name> - Gags the whispers of a user / lifts it.",
    "   ISOLATE <name> / UNISOLATE <name> - Isolates a user / lifts it.",
    "   BADGE <#> - Selects badge 0-9 (0=off, 1-9 = colors).",
});

// The order here is the order in which HELP ALL prints: staff get all eleven topics, others the
// eight without the flag. Names must be in capitals, because the typed topic is raised to capitals
// and then compared exactly. The search does not stop at the first hit, so a name that begins with
// another one shows both: with a new topic CHATLOG, asking for it would print CHAT as well. ALL
// needs no row, since run() tests for it apart.
const auto kTopics = std::to_array<HelpTopic>({
    {"CHAT", false, kChat},
    {"EFFECTS", false, kEffects},
    {"MISC", false, kMisc},
    {"SCREENS", false, kScreens},
    {"WEB", false, kWeb},
    {"AVS", false, kAvs},
    {"USERS", false, kUsers},
    {"ADMIN", true, kAdmin},
    {"STAFF", true, kStaff},
    {"DEBUG", false, kDebug},
    {"MODS", true, kMods},
});

} // namespace

// Returns a view of the static table, not a copy. It stays valid for the whole run of the program,
// so a caller may keep it.
std::span<const HelpIndexLine> helpIndex()
{
    return kIndex;
}

// Staff topics are included, so the caller has to test staffOnly before showing a topic, as
// HelpCommands::run() does. The line spans inside point at the arrays above, which therefore must
// stay at namespace scope.
std::span<const HelpTopic> helpTopics()
{
    return kTopics;
}

} // namespace qo::shell
