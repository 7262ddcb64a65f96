// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window: widgets named and bound to the live store both ways, handlers on user
// changes only.
#include "support/fakes/recording_panels_host.h"
#include "support/temp_app_dir.h"
#include "tools/ui/setup_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qo;

namespace {

// The form is built together with the fixture, so it starts with an empty folder and default
// settings. It is the last member because it takes references to the ones above: they must exist
// before it and outlive it.
struct Fixture {
    test::TempAppDir dir;
    SettingsStore store;
    shell::StartupLog log{QStringLiteral("QoStartUpLog.txt")};
    test::RecordingPanelsHost host;
    tools::ui::SetupForm form{store, log, "0A1B2C3D", host};

    template <typename W>
    W *get(const char *name)
    {
        return form.findChild<W *>(QString::fromLatin1(name));
    }
};

// Counts a signal's emissions and keeps the first argument of each.
template <typename Signal>
struct Spy {
    QList<QVariantList> calls;
    Spy(tools::ui::SetupForm *form, Signal signal)
    {
        // The lambda keeps the address of this Spy, so the object must not be copied or moved, and
        // must still exist whenever the form emits. All arguments are stored: at(1).at(1) is the
        // second argument of the second emission.
        QObject::connect(form, signal, form, [this](auto... args) { calls.append(QVariantList{QVariant(args)...}); });
    }
    qsizetype count() const { return calls.size(); }
    const QVariantList &at(qsizetype i) const { return calls.at(i); }
};

void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 is enough because the line edit inserts the event's text. Sending the event
        // straight to the widget works without a visible window or focus.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

TEST(SetupForm, EverySettingsWindowControlExistsUnderItsName)
{
    Fixture f;
    for (const SettingDef &d : settingTable()) {
        // An empty page means the setting has no control in this window, so there is nothing to
        // look for.
        if (!*d.page)
            continue;
        const QWidget *w = f.form.findChild<QWidget *>(QString::fromLatin1(d.name));
        ASSERT_NE(w, nullptr) << d.name;
        // Going back from the widget's name to the setting also catches two settings that share a
        // name.
        EXPECT_EQ(settingNamed(w->objectName().toLatin1()), d.id) << d.name;
    }
    EXPECT_EQ(f.store.text(Setting::HardwareID), "0A1B2C3D");
    EXPECT_EQ(f.get<QLabel>("HardwareID")->text(), QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(f.get<QSlider>("GaugeBar1")->minimum(), 100);
    EXPECT_EQ(f.get<QSlider>("GaugeBar1")->maximum(), 750);
    EXPECT_EQ(f.get<QLineEdit>("ClientPassword")->echoMode(), QLineEdit::Password);
    auto *profile = f.get<QCheckBox>("SetupEnableProfileCheckBox");
    EXPECT_EQ(profile->text(), QStringLiteral("Enable Profile"));
    // Tells which state the stored default gives the box, before any click.
    EXPECT_FALSE(profile->isChecked());
    EXPECT_EQ(profile->parentWidget()->objectName(), QStringLiteral("aaEditProfilePanel"));
    EXPECT_TRUE(f.dir.read("QoStartUpLog.txt").contains("Creating Settings Form...\r\nCreated Settings Form..."));
}

TEST(SetupForm, BoundBothWaysWithoutRunningHandlersOnALoad)
{
    Fixture f;
    Spy interval(&f.form, &shell::ui::SetupWindow::timerIntervalChanged);
    Spy tasks(&f.form, &shell::ui::SetupWindow::taskButtonsChanged);
    // Store to widgets: as the settings reader changes them.
    f.store.setChecked(Setting::NTMode, false);
    f.store.setNumber(Setting::GaugeBar1, 300);
    f.store.setNumber(Setting::TaskBar2, 9);
    f.store.setText(Setting::KissPhrase, "Smooch");
    EXPECT_FALSE(f.get<QCheckBox>("NTMode")->isChecked());
    EXPECT_EQ(f.get<QSlider>("GaugeBar1")->value(), 300);
    EXPECT_EQ(f.get<QLineEdit>("KissPhrase")->text(), QStringLiteral("Smooch"));
    EXPECT_EQ(interval.count(), 0);
    EXPECT_EQ(tasks.count(), 0);
    EXPECT_EQ(f.store.text(Setting::TimerInterval), "100"); // the label follows only a user change

    // Widgets to store: as the user changes them.
    f.get<QSlider>("GaugeBar1")->setValue(450);
    EXPECT_EQ(f.store.number(Setting::GaugeBar1), 450);
    EXPECT_EQ(f.store.text(Setting::TimerInterval), "450");
    ASSERT_EQ(interval.count(), 1);
    EXPECT_EQ(interval.at(0).at(0).toInt(), 450);
    f.get<QSlider>("TaskBar3")->setValue(11);
    EXPECT_EQ(tasks.count(), 1);
    // The typed character lands behind the default text "Hugs!", which gives two exclamation
    // marks.
    typeInto(f.get<QLineEdit>("HugPhrase"), QStringLiteral("!"));
    EXPECT_EQ(f.store.text(Setting::HugPhrase), "Hugs!!");
}

TEST(SetupForm, AskAndDownloadExcludeEachOther)
{
    Fixture f;
    // The exclusion is visible only if one of the pair starts out on, hence the assertion before
    // the first click.
    ASSERT_TRUE(f.store.checked(Setting::AskDLWavs));
    f.get<QCheckBox>("DLWavs")->click();
    EXPECT_TRUE(f.store.checked(Setting::DLWavs));
    EXPECT_FALSE(f.store.checked(Setting::AskDLWavs));
    f.get<QCheckBox>("AskDLWavs")->click();
    EXPECT_TRUE(f.store.checked(Setting::AskDLWavs));
    EXPECT_FALSE(f.store.checked(Setting::DLWavs));
    // A load that sets both leaves both: the rule belongs to clicks.
    f.store.setChecked(Setting::DLMidis, true);
    EXPECT_TRUE(f.store.checked(Setting::AskDLMidis));
}

TEST(SetupForm, ColourIndexesWrapAndTitleButtonsMoveOut)
{
    Fixture f;
    Spy scheme(&f.form, &shell::ui::SetupWindow::applyColorSchemeRequested);
    // Indexes run from 1 to 8 and wrap at both ends: one down from 1 gives 8, one up from 8 gives
    // 1.
    f.get<QToolButton>("SpeedButton19")->click(); // background down from 1
    EXPECT_EQ(f.store.number(Setting::ChatColorIndex), 8);
    f.store.setNumber(Setting::ChatFontColorIndex, 8);
    f.get<QToolButton>("SpeedButton18")->click(); // text up from 8
    EXPECT_EQ(f.store.number(Setting::ChatFontColorIndex), 1);
    // Two clicks, two requests. Setting the font index through the store in between asked for
    // none.
    EXPECT_EQ(scheme.count(), 2);

    // The buttons are hidden by moving them to -40, above the visible area. The second click must
    // return each to its own place, -1 and -2, not to a common one.
    f.get<QCheckBox>("ShowTitleBarButtons")->click();
    EXPECT_EQ(f.store.number(Setting::MainCaptionButtonTop), -40);
    EXPECT_EQ(f.store.number(Setting::AVEditorCaptionButtonTop), -40);
    f.get<QCheckBox>("ShowTitleBarButtons")->click();
    EXPECT_EQ(f.store.number(Setting::MainCaptionButtonTop), -1);
    EXPECT_EQ(f.store.number(Setting::AVEditorCaptionButtonTop), -2);
}

TEST(SetupForm, ChatPositionFromVistaDelta)
{
    Fixture f;
    Spy moved(&f.form, &shell::ui::SetupWindow::chatPositionChanged);
    f.store.setText(Setting::VistaDeltaEdit, "75");
    f.get<QCheckBox>("VistaOffset")->click();
    ASSERT_EQ(moved.count(), 1);
    // With the text "75" the position comes out as 694 - 60 = 634.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 694 - 60);
    f.store.setText(Setting::VistaDeltaEdit, "x");
    // The click still toggles the box, but without a usable number no position is announced, so
    // the count stays at 1.
    f.get<QCheckBox>("VistaOffset")->click();
    EXPECT_EQ(moved.count(), 1); // not a number: nothing moves
    f.store.setText(Setting::VistaDeltaEdit, "-5");
    f.get<QCheckBox>("TextBoxOnTop")->click();
    ASSERT_EQ(moved.count(), 2);
    // A negative delta gives position 0 here, not a value below it.
    EXPECT_EQ(moved.at(1).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(1).at(1).toInt(), 22);
}

TEST(SetupForm, PagingAndTtsPanelOnce)
{
    Fixture f;
    Spy loaded(&f.form, &shell::ui::SetupWindow::ttsAliasesLoaded);
    EXPECT_EQ(f.form.currentPanel(), "aaPreferencesPanel");
    f.get<QToolButton>("TTSSpeedButton")->click();
    // The second click on a page that is already open must not load the aliases again, or unsaved
    // changes in the grid would be lost.
    f.get<QToolButton>("TTSSpeedButton")->click();
    EXPECT_EQ(f.form.currentPanel(), "aaTTSPanel");
    EXPECT_EQ(loaded.count(), 1);
    // Pages are switched by moving them, not by destroying them: the one left behind waits off
    // screen at -900. The pages inside it work the same way, shown at 2 and parked at -1900.
    EXPECT_EQ(f.form.findChild<QWidget *>(QStringLiteral("aaPreferencesPanel"))->x(), -900);
    f.get<QToolButton>("SpeedButton10")->click();
    EXPECT_EQ(f.form.findChild<QWidget *>(QStringLiteral("bbDirectorySettings"))->x(), 2);
    EXPECT_EQ(f.form.findChild<QWidget *>(QStringLiteral("bbGeneralSettings"))->x(), -1900);
}

TEST(SetupForm, SampleChatBoxSwallowsKeys)
{
    Fixture f;
    typeInto(f.get<QLineEdit>("Edit1"), QStringLiteral("abc"));
    // The box only demonstrates the chat font and colours, so typing must change neither the
    // sample text nor its stored setting.
    EXPECT_EQ(f.store.text(Setting::Edit1), "Chat Text Box");
}

// While the parental lock has failed, nobody sets a new lock password in the settings window.
TEST(SetupForm, ALockedPasswordFieldWritesNothing)
{
    Fixture f;
    auto *password = qobject_cast<QLineEdit *>(f.get<QLineEdit>("ClientPassword"));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    f.form.setPasswordLocked(true);
    EXPECT_FALSE(password->isEnabled());
    // A disabled field takes no typing, so the signal is emitted directly. That checks the lock
    // inside the handler itself and not just the disabled state of the widget.
    emit password->textEdited(QStringLiteral("new lock")); // even an edit that gets through
    EXPECT_TRUE(f.store.text(Setting::ClientPassword).isEmpty());
    f.form.setPasswordLocked(false);
    EXPECT_TRUE(password->isEnabled());
    emit password->textEdited(QStringLiteral("new lock"));
    // The field's own text was never changed, so the stored value can only come from the signal's
    // argument.
    EXPECT_EQ(f.store.text(Setting::ClientPassword), "new lock");
    EXPECT_EQ(f.form.sampleChatLine(), f.get<QLineEdit>("Edit1"));
}
