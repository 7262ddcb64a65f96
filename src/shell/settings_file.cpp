// SPDX-License-Identifier: GPL-3.0-or-later
// Reader and writer of "Qo.ini" over one key table in the writer's order.
#include "shell/settings_file.h"

#include "common/atomic_file.h"
#include "common/numbers.h"
#include "shell/color_names.h"
#include "shell/password_lock.h"
#include "shell/settings_defaults.h"

#include <QFile>
#include <vector>

namespace qo::shell {

namespace {

enum class Form : std::uint8_t {
    Flag,  // key + "ON" / "OFF"
    Value, // key + value; the value is what follows the line's first "="
    Fixed, // key + value; the value is what follows the key
};

enum class Special : std::uint8_t {
    None,
    TitleBar,
    AnimInterval,
    AnimMultiplier,
    TalkInterval,
    ChatColour,
    TtsVolume,
    TtsSpeed,
    AutoConnectTo,
    Hardware,
    UseBuddyDir2,
    Colour,
    PopIn,
    Number, // store as a number (sliders clamp)
};

struct KeyRule {
    Form form;
    QByteArray key;     // as written before ON/OFF or the value
    QByteArray target;  // store name
    bool upper = false; // Flag: upper-cased prefix test instead of the whole line
    int testLen = 0;    // Flag: N of the upper test (0: the text's length); Value: N of the key test
    QByteArray test;    // Value: the prefix compared upper-cased (empty: the key)
    bool trim = false;  // Value: the value is trimmed
    Special special = Special::None;
};

KeyRule flag(const char *key, const char *target, bool upper = false, int testLen = 0)
{
    return KeyRule{Form::Flag, key, target, upper, testLen, {}, false, Special::None};
}
KeyRule value(const char *key, const char *target, Special special = Special::None, bool trim = false,
              const char *test = nullptr)
{
    return KeyRule{Form::Value, key, target, false, 0, test ? QByteArray(test) : QByteArray(), trim, special};
}
KeyRule fixed(const char *key, const char *target)
{
    return KeyRule{Form::Fixed, key, target, false, 0, {}, false, Special::None};
}

std::vector<KeyRule> buildRules()
{
    using S = Special;
    std::vector<KeyRule> r;
    r.push_back(flag("SETRES=", "SetRes"));
    r.push_back(value("RESW=", "WidthEdit"));
    r.push_back(value("RESH=", "HeightEdit"));
    r.push_back(value("TTSVOL=", "VoiceVolume", S::TtsVolume));
    r.push_back(value("TTSSPEED=", "VoiceSpeed", S::TtsSpeed));
    r.push_back(value("PROPCHUNKDELAY=", "PropChunkDelay"));
    r.push_back(value("PROPCHUNKDLDELAY=", "PropChunkDLDelay"));
    r.push_back(flag("TALKBALLOONS=", "DisplayTalkBallons"));
    r.push_back(flag("LARGETALKBALLOONS=", "LargeBalloons"));
    r.push_back(flag("LOADAVMACROS=", "LoadAVMacros"));
    KeyRule popIn = flag("POPIN=", "PopInEffect");
    popIn.special = S::PopIn;
    r.push_back(popIn);
    for (int n = 1; n <= 36; ++n) {
        KeyRule b = value("", "", S::Number);
        b.key = "PROPPRESET" + QByteArray::number(n) + '=';
        b.target = "PropBookmark" + QByteArray::number(n);
        r.push_back(b);
    }
    KeyRule titleBar = flag("TITLEBARBUTTONS ", "ShowTitleBarButtons");
    titleBar.special = S::TitleBar;
    r.push_back(titleBar);
    r.push_back(flag("ASKABOUTURLS ", "AskAboutURLs"));
    r.push_back(flag("SUPPRESSANIMS ", "SuppressAnimation"));
    r.push_back(flag("LOGWINDOWSEPERATE ", "ExternalLogWindow"));
    r.push_back(flag("ASKCLOSE=", "AskBeforeClosing"));
    r.push_back(flag("USEDIR1=", "ShowServer1"));
    r.push_back(flag("USEDIR2=", "ShowServer2"));
    r.push_back(flag("USEDIR3=", "ShowServer3"));
    r.push_back(flag("WEBSPOTS ", "EnableWebSpots"));
    r.push_back(flag("DIRIMAGES ", "LoadDirectoryImages"));
    r.push_back(flag("DIRDESCS ", "LoadDirectoryDescriptions"));
    r.push_back(value("BUDDYKEY=", "BuddyHandleEdit"));
    r.push_back(flag("SHRINKDIRECTORY ", "ShrinkDirectoryWindow"));
    r.push_back(flag("AUTORECONNECT ", "AutoReconnect"));
    r.push_back(flag("USEBUDDYDIR1=", "UseBuddyServer1"));
    KeyRule buddy2 = flag("USEBUDDYDIR2=", "UseBuddyServer2");
    buddy2.special = S::UseBuddyDir2;
    r.push_back(buddy2);
    r.push_back(flag("WHISPERSINBOX ", "WhisperModeInTextBox"));
    r.push_back(flag("AUTOCONNECT ", "AutoConnect"));
    r.push_back(value("AUTOCONNECT TO=", "StartupServer", S::AutoConnectTo, true));
    r.push_back(flag("ALTCHIMES ", "AlternateChimes", true));
    r.push_back(flag("CHIMES ", "EnableChimesCheckBox", true));
    r.push_back(flag("BLOCKLOCAL ", "BlockLocalServers", true));
    r.push_back(flag("2NDPROPS ", "ShowSecondPropSet"));
    r.push_back(flag("DIALUP ", "DialUpSpeed"));
    r.push_back(flag("XP MODE ", "NTMode", true, 15));
    r.push_back(flag("WINAMP ", "MonitorWinamp", true));
    r.push_back(flag("LOG STAMP ", "TimeStampLog", true));
    r.push_back(value("HARDWARE=", "ClientPasswordHash", S::Hardware));
    r.push_back(flag("LOADMP3S ", "AutoLoadMp3s", true));
    r.push_back(flag("TEXTBOXONTOP ", "TextBoxOnTop", true));
    r.push_back(flag("VISTAOFFSET ", "VistaOffset", true));
    r.push_back(value("VISTADELTA=", "VistaDeltaEdit", S::None, true));
    r.push_back(flag("AUTOSYNCH ", "AutoSynch", true));
    r.push_back(flag("AVTELLTALE ", "ShowUsersSendingAvs", true));
    r.push_back(flag("BYEBYETELLTALE ", "ShowUsersByeByeing", true));
    r.push_back(flag("ANIMATION ", "AllowAnimation", true));
    r.push_back(value("LOGFONT = ", "LogRichEdit.FontName", S::None, true, "LOGFONT "));
    r.push_back(value("LOGFONTCOLOR = ", "LogRichEdit.FontColor", S::Colour, true, "LOGFONTCOLOR"));
    r.push_back(value("LOGCOLOR = ", "LogRichEdit.Color", S::Colour, true, "LOGCOLOR"));
    r.push_back(value("LOGSIZE = ", "LogRichEdit.FontSize", S::Number, true, "LOGSIZE"));
    r.push_back(value("CHATFONTCOLOR = ", "ChatFontColorIndex", S::ChatColour, true));
    r.push_back(value("CHATCOLOR = ", "ChatColorIndex", S::ChatColour, true));
    r.push_back(value("CACHEDAYS = ", "CacheDays", S::None, true, "CACHEDAYS"));
    struct Pos {
        const char *key;
        const char *target;
    };
    static const Pos positions[] = {
        {"QOCX", "Form1.Left"},          {"QOCY", "Form1.Top"},          {"QOCH", "Form1.Height"},
        {"QOCW", "Form1.Width"},         {"LOGX", "LogForm.Left"},       {"LOGY", "LogForm.Top"},
        {"WAVX", "SoundsForm.Left"},     {"WAVY", "SoundsForm.Top"},     {"AVIX", "AVImporterForm.Left"},
        {"AVIY", "AVImporterForm.Top"},  {"AVEX", "AVEditorForm.Left"},  {"AVEY", "AVEditorForm.Top"},
        {"ADMX", "SystemAdminForm.Left"}, {"ADMY", "SystemAdminForm.Top"}, {"AVSX", "PropsForm.Left"},
        {"AVSY", "PropsForm.Top"},       {"SUPX", "SetupForm.Left"},     {"SUPY", "SetupForm.Top"},
        {"USRX", "UserListForm.Left"},   {"USRY", "UserListForm.Top"},   {"RMSX", "RoomListForm.Left"},
        {"RMSY", "RoomListForm.Top"},    {"CONX", "ConnectForm.Left"},   {"CONY", "ConnectForm.Top"},
    };
    for (const Pos &p : positions) {
        KeyRule v = value("", p.target, S::Number, true, p.key);
        v.key = QByteArray(p.key) + " = ";
        r.push_back(v);
    }
    r.push_back(fixed("KISS= ", "KissPhrase"));
    r.push_back(fixed("HUGS= ", "HugPhrase"));
    r.push_back(fixed("KISP= ", "KissMacro"));
    r.push_back(fixed("HUGP= ", "HugMacro"));
    r.push_back(fixed("BYES= ", "ByePhrase"));
    r.push_back(fixed("BYEP= ", "ByeMacro"));
    r.push_back(fixed("HELLOP= ", "ArrivalAVMacro"));
    r.push_back(value("LOGH = ", "LogWindowHeight", S::Number, true, "LOGH"));
    r.push_back(value("LOGW = ", "LogWindowWidth", S::Number, true, "LOGW"));
    r.push_back(value("ANIM INTERVAL = ", "GaugeBar1", S::AnimInterval, true, "ANIM INTERVAL"));
    r.push_back(value("ANIM MULTIPLIER = ", "GaugeBar4", S::AnimMultiplier, true, "ANIM MULTIPLIER"));
    r.push_back(value("TALK INTERVAL = ", "GaugeBar3", S::TalkInterval, true, "TALK INTERVAL"));
    for (int n = 1; n <= 8; ++n) {
        KeyRule t = value("", "", S::Number, true);
        t.key = "TASK" + QByteArray::number(n) + "= ";
        t.target = "TaskBar" + QByteArray::number(n);
        r.push_back(t);
    }
    r.push_back(fixed("DIRSERVER1 = ", "DirServerEdit"));
    r.push_back(fixed("DIRSERVER2 = ", "DirServerEdit2"));
    r.push_back(fixed("DIRSERVER3 = ", "DirServerEdit3"));
    r.push_back(fixed("UPDATESERVER = ", "UpdateServerEdit"));
    r.push_back(flag("ASKLOADMP3S ", "AskAutoListMP3s"));
    r.push_back(flag("PLAYBUDDYS ", "PlayBuddySounds"));
    r.push_back(flag("PLAYMP3S ", "PlayMP3S", true, 15));
    r.push_back(flag("PRESERVEMP3S ", "PreservePlayingMP3s", true));
    r.push_back(flag("LOADDIRECTORY ", "AutoLoadDirectory", true));
    r.push_back(flag("LISTGDIR ", "ListGeneral"));
    r.push_back(flag("LISTADIR ", "ListAdult"));
    r.push_back(flag("LISTZDIR ", "ZeroUsers"));
    r.push_back(flag("PWAVS ", "PlayWavs", true));
    r.push_back(flag("PMIDS ", "PlayMidis", true));
    r.push_back(flag("PMPGS ", "PlayMovies", true));
    r.push_back(flag("AWAVS ", "AskDLWavs", true));
    r.push_back(flag("AMIDS ", "AskDLMidis", true));
    r.push_back(flag("AMPGS ", "AskDLMovies", true));
    r.push_back(flag("WAVS ", "DLWavs", true));
    r.push_back(flag("MIDS ", "DLMidis", true));
    r.push_back(flag("MPGS ", "DLMovies", true));
    r.push_back(flag("UPDATECHECKS ", "CheckForUpdates", true));
    r.push_back(flag("LOGMP3INFO ", "LogSongInfo", true));
    return r;
}

const std::vector<KeyRule> &rules()
{
    static const std::vector<KeyRule> table = buildRules();
    return table;
}

bool upperPrefixIs(QByteArrayView line, QByteArrayView text, int n)
{
    return line.first(std::min<qsizetype>(n, line.size())).toByteArray().toUpper() == text;
}

// Flag test: +1 for ON, 0 for OFF, -1 for no match.
int flagState(const KeyRule &rule, QByteArrayView line)
{
    for (const bool on : {true, false}) {
        const QByteArray text = rule.key + (on ? "ON" : "OFF");
        const bool match = rule.upper
                               ? upperPrefixIs(line, text, rule.testLen ? rule.testLen : int(text.size()))
                               : line == text;
        if (match)
            return on ? 1 : 0;
    }
    return -1;
}

QByteArray valueAfterEquals(QByteArrayView line, bool trim)
{
    const qsizetype eq = line.indexOf('=');
    // No "=": the whole line, as a copy from position 0 gives (the LOGW / LOGWINDOWSEPERATE overlap).
    const QByteArray v = line.sliced(eq + 1).toByteArray();
    return trim ? trimSettingLine(v) : v;
}

void setTitleBar(SettingsStore &store, bool on)
{
    store.setChecked("ShowTitleBarButtons", on);
    store.setNumber("MainCaptionButtonTop", on ? -1 : -40);
    store.setNumber("AVEditorCaptionButtonTop", on ? -2 : -40);
}

void applyValue(const KeyRule &rule, const QByteArray &v, SettingsStore &store, SettingsHooks &hooks)
{
    switch (rule.special) {
    case Special::None:
        store.setText(rule.target, v);
        break;
    case Special::Number:
        store.setNumber(rule.target, wholeNumber(v));
        break;
    case Special::TtsVolume:
        store.setNumber(rule.target, wholeNumber(v));
        hooks.setVoiceVolume(store.number(rule.target));
        break;
    case Special::TtsSpeed:
        store.setNumber(rule.target, wholeNumber(v));
        hooks.setVoiceRate(store.number(rule.target));
        break;
    case Special::AnimInterval: {
        int n = wholeNumber(v);
        if (n < 100)
            n = 100;
        store.setNumber("GaugeBar1", n);
        store.setText("TimerInterval", v);
        hooks.setTimerInterval(store.number("GaugeBar1"));
        break;
    }
    case Special::AnimMultiplier: {
        const QByteArray text = v == "0" ? QByteArray("1") : v;
        store.setNumber("GaugeBar4", wholeNumber(text));
        store.setText("AnimMultiplier", text);
        break;
    }
    case Special::TalkInterval:
        store.setNumber("GaugeBar3", wholeNumber(v));
        store.setText("TalkInterval", v);
        break;
    case Special::ChatColour:
        store.setNumber(rule.target, wholeNumber(v));
        hooks.applyColorScheme();
        break;
    case Special::AutoConnectTo: {
        QByteArray name = v;
        if (name.compare(defaults::kOldStartupServer, Qt::CaseInsensitive) == 0)
            name = defaults::kStartupServer;
        store.setText("StartupServer", name);
        break;
    }
    case Special::Hardware:
        store.setText("ClientPassword", {});
        store.setText("ClientPasswordVerified", {});
        if (v.isEmpty())
            store.setText("ClientPasswordHash", {});
        else if (isPasswordHash(v))
            store.setText("ClientPasswordHash", v);
        else { // no known form: kept as it is, so the lock stays on and is written back unchanged
            store.setText("ClientPasswordHash", v);
            hooks.lockValueUnreadable();
        }
        break;
    case Special::Colour: {
        if (const auto colour = colorFromName(v))
            store.setNumber(rule.target, static_cast<int>(*colour & 0xFFFFFFFFu));
        break;
    }
    default:
        break;
    }
}

bool onlyBlanks(const QByteArray &text)
{
    for (const char c : text)
        if (c != ' ')
            return false;
    return true;
}

void afterEachLine(SettingsStore &store)
{
    static const char *const edits[] = {"DirServerEdit", "DirServerEdit2", "DirServerEdit3"};
    static const char *const buttons[] = {"ShowServer1", "ShowServer2", "ShowServer3"};
    for (int i = 0; i < 3; ++i)
        if (onlyBlanks(store.text(edits[i])))
            store.setChecked(buttons[i], false);
    store.setChecked("UseBuddyServer2", false);
    const QByteArray first = store.text("DirServerEdit");
    if (first.compare(defaults::kOldDirServerA, Qt::CaseInsensitive) == 0 ||
        first.compare(defaults::kOldDirServerB, Qt::CaseInsensitive) == 0)
        store.setText("DirServerEdit", defaults::kDirServer1);
    for (const char *name : {"DirServerEdit2", "DirServerEdit3"})
        if (store.text(name).compare(defaults::kOldDirServerB, Qt::CaseInsensitive) == 0)
            store.setText(name, defaults::kDirServer1);
}

// Junk: over-long lines and lines with control characters inside (binary data).
bool isJunk(QByteArrayView line)
{
    if (line.size() > kMaxSettingsLineLength)
        return true;
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    return false;
}

QByteArray clean(const QByteArray &value)
{
    QByteArray out = value;
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return out;
}

QByteArray writtenValue(const KeyRule &rule, SettingsStore &store)
{
    switch (rule.special) {
    case Special::Number:
    case Special::TtsVolume:
    case Special::TtsSpeed:
    case Special::AnimInterval:
    case Special::AnimMultiplier:
    case Special::TalkInterval:
    case Special::ChatColour:
        return QByteArray::number(store.number(rule.target));
    case Special::Colour:
        return colorToName(static_cast<ColorValue>(store.number(rule.target)));
    case Special::Hardware: {
        const QByteArray text = store.text("ClientPassword");
        const QByteArray hash = store.text("ClientPasswordHash");
        if (!hash.isEmpty() && text == store.text("ClientPasswordVerified"))
            return hash; // unchanged since the lock was passed (or never passed): keep the hash
        if (text.isEmpty())
            return {};
        const QByteArray fresh = hashPassword(text);
        store.setText("ClientPasswordHash", fresh);
        store.setText("ClientPasswordVerified", text);
        return fresh;
    }
    default:
        return store.text(rule.target);
    }
}

} // namespace

QByteArray trimSettingLine(QByteArrayView line)
{
    qsizetype b = 0;
    qsizetype e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) < 33)
        ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) < 33)
        --e;
    return line.sliced(b, e - b).toByteArray();
}

void applyPreReadDefaults(SettingsStore &store)
{
    // The settings window's own defaults hold for the MP3, Winamp and log stamp boxes; the
    // reader restores whatever the file says of them.
    for (const char *name : {"LogSongInfo", "PreservePlayingMP3s", "DialUpSpeed", "ShowSecondPropSet",
                             "AlternateChimes", "LargeBalloons"})
        store.setChecked(name, false);
    for (const char *name : {"ListGeneral", "ListAdult", "ZeroUsers", "BlockLocalServers", "EnableChimesCheckBox",
                             "LoadAVMacros"})
        store.setChecked(name, true);
    store.setChecked("ShowServer2", false);
    store.setChecked("ShowServer3", false);
}

void readSettings(const QList<QByteArray> &lines, SettingsStore &store, SettingsHooks &hooks)
{
    for (const QByteArray &raw : lines) {
        const QByteArray line = trimSettingLine(raw);
        if (isJunk(line))
            continue;
        for (const KeyRule &rule : rules()) {
            switch (rule.form) {
            case Form::Flag: {
                const int state = flagState(rule, line);
                if (rule.special == Special::UseBuddyDir2) {
                    store.setChecked(rule.target, false); // hidden and disabled: never set
                    break;
                }
                if (state < 0)
                    break;
                if (rule.special == Special::TitleBar)
                    setTitleBar(store, state == 1);
                else
                    store.setChecked(rule.target, state == 1);
                break;
            }
            case Form::Value: {
                const QByteArray test = rule.test.isEmpty() ? rule.key : rule.test;
                if (!upperPrefixIs(line, test, int(test.size())))
                    break;
                applyValue(rule, valueAfterEquals(line, rule.trim), store, hooks);
                break;
            }
            case Form::Fixed:
                if (upperPrefixIs(line, rule.key, int(rule.key.size())))
                    store.setText(rule.target, line.mid(rule.key.size()));
                break;
            }
        }
        afterEachLine(store);
    }
    if (store.checked("LargeBalloons"))
        hooks.setBalloonFontSizes(16, 14);
    else
        hooks.setBalloonFontSizes(13, 13);
    hooks.updateTaskButtons();
}

bool readSettingsFile(const QString &path, SettingsStore &store, SettingsHooks &hooks)
{
    QList<QByteArray> lines;
    if (!QFile::exists(path) || !files::readLines(path, &lines))
        return false;
    applyPreReadDefaults(store);
    readSettings(lines, store, hooks);
    return true;
}

QList<QByteArray> settingsLines(SettingsStore &store)
{
    const QByteArray delay = store.text("PropChunkDelay");
    if (delay.isEmpty())
        store.setText("PropChunkDelay", "100");
    else if (delay == "0")
        store.setText("PropChunkDelay", "1");
    if (store.text("PropChunkDLDelay").isEmpty())
        store.setText("PropChunkDLDelay", "100");
    if (store.text("VistaDeltaEdit").isEmpty())
        store.setText("VistaDeltaEdit", "22");

    QList<QByteArray> out;
    for (const KeyRule &rule : rules()) {
        if (rule.form == Form::Flag) {
            const bool on = store.checked(rule.target);
            if (rule.special == Special::PopIn && on)
                continue; // written only when unchecked
            out.append(rule.key + (on ? "ON" : "OFF"));
            continue;
        }
        const QByteArray v = clean(writtenValue(rule, store));
        if (rule.special == Special::AutoConnectTo && v.isEmpty())
            continue;
        out.append(rule.key + v);
    }
    return out;
}

bool writeSettingsFile(const QString &path, SettingsStore &store, QString *error)
{
    return files::writeLines(path, settingsLines(store), files::Access::Secret, error);
}

} // namespace qo::shell

