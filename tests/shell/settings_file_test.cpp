// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: reader rules, writer forms and order, and the round trip of every setting.
#include "shell/password_lock.h"
#include "shell/settings_file.h"
#include "shell/settings_store.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace qo::shell;

namespace {

struct RecordingHooks : SettingsHooks {
    int taskUpdates = 0;
    int colourSchemes = 0;
    int timerInterval = -1;
    int volume = -1;
    int balloonRoom = -1;
    int unreadableLocks = 0;
    void updateTaskButtons() override { ++taskUpdates; }
    void applyColorScheme() override { ++colourSchemes; }
    void setTimerInterval(int ms) override { timerInterval = ms; }
    void setVoiceVolume(int v) override { volume = v; }
    void setBalloonFontSizes(int room, int) override { balloonRoom = room; }
    void lockValueUnreadable() override { ++unreadableLocks; }
};

void read(SettingsStore &store, const QList<QByteArray> &lines, SettingsHooks &hooks)
{
    applyPreReadDefaults(store);
    readSettings(lines, store, hooks);
}

} // namespace

TEST(SettingsReader, FlagLinesByTheirOwnRule)
{
    struct Case {
        QByteArray line;
        const char *control;
        bool expected;
    } cases[] = {
        {"WEBSPOTS ON", "EnableWebSpots", true},
        {"webspots on", "EnableWebSpots", false}, // whole-line flags are case-sensitive
        {"chimes off", "EnableChimesCheckBox", false}, // upper-cased prefix flags take any case
        {"CHIMES OFF", "EnableChimesCheckBox", false},
        {"ASKCLOSE=ON", "AskBeforeClosing", true},
        {"BYEBYETELLTALE OFF", "ShowUsersByeByeing", false},
        {"DIRIMAGES OFF", "LoadDirectoryImages", false},
        {"xp mode on", "NTMode", true},
        {"XP MODE OFF", "NTMode", false}, // both states are read back
        {"WINAMP OFF", "MonitorWinamp", false},
        {"PLAYMP3S OFF", "PlayMP3S", false},
        {"USEBUDDYDIR2=ON", "UseBuddyServer2", false}, // never set
        {"  \tWEBSPOTS ON \x01", "EnableWebSpots", true}, // trimmed of blanks and control characters
        {"POPIN=OFF", "PopInEffect", false},
        {"TITLEBARBUTTONS OFF", "ShowTitleBarButtons", false},
    };
    for (const Case &c : cases) {
        SettingsStore store;
        RecordingHooks hooks;
        read(store, {c.line}, hooks);
        EXPECT_EQ(store.checked(c.control), c.expected) << c.line.constData();
    }
}

TEST(SettingsReader, ValuesAndClamps)
{
    SettingsStore store;
    RecordingHooks hooks;
    read(store,
         {"ANIM INTERVAL = 40", "ANIM MULTIPLIER = 0", "TALK INTERVAL = 999", "TASK3= 11", "TASK4= x",
          "TTSSPEED=-30", "TTSVOL=70", "KISS= Big kiss ", "HELLOP= 7", "DIRSERVER2 = http://a.example/x",
          "PROPPRESET26=5", "PROPPRESET29=9", "LOGFONT = Courier New ", "LOGFONTCOLOR = clRed",
          "LOGCOLOR = nonsense", "LOGSIZE = 12", "CHATFONTCOLOR = 3", "QOCX = -1", "RESW=1280",
          "AUTOCONNECT TO= Zi Dirivazuvi Central ", "KISP= ", "VISTADELTA= 75 "},
         hooks);
    EXPECT_EQ(store.number("GaugeBar1"), 100);
    EXPECT_EQ(store.text("TimerInterval"), "40");
    EXPECT_EQ(hooks.timerInterval, 100);
    EXPECT_EQ(store.number("GaugeBar4"), 1);
    EXPECT_EQ(store.text("AnimMultiplier"), "1");
    EXPECT_EQ(store.number("GaugeBar3"), 150);
    EXPECT_EQ(store.text("TalkInterval"), "999");
    EXPECT_EQ(store.number("TaskBar3"), 11);
    EXPECT_EQ(store.number("TaskBar4"), 1); // -1 clamps to the lower end
    EXPECT_EQ(store.number("VoiceSpeed"), -10);
    EXPECT_EQ(hooks.volume, 70);
    EXPECT_EQ(store.text("KissPhrase"), "Big kiss"); // the line is trimmed first
    EXPECT_EQ(store.text("ArrivalAVMacro"), "7");
    EXPECT_EQ(store.text("DirServerEdit2"), "http://a.example/x");
    EXPECT_EQ(store.number("PropBookmark26"), 5);
    EXPECT_EQ(store.number("PropBookmark29"), 9);
    EXPECT_EQ(store.text("LogRichEdit.FontName"), "Courier New");
    EXPECT_EQ(store.number("LogRichEdit.FontColor"), 0x0000FF);
    EXPECT_EQ(store.number("LogRichEdit.Color"), 0xFFFFFF); // no colour of that name: unchanged
    EXPECT_EQ(store.number("LogRichEdit.FontSize"), 12);
    EXPECT_EQ(store.number("ChatFontColorIndex"), 3);
    EXPECT_EQ(hooks.colourSchemes, 1);
    EXPECT_EQ(store.number("Form1.Left"), -1);
    EXPECT_EQ(store.text("WidthEdit"), "1280");
    EXPECT_EQ(store.text("StartupServer"), "Zi Dirivazuvi"); // the older name is brought up to date
    EXPECT_EQ(store.text("KissMacro"), "2");                 // "KISP=" no longer matches
    EXPECT_EQ(store.text("VistaDeltaEdit"), "75");
    EXPECT_EQ(hooks.taskUpdates, 1);
    EXPECT_EQ(hooks.balloonRoom, 13);
}

TEST(SettingsReader, LogWindowOverlapAndAfterEachLinePass)
{
    SettingsStore store;
    RecordingHooks hooks;
    read(store, {"LOGW = 500", "LOGWINDOWSEPERATE ON"}, hooks);
    EXPECT_EQ(store.number("LogWindowWidth"), -1); // the later LOGWINDOWSEPERATE line counts as LOGW
    EXPECT_TRUE(store.checked("ExternalLogWindow"));

    SettingsStore second;
    second.setText("DirServerEdit", "   ");
    read(second, {"LOGWINDOWSEPERATE ON", "LOGW = 500", "USEDIR1=ON",
                  "DIRSERVER3 = http://dir.qochat.example/slist.asp", "USEDIR3=ON"},
         hooks);
    EXPECT_EQ(second.number("LogWindowWidth"), 500);
    EXPECT_FALSE(second.checked("ShowServer1")); // its address holds only blanks
    EXPECT_TRUE(second.checked("ShowServer3"));
    EXPECT_EQ(second.text("DirServerEdit3"), "http://directory.qochat.example/slist.asp");
}

TEST(SettingsReader, SkipsJunkLines)
{
    SettingsStore store;
    RecordingHooks hooks;
    QByteArray binary("WEBSPOTS ON", 11);
    binary.insert(3, '\0');
    read(store, {binary, QByteArray(5000, 'A') + "WEBSPOTS ON", "\xff\xfe\x01garbage", "RESW"}, hooks);
    EXPECT_FALSE(store.checked("EnableWebSpots"));
    EXPECT_EQ(store.text("WidthEdit"), "1024");
}

TEST(SettingsWriter, FormsOrderAndCorrections)
{
    SettingsStore store;
    store.setText("PropChunkDelay", "0");
    store.setText("PropChunkDLDelay", "");
    store.setText("VistaDeltaEdit", "");
    store.setText("StartupServer", "");
    store.setText("KissPhrase", "two\r\nlines\x07");
    const QList<QByteArray> lines = settingsLines(store);
    EXPECT_EQ(lines.front(), "SETRES=OFF");
    EXPECT_EQ(lines.back(), "LOGMP3INFO OFF");
    EXPECT_TRUE(lines.contains("WEBSPOTS OFF"));
    EXPECT_TRUE(lines.contains("ASKCLOSE=OFF"));
    EXPECT_TRUE(lines.contains("LOGFONT = Arial"));
    EXPECT_TRUE(lines.contains("KISS= two  lines "));
    EXPECT_TRUE(lines.contains("TASK3= 5"));
    EXPECT_TRUE(lines.contains("PROPCHUNKDELAY=1"));
    EXPECT_TRUE(lines.contains("PROPCHUNKDLDELAY=100"));
    EXPECT_TRUE(lines.contains("VISTADELTA=22"));
    EXPECT_TRUE(lines.contains("LOGFONTCOLOR = clBlack"));
    EXPECT_TRUE(lines.contains("HARDWARE="));
    for (const QByteArray &line : lines) {
        EXPECT_FALSE(line.startsWith("POPIN")) << "written only when unchecked";
        EXPECT_FALSE(line.startsWith("AUTOCONNECT TO")) << "left out when empty";
    }
    const auto at = [&](const char *l) { return lines.indexOf(QByteArray(l)); };
    EXPECT_LT(at("LOGWINDOWSEPERATE OFF"), at("LOGW = 0"));
    EXPECT_LT(at("RESW=1024"), at("TTSVOL=50"));
}

TEST(SettingsWriter, WritesSecretFileWithCrLf)
{
    qo::test::TempAppDir dir;
    SettingsStore store;
    ASSERT_TRUE(writeSettingsFile(dir.file("Qo.ini"), store));
    const QByteArray bytes = dir.read("Qo.ini");
    EXPECT_TRUE(bytes.startsWith("SETRES=OFF\r\nRESW=1024\r\n"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("Qo.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every stored setting changed from its default, written, reset and read back.
TEST(SettingsFile, RoundTripRestoresEveryStoredSetting)
{
    SettingsStore store;
    const QList<QByteArray> defaults = settingsLines(store);
    int changed = 0;
    for (const SettingDef &d : settingTable()) {
        const QByteArray name(d.name);
        if (name == "ClientPassword" || name == "ClientPasswordVerified" || name == "ClientPasswordHash" ||
            name == "UseBuddyServer2")
            continue;
        switch (d.kind) {
        case SettingKind::Check:
            store.setChecked(name, !store.checked(name));
            break;
        case SettingKind::Slider:
            store.setNumber(name, d.min == store.number(name) ? d.min + 1 : d.min);
            break;
        case SettingKind::Number:
            store.setNumber(name, name.contains("Color") && !name.contains("Index") ? 0x123456 : 17 + changed);
            break;
        case SettingKind::Edit:
            store.setText(name, "v" + QByteArray::number(changed) + " x");
            break;
        case SettingKind::Label:
            break;
        }
        ++changed;
    }
    const QList<QByteArray> written = settingsLines(store);
    ASSERT_NE(written, defaults);

    SettingsStore back;
    RecordingHooks hooks;
    applyPreReadDefaults(back);
    readSettings(written, back, hooks);
    int compared = 0;
    // The file the second store writes is the file the first one wrote: nothing was lost.
    EXPECT_EQ(settingsLines(back), written);
    for (const char *name : {"NTMode", "AllowAnimation", "DLWavs", "MonitorWinamp", "TimeStampLog", "PlayMP3S",
                             "AutoLoadMp3s", "ShowServer2", "ShowServer3", "ListAdult"}) {
        EXPECT_EQ(back.checked(name), store.checked(name)) << name;
        ++compared;
    }
    for (const char *name : {"GaugeBar1", "TaskBar8", "VoiceSpeed", "PropBookmark36", "SetupForm.Top",
                             "LogWindowHeight", "LogRichEdit.FontColor", "ChatColorIndex"})
        EXPECT_EQ(back.number(name), store.number(name)) << name;
    for (const char *name : {"KissPhrase", "ByeMacro", "DirServerEdit3", "UpdateServerEdit", "BuddyHandleEdit",
                             "StartupServer", "CacheDays", "WidthEdit"})
        EXPECT_EQ(back.text(name), store.text(name)) << name;
    EXPECT_GT(compared, 0);
}

TEST(SettingsFile, DefaultsOfSettingsWindowHoldWithoutTheirKeys)
{
    SettingsStore store;
    RecordingHooks hooks;
    read(store, {"WEBSPOTS ON"}, hooks);
    EXPECT_TRUE(store.checked("NTMode"));
    EXPECT_FALSE(store.checked("AllowAnimation"));
    EXPECT_FALSE(store.checked("DLWavs"));
    EXPECT_TRUE(store.checked("MonitorWinamp"));
    EXPECT_TRUE(store.checked("TimeStampLog"));
    EXPECT_TRUE(store.checked("PlayMP3S"));
    EXPECT_TRUE(store.checked("AutoLoadMp3s"));
    EXPECT_FALSE(store.checked("ShowServer2")); // the reader's own default
}

TEST(ParentalPassword, StoredHashedAndKeptWhenUnchanged)
{
    SettingsStore store;
    store.setText("ClientPassword", "s3cret");
    QList<QByteArray> lines = settingsLines(store);
    const auto hardware = std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray &l) { return l.startsWith("HARDWARE="); });
    ASSERT_NE(hardware, lines.cend());
    const QByteArray stored = hardware->mid(9);
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_TRUE(verifyPassword("s3cret", stored));
    EXPECT_FALSE(verifyPassword("s3cres", stored));

    // Read back: the lock is on, the password itself is not known until it is typed.
    SettingsStore back;
    RecordingHooks hooks;
    read(back, lines, hooks);
    EXPECT_EQ(back.text("ClientPasswordHash"), stored);
    EXPECT_TRUE(back.text("ClientPassword").isEmpty());
    // Written again without the lock passed: the same hash, not an empty password.
    EXPECT_TRUE(settingsLines(back).contains("HARDWARE=" + stored));
    // Passed and unchanged: still the same hash. Cleared after passing: the lock goes off.
    back.setText("ClientPassword", "s3cret");
    back.setText("ClientPasswordVerified", "s3cret");
    EXPECT_TRUE(settingsLines(back).contains("HARDWARE=" + stored));
    back.setText("ClientPassword", "");
    EXPECT_TRUE(settingsLines(back).contains("HARDWARE="));
}

TEST(ParentalPassword, UnknownStoredFormKeepsTheLockOn)
{
    SettingsStore store;
    RecordingHooks hooks;
    read(store, {"HARDWARE=drow"}, hooks);
    EXPECT_EQ(hooks.unreadableLocks, 1);
    // The lock is on, no answer opens it (not even the text itself), and the value is written back.
    EXPECT_EQ(store.text("ClientPasswordHash"), "drow");
    EXPECT_FALSE(verifyPassword("drow", store.text("ClientPasswordHash")));
    EXPECT_TRUE(settingsLines(store).contains("HARDWARE=drow"));

    SettingsStore empty;
    read(empty, {"HARDWARE="}, hooks);
    EXPECT_TRUE(empty.text("ClientPasswordHash").isEmpty());
    EXPECT_EQ(hooks.unreadableLocks, 1);
}

TEST(ParentalPassword, MalformedStoredFormsNeverVerify)
{
    for (const QByteArray &stored : {QByteArray(), QByteArray("word"), QByteArray("PBKDF2-SHA256$"),
                                    QByteArray("PBKDF2-SHA256$0$00$00"), QByteArray("PBKDF2-SHA256$99999999$aa$bb")})
        EXPECT_FALSE(verifyPassword("word", stored)) << stored.constData();
}
