// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window over the settings table.
#include "tools/ui/setup_form.h"

#include "common/file_names.h"
#include "common/numbers.h"
#include "common/text_codec.h"
#include "platform/desktop_entry.h"
#include "platform/install_manifest.h"
#include "shell/desktop_registration.h"
#include "tools/ui/buddies_table.h"
#include "tools/ui/friends_panel.h"
#include "tools/ui/macros_panel.h"
#include "tools/ui/profile_panel.h"
#include "tools/ui/tts_panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qo::tools::ui {

namespace {

// Builds the settings window from tables: panels and pages first, then one control per entry of
// the settings table, then the sub-panels for profile, friends, speech, macros and buddies. A
// user's change goes from the control into the SettingsStore, and the store's changed signal comes
// back through refresh, which updates the control with its signals blocked. Side effects such as
// colours, chat position or the timer interval leave as signals for the rest of the program. The
// constructor's order matters, because later steps look up widgets that earlier ones put into
// m_panels, m_pages and m_controls.
constexpr int kRoomHeight = 694; // the room picture, which the chat input sits under

// One button of the top bar and the panel it opens. The panel string is both the widget's object
// name and its key in m_panels, so the literals used for look-ups below must match it exactly.
struct Panel {
    const char *button;
    const char *caption;
    const char *panel;
};
constexpr Panel kPanels[] = {
    {"ExpandPreferencesSpeedButton", "Settings", "aaPreferencesPanel"},
    {"ExpandEffectsSpeedButton", "Effects", "aaEffectsSetupPanel"},
    {"SetupEditProfileButton", "Profile", "aaEditProfilePanel"},
    {"TextMacrosSpeedButton", "Text Macros", "aaSetupMacrosPanel"},
    {"FriendsSpeedButton", "Friends", "aaSetupFriendsPanel"},
    {"TTSSpeedButton", "TTS", "aaTTSPanel"},
};

// A page of the preferences panel under two names: page is the object name that showPage compares,
// tablePage is the key in m_pages that a setting's def.page is matched against. A tablePage that
// differs from the settings table leaves those settings without a control.
struct Page {
    const char *button;
    const char *caption;
    const char *page;
    const char *tablePage;
};
constexpr Page kPages[] = {
    {"SpeedButton8", " General", "bbGeneralSettings", "General"},
    {"SpeedButton9", "Media", "bbMediaSettings", "Media"},
    {"SpeedButton10", "Directory", "bbDirectorySettings", "Directory"},
    {"SpeedButton11", "Privacy", "bbPrivacySettings", "Privacy"},
    {"SpeedButton15", "Tasks", "bbTasksPanel", "Tasks"},
};

// A clickable colour sample. Its colours are read back from the label's palette on a click, so
// what the user sees is what gets applied.
struct SchemeLabel {
    const char *name;
    const char *caption;
    QRgb back;
    QRgb text; // 0xFF000000 marks the window text colour
};
// The alpha byte tells this marker from plain black, which the table writes as 0x000000. The
// constructor replaces it with the palette's own text colour, so these labels follow the desktop
// theme.
constexpr QRgb kWindowText = 0xFF000000;
constexpr SchemeLabel kSchemeLabels[] = {
    {"ColorSchemeLabel1", "Color Schemes:", 0x000000, 0xFFFF00},
    {"ColorSchemeLabel2", "Yellow / Navy", 0x000080, 0xFFFF00},
    {"ColorSchemeLabel3", " Gold / White ", 0xFFFFFF, 0x808000},
    {"ColorSchemeLabel4", "White / Black", 0x000000, 0xFFFFFF},
    {"ColorSchemeLabel5", "White / Navy", 0x000080, 0xFFFFFF},
    {"ColorSchemeLabel6", "Black / Silver", 0xC0C0C0, kWindowText},
    {"ColorSchemeLabel7", " Black / Gray ", 0x808080, kWindowText},
    {"ColorSchemeLabel8", "Silver / Black", 0x000000, 0xC0C0C0},
    {"ColorSchemeLabel9", "Green / Black", 0x000000, 0x00FF00},
    {"ColorSchemeLabel10", " Red / Black ", 0x000000, 0xFF0000},
    {"ColorSchemeLabel11", "Black / Red", 0x800000, kWindowText},
    {"ColorSchemeLabel12", "Vampy 1", 0x800000, 0xFF0000},
    {"ColorSchemeLabel13", "Vampy 2", 0xFF0000, 0x800000},
    {"ColorSchemeLabel14", "Black / Purple", 0x800080, kWindowText},
    {"ColorSchemeLabel15", "Gold / Navy", 0x000080, 0x808000},
    {"ColorSchemeLabel16", "White / Green", 0x008000, 0xFFFFFF},
    {"ColorSchemeLabel17", "Black / Cyan", 0x008080, kWindowText},
    {"CustomColorSchemeLabel", "User Defined:", 0x000000, 0xFFFFFF},
};

// Also the way a scheme is stored: eventFilter and the two custom colour buttons read both colours
// back from this palette. Without auto-fill a child label would not paint its Window colour.
void colourLabel(QLabel *label, const QColor &back, const QColor &text)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

// The Ask and DL boxes of one kind exclude each other.
constexpr std::pair<Setting, Setting> kAskPairs[] = {{Setting::AskDLWavs, Setting::DLWavs},
                                                     {Setting::AskDLMidis, Setting::DLMidis},
                                                     {Setting::AskDLMovies, Setting::DLMovies}};

} // namespace

SetupForm::SetupForm(SettingsStore &store, shell::StartupLog &log, const QByteArray &hardwareId,
                     SettingsPanelsHost &host, QWidget *parent)
    : shell::ui::SetupWindow(parent), m_store(store), m_startupLog(log), m_host(host)
{
    setWindowFlags(Qt::Tool);
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Settings and Utilities"));
    log.plain("Creating Settings Form...");

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Kept because buildControl later adds the window-level settings to this same bar.
    m_bar = bar;
    layout->addLayout(bar);
    auto *stage = new QWidget(this);
    stage->setObjectName(QStringLiteral("SetupStage"));
    stage->setMinimumSize(640, 520);
    layout->addWidget(stage, 1);

    for (const Panel &p : kPanels) {
        QToolButton *b = button(p.button, QString::fromLatin1(p.caption), this);
        bar->addWidget(b);
        auto *panel = new QWidget(stage);
        panel->setObjectName(QString::fromLatin1(p.panel));
        panel->resize(640, 520);
        m_panels.insert(p.panel, panel);
        const QByteArray name(p.panel);
        // The name is captured as a QByteArray, so the comparisons below test the characters and
        // not pointers.
        connect(b, &QToolButton::clicked, this, [this, name] {
            if (name == "aaTTSPanel") {
                if (m_panel == name)
                    return; // already shown
                // The speech panel's first-time work waits until the panel is first asked for, and
                // runs once per window. The flag is set before the call, and ttsAliasesLoaded goes
                // out after it, when the aliases can be read.
                if (!m_ttsLoaded) {
                    m_ttsLoaded = true;
                    m_tts->firstOpening();
                    emit ttsAliasesLoaded();
                }
            }
            showPanel(name.constData());
            if (name == "aaEditProfilePanel")
                m_profile->showProfileProp();
        });
    }
    auto *floatLog = button("FloatLogSpeedButton", QStringLiteral("Normal Log"), this);
    bar->addWidget(floatLog);
    // The caption is the state. It starts as "Normal Log", so the first click changes it to "Float
    // Log" and emits false, and the second restores it and emits true. Changing either text breaks
    // the toggle. While m_logWindowSeparate is set, clicks do nothing.
    connect(floatLog, &QToolButton::clicked, this, [this, floatLog] {
        if (m_logWindowSeparate)
            return;
        if (floatLog->text() != QLatin1String("Float Log")) {
            floatLog->setText(QStringLiteral("Float Log"));
            emit floatLogChanged(false);
        } else {
            floatLog->setText(QStringLiteral("Normal Log"));
            emit floatLogChanged(true);
        }
    });

    // Preferences: page buttons and pages.
    QWidget *prefs = m_panels.value("aaPreferencesPanel");
    auto *pageBar = new QHBoxLayout;
    auto *prefsLayout = new QVBoxLayout(prefs);
    prefsLayout->addLayout(pageBar);
    auto *pageStage = new QWidget(prefs);
    pageStage->setMinimumSize(620, 460);
    prefsLayout->addWidget(pageStage, 1);
    for (const Page &p : kPages) {
        QToolButton *b = button(p.button, QString::fromLatin1(p.caption), prefs);
        pageBar->addWidget(b);
        auto *page = new QWidget(pageStage);
        page->setObjectName(QString::fromLatin1(p.page));
        page->resize(620, 460);
        // Needed before the settings loop: buildControl places a control by the page's grid
        // layout, and the colour rows below cast the General page's layout to a grid without
        // checking.
        new QGridLayout(page);
        m_pages.insert(p.tablePage, page);
        const QByteArray name(p.page);
        connect(b, &QToolButton::clicked, this, [this, name] { showPage(name.constData()); });
    }
    // Effects and text to speech hold their own controls; the window level ones sit on top.
    new QGridLayout(m_panels.value("aaEffectsSetupPanel"));
    new QGridLayout(m_panels.value("aaTTSPanel"));
    // The keys added here are page names as the settings table spells them, so whole panels can
    // take settings just as the preference pages do.
    m_pages.insert("Effects", m_panels.value("aaEffectsSetupPanel"));
    m_pages.insert("TTS", m_panels.value("aaTTSPanel"));
    new QGridLayout(m_panels.value("aaEditProfilePanel"));
    new QGridLayout(m_panels.value("aaSetupFriendsPanel"));
    new QGridLayout(m_panels.value("aaSetupMacrosPanel"));
    m_pages.insert("Profile", m_panels.value("aaEditProfilePanel"));
    // The window's own layout is a vertical box and not a grid, which is how buildControl comes to
    // put these controls into the top bar.
    m_pages.insert("Window", this);

    // Entries with an empty page get no control, nor do those whose page is not in m_pages. Their
    // slot in m_controls stays null, so users of control() have to test for it.
    for (const SettingDef &def : settingTable()) {
        if (!*def.page)
            continue;
        if (QWidget *page = m_pages.value(def.page))
            m_controls[static_cast<std::size_t>(def.id)] = buildControl(def, page);
    }

    // The colour-step buttons and the colour schemes (General page).
    QWidget *general = m_pages.value("General");
    auto *grid = static_cast<QGridLayout *>(general->layout());
    // Taken after the table's controls are in the grid, so the rows added by hand start below
    // them.
    const int row = grid->rowCount();
    const struct {
        const char *name;
        Setting index;
        int delta;
    } steps[] = {{"SpeedButton17", Setting::ChatFontColorIndex, -1},
                 {"SpeedButton18", Setting::ChatFontColorIndex, 1},
                 {"SpeedButton19", Setting::ChatColorIndex, -1},
                 {"SpeedButton20", Setting::ChatColorIndex, 1}};
    int col = 0;
    for (const auto &s : steps) {
        QToolButton *b = button(s.name, s.delta < 0 ? QStringLiteral("<") : QStringLiteral(">"), general);
        grid->addWidget(b, row, col++);
        const Setting index = s.index;
        const int delta = s.delta;
        connect(b, &QToolButton::clicked, this, [this, index, delta] { stepIndex(index, delta); });
    }
    col = 0;
    QLabel *custom = nullptr; // the last of the scheme labels, the user's own scheme
    for (const SchemeLabel &s : kSchemeLabels) {
        // custom is overwritten on every pass and ends up as the last label, so "User Defined:"
        // must stay the last entry of kSchemeLabels.
        auto *label = custom = new QLabel(QString::fromLatin1(s.caption), general);
        label->setObjectName(QString::fromLatin1(s.name));
        const QColor text = s.text == kWindowText ? palette().color(QPalette::WindowText) : QColor(QRgb(s.text));
        colourLabel(label, QColor(QRgb(s.back)), text);
        label->installEventFilter(this);
        // Four labels to a row: the 18th has col 17 and lands in row + 5, column 1, which leaves
        // row + 7 and row + 8 free for the buttons below.
        grid->addWidget(label, row + 1 + col / 4, col % 4);
        ++col;
    }
    auto *customFont = button("CustomFontSpeedButton", QStringLiteral("F"), general);
    auto *customColour = button("CustomColorSpeedButton", QStringLiteral("C"), general);
    grid->addWidget(customFont, row + 7, 0);
    grid->addWidget(customColour, row + 7, 1);
    m_customScheme = custom;
    connect(customFont, &QToolButton::clicked, this, [this, custom] {
        const QColor c = QColorDialog::getColor(custom->palette().color(QPalette::WindowText), this);
        // A cancelled dialog returns an invalid colour, and the label then keeps its scheme.
        // Choosing a colour only repaints the label; the scheme is applied when the label itself
        // is clicked.
        if (c.isValid())
            colourLabel(custom, custom->palette().color(QPalette::Window), c);
    });
    connect(customColour, &QToolButton::clicked, this, [this, custom] {
        const QColor c = QColorDialog::getColor(custom->palette().color(QPalette::Window), this);
        if (c.isValid())
            colourLabel(custom, c, custom->palette().color(QPalette::WindowText));
    });

    QToolButton *shortcut = button("AddShortcut", QStringLiteral("Add desktop icon"), general);
    QToolButton *protocol = button("RegisterQoProtocol", QStringLiteral("Enable qoc:// URLs"), general);
    QToolButton *saveBuddies = button("SaveBuddiesSettings", QStringLiteral("SaveBuddiesSettings"), general);
    saveBuddies->hide(); // the close clicks it; the buddies grid has no visible editor
    // col still holds 18 from the labels, so the three buttons take columns 2, 3 and 0 of this
    // row.
    for (QToolButton *b : {shortcut, protocol, saveBuddies})
        grid->addWidget(b, row + 8, col++ % 4);
    connect(shortcut, &QToolButton::clicked, this, &SetupForm::addShortcut);
    connect(protocol, &QToolButton::clicked, this, &SetupForm::registerProtocol);
    connect(saveBuddies, &QToolButton::clicked, this, [this] {
        QString error;
        if (!saveBuddiesSettings(&error) && chat)
            chat->addChatLine(text::toWire(error));
    });

    // The profile (with both palettes), the friends list, the speech panel off-screen, the
    // buddies: in this order, as the files are read at creation.
    m_profile = new ProfilePanel(m_panels.value("aaEditProfilePanel"), m_store, m_host);
    m_friends = new FriendsPanel(m_panels.value("aaSetupFriendsPanel"), m_host);
    m_tts = new TtsPanel(m_panels.value("aaTTSPanel"), m_store, m_host);
    m_macros = new MacrosPanel(m_panels.value("aaSetupMacrosPanel"), m_store, m_host);
    m_buddies = new BuddiesTable(m_pages.value("Privacy"));
    m_buddies->load(QString::fromLatin1(names::kBuddiesFile));

    if (auto *id = qobject_cast<QLabel *>(control(Setting::HardwareID)))
        id->move(-800, id->y());
    // Connected before the hardware id is stored, so that the change reaches its label, which was
    // built with the earlier text.
    connect(&m_store, &SettingsStore::changed, this, &SetupForm::refresh);
    m_store.setText(Setting::HardwareID, hardwareId);
    // Panels and pages are created without being placed, so one of each is chosen here; the others
    // are moved away and hidden.
    showPanel("aaPreferencesPanel");
    showPage("bbGeneralSettings");
    log.plain("Created Settings Form...");
}

SetupForm::~SetupForm() = default;

void SetupForm::addShortcut()
{
    // The log has two outlets: the startup log through the lambda, and the chat callback, which is
    // copied as it is at the time of the call.
    const platform::RegistrationLog log{[this](const QByteArray &line) { m_startupLog.step(line); }, chat};
    shell::addDesktopIcon(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath,
                          QDir::currentPath(), log);
}

void SetupForm::registerProtocol()
{
    const platform::RegistrationLog log{[this](const QByteArray &line) { m_startupLog.step(line); }, chat};
    // The runner lives on the stack and is gone when this method returns. As in addShortcut, an
    // empty programPath falls back to the running executable.
    platform::QtProcessRunner runner;
    shell::registerQoProtocol(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath,
                              QDir::currentPath(), runner, log);
}

bool SetupForm::saveTtsAliases(QString *error)
{
    return m_tts->saveAliases(error);
}

bool SetupForm::saveBuddiesSettings(QString *error)
{
    return m_buddies->save(QString::fromLatin1(names::kBuddiesFile), error);
}

const ProfileRecord &SetupForm::profile() const
{
    return m_profile->record();
}

QList<shell::FriendColour> SetupForm::friendColours() const
{
    return m_friends->friends();
}

QByteArray SetupForm::spokenName(const QByteArray &name) const
{
    return m_tts->spokenName(name);
}

QAbstractItemModel *SetupForm::buddiesModel() const
{
    return m_buddies->model();
}

room::BuddyRows &SetupForm::buddies()
{
    return *m_buddies;
}

// Collects the ids in row order and leaves out rows with an empty id, so a position in the result
// need not be the row number.
QByteArrayList SetupForm::buddyIds() const
{
    QByteArrayList ids;
    for (int r = 0; r < m_buddies->rowCount(); ++r) {
        if (!m_buddies->id(r).isEmpty())
            ids << m_buddies->id(r);
    }
    return ids;
}

QToolButton *SetupForm::button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    return b;
}

// Creates the widget for one setting, fills it from the store and only then connects it, so the
// initial value triggers no side effects. Returns null for a Number setting, which lives in the
// store alone. The page or the window owns the widget; m_controls only points to it.
QWidget *SetupForm::buildControl(const SettingDef &def, QWidget *page)
{
    const Setting setting = def.id;
    QWidget *w = nullptr;
    switch (def.kind) {
    case SettingKind::Check: {
        auto *box = new QCheckBox(text::fromWire(def.caption), page);
        box->setChecked(m_store.checked(setting));
        // toggled fires for any change of state and keeps the store in step. clicked follows it
        // and comes only from a click, so userChecked runs when the store already holds the new
        // value, which chatPosition relies on.
        connect(box, &QCheckBox::toggled, this, [this, setting](bool on) { m_store.setChecked(setting, on); });
        connect(box, &QCheckBox::clicked, this, [this, setting](bool on) { userChecked(setting, on); });
        w = box;
        break;
    }
    case SettingKind::Edit: {
        auto *edit = new QLineEdit(text::fromWire(m_store.text(setting)), page);
        if (setting == Setting::ClientPassword)
            edit->setEchoMode(QLineEdit::Password);
        if (setting == Setting::Edit1) {
            edit->setReadOnly(true);
            edit->installEventFilter(this); // every key typed into the sample is swallowed
        }
        // textEdited is emitted for the user's typing and not for setText, so refresh cannot write
        // back through here.
        connect(edit, &QLineEdit::textEdited, this, [this, setting](const QString &t) {
            if (setting == Setting::ClientPassword && m_passwordLocked)
                return; // no new lock password while the lock has failed
            m_store.setText(setting, text::toWire(t));
        });
        w = edit;
        break;
    }
    case SettingKind::Slider: {
        auto *slider = new QSlider(Qt::Horizontal, page);
        // The range has to come before the value: a new slider runs from 0 to 99 and would cut a
        // stored 150 to 99.
        slider->setRange(def.min, def.max);
        slider->setValue(m_store.number(setting));
        connect(slider, &QSlider::valueChanged, this, [this, setting](int v) {
            // Stored first, so whoever receives a signal from userSlider can already read the new
            // position from the store.
            m_store.setNumber(setting, v);
            userSlider(setting, v);
        });
        w = slider;
        break;
    }
    case SettingKind::Label:
        w = new QLabel(text::fromWire(m_store.text(setting)), page);
        break;
    case SettingKind::Number:
        return nullptr;
    }
    w->setObjectName(QString::fromLatin1(def.name));
    if (auto *grid = qobject_cast<QGridLayout *>(page->layout())) {
        // Fills the grid three to a row in table order: the first control gets row 0, column 0 and
        // the fourth (n = 3) row 1, column 0. Hidden controls take a cell too, so the order of the
        // table decides the layout.
        const int n = grid->count();
        grid->addWidget(w, n / 3, n % 3);
    } else if (page == this && m_bar) {
        m_bar->addWidget(w); // window-level controls sit beside the panel buttons
    }
    if (def.isHidden)
        w->hide();
    return w;
}

QWidget *SetupForm::control(Setting setting) const
{
    return m_controls[static_cast<std::size_t>(setting)];
}

void SetupForm::refresh(Setting setting)
{
    QWidget *w = control(setting);
    if (!w)
        return;
    // Without the blocker, setting a box or slider here would write to the store again and, for a
    // slider, run userSlider as if the user had moved it.
    const QSignalBlocker block(w);
    if (auto *box = qobject_cast<QCheckBox *>(w))
        box->setChecked(m_store.checked(setting));
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text::fromWire(m_store.text(setting)));
    else if (auto *slider = qobject_cast<QSlider *>(w))
        slider->setValue(m_store.number(setting));
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text::fromWire(m_store.text(setting)));
}

// Carries out what a click on a box means beyond its own value. Changes made by the program arrive
// through refresh and skip this, so code that sets such a setting in the store must see to the
// effects itself.
void SetupForm::userChecked(Setting setting, bool on)
{
    // Only switching on clears the partner: ticking AskDLWavs unticks DLWavs, while unticking it
    // leaves DLWavs alone. Both may therefore be off, but clicks never leave both on.
    for (const auto &[ask, dl] : kAskPairs) {
        if (on && setting == ask)
            m_store.setChecked(dl, false);
        if (on && setting == dl)
            m_store.setChecked(ask, false);
    }
    if (setting == Setting::ShowSecondPropSet)
        emit propsHeightRequested(on);
    else if (setting == Setting::TextBoxOnTop || setting == Setting::VistaOffset)
        chatPosition();
    else if (setting == Setting::LargeBalloons)
        emit balloonSizesChanged(on ? 16 : 13, on ? 14 : 13);
    else if (setting == Setting::ShowTitleBarButtons) {
        // Both positions are stored before the signal, so a receiver that reads them gets the
        // values that belong to the new state.
        m_store.setNumber(Setting::MainCaptionButtonTop, on ? -1 : -40);
        m_store.setNumber(Setting::AVEditorCaptionButtonTop, on ? -2 : -40);
        emit titleBarButtonsChanged(on);
    }
}

void SetupForm::userSlider(Setting setting, int position)
{
    // Distance from TaskBar1 in the Setting enum, so TaskBar1 to TaskBar8 give 0 to 7. This needs
    // the eight enumerators to stay consecutive and in order; one inserted between them would be
    // taken for a task bar.
    const int task = static_cast<int>(setting) - static_cast<int>(Setting::TaskBar1);
    if (setting == Setting::GaugeBar1) {
        // The position is mirrored as text into a second setting, so a slider at 30 stores "30"
        // there. Of the three gauge bars handled here, only this one also emits a signal.
        m_store.setText(Setting::TimerInterval, QByteArray::number(position));
        emit timerIntervalChanged(position);
    } else if (setting == Setting::GaugeBar3) {
        m_store.setText(Setting::TalkInterval, QByteArray::number(position));
    } else if (setting == Setting::GaugeBar4) {
        m_store.setText(Setting::AnimMultiplier, QByteArray::number(position));
    } else if (task >= 0 && task < 8) { // TaskBar1..8
        emit taskButtonsChanged();
    } else if (setting == Setting::VoiceVolume || setting == Setting::VoiceSpeed) {
        m_tts->sliderMoved(setting, position);
    }
}

// Steps a colour index around the ring 1 to 8: 8 plus 1 gives 9 and becomes 1, 1 minus 1 gives 0
// and becomes 8. An out-of-range stored value is brought back into the ring too, for example 20
// plus 1 becomes 1.
void SetupForm::stepIndex(Setting setting, int delta)
{
    int v = m_store.number(setting) + delta;
    if (v < 1)
        v = 8;
    if (v > 8)
        v = 1;
    m_store.setNumber(setting, v);
    emit applyColorSchemeRequested();
}

void SetupForm::chatPosition()
{
    const QByteArray text = m_store.text(Setting::VistaDeltaEdit).trimmed();
    bool ok = false;
    int delta = text.toInt(&ok);
    if (!ok)
        return; // not a number: the positions stay
    // Negative numbers count as 0 and large ones as 60. With VistaOffset on, "20" puts the chat
    // input at 694 - 20 = 674 and "75" at 634; with it off the input stays at 694. TextBoxOnTop
    // wins over both and sends 0 and 22.
    delta = std::clamp(delta < 1 ? 0 : delta, 0, 60);
    if (m_store.checked(Setting::TextBoxOnTop))
        emit chatPositionChanged(0, 22);
    else
        emit chatPositionChanged(m_store.checked(Setting::VistaOffset) ? kRoomHeight - delta : kRoomHeight, 0);
}

// Locks in two places: the field is disabled, and the flag makes the edit handler in buildControl
// drop typed text before it reaches the store. The stored password itself is not touched.
void SetupForm::setPasswordLocked(bool locked)
{
    m_passwordLocked = locked;
    if (QWidget *password = control(Setting::ClientPassword))
        password->setEnabled(!locked);
}

// Null when the settings table gave Edit1 no line edit, so callers must check.
QLineEdit *SetupForm::sampleChatLine() const
{
    return qobject_cast<QLineEdit *>(control(Setting::Edit1));
}

void SetupForm::showPanel(const char *panel)
{
    // Remembered so that a second click on the speech button can tell that its panel is already in
    // view.
    m_panel = panel;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        const bool shown = it.key() == m_panel;
        // Hidden panels are also moved left by more than their initial 640 pixels, outside the
        // stage. Exactly one is shown if the name is known; an unknown name hides them all.
        it.value()->move(shown ? 0 : -900, 0);
        it.value()->setVisible(shown);
    }
}

// Goes through click() so that the button's whole handler runs, including the first opening of the
// speech panel and the profile's prop. Calling showPanel directly would skip those. A name without
// a button does nothing.
void SetupForm::pressPanelButton(const char *name)
{
    if (auto *b = findChild<QToolButton *>(QString::fromLatin1(name)))
        b->click();
}

void SetupForm::showPage(const char *page)
{
    for (const Page &p : kPages) {
        // Used without a null check, so every tablePage in kPages must have been put into m_pages
        // before the first call.
        QWidget *w = m_pages.value(p.tablePage);
        const bool shown = qstrcmp(p.page, page) == 0;
        w->move(shown ? 2 : -1900, 0);
        w->setVisible(shown);
    }
}

// Serves the sample chat line and the colour scheme labels, the widgets this class installs it on.
// Returning true stops the event there; everything else goes on to the base class.
bool SetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == control(Setting::Edit1) && event->type() == QEvent::KeyPress)
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *label = qobject_cast<QLabel *>(watched)) {
            const QColor back = label->palette().color(QPalette::Window);
            const QColor text = label->palette().color(QPalette::WindowText);
            // A user-defined scheme with equal colours would make text unreadable, so the click is
            // swallowed without being applied.
            if (label == m_customScheme && back == text)
                return true;
            emit interfaceColorsChosen(back, text);
            return true;
        }
    }
    return shell::ui::SetupWindow::eventFilter(watched, event);
}

} // namespace qo::tools::ui
