// SPDX-License-Identifier: GPL-3.0-or-later
// Reader and writer of "Qo.ini" over the key rules of the settings list, in the writer's order.
#include "shell/settings_file.h"

#include "common/atomic_file.h"
#include "common/numbers.h"
#include "common/settings_defaults.h"
#include "shell/color_names.h"
#include "shell/password_lock.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <string>

namespace qo::shell {

namespace {

using Form = SettingsLineForm;
using Special = SettingsLineSpecial;
using Rule = SettingsKeyRule;

// The file rules of the settings list (`n` is the line's place in the written file).
constexpr Rule noKey{};
// key + ON/OFF, the whole line compared.
constexpr Rule flag(int n, const char *key)
{
    return Rule{n, Form::Flag, key};
}
// key + ON/OFF, the line's first `testLength` bytes (0: the text's length) compared upper-cased.
constexpr Rule upperFlag(int n, const char *key, int testLength = 0)
{
    Rule r{n, Form::Flag, key};
    r.upper = true;
    r.testLength = testLength;
    return r;
}
constexpr Rule value(int n, const char *key)
{
    return Rule{n, Form::Value, key};
}
constexpr Rule fixed(int n, const char *key)
{
    return Rule{n, Form::Fixed, key};
}
// A window place: "<name> = " + pixels, recognised by the name.
constexpr Rule position(int n, const char *key)
{
    Rule r = Rule{n, Form::Value, key}.trimmed().as(Special::Number);
    // Dropping the three bytes of " = " leaves the name: "AB = " has 5 bytes, so testLength is 2,
    // key[2] is the blank and key[3] the "=".
    r.testLength = static_cast<int>(std::char_traits<char>::length(key)) - 3;
    // A throw cannot be part of a constant expression, so a badly formed key in the constexpr list
    // stops the build instead of failing at run time.
    if (r.testLength <= 0 || key[r.testLength] != ' ' || key[r.testLength + 1] != '=')
        throw "a position key is a name + \" = \"";
    return r;
}

constexpr Rule keyOf(Rule rule, Setting target)
{
    rule.target = target;
    return rule;
}

constexpr std::array kListed = {
#define QO_SETTING(id, def, rule) keyOf(rule, Setting::id),
#include "common/settings_list.h"
#undef QO_SETTING
};

// Counted at compile time because it is the array size of kRules; settings with line -1 have no
// key and are left out.
constexpr std::size_t kKeyCount = std::ranges::count_if(kListed, [](const Rule &r) { return r.line >= 0; });

constexpr std::array<Rule, kKeyCount> kRules = [] {
    std::array<Rule, kKeyCount> out{};
    std::size_t n = 0;
    for (const Rule &r : kListed)
        if (r.line >= 0)
            out[n++] = r;
    // The settings list may name its settings in any order; sorting by line lets the writer simply
    // walk the array.
    std::ranges::sort(out, {}, &Rule::line);
    return out;
}();

// The writer's order is the rules' places: each of 0..n-1 once.
constexpr bool placesAreTheLineOrder()
{
    // After the sort, a gap or a duplicate shows up as a place that differs from its index: places
    // 0, 1, 1 fail at index 2.
    for (std::size_t i = 0; i < kRules.size(); ++i)
        if (kRules[i].line != static_cast<int>(i))
            return false;
    return true;
}
static_assert(placesAreTheLineOrder(), "settings_list.h: the file rules' places must be 0..n-1, each once");

bool upperPrefixIs(QByteArrayView line, QByteArrayView text, int n)
{
    // first() must not be asked for more bytes than the line has, hence the min; a line that is
    // too short then just compares unequal. Only the line is upper-cased, so text has to be in
    // capitals already.
    return line.first(std::min<qsizetype>(n, line.size())).toByteArray().toUpper() == text;
}

// Flag test: +1 for ON, 0 for OFF, -1 for no match.
int flagState(const Rule &rule, QByteArrayView line)
{
    // The order of the two tries does not matter for a whole-line test, since one line cannot
    // equal both texts.
    for (const bool on : {true, false}) {
        const QByteArray text = QByteArray(rule.key) + (on ? "ON" : "OFF");
        const bool match = rule.upper
                               ? upperPrefixIs(line, text, rule.testLength ? rule.testLength : int(text.size()))
                               : line == text;
        if (match)
            return on ? 1 : 0;
    }
    return -1;
}

QByteArray valueAfterEquals(QByteArrayView line, bool trim)
{
    // Only the first "=" splits the line, so a value may contain more of them: "A=b=c" gives
    // "b=c". In "LOGFONT = Arial" the blank after "=" stays unless trim is set.
    const qsizetype eq = line.indexOf('=');
    // No "=": the whole line, as a copy from position 0 gives (the LOGW / LOGWINDOWSEPERATE overlap).
    const QByteArray v = line.sliced(eq + 1).toByteArray();
    return trim ? trimSettingLine(v) : v;
}

void setTitleBar(SettingsStore &store, bool on)
{
    // The flag and both button tops change together; -40 stands for hidden, so setting the flag
    // alone would leave the buttons where they were.
    store.setChecked(Setting::ShowTitleBarButtons, on);
    store.setNumber(Setting::MainCaptionButtonTop, on ? -1 : -40);
    store.setNumber(Setting::AVEditorCaptionButtonTop, on ? -2 : -40);
}

void applyValue(const Rule &rule, const QByteArray &v, SettingsStore &store, SettingsHooks &hooks)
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
        // The position is read back from the store, so the voice gets the value the store kept,
        // not the raw one from the line.
        hooks.setVoiceVolume(store.number(rule.target));
        break;
    case Special::TtsSpeed:
        store.setNumber(rule.target, wholeNumber(v));
        hooks.setVoiceRate(store.number(rule.target));
        break;
    case Special::AnimInterval:
        // The floor applies to the number: "50" is stored as 100, and the timer hook receives that
        // stored number.
        store.setNumber(rule.target, std::max(wholeNumber(v), 100));
        store.setText(Setting::TimerInterval, v);
        hooks.setTimerInterval(store.number(rule.target));
        break;
    case Special::AnimMultiplier: {
        // Just the exact text "0" is replaced, and the replacement goes into both the number and
        // the text, so the two stay in step.
        const QByteArray text = v == "0" ? QByteArray("1") : v;
        store.setNumber(rule.target, wholeNumber(text));
        store.setText(Setting::AnimMultiplier, text);
        break;
    }
    case Special::TalkInterval:
        store.setNumber(rule.target, wholeNumber(v));
        store.setText(Setting::TalkInterval, v);
        break;
    case Special::ChatColour:
        store.setNumber(rule.target, wholeNumber(v));
        // Called after the number is stored, so a hook that reads the store finds the new colour.
        hooks.applyColorScheme();
        break;
    case Special::AutoConnectTo: {
        QByteArray name = v;
        // The comparison ignores letter case. The new name goes into the store, so the next write
        // puts it in the file as well.
        if (name.compare(defaults::kOldStartupServer, Qt::CaseInsensitive) == 0)
            name = defaults::kStartupServer;
        store.setText(rule.target, name);
        break;
    }
    case Special::Hardware:
        // Both texts are emptied together so that they are equal. writtenValue takes equal texts
        // as "password not changed" and hands back the stored hash; with one of them left filled,
        // the next write would replace or drop the lock.
        store.setText(Setting::ClientPassword, {});
        store.setText(Setting::ClientPasswordVerified, {});
        // A value in no known form is kept as it is, so the lock stays on and is written back unchanged.
        store.setText(rule.target, v);
        // An empty value means no lock and is no cause for a report; the hook hears only of text
        // that lacks the hash marker.
        if (!v.isEmpty() && !isPasswordHash(v))
            hooks.lockValueUnreadable();
        break;
    case Special::Colour:
        // A name that cannot be read leaves the colour already in the store untouched.
        if (const auto colour = colorFromName(v))
            store.setNumber(rule.target, static_cast<int>(*colour & 0xFFFFFFFFu));
        break;
    case Special::TitleBar:
    case Special::UseBuddyDir2:
    case Special::PopIn:
        break; // flag rules
    }
}

bool onlyBlanks(const QByteArray &text)
{
    // all_of is true for an empty range, so an empty address counts as blank too.
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return c == ' '; });
}

void afterEachLine(SettingsStore &store)
{
    constexpr std::pair<Setting, Setting> kDirectories[] = {{Setting::DirServerEdit, Setting::ShowServer1},
                                                            {Setting::DirServerEdit2, Setting::ShowServer2},
                                                            {Setting::DirServerEdit3, Setting::ShowServer3}};
    // Running after each line means a button that a line has just switched on goes off again at
    // once if its address is blank. Nothing here switches a button on, so an address that arrives
    // later does not bring it back.
    for (const auto &[edit, button] : kDirectories)
        if (onlyBlanks(store.text(edit)))
            store.setChecked(button, false);
    store.setChecked(Setting::UseBuddyServer2, false);
    const QByteArray first = store.text(Setting::DirServerEdit);
    // Either old address in the first box becomes the current one; the other two boxes are
    // compared with the second old address only.
    if (first.compare(defaults::kOldDirServerA, Qt::CaseInsensitive) == 0 ||
        first.compare(defaults::kOldDirServerB, Qt::CaseInsensitive) == 0)
        store.setText(Setting::DirServerEdit, defaults::kDirServer1);
    for (const Setting edit : {Setting::DirServerEdit2, Setting::DirServerEdit3})
        if (store.text(edit).compare(defaults::kOldDirServerB, Qt::CaseInsensitive) == 0)
            store.setText(edit, defaults::kDirServer1);
}

// Junk: over-long lines and lines with control characters inside (binary data).
bool isJunk(QByteArrayView line)
{
    // The limit itself is allowed: 4096 bytes pass, 4097 are skipped. The size is that of the
    // trimmed line.
    if (line.size() > kMaxSettingsLineLength)
        return true;
    // The cast matters where char is signed: bytes from 128 up would be negative, count as below
    // 32, and make lines with non-ASCII text junk.
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    return false;
}

QByteArray clean(const QByteArray &value)
{
    QByteArray out = value;
    // This is the same byte test as in isJunk. A control character left in a value would make the
    // reader skip the whole line, and a line break would cut it in two. Each such byte becomes one
    // blank, so the length stays the same.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return out;
}

QByteArray writtenValue(const Rule &rule, SettingsStore &store)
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
        const QByteArray text = store.text(Setting::ClientPassword);
        const QByteArray hash = store.text(rule.target);
        // Traced with a stored hash: after reading, both texts are empty and the hash is kept. If
        // the user then types "abc", the texts differ and a new hash is made. If a password that
        // had been verified is cleared, the texts differ again, the next test finds an empty one,
        // and the lock is written as empty.
        if (!hash.isEmpty() && text == store.text(Setting::ClientPasswordVerified))
            return hash; // unchanged since the lock was passed (or never passed): keep the hash
        if (text.isEmpty())
            return {};
        const QByteArray fresh = hashPassword(text);
        store.setText(rule.target, fresh);
        // Recording the password as verified lets the next write reuse this hash; without it, each
        // write would derive a key again under a new salt.
        store.setText(Setting::ClientPasswordVerified, text);
        return fresh;
    }
    default:
        return store.text(rule.target);
    }
}

} // namespace

std::span<const SettingsKeyRule> settingsKeyRules()
{
    return kRules;
}

QByteArray trimSettingLine(QByteArrayView line)
{
    qsizetype b = 0;
    qsizetype e = line.size();
    // The test b < e ends the loop on a line of blanks only, which gives an empty result. "  A=1"
    // with a trailing CR becomes "A=1".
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
    for (const Setting s : {Setting::LogSongInfo, Setting::PreservePlayingMP3s, Setting::DialUpSpeed,
                            Setting::ShowSecondPropSet, Setting::AlternateChimes, Setting::LargeBalloons})
        store.setChecked(s, false);
    // These values have to be set before the lines are read, since a setting whose line is absent
    // keeps what it is given here.
    for (const Setting s : {Setting::ListGeneral, Setting::ListAdult, Setting::ZeroUsers, Setting::BlockLocalServers,
                            Setting::EnableChimesCheckBox, Setting::LoadAVMacros})
        store.setChecked(s, true);
    store.setChecked(Setting::ShowServer2, false);
    store.setChecked(Setting::ShowServer3, false);
}

void readSettings(const QList<QByteArray> &lines, SettingsStore &store, SettingsHooks &hooks)
{
    for (const QByteArray &raw : lines) {
        const QByteArray line = trimSettingLine(raw);
        if (isJunk(line))
            continue;
        // There is no early exit: the breaks below leave the switch, not this loop, so one line
        // can set several settings when keys overlap. Among repeated lines for the same key, the
        // last one wins.
        for (const Rule &rule : kRules) {
            switch (rule.form) {
            case Form::Flag: {
                if (rule.special == Special::UseBuddyDir2) {
                    // This runs whatever the line says, as the rule is handled before any
                    // comparison.
                    store.setChecked(rule.target, false); // hidden and disabled: never set
                    break;
                }
                const int state = flagState(rule, line);
                if (state < 0)
                    break;
                if (rule.special == Special::TitleBar)
                    setTitleBar(store, state == 1);
                else
                    store.setChecked(rule.target, state == 1);
                break;
            }
            case Form::Value: {
                const QByteArrayView key(rule.key);
                const QByteArrayView test = rule.testLength ? key.first(rule.testLength) : key;
                // The prefix decides only whether the rule applies; the value is then cut at "="
                // from the original line, so its letter case is kept.
                if (upperPrefixIs(line, test, int(test.size())))
                    applyValue(rule, valueAfterEquals(line, rule.trim), store, hooks);
                break;
            }
            case Form::Fixed: {
                const QByteArrayView key(rule.key);
                // The value starts right behind the key, so any "=" inside it is plain text.
                if (upperPrefixIs(line, key, int(key.size())))
                    store.setText(rule.target, line.mid(key.size()));
                break;
            }
            }
        }
        afterEachLine(store);
    }
    // Decided after the last line, when the setting has its final value. A file with no lines
    // still gets here, so the hooks run for it too.
    if (store.checked(Setting::LargeBalloons))
        hooks.setBalloonFontSizes(16, 14);
    else
        hooks.setBalloonFontSizes(13, 13);
    hooks.updateTaskButtons();
}

bool readSettingsFile(const QString &path, SettingsStore &store, SettingsHooks &hooks)
{
    QList<QByteArray> lines;
    // On this return the store has not been touched and no hook has run; the defaults are applied
    // only once the lines are in hand.
    if (!QFile::exists(path) || !files::readLines(path, &lines))
        return false;
    applyPreReadDefaults(store);
    readSettings(lines, store, hooks);
    return true;
}

QList<QByteArray> settingsLines(SettingsStore &store)
{
    // The corrections go into the store before any line is built, so the running program and the
    // file hold the same values. An empty delay becomes "100" and "0" becomes "1".
    const QByteArray delay = store.text(Setting::PropChunkDelay);
    if (delay.isEmpty())
        store.setText(Setting::PropChunkDelay, "100");
    else if (delay == "0")
        store.setText(Setting::PropChunkDelay, "1");
    if (store.text(Setting::PropChunkDLDelay).isEmpty())
        store.setText(Setting::PropChunkDLDelay, "100");
    if (store.text(Setting::VistaDeltaEdit).isEmpty())
        store.setText(Setting::VistaDeltaEdit, "22");

    QList<QByteArray> out;
    for (const Rule &rule : kRules) {
        if (rule.form == Form::Flag) {
            const bool on = store.checked(rule.target);
            // Leaving the line out when the effect is on works only as long as the setting starts
            // as on before a read.
            if (rule.special == Special::PopIn && on)
                continue; // written only when unchecked
            out.append(QByteArray(rule.key) + (on ? "ON" : "OFF"));
            continue;
        }
        const QByteArray v = clean(writtenValue(rule, store));
        // With no line in the file, the next read leaves the start-up server at its earlier value
        // instead of blanking it.
        if (rule.special == Special::AutoConnectTo && v.isEmpty())
            continue;
        out.append(QByteArray(rule.key) + v);
    }
    return out;
}

bool writeSettingsFile(const QString &path, SettingsStore &store, QString *error)
{
    // settingsLines changes the store before the file is touched, so its corrections and a newly
    // made hash remain there even if the write fails.
    return files::writeLines(path, settingsLines(store), files::Access::Secret, error);
}

} // namespace qo::shell
