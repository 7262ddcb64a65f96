// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: reader rules, writer forms and order, and the round trip of every setting.
#include "common/settings_store.h"
#include "shell/password_lock.h"
#include "shell/settings_file.h"
#include "support/temp_app_dir.h"

#include <QFile>
#include <set>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace qo;
using namespace qo::shell;

namespace {

// Checks the settings file in both directions: lines read into a store, a store turned into lines,
// and both joined in a round trip. The reader tests go through read, while RecordingHooks keeps
// the calls the reader makes beside filling the store. The writer tests look at the list that
// settingsLines returns, and the table from settingsKeyRules drives the checks that must cover
// each key. The last tests follow the parental password, which is written as a hash and comes back
// without the password itself.
struct RecordingHooks : SettingsHooks {
    int taskUpdates = 0;
    int colourSchemes = 0;
    // The value -1 means that the hook has not been called; the values the tests expect here (100,
    // 70 and 13) cannot be mistaken for it.
    int timerInterval = -1;
    int volume = -1;
    int balloonRoom = -1;
    int unreadableLocks = 0;
    void updateTaskButtons() override { ++taskUpdates; }
    void applyColorScheme() override { ++colourSchemes; }
    void setTimerInterval(int ms) override { timerInterval = ms; }
    void setVoiceVolume(int v) override { volume = v; }
    void setVoiceRate(int) override {}
    void setBalloonFontSizes(int room, int) override { balloonRoom = room; }
    void lockValueUnreadable() override { ++unreadableLocks; }
};

// The defaults must go in before the lines. A key that is absent keeps its default this way,
// whereas the opposite order would overwrite values just read.
void read(SettingsStore &store, const QList<QByteArray> &lines, SettingsHooks &hooks)
{
    applyPreReadDefaults(store);
    readSettings(lines, store, hooks);
}

} // namespace

TEST(SettingsReader, FlagLinesByTheirOwnRule)
{
    // Each row gives one line, the setting it concerns and the state expected after reading. The
    // rules differ from key to key: case matters for WEBSPOTS but not for CHIMES, and the state
    // follows a blank in some keys and an equals sign in others.
    struct Case {
        QByteArray line;
        Setting control;
        bool expected;
    } cases[] = {
        {"WEBSPOTS ON", Setting::EnableWebSpots, true},
        {"webspots on", Setting::EnableWebSpots, false}, // whole-line flags are case-sensitive
        {"chimes off", Setting::EnableChimesCheckBox, false}, // upper-cased prefix flags take any case
        {"CHIMES OFF", Setting::EnableChimesCheckBox, false},
        {"ASKCLOSE=ON", Setting::AskBeforeClosing, true},
        {"BYEBYETELLTALE OFF", Setting::ShowUsersByeByeing, false},
        {"DIRIMAGES OFF", Setting::LoadDirectoryImages, false},
        {"xp mode on", Setting::NTMode, true},
        {"XP MODE OFF", Setting::NTMode, false}, // both states are read back
        {"WINAMP OFF", Setting::MonitorWinamp, false},
        {"PLAYMP3S OFF", Setting::PlayMP3S, false},
        {"USEBUDDYDIR2=ON", Setting::UseBuddyServer2, false}, // never set
        {"  \tWEBSPOTS ON \x01", Setting::EnableWebSpots, true}, // trimmed of blanks and control characters
        {"POPIN=OFF", Setting::PopInEffect, false},
        {"TITLEBARBUTTONS OFF", Setting::ShowTitleBarButtons, false},
    };
    for (const Case &c : cases) {
        // The store is new for each row, since several rows share a setting and would otherwise
        // see the state left by an earlier one.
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
    // The lines are read in one pass, so the checks also show that keys with a common beginning,
    // such as TASK3 and TASK4, reach their own settings.
    read(store,
         {"ANIM INTERVAL = 40", "ANIM MULTIPLIER = 0", "TALK INTERVAL = 999", "TASK3= 11", "TASK4= x",
          "TTSSPEED=-30", "TTSVOL=70", "KISS= Big kiss ", "HELLOP= 7", "DIRSERVER2 = http://a.example/x",
          "PROPPRESET26=5", "PROPPRESET29=9", "LOGFONT = Courier New ", "LOGFONTCOLOR = clRed",
          "LOGCOLOR = nonsense", "LOGSIZE = 12", "CHATFONTCOLOR = 3", "QOCX = -1", "RESW=1280",
          "AUTOCONNECT TO= Zi Dirivazuvi Central ", "KISP= ", "VISTADELTA= 75 "},
         hooks);
    // 40 lies below the slider's range, so the slider and the hook both get 100, while the text
    // keeps the 40 from the file.
    EXPECT_EQ(store.number(Setting::GaugeBar1), 100);
    EXPECT_EQ(store.text(Setting::TimerInterval), "40");
    EXPECT_EQ(hooks.timerInterval, 100);
    // Here the text follows the correction: 0 becomes 1 in the slider and in the text, unlike the
    // timer interval above.
    EXPECT_EQ(store.number(Setting::GaugeBar4), 1);
    EXPECT_EQ(store.text(Setting::AnimMultiplier), "1");
    // 999 is cut to the upper end, 150, for the slider alone; the text still says 999.
    EXPECT_EQ(store.number(Setting::GaugeBar3), 150);
    EXPECT_EQ(store.text(Setting::TalkInterval), "999");
    EXPECT_EQ(store.number(Setting::TaskBar3), 11);
    EXPECT_EQ(store.number(Setting::TaskBar4), 1); // -1 clamps to the lower end
    // -30 stops at the lower end, -10. The volume of 70 is within range and reaches its hook
    // unchanged.
    EXPECT_EQ(store.number(Setting::VoiceSpeed), -10);
    EXPECT_EQ(hooks.volume, 70);
    EXPECT_EQ(store.text(Setting::KissPhrase), "Big kiss"); // the line is trimmed first
    EXPECT_EQ(store.text(Setting::ArrivalAVMacro), "7");
    EXPECT_EQ(store.text(Setting::DirServerEdit2), "http://a.example/x");
    EXPECT_EQ(store.number(Setting::PropBookmark26), 5);
    EXPECT_EQ(store.number(Setting::PropBookmark29), 9);
    EXPECT_EQ(store.text(Setting::LogRichEditFontName), "Courier New");
    // Colour numbers hold red in the lowest byte, so clRed is 0x0000FF and not 0xFF0000.
    EXPECT_EQ(store.number(Setting::LogRichEditFontColor), 0x0000FF);
    EXPECT_EQ(store.number(Setting::LogRichEditColor), 0xFFFFFF); // no colour of that name: unchanged
    EXPECT_EQ(store.number(Setting::LogRichEditFontSize), 12);
    EXPECT_EQ(store.number(Setting::ChatFontColorIndex), 3);
    EXPECT_EQ(hooks.colourSchemes, 1);
    // A negative window position is a valid value and is not clamped to zero.
    EXPECT_EQ(store.number(Setting::Form1Left), -1);
    EXPECT_EQ(store.text(Setting::WidthEdit), "1280");
    EXPECT_EQ(store.text(Setting::StartupServer), "Zi Dirivazuvi"); // the older name is brought up to date
    EXPECT_EQ(store.text(Setting::KissMacro), "2");                 // "KISP=" no longer matches
    EXPECT_EQ(store.text(Setting::VistaDeltaEdit), "75");
    // The task buttons are updated once for the whole read, although two TASK lines came in.
    EXPECT_EQ(hooks.taskUpdates, 1);
    EXPECT_EQ(hooks.balloonRoom, 13);
}

TEST(SettingsReader, LogWindowOverlapAndAfterEachLinePass)
{
    SettingsStore store;
    RecordingHooks hooks;
    // The order of these two lines decides the width. LOGW sets 500, then the LOGWINDOWSEPERATE
    // line, which begins with the same four letters, is taken for LOGW as well and leaves -1
    // because no number follows. With the lines the other way round, as in the second store, 500
    // survives.
    read(store, {"LOGW = 500", "LOGWINDOWSEPERATE ON"}, hooks);
    EXPECT_EQ(store.number(Setting::LogWindowWidth), -1); // the later LOGWINDOWSEPERATE line counts as LOGW
    EXPECT_TRUE(store.checked(Setting::ExternalLogWindow));

    SettingsStore second;
    // No line below replaces this blank address, so USEDIR1=ON is taken back once the lines are
    // read. USEDIR3=ON holds because DIRSERVER3 supplies an address.
    second.setText(Setting::DirServerEdit, "   ");
    read(second, {"LOGWINDOWSEPERATE ON", "LOGW = 500", "USEDIR1=ON",
                  "DIRSERVER3 = http://dir.qochat.example/slist.asp", "USEDIR3=ON"},
         hooks);
    EXPECT_EQ(second.number(Setting::LogWindowWidth), 500);
    EXPECT_FALSE(second.checked(Setting::ShowServer1)); // its address holds only blanks
    EXPECT_TRUE(second.checked(Setting::ShowServer3));
    // The host name changes on reading: a stored address at dir. comes out at directory., with the
    // path kept.
    EXPECT_EQ(second.text(Setting::DirServerEdit3), "http://directory.qochat.example/slist.asp");
}

TEST(SettingsReader, SkipsJunkLines)
{
    SettingsStore store;
    RecordingHooks hooks;
    // The length 11 takes the text without its closing zero. The zero byte then goes in after
    // "WEB", so the line no longer equals the flag it resembles.
    QByteArray binary("WEBSPOTS ON", 11);
    binary.insert(3, '\0');
    // The long line has a proper flag at its end, which must not count, as keys are matched from
    // the start of a line. RESW comes without an equals sign or value, so the width stays at 1024.
    read(store, {binary, QByteArray(5000, 'A') + "WEBSPOTS ON", "\xff\xfe\x01garbage", "RESW"}, hooks);
    EXPECT_FALSE(store.checked(Setting::EnableWebSpots));
    EXPECT_EQ(store.text(Setting::WidthEdit), "1024");
}

TEST(SettingsWriter, FormsOrderAndCorrections)
{
    SettingsStore store;
    // The writer corrects values instead of copying them: a chunk delay of 0 goes out as 1, an
    // empty download delay as 100 and an empty VISTADELTA as 22.
    store.setText(Setting::PropChunkDelay, "0");
    store.setText(Setting::PropChunkDLDelay, "");
    store.setText(Setting::VistaDeltaEdit, "");
    store.setText(Setting::StartupServer, "");
    // Each control character becomes one blank, so the carriage return and line feed give two and
    // the bell one. A line feed left in place would split the value over two lines of the file.
    store.setText(Setting::KissPhrase, "two\r\nlines\x07");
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
    // The window flag has to come before LOGW. The reader takes the flag line for LOGW too, so in
    // the opposite order a saved width would come back as -1.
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
    // The mask 0777 drops the file type and keeps the permission bits. 0600 lets just the owner
    // read and write the file, which also carries the parental password hash.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each key's target can hold what the key's form reads and writes, and no setting or key has two rules.
TEST(SettingsFile, EveryKeyHasATargetOfItsKind)
{
    using Form = SettingsLineForm;
    using Special = SettingsLineSpecial;
    // An insert into these sets reports false for a value already present, which is how a setting
    // or key with two rules is found.
    std::set<Setting> targets;
    std::set<QByteArray> keys;
    for (const SettingsKeyRule &rule : settingsKeyRules()) {
        const SettingKind kind = settingDef(rule.target).kind;
        const char *name = settingDef(rule.target).name;
        EXPECT_TRUE(targets.insert(rule.target).second) << name;
        EXPECT_TRUE(keys.insert(rule.key).second) << rule.key;
        switch (rule.form) {
        case Form::Flag:
            EXPECT_EQ(kind, SettingKind::Check) << name;
            break;
        case Form::Fixed:
            EXPECT_EQ(kind, SettingKind::Edit) << name;
            break;
        case Form::Value:
            // Value lines carry text or a number depending on their special. A new special falls
            // into the default branch, which demands a numeric target, so one that stores text has
            // to be listed in the first group.
            switch (rule.special) {
            case Special::None:
            case Special::AutoConnectTo:
            case Special::Hardware:
                EXPECT_EQ(kind, SettingKind::Edit) << name;
                break;
            case Special::Colour:
            case Special::ChatColour:
                EXPECT_EQ(kind, SettingKind::Number) << name;
                break;
            default:
                EXPECT_TRUE(kind == SettingKind::Slider || kind == SettingKind::Number) << name;
                break;
            }
            break;
        }
    }
    // One line per key, less POPIN while it is on.
    SettingsStore store;
    // The count also needs a startup server in the fresh store, since an empty one would drop the
    // AUTOCONNECT TO line as well.
    EXPECT_EQ(settingsLines(store).size(), qsizetype(settingsKeyRules().size()) - 1);
}

// Every setting the file keeps changed from its default, written, and read back into a fresh store.
TEST(SettingsFile, RoundTripRestoresEveryStoredSetting)
{
    SettingsStore store;
    const QList<QByteArray> defaults = settingsLines(store);
    int changed = 0;
    for (const SettingsKeyRule &rule : settingsKeyRules()) {
        const SettingDef &d = settingDef(rule.target);
        // Counted before the skips, so each rule has its own number. The third rule, for example,
        // gets "v3 x" as an edit or 20 as a plain number, and a value that lands on the wrong
        // setting shows up as a mismatch.
        ++changed;
        if (rule.special == SettingsLineSpecial::UseBuddyDir2)
            continue; // never read back
        if (rule.special == SettingsLineSpecial::Hardware) {
            store.setText(Setting::ClientPassword, "pw"); // the writer stores its hash
            continue;
        }
        switch (d.kind) {
        case SettingKind::Check:
            store.setChecked(d.id, !store.checked(d.id));
            break;
        case SettingKind::Slider:
            // The new value must differ from the old one and still lie in range, or the reader's
            // clamping would alter it. That gives min, or min + 1 when the slider already stands
            // at min.
            store.setNumber(d.id, d.min == store.number(d.id) ? d.min + 1 : d.min);
            break;
        case SettingKind::Number:
            // The three bytes of 0x123456 differ, so a swap of colour channels on the way out or
            // back would be noticed.
            store.setNumber(d.id, rule.special == SettingsLineSpecial::Colour ? 0x123456 : 17 + changed);
            break;
        case SettingKind::Edit:
        case SettingKind::Label:
            // The blank sits inside the text. One at the end would be trimmed by the reader and
            // could not survive the round trip.
            store.setText(d.id, "v" + QByteArray::number(changed) + " x");
            break;
        }
    }
    const QList<QByteArray> written = settingsLines(store);
    // Had the changes not reached the lines, the comparison below would prove nothing, so the test
    // stops here in that case.
    ASSERT_NE(written, defaults);

    SettingsStore back;
    RecordingHooks hooks;
    applyPreReadDefaults(back);
    readSettings(written, back, hooks);
    for (const SettingsKeyRule &rule : settingsKeyRules()) {
        if (rule.special == SettingsLineSpecial::UseBuddyDir2)
            continue;
        const char *name = settingDef(rule.target).name;
        // All three views are compared whatever the setting's kind, which also catches a reader
        // that fills the number of a setting but leaves its text behind.
        EXPECT_EQ(back.checked(rule.target), store.checked(rule.target)) << name;
        EXPECT_EQ(back.number(rule.target), store.number(rule.target)) << name;
        EXPECT_EQ(back.text(rule.target), store.text(rule.target)) << name;
    }
    // The test cannot know the hash in advance, so it checks that the password "pw" still opens
    // the one read back.
    EXPECT_TRUE(verifyPassword("pw", back.text(Setting::ClientPasswordHash)));
    // The file the second store writes is the file the first one wrote: nothing was lost.
    EXPECT_EQ(settingsLines(back), written);
}

TEST(SettingsFile, DefaultsOfSettingsWindowHoldWithoutTheirKeys)
{
    SettingsStore store;
    RecordingHooks hooks;
    // One unrelated key is enough to run the reader; the states below are those a file gives when
    // it lacks their keys.
    read(store, {"WEBSPOTS ON"}, hooks);
    EXPECT_TRUE(store.checked(Setting::NTMode));
    EXPECT_FALSE(store.checked(Setting::AllowAnimation));
    EXPECT_FALSE(store.checked(Setting::DLWavs));
    EXPECT_TRUE(store.checked(Setting::MonitorWinamp));
    EXPECT_TRUE(store.checked(Setting::TimeStampLog));
    EXPECT_TRUE(store.checked(Setting::PlayMP3S));
    EXPECT_TRUE(store.checked(Setting::AutoLoadMp3s));
    EXPECT_FALSE(store.checked(Setting::ShowServer2)); // the reader's own default
}

TEST(ParentalPassword, StoredHashedAndKeptWhenUnchanged)
{
    SettingsStore store;
    store.setText(Setting::ClientPassword, "s3cret");
    QList<QByteArray> lines = settingsLines(store);
    // The line is found by its key because the hash after it is not known beforehand. The 9 used
    // below is the length of "HARDWARE=".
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
    EXPECT_EQ(back.text(Setting::ClientPasswordHash), stored);
    EXPECT_TRUE(back.text(Setting::ClientPassword).isEmpty());
    // Written again without the lock passed: the same hash, not an empty password.
    EXPECT_TRUE(settingsLines(back).contains("HARDWARE=" + stored));
    // Passed and unchanged: still the same hash. Cleared after passing: the lock goes off.
    back.setText(Setting::ClientPassword, "s3cret");
    // Both texts are set, as after a passed lock. The writer then puts out the stored hash exactly
    // as it was.
    back.setText(Setting::ClientPasswordVerified, "s3cret");
    EXPECT_TRUE(settingsLines(back).contains("HARDWARE=" + stored));
    // An empty password removes the lock here because the verified text is set. In the earlier
    // write, with both texts empty, the same empty password left the hash in place.
    back.setText(Setting::ClientPassword, "");
    EXPECT_TRUE(settingsLines(back).contains("HARDWARE="));
}

TEST(ParentalPassword, UnknownStoredFormKeepsTheLockOn)
{
    SettingsStore store;
    RecordingHooks hooks;
    // A value that is no hash must not count as "no lock". It is reported through the hook and
    // kept as it stands.
    read(store, {"HARDWARE=drow"}, hooks);
    EXPECT_EQ(hooks.unreadableLocks, 1);
    // The lock is on, no answer opens it (not even the text itself), and the value is written back.
    EXPECT_EQ(store.text(Setting::ClientPasswordHash), "drow");
    EXPECT_FALSE(verifyPassword("drow", store.text(Setting::ClientPasswordHash)));
    EXPECT_TRUE(settingsLines(store).contains("HARDWARE=drow"));

    SettingsStore empty;
    // An empty value does mean that there is no lock. It is not reported, so the counter shared by
    // both reads stays at 1.
    read(empty, {"HARDWARE="}, hooks);
    EXPECT_TRUE(empty.text(Setting::ClientPasswordHash).isEmpty());
    EXPECT_EQ(hooks.unreadableLocks, 1);
}

TEST(ParentalPassword, MalformedStoredFormsNeverVerify)
{
    // The form "word" equals the password tried, so a plain text comparison would wrongly accept
    // it. The forms with the hash prefix have missing or unusable fields, and the answer must be
    // false for them too.
    for (const QByteArray &stored : {QByteArray(), QByteArray("word"), QByteArray("PBKDF2-SHA256$"),
                                    QByteArray("PBKDF2-SHA256$0$00$00"), QByteArray("PBKDF2-SHA256$99999999$aa$bb")})
        EXPECT_FALSE(verifyPassword("word", stored)) << stored.constData();
}
