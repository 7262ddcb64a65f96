// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of the caption file over its three key tables.
#include "shell/caption_file.h"

#include "common/atomic_file.h"
#include "shell/settings_file.h"

#include <QFile>

namespace qo::shell {

namespace {

// Turns lines of the form KEY=text into captions and hints on the target's controls.
// readCaptionFile loads the lines and passes them to readCaptions, which runs them past the hint,
// menu, task and props tables. Menu and task captions and props hints are set as their lines are
// read, so the last line for a key wins. The hints of the first table are collected instead: those
// with a control are set once at the end, and the whole collection is returned. Hint keys match in
// any case of letters, the other keys only as written.
constexpr HintKey kHintKeys[] = {
    {"COPHINT=", "LogForm.ToolBandCop", "Authenticate."},
    {"BADGEHINT=", "LogForm.ToolBandB", "Change Badge."},
    {"CARPENTERHINT=", "LogForm.AuthorIcon", "Room Editor."},
    {"ADMINICONHINT=", "LogForm.AdminIcon", "Administer The Server."},
    {"QUICKBLOBSHINT=", "Form1.MicroBlob", "Quick Blobs."},
    {"ROOMSERVERUSERSHINT=", "Form1.StatusDisplay2", "Users In Room / Users On Server."},
    {"PROPCONTROLSHINT=", "Form1.RoomAVsImage32", "These are the AV controls."},
    {"STATUSDISPLAYHINT=", "Form1.TransferStatusDisplay", "Qo Status - Click Here To Stop Whispering."},
    {"JOYSTICKHINT=", "Form1.JoystickGrid", "Captures Keypresses."},
    {"CONNECTICONHINT=", "", "Connect To Other Qo Servers."},
    {"SETUPICONHINT=", "", "Setup and Utilities."},
    {"LOGTOGGLEHINT=", "", "Toggle Log."},
    {"USERSLISTHINT=", "", "Users List."},
    {"ROOMSLISTHINT=", "", "Rooms List."},
    {"PROPSSETHINT=", "", "Prop Set Window."},
    {"DELETEROOMHINT=", "", "Delete Room."},
    {"MOVEROOMUPHINT=", "", "Move Room Up The List."},
    {"MOVEROOMDOWNHINT=", "", "Move Room Down The List."},
};

// The key includes its "=", so it can be compared as a whole with the head of a line.
struct ControlKey {
    const char *key;
    const char *control;
    const char *second; // a second control with the same text, or nullptr
};

// No row here has a second control, and readCaptions does not look for one in this table; a pair
// of controls would need a change there.
constexpr ControlKey kMenuKeys[] = {
    {"MENUTASKS=", "LogForm.FileSpeedButton", nullptr},
    {"MENUEdit=", "LogForm.EditSpeedButton", nullptr},
    {"MENUSaveLog=", "LogForm.SaveLogSpeedButton", nullptr},
    {"MENUCopyLog=", "LogForm.CopyLogSpeedButton2", nullptr},
    {"MENUClearLog=", "LogForm.ClearLogSpeedButton2", nullptr},
    {"MENUMakeAVs=", "LogForm.EditAVsSpeedButton", nullptr},
    {"MENUEditScripts2=", "LogForm.EditScriptsSpeedButton", nullptr},
    {"MENUSettings2=", "LogForm.EditSettingsSpeedButton", nullptr},
    {"MENUEditProfile=", "LogForm.EditProfileSpeedButton", nullptr},
    {"MENUAVs=", "LogForm.AvatarSpeedButton", nullptr},
    {"MENUPropSets2=", "LogForm.PropSetsSpeedButton", nullptr},
    {"MENUImportAVs2=", "LogForm.ImportAVsSpeedButton", nullptr},
    {"MENUEditAVs2=", "LogForm.EditAVsSpeedButton2", nullptr},
    {"MENUNames=", "LogForm.NamesSpeedButton", nullptr},
    {"MENUNaked=", "LogForm.NakedSpeedButton", nullptr},
    {"MENUSaveAV=", "LogForm.SaveAVSpeedButton", nullptr},
    {"MENUPeople=", "LogForm.PeopleSpeedButton", nullptr},
    {"MENUUsersList2=", "LogForm.UsersListSpeedButton", nullptr},
    {"MENUBuddiesList=", "LogForm.BuddiesListSpeedButton", nullptr},
    {"MENUFriendsColors=", "LogForm.FriendsListSpeedButton", nullptr},
    {"MENUPlaces=", "LogForm.PlacesSpeedButton", nullptr},
    {"MENUDirectory2=", "LogForm.DirectorySpeedButton", nullptr},
    {"MENURoomList2=", "LogForm.RoomsListSpeedButton", nullptr},
    {"MENUGoWeb=", "LogForm.GoWebSpeedButton", nullptr},
    {"MENUQoWebSite=", "LogForm.GoWWWSpeedButton", nullptr},
    {"MENUGoWiki=", "LogForm.GoWikiSpeedButton", nullptr},
    {"MENUGoGroup=", "LogForm.GoGroupSpeedButton", nullptr},
    {"MENUToursList=", "LogForm.ToursSpeedButton", nullptr},
    {"MENUActions=", "LogForm.ActionsSpeedButton", nullptr},
    {"MENUPOP2=", "LogForm.PopSpeedButton", nullptr},
    {"MENUBRB=", "LogForm.BRBSpeedButton", nullptr},
    {"MENUBYE=", "LogForm.BYESpeedButton", nullptr},
    {"MENUHide=", "LogForm.HIDESpeedButton", nullptr},
    {"MENUZPlus=", "LogForm.ZPlusSpeedButton", nullptr},
    {"MENUZMinus=", "LogForm.ZMinusSpeedButton", nullptr},
    {"MENUSounds=", "LogForm.SoundsSpeedButton", nullptr},
    {"MENUMP3Controller2=", "LogForm.MP3sSpeedButton", nullptr},
    {"MENUWAVsList2=", "LogForm.WAVsSpeedButton", nullptr},
    {"MENUStopWAV=", "LogForm.WavsOffSpeedButton", nullptr},
    {"MENUMIDIsList=", "LogForm.MidisSpeedButton", nullptr},
    {"MENUStopMIDI=", "LogForm.MidisOffSpeedButton", nullptr},
    {"MENUPlayVID=", "LogForm.PlayVidSpeedButton", nullptr},
    {"MENUStopVID=", "LogForm.StopVidSpeedButton", nullptr},
    {"MENUTools=", "LogForm.WindowsSpeedButton", nullptr},
    {"MENUTextMacros=", "LogForm.TextMacrosSpeedButton", nullptr},
    {"MENUGames=", "LogForm.GamesSpeedButton", nullptr},
    {"MENUEditScripts3=", "LogForm.EditScriptsSpeedButton2", nullptr},
    {"MENUWWWRadio=", "LogForm.RadioSpeedButton", nullptr},
    {"MENUHostConsole=", "LogForm.HostConsoleSpeedButton", nullptr},
    {"MENUHelp=", "LogForm.HelpSpeedButton", nullptr},
    {"MENUAboutQo=", "LogForm.AboutSpeedButton", nullptr},
    {"MENUWWWHelp=", "LogForm.TutorialsSpeedButton", nullptr},
    {"MENUQoHosts=", "LogForm.QoHostsSpeedButton", nullptr},
    {"MENUCommands=", "LogForm.CommandsSpeedButton", nullptr},
};

// Task keys: the text goes to every task button showing the task when the line is read.
constexpr const char *kTaskKeys[13] = {
    "MENUDirectory=", "MENUBuddyList=", "MENUPropSet=", "MENURoomList=", "MENUUserList=",
    "MENUImportAVs=", "MENUEditAVs=",   "MENUMP3Controller=", "MENUWAVsList=", "MENUMIDIsList=",
    "MENUSettings=",  "MENUPOP=",       "MENUEditScripts=",
};

// These texts become hints, not captions. Since the head is compared up to and including its "=",
// "PROPSADD2ND=" is not mistaken for "PROPSADD=".
constexpr ControlKey kPropsKeys[] = {
    {"PROPSNAMED=", "PropsForm.NamedAVMacros", nullptr},
    {"PROPSSHOW2ND=", "PropsForm.Show2ndPropSet", nullptr},
    {"PROPSNAKED=", "PropsForm.GetNaked2", nullptr},
    {"PROPSWEAR=", "PropsForm.WearProp", nullptr},
    {"PROPSMAKE=", "PropsForm.MakeAV", nullptr},
    {"PROPSEDIT=", "PropsForm.EditProp", nullptr},
    {"PROPSADD2ND=", "PropsForm.PutProp2", nullptr},
    {"PROPSADD=", "PropsForm.PutProp", nullptr},
    {"PROPSLOAD2ND=", "PropsForm.LoadPropSet2", nullptr},
    {"PROPSWAPLEFT=", "PropsForm.SwapPropToLeft", nullptr},
    {"PROPSCOPY2ND=", "PropsForm.CopyTo2ndPropSet", nullptr},
    {"PROPSDEL=", "PropsForm.DeleteProp", nullptr},
    {"PROPSINSERT=", "PropsForm.InsertProp", nullptr},
    {"PROPSWAPRIGHT=", "PropsForm.SwapPropToRight", nullptr},
    {"PROPSNEW=", "PropsForm.NewPropSet", nullptr},
    {"PROPSSAVE=", "PropsForm.SavePropSet", nullptr},
    {"PROPSFIRST=", "PropsForm.FirstProp1", "PropsForm.FirstProp2"},
    {"PROPSLAST=", "PropsForm.LastProp1", "PropsForm.LastProp2"},
};

// Runs in the same order as kTaskKeys, since a task's number picks its entry in both: task 1 is
// "Directory", task 13 "Edit Scripts". Reorder or extend the two together, along with the limit of
// 13 in taskCaption and readCaptions.
constexpr const char *kTaskCaptions[13] = {
    "Directory", "Buddy List", "Prop Sets", "Room List", "Users List", "Import AVs", "Edit AVs",
    "MP3 Controller", "WAVs List", "MIDIs List", "Settings", "POP", "Edit Scripts",
};

// The first nine rows of kHintKeys name a control, and the rows after them have "" there and are
// only returned. A new row with a control must stand among the first ones, and this number must
// grow with it.
constexpr int kFirstTableHints = 9;

} // namespace

std::span<const HintKey> hintKeys()
{
    return kHintKeys;
}

// Tasks count from 1, so task 1 reads entry 0; a number outside 1 to 13 gives an empty text.
QByteArray taskCaption(int task)
{
    return task >= 1 && task <= 13 ? QByteArray(kTaskCaptions[task - 1]) : QByteArray();
}

HintTexts readCaptions(const QList<QByteArray> &lines, CaptionTarget &target)
{
    HintTexts hints;
    // Each hint key gets an entry up front, so a key without a line is still in the result, with
    // an empty text. The third text of its row is not filled in here.
    for (const HintKey &h : kHintKeys)
        hints.insert(h.key, {});
    for (const QByteArray &raw : lines) {
        const QByteArray line = trimSettingLine(raw);
        const qsizetype eq = line.indexOf('=');
        // Only the first "=" divides the line, so the text may hold more of them: "MENUHelp=A=B"
        // gives "A=B".
        const QByteArray text = eq < 0 ? QByteArray() : line.mid(eq + 1);
        for (const HintKey &h : kHintKeys) {
            const qsizetype n = qstrlen(h.key);
            // The keys are in capitals, so raising the line's start is enough to ignore case:
            // "CopHint=Hello" matches "COPHINT=". A line shorter than the key is compared whole
            // and cannot match.
            if (line.left(n).toUpper() == h.key)
                hints[h.key] = text;
        }
        if (eq < 0)
            continue; // no menu or props key without "="
        // The "=" stays in the head because the table keys end in it: "MENUHelp=Help" has the head
        // "MENUHelp=".
        const QByteArray head = line.left(eq + 1);
        for (const ControlKey &m : kMenuKeys)
            if (head == m.key)
                target.setCaption(m.control, text);
        for (int task = 1; task <= 13; ++task) {
            if (head != kTaskKeys[task - 1])
                continue;
            // Several buttons may show the same task, so the loop asks all eight and does not stop
            // at the first match.
            for (int n = 1; n <= 8; ++n)
                if (target.taskButtonTask(n) == task)
                    target.setCaption("LogForm.TaskSpeedButton" + QByteArray::number(n), text);
        }
        for (const ControlKey &p : kPropsKeys) {
            if (head != p.key)
                continue;
            target.setHint(p.control, text);
            // The First and Last buttons come in pairs, and one line serves both.
            if (p.second)
                target.setHint(p.second, text);
        }
    }
    // Runs after the last line, so a repeated key has settled by then. A control whose key has no
    // line gets an empty hint, which replaces the one it had.
    for (int i = 0; i < kFirstTableHints; ++i)
        target.setHint(kHintKeys[i].control, hints.value(kHintKeys[i].key));
    return hints;
}

// When the file does not exist or cannot be read, the result is false and neither the target nor
// `hints` is touched.
bool readCaptionFile(const QString &path, CaptionTarget &target, HintTexts *hints)
{
    QList<QByteArray> lines;
    if (!QFile::exists(path) || !files::readLines(path, &lines))
        return false;
    HintTexts read = readCaptions(lines, target);
    // `hints` may be null for a caller that needs only the controls set.
    if (hints)
        *hints = std::move(read);
    return true;
}

} // namespace qo::shell
