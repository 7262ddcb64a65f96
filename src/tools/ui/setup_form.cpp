// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window over the settings table.
#include "tools/ui/setup_form.h"

#include "common/numbers.h"
#include "common/text_codec.h"
#include "platform/desktop_entry.h"
#include "platform/install_manifest.h"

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

constexpr int kRoomHeight = 694; // the room picture, which the chat input sits under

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

struct SchemeLabel {
    const char *name;
    const char *caption;
    QRgb back;
    QRgb text; // 0xFF000000 marks the window text colour
};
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

void colourLabel(QLabel *label, const QColor &back, const QColor &text)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

// The Ask and DL boxes of one kind exclude each other.
constexpr std::pair<const char *, const char *> kAskPairs[] = {
    {"AskDLWavs", "DLWavs"}, {"AskDLMidis", "DLMidis"}, {"AskDLMovies", "DLMovies"}};

} // namespace

SetupForm::SetupForm(shell::SettingsStore &store, shell::StartupLog &log, const QByteArray &hardwareId, QWidget *parent)
    : shell::ui::SetupWindow(parent), m_store(store), m_startupLog(log)
{
    setWindowFlags(Qt::Tool);
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Settings and Utilities"));
    log.plain("Creating Settings Form...");

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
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
        connect(b, &QToolButton::clicked, this, [this, name] {
            if (name == "aaTTSPanel") {
                if (m_panel == name)
                    return; // already shown
                if (!m_ttsLoaded) {
                    m_ttsLoaded = true;
                    emit ttsAliasesLoaded();
                }
            }
            showPanel(name.constData());
        });
    }
    auto *floatLog = button("FloatLogSpeedButton", QStringLiteral("Normal Log"), this);
    bar->addWidget(floatLog);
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
        new QGridLayout(page);
        m_pages.insert(p.tablePage, page);
        const QByteArray name(p.page);
        connect(b, &QToolButton::clicked, this, [this, name] { showPage(name.constData()); });
    }
    // Effects and text to speech hold their own controls; the window level ones sit on top.
    new QGridLayout(m_panels.value("aaEffectsSetupPanel"));
    new QGridLayout(m_panels.value("aaTTSPanel"));
    m_pages.insert("Effects", m_panels.value("aaEffectsSetupPanel"));
    m_pages.insert("TTS", m_panels.value("aaTTSPanel"));
    m_pages.insert("Window", this);

    for (const shell::SettingDef &def : shell::settingTable()) {
        if (!*def.page)
            continue;
        QWidget *page = m_pages.value(def.page);
        if (page)
            m_controls.insert(def.name, buildControl(def, page));
    }

    // The colour-step buttons and the colour schemes (General page).
    QWidget *general = m_pages.value("General");
    auto *grid = static_cast<QGridLayout *>(general->layout());
    const int row = grid->rowCount();
    const struct {
        const char *name;
        const char *index;
        int delta;
    } steps[] = {{"SpeedButton17", "ChatFontColorIndex", -1},
                 {"SpeedButton18", "ChatFontColorIndex", 1},
                 {"SpeedButton19", "ChatColorIndex", -1},
                 {"SpeedButton20", "ChatColorIndex", 1}};
    int col = 0;
    for (const auto &s : steps) {
        QToolButton *b = button(s.name, s.delta < 0 ? QStringLiteral("<") : QStringLiteral(">"), general);
        grid->addWidget(b, row, col++);
        const char *index = s.index;
        const int delta = s.delta;
        connect(b, &QToolButton::clicked, this, [this, index, delta] { stepIndex(index, delta); });
    }
    col = 0;
    for (const SchemeLabel &s : kSchemeLabels) {
        auto *label = new QLabel(QString::fromLatin1(s.caption), general);
        label->setObjectName(QString::fromLatin1(s.name));
        const QColor text = s.text == kWindowText ? palette().color(QPalette::WindowText) : QColor(QRgb(s.text));
        colourLabel(label, QColor(QRgb(s.back)), text);
        label->installEventFilter(this);
        grid->addWidget(label, row + 1 + col / 4, col % 4);
        ++col;
    }
    auto *customFont = button("CustomFontSpeedButton", QStringLiteral("F"), general);
    auto *customColour = button("CustomColorSpeedButton", QStringLiteral("C"), general);
    grid->addWidget(customFont, row + 7, 0);
    grid->addWidget(customColour, row + 7, 1);
    auto *custom = findChild<QLabel *>(QStringLiteral("CustomColorSchemeLabel"));
    connect(customFont, &QToolButton::clicked, this, [this, custom] {
        const QColor c = QColorDialog::getColor(custom->palette().color(QPalette::WindowText), this);
        if (c.isValid())
            colourLabel(custom, custom->palette().color(QPalette::Window), c);
    });
    connect(customColour, &QToolButton::clicked, this, [this, custom] {
        const QColor c = QColorDialog::getColor(custom->palette().color(QPalette::Window), this);
        if (c.isValid())
            colourLabel(custom, c, custom->palette().color(QPalette::WindowText));
    });

    for (const char *name : {"AddShortcut", "RegisterQoProtocol", "TTSSave", "SaveBuddiesSettings"})
        grid->addWidget(button(name, QString::fromLatin1(name), general), row + 8, col++ % 4);
    if (auto *shortcut = findChild<QToolButton *>(QStringLiteral("AddShortcut"))) {
        shortcut->setText(QStringLiteral("Add desktop icon"));
        connect(shortcut, &QToolButton::clicked, this, &SetupForm::addShortcut);
    }
    if (auto *protocol = findChild<QToolButton *>(QStringLiteral("RegisterQoProtocol")))
        connect(protocol, &QToolButton::clicked, this, &SetupForm::registerProtocol);

    if (auto *id = qobject_cast<QLabel *>(m_controls.value("HardwareID"))) {
        id->move(-800, id->y());
    }
    connect(&m_store, &shell::SettingsStore::changed, this, &SetupForm::refresh);
    m_store.setText("HardwareID", hardwareId);
    showPanel("aaPreferencesPanel");
    showPage("bbGeneralSettings");
    log.plain("Created Settings Form...");
}

namespace {

constexpr char kUninstallDisplayName[] = "Qo (Velmora, Ostrevin)";
constexpr char kUninstallKeyName[] = "Qo Win Client";

// The uninstaller is the program started under the name "removeqo" in AppDir.
QString uninstallCommand()
{
    return QDir::current().filePath(QStringLiteral("removeqo"));
}

} // namespace

void SetupForm::addShortcut()
{
    const platform::RegistrationLog log{[this](const QByteArray &line) { m_startupLog.step(line); }, chat};
    platform::addDesktopShortcut(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath, log);
    platform::registerUninstallEntry(QString::fromLatin1(kUninstallDisplayName), QString::fromLatin1(kUninstallKeyName),
                                     uninstallCommand(), log);
}

void SetupForm::registerProtocol()
{
    const platform::RegistrationLog log{[this](const QByteArray &line) { m_startupLog.step(line); }, chat};
    platform::registerUninstallEntry(QString::fromLatin1(kUninstallDisplayName), QString::fromLatin1(kUninstallKeyName),
                                     uninstallCommand(), log);
    platform::QtProcessRunner runner;
    platform::registerUrlScheme(QStringLiteral("Launches Qo, Velmora Ostrevin"), QStringLiteral("qoc"),
                                programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath, runner,
                                log);
}

QToolButton *SetupForm::button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    return b;
}

QWidget *SetupForm::buildControl(const shell::SettingDef &def, QWidget *page)
{
    const QByteArray name(def.name);
    QWidget *w = nullptr;
    switch (def.kind) {
    case shell::SettingKind::Check: {
        auto *box = new QCheckBox(text::fromWire(def.caption), page);
        box->setChecked(m_store.checked(name));
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { m_store.setChecked(name, on); });
        connect(box, &QCheckBox::clicked, this, [this, name](bool on) { userChecked(name, on); });
        w = box;
        break;
    }
    case shell::SettingKind::Edit: {
        auto *edit = new QLineEdit(text::fromWire(m_store.text(name)), page);
        if (name == "ClientPassword")
            edit->setEchoMode(QLineEdit::Password);
        if (name == "Edit1") {
            edit->setReadOnly(true);
            edit->installEventFilter(this); // every key typed into the sample is swallowed
        }
        connect(edit, &QLineEdit::textEdited, this,
                [this, name](const QString &t) { m_store.setText(name, text::toWire(t)); });
        w = edit;
        break;
    }
    case shell::SettingKind::Slider: {
        auto *slider = new QSlider(Qt::Horizontal, page);
        slider->setRange(def.min, def.max);
        slider->setValue(m_store.number(name));
        connect(slider, &QSlider::valueChanged, this, [this, name](int v) {
            m_store.setNumber(name, v);
            userSlider(name, v);
        });
        w = slider;
        break;
    }
    case shell::SettingKind::Label:
        w = new QLabel(text::fromWire(m_store.text(name)), page);
        break;
    case shell::SettingKind::Number:
        return nullptr;
    }
    w->setObjectName(QString::fromLatin1(def.name));
    if (auto *grid = qobject_cast<QGridLayout *>(page->layout())) {
        const int n = grid->count();
        grid->addWidget(w, n / 3, n % 3);
    } else if (page == this && m_bar) {
        m_bar->addWidget(w); // window-level controls sit beside the panel buttons
    }
    if (def.hidden)
        w->hide();
    return w;
}

void SetupForm::refresh(const QByteArray &name)
{
    QWidget *w = m_controls.value(name);
    if (!w)
        return;
    const QSignalBlocker block(w);
    if (auto *box = qobject_cast<QCheckBox *>(w))
        box->setChecked(m_store.checked(name));
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text::fromWire(m_store.text(name)));
    else if (auto *slider = qobject_cast<QSlider *>(w))
        slider->setValue(m_store.number(name));
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text::fromWire(m_store.text(name)));
}

void SetupForm::userChecked(const QByteArray &name, bool on)
{
    for (const auto &[ask, dl] : kAskPairs) {
        if (on && name == ask)
            m_store.setChecked(dl, false);
        if (on && name == dl)
            m_store.setChecked(ask, false);
    }
    if (name == "ShowSecondPropSet")
        emit propsHeightRequested(on);
    else if (name == "TextBoxOnTop" || name == "VistaOffset")
        chatPosition();
    else if (name == "LargeBalloons")
        emit balloonSizesChanged(on ? 16 : 13, on ? 14 : 13);
    else if (name == "ShowTitleBarButtons") {
        m_store.setNumber("MainCaptionButtonTop", on ? -1 : -40);
        m_store.setNumber("AVEditorCaptionButtonTop", on ? -2 : -40);
        emit titleBarButtonsChanged(on);
    }
}

void SetupForm::userSlider(const QByteArray &name, int position)
{
    if (name == "GaugeBar1") {
        m_store.setText("TimerInterval", QByteArray::number(position));
        emit timerIntervalChanged(position);
    } else if (name == "GaugeBar3") {
        m_store.setText("TalkInterval", QByteArray::number(position));
    } else if (name == "GaugeBar4") {
        m_store.setText("AnimMultiplier", QByteArray::number(position));
    } else if (name.startsWith("TaskBar")) {
        emit taskButtonsChanged();
    }
}

void SetupForm::stepIndex(const char *name, int delta)
{
    int v = m_store.number(name) + delta;
    if (v < 1)
        v = 8;
    if (v > 8)
        v = 1;
    m_store.setNumber(name, v);
    emit applyColorSchemeRequested();
}

void SetupForm::chatPosition()
{
    const QByteArray text = m_store.text("VistaDeltaEdit").trimmed();
    bool ok = false;
    int delta = text.toInt(&ok);
    if (!ok)
        return; // not a number: the positions stay
    delta = std::clamp(delta < 1 ? 0 : delta, 0, 60);
    if (m_store.checked("TextBoxOnTop"))
        emit chatPositionChanged(0, 22);
    else
        emit chatPositionChanged(m_store.checked("VistaOffset") ? kRoomHeight - delta : kRoomHeight, 0);
}

void SetupForm::showPanel(const char *panel)
{
    m_panel = panel;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        const bool shown = it.key() == m_panel;
        it.value()->move(shown ? 0 : -900, 0);
        it.value()->setVisible(shown);
    }
}

void SetupForm::showPage(const char *page)
{
    for (const Page &p : kPages) {
        QWidget *w = m_pages.value(p.tablePage);
        const bool shown = qstrcmp(p.page, page) == 0;
        w->move(shown ? 2 : -1900, 0);
        w->setVisible(shown);
    }
}

bool SetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() == QLatin1String("Edit1") && event->type() == QEvent::KeyPress)
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *label = qobject_cast<QLabel *>(watched)) {
            const QColor back = label->palette().color(QPalette::Window);
            const QColor text = label->palette().color(QPalette::WindowText);
            if (label->objectName() == QLatin1String("CustomColorSchemeLabel") && back == text)
                return true;
            emit interfaceColorsChosen(back, text);
            return true;
        }
    }
    return shell::ui::SetupWindow::eventFilter(watched, event);
}

} // namespace qo::tools::ui
