// SPDX-License-Identifier: GPL-3.0-or-later
// Window creation in table order, and the sequences' requests answered on the windows.
#include "shell/ui/client_windows.h"

#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "connection/cipher_defaults.h"
#include "platform/desktop_entry.h"
#include "platform/qoc_handler.h"
#include "platform/single_instance.h"
#include "shell/caption_file.h"
#include "shell/chat_log_writer.h"
#include "shell/color_names.h"
#include "shell/default_av.h"
#include "shell/task_buttons.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/form1.h"
#include "shell/ui/interface_colors.h"
#include "shell/ui/log_window.h"
#include "shell/ui/setup_window.h"
#include "shell/ui/sounds_form.h"
#include "shell/ui/tool_form_shells.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <cstdio>
#include <stdexcept>

namespace qo::shell::ui {

namespace {

class NotConnected : public LineSender {
public:
    bool sendLine(QByteArrayView, QByteArrayView, QString *error) override
    {
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
};

class DiscardChat : public ChatLog {
public:
    void addChatLine(QByteArrayView) override {}
};

void paint(QWidget *w, Rgb back, Rgb text)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(back.r, back.g, back.b));
    p.setColor(QPalette::Text, QColor(text.r, text.g, text.b));
    w->setPalette(p);
}

// Stored window places: the window's object name and its left and top settings.
struct PlacedWindow {
    const char *name;
    Setting left;
    Setting top;
};
constexpr PlacedWindow kPlacedWindows[] = {
    {"Form1", Setting::Form1Left, Setting::Form1Top},
    {"LogForm", Setting::LogFormLeft, Setting::LogFormTop},
    {"SoundsForm", Setting::SoundsFormLeft, Setting::SoundsFormTop},
    {"AVImporterForm", Setting::AVImporterFormLeft, Setting::AVImporterFormTop},
    {"AVEditorForm", Setting::AVEditorFormLeft, Setting::AVEditorFormTop},
    {"SystemAdminForm", Setting::SystemAdminFormLeft, Setting::SystemAdminFormTop},
    {"PropsForm", Setting::PropsFormLeft, Setting::PropsFormTop},
    {"SetupForm", Setting::SetupFormLeft, Setting::SetupFormTop},
    {"UserListForm", Setting::UserListFormLeft, Setting::UserListFormTop},
    {"RoomListForm", Setting::RoomListFormLeft, Setting::RoomListFormTop},
    {"ConnectForm", Setting::ConnectFormLeft, Setting::ConnectFormTop},
};

} // namespace

ClientWindows::ClientWindows(AppStartupLog &appLog, SettingsStore &store, SetupFormFactory setupFactory,
                             ClientServices services, QStringList parameters, QString programPath,
                             std::uint64_t startupAvailPhys)
    : m_appLog(appLog),
      m_setupFactory(std::move(setupFactory)),
      m_services(std::move(services)),
      m_parameters(std::move(parameters)),
      m_programPath(std::move(programPath)),
      m_store(store),
      m_log(QString::fromLatin1(names::kStartUpLog)),
      m_shutdownLog(QString::fromLatin1(names::kShutDownLog))
{
    m_state.startupAvailPhys = startupAvailPhys;
    if (!m_services.exit) {
        m_realExit = std::make_unique<platform::RealProcessExit>();
        m_services.exit = m_realExit.get();
    }
    if (!m_services.sender) {
        m_noSender = std::make_unique<NotConnected>();
        m_services.sender = m_noSender.get();
    }
}

ClientWindows::~ClientWindows()
{
    while (!m_windows.empty())
        m_windows.pop_back();
}

template <typename Make>
bool ClientWindows::createRow(const char *before, const char *failure, Make make)
{
    if (before)
        m_appLog.append(before);
    if (!failure) {
        m_windows.emplace_back(make()); // not guarded: a failure ends the start
        return true;
    }
    try {
        m_windows.emplace_back(make());
        return true;
    } catch (const std::exception &e) {
        m_appLog.append(QByteArray(failure) + e.what());
        return false;
    }
}

ClientWindows::Start ClientWindows::createWindows()
{
    // Row 1: the main window with its creation. Its failure ends the start.
    m_appLog.append("Creating Main Form...");
    CreationResult created;
    try {
        auto form1 = std::make_unique<Form1>();
        m_form1 = form1.get();
        m_windows.push_back(std::move(form1));
        created = runMainCreation(m_state, m_log, *this);
    } catch (const std::exception &e) {
        created.outcome = CreationOutcome::Failed;
        created.error = QString::fromUtf8(e.what());
    }
    if (created.outcome == CreationOutcome::Refused) {
        const QString path = QDir::current().filePath(m_log.path());
        if (m_services.showRefusal) {
            m_services.showRefusal(path);
        } else {
            std::fprintf(stderr, "Qo cannot start: see %s\n", qPrintable(path));
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
        return Start::Refused;
    }
    if (created.outcome == CreationOutcome::Failed) {
        m_appLog.append("Error Creating Form1 " + text::toWire(created.error));
        m_log.step(" error: " + text::toWire(created.error));
        if (m_services.reportFatal) {
            m_services.reportFatal(created.error);
        } else {
            std::fprintf(stderr, "Qo cannot start: %s\n", qPrintable(created.error));
            QMessageBox::critical(nullptr, QStringLiteral("Qo"), created.error);
        }
        return Start::Failed;
    }

    try {
        createRow("Creating Log Form...", "Error Creating Log Form ", [this] {
            // The log window's own creation looks for one line of the settings file.
            QList<QByteArray> ini;
            if (files::readLines(QString::fromLatin1(names::kSettingsFile), &ini))
                for (const QByteArray &line : ini)
                    if (trimSettingLine(line) == "LOGWINDOWSEPERATE ON")
                        m_state.logWindowSeparate = true;
            if (!m_services.makeLogWindow)
                throw std::runtime_error("no log window");
            LogWindow *w = m_services.makeLogWindow(m_form1, m_state.logWindowSeparate);
            m_logForm = w;
            return static_cast<QWidget *>(w);
        });
        createRow(nullptr, nullptr, [] { return new RoomListForm; });
        createRow(nullptr, nullptr, [] { return new UserListForm; });
        createRow("Creating AV Editor Form...", "Error Creating AV Editor Form ", [this] {
            auto *w = new AVEditorForm;
            m_avEditorForm = w;
            return w;
        });
        createRow(nullptr, nullptr, [] { return new GamesForm; });
        createRow(nullptr, "Error Creating Profile Form ", [] { return new UserProfileForm; });
        createRow(nullptr, nullptr, [] { return new ToursForm; });
        createRow(nullptr, nullptr, [] { return new NamedAVMacrosForm; });
        createRow(nullptr, nullptr, [] { return new BuddiesForm; });
        createRow(nullptr, "Error Creating Script Editor Form ", [] { return new vseditor; });
        createRow(nullptr, "Error Creating Admin Form ", [] { return new SystemAdminForm; });
        createRow("Creating AV Importer Form...", "Error Creating AV Importer Form ",
                  [] { return new AVImporterForm; });
        createRow(nullptr, nullptr, [this] {
            auto *w = new ConnectForm;
            m_connectForm = w;
            return w;
        });
        createRow(nullptr, "Error Creating Props Form ", [this] {
            auto *w = new PropsForm;
            m_propsForm = w;
            return w;
        });
        createRow(nullptr, "Error Creating Settings Form ", [this] {
            if (!m_setupFactory)
                throw std::runtime_error("no settings window");
            SetupWindow *w = m_setupFactory(m_store, m_log);
            m_setupForm = w;
            return static_cast<QWidget *>(w);
        });
        createRow("Creating Sounds Form...", nullptr, [this] {
            auto *w = new SoundsForm(*m_form1->dirsGrid());
            m_soundsForm = w;
            return w;
        });
        createRow(nullptr, nullptr, [] { return new RoomEditorForm; });
        createRow("Creating Authenticate Form...", nullptr, [] { return new AUthenticateForm; });
    } catch (const std::exception &e) {
        const QString message = QStringLiteral("Cannot create the windows: %1").arg(QString::fromUtf8(e.what()));
        m_appLog.append(text::toWire(message));
        if (m_services.reportFatal)
            m_services.reportFatal(message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return Start::Failed;
    }
    m_appLog.append("Created All Forms...");

    if (m_logForm && m_setupForm)
        m_setupForm->setLogWindowSeparate(m_state.logWindowSeparate);
    bindStoreToWindows();
    m_chat = m_services.chat;
    if (!m_chat) {
        m_noChat = std::make_unique<DiscardChat>(); // no chat log given: lines go nowhere
        m_chat = m_noChat.get();
    }
    m_show = std::make_unique<ShowSequence>(m_state, m_store, m_log, *m_chat, *this);
    m_shutdown = std::make_unique<ShutdownSequence>(m_state, m_store, m_shutdownLog, *m_services.sender, *this,
                                                    *m_services.exit);
    m_form1->closeQuery = [this] { return closeQuery(); };
    m_form1->closeHandler = [this] { close(); };
    m_form1->laterShow = [this] { m_show->run(m_parameters); };
    QObject::connect(&m_form1->instanceServer(), &platform::InstanceServer::textReceived, m_form1,
                     [this](const QByteArray &text) { handOff(text); });
    QObject::connect(m_form1, &Form1::captionButtonClicked, m_form1, [this](const QByteArray &name) {
        if (name == "JvCaptionButtonSetup" && m_setupForm) {
            m_setupForm->show();
            m_setupForm->raise();
        }
    });
    return Start::Running;
}

void ClientWindows::bindStoreToWindows()
{
    QObject::connect(&m_store, &SettingsStore::changed, m_form1, [this](Setting s) { applyStored(s); });
    if (m_setupForm) {
        QObject::connect(m_setupForm, &SetupWindow::timerIntervalChanged, m_form1,
                         [this](int ms) { setTimerInterval(ms); });
        QObject::connect(m_setupForm, &SetupWindow::taskButtonsChanged, m_form1, [this] { updateTaskButtons(); });
        QObject::connect(m_setupForm, &SetupWindow::applyColorSchemeRequested, m_form1,
                         [this] { applyColorScheme(); });
        QObject::connect(m_setupForm, &SetupWindow::chatPositionChanged, m_form1,
                         [this](int controlsTop, int roomTop) { placeChatPanels(controlsTop, roomTop); });
        QObject::connect(m_setupForm, &SetupWindow::propsHeightRequested, m_form1, [this](bool tall) {
            setPropsWindowHeight(tall ? m_state.propsFormTallHeight : m_state.propsFormShortHeight);
        });
        QObject::connect(m_setupForm, &SetupWindow::ttsAliasesLoaded, m_form1,
                         [this] { m_state.ttsAliasesLoaded = true; });
        QObject::connect(m_setupForm, &SetupWindow::interfaceColorsChosen, m_form1,
                         [this](const QColor &back, const QColor &text) {
                             setInterfaceColors(m_state.configRec, m_form1, m_soundsForm, back, text);
                         });
        QObject::connect(m_setupForm, &SetupWindow::floatLogChanged, m_form1, [this](bool stayOnTop) {
            if (!m_logForm || m_state.logWindowSeparate)
                return;
            const bool shown = m_logForm->isVisible();
            m_logForm->setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
            if (shown)
                m_logForm->show();
        });
    }
    for (const PlacedWindow &p : kPlacedWindows)
        applyStored(p.left);
    applyStored(Setting::ShowTitleBarButtons);
    applyStored(Setting::LogRichEditFontName);
}

void ClientWindows::applyStored(Setting setting)
{
    switch (setting) {
    case Setting::ShowTitleBarButtons:
    case Setting::MainCaptionButtonTop:
    case Setting::AVEditorCaptionButtonTop: {
        const bool on = m_store.checked(Setting::ShowTitleBarButtons);
        m_form1->setCaptionButtons(on, m_store.number(Setting::MainCaptionButtonTop));
        if (m_avEditorForm)
            m_avEditorForm->setCaptionButtons(on, m_store.number(Setting::AVEditorCaptionButtonTop));
        return;
    }
    case Setting::LogRichEditFontName:
    case Setting::LogRichEditFontColor:
    case Setting::LogRichEditColor:
    case Setting::LogRichEditFontSize: {
        if (!m_logForm)
            return;
        QFont font;
        font.setFamily(text::fromWire(m_store.text(Setting::LogRichEditFontName)));
        if (const int size = m_store.number(Setting::LogRichEditFontSize); size > 0)
            font.setPointSize(size);
        m_logForm->setLogLook(font, toQColor(static_cast<ColorValue>(m_store.number(Setting::LogRichEditColor))),
                              toQColor(static_cast<ColorValue>(m_store.number(Setting::LogRichEditFontColor))));
        return;
    }
    default:
        break;
    }
    const bool mainSize = setting == Setting::Form1Width || setting == Setting::Form1Height;
    for (const PlacedWindow &p : kPlacedWindows) {
        if (setting != p.left && setting != p.top && !(mainSize && p.left == Setting::Form1Left))
            continue;
        QWidget *w = window(p.name);
        if (!w)
            return;
        w->move(m_store.number(p.left), m_store.number(p.top));
        if (p.left == Setting::Form1Left)
            w->resize(m_store.number(Setting::Form1Width), m_store.number(Setting::Form1Height));
        return;
    }
}

QWidget *ClientWindows::window(const QByteArray &name) const
{
    for (const auto &w : m_windows)
        if (w->objectName().toLatin1() == name)
            return w.get();
    return nullptr;
}

QList<QByteArray> ClientWindows::windowNames() const
{
    QList<QByteArray> names;
    for (const auto &w : m_windows)
        names << w->objectName().toLatin1();
    return names;
}

QWidget *ClientWindows::control(const QByteArray &qualified) const
{
    const qsizetype dot = qualified.indexOf('.');
    QWidget *w = window(qualified.left(dot));
    if (!w)
        return nullptr;
    return w->findChild<QWidget *>(QString::fromLatin1(qualified.mid(dot + 1)));
}

void ClientWindows::showMainWindow()
{
    m_form1->show();
    m_show->run(m_parameters);
    m_form1->firstShowDone = true;
}

void ClientWindows::handOff(const QByteArray &text)
{
    if (!m_state.messageMapOpen)
        return;
    dispatchUrl(withoutTrailingSlash(text));
}

// CreationHost

ScreenFacts ClientWindows::screen() const
{
    ScreenFacts f;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        f.width = s->geometry().width();
        f.height = s->geometry().height();
        f.bitsPerPixel = s->depth();
        f.dpi = qRound(s->logicalDotsPerInch());
    }
    return f;
}

QString ClientWindows::qocHandler() const
{
    if (!m_qocHandler)
        m_qocHandler = m_services.qocHandler ? m_services.qocHandler() : platform::readQocHandler();
    return *m_qocHandler;
}

bool ClientWindows::openMessageMap()
{
    return m_form1->instanceServer().listen(platform::instanceSocketPath(QDir::currentPath()));
}

void ClientWindows::setTimerEnabled(bool on)
{
    if (on)
        m_form1->timer1().start();
    else
        m_form1->timer1().stop();
}

void ClientWindows::upgradeDefaultAvAndReadme()
{
    QString error;
    if (upgradeDefaultAvFile(&error) == UpgradeResult::Failed)
        throw std::runtime_error(error.toStdString());
    if (!writeReadme(&error))
        throw std::runtime_error(error.toStdString());
}

void ClientWindows::generateCipherKeys()
{
    // The passphrases are settings with their defaults in one header; they are never logged.
    m_babylon5.generateKey(QByteArrayView(connection::kDefaultSignOnReplyPassphrase.data(),
                                          static_cast<qsizetype>(connection::kDefaultSignOnReplyPassphrase.size())));
    m_babylon4.generateKey(QByteArrayView(connection::kDefaultSignOnAnswerPassphrase.data(),
                                          static_cast<qsizetype>(connection::kDefaultSignOnAnswerPassphrase.size())));
}

void ClientWindows::cacheDefaultAv()
{
    QString error;
    if (!shell::cacheDefaultAv(&error))
        throw std::runtime_error(error.toStdString());
    // A data folder that no installer filled: my own entry wears this file.
    if (!shell::writeDefaultAvPropIfMissing(&error))
        throw std::runtime_error(error.toStdString());
}

// ShowHost

void ClientWindows::showLogWindow()
{
    if (m_logForm)
        m_logForm->show();
}

void ClientWindows::makeLogWindowNormal()
{
    if (!m_logForm)
        return;
    m_logForm->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    m_logForm->show();
}

std::optional<QByteArray> ClientWindows::askText(const QByteArray &caption, const QByteArray &prompt, bool masked)
{
    if (m_services.askText)
        return m_services.askText(caption, prompt, masked);
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_form1, text::fromWire(caption), text::fromWire(prompt),
                              masked ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text::toWire(answer);
}

void ClientWindows::fillConnectWindow(const QByteArray &name, bool trusted, const QByteArray &password,
                                      const QByteArray &server, int port, int mediaPort)
{
    if (!m_connectForm)
        return;
    m_connectForm->nameEdit()->setText(text::fromWire(name));
    m_connectForm->trustedServer()->setChecked(trusted);
    m_connectForm->passwordEdit()->setText(text::fromWire(password));
    m_connectForm->serverEdit()->setText(text::fromWire(server));
    m_connectForm->portEdit()->setText(QString::number(port));
    m_connectForm->mediaPortEdit()->setText(QString::number(mediaPort));
    m_connectForm->chatNameEdit()->setText(text::fromWire(m_state.configRec.chatName()));
}

void ClientWindows::placeLogWindow(int left, int top)
{
    if (!m_logForm)
        return;
    m_logForm->hideStaffIcons();
    m_logForm->move(left, top);
}

void ClientWindows::setMainWindowSize(int width, int height)
{
    m_form1->resize(width, height);
}

void ClientWindows::addShortcut()
{
    if (m_setupForm)
        m_setupForm->addShortcut();
}

void ClientWindows::registerUrlScheme(const QByteArray &description, const QByteArray &scheme,
                                      const QString &programPath)
{
    if (m_services.registerUrlScheme) {
        m_services.registerUrlScheme(description, scheme, programPath);
        return;
    }
    platform::QtProcessRunner runner;
    const platform::RegistrationLog log{[this](const QByteArray &line) { m_log.step(line); }, m_chat};
    platform::registerUrlScheme(text::fromWire(description), text::fromWire(scheme), programPath, runner, log);
}

void ClientWindows::setPropsWindowHeight(int height)
{
    if (m_propsForm)
        m_propsForm->resize(m_propsForm->width(), height);
}

void ClientWindows::placeChatPanels(int controlsTop, int roomTop)
{
    m_form1->placePanels(controlsTop, roomTop);
}

void ClientWindows::loadMp3Dirs()
{
    if (m_soundsForm)
        m_soundsForm->loadMp3Dirs();
}

void ClientWindows::hideWindows(const QList<QByteArray> &names)
{
    for (const QByteArray &name : names)
        if (QWidget *w = window(name))
            w->hide();
}

void ClientWindows::setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations)
{
    if (m_soundsForm)
        m_soundsForm->setRadioStations(stations);
}

void ClientWindows::dispatchUrl(const QByteArray &url)
{
    if (m_services.dispatcher)
        m_services.dispatcher->dispatchUrl(url);
}

void ClientWindows::runClientScript(const QByteArray &source)
{
    m_form1->memo1()->setPlainText(text::fromWire(source));
    if (m_services.scripts)
        m_services.scripts->runClientScript(source, {}, {}, {});
}

QByteArray ClientWindows::hardwareId() const
{
    return m_services.hardwareId ? m_services.hardwareId() : QByteArray("00000000");
}

// ShutdownHost

void ClientWindows::stopTimer()
{
    m_form1->timer1().stop();
    QObject::disconnect(&m_form1->timer1(), nullptr, nullptr, nullptr);
}

bool ClientWindows::saveTtsAliases(QString *error)
{
    return m_setupForm ? m_setupForm->saveTtsAliases(error) : true;
}

void ClientWindows::storeWindowPlaces(SettingsStore &store)
{
    for (const PlacedWindow &p : kPlacedWindows) {
        QWidget *w = window(p.name);
        if (!w)
            continue;
        store.setNumber(p.left, w->x());
        store.setNumber(p.top, w->y());
    }
    store.setNumber(Setting::Form1Width, m_form1->width());
    store.setNumber(Setting::Form1Height, m_form1->height());
}

QList<QByteArray> ClientWindows::mp3Folders() const
{
    QList<QByteArray> folders;
    QTableWidget *grid = m_form1->dirsGrid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem *item = grid->item(row, 0);
        folders << (item ? text::toWire(item->text()) : QByteArray());
    }
    return folders;
}

bool ClientWindows::saveBuddies(QString *error)
{
    return m_setupForm ? m_setupForm->saveBuddiesSettings(error) : true;
}

bool ClientWindows::saveRadioStations(QString *error)
{
    return m_soundsForm ? m_soundsForm->radioSave(error) : true;
}

void ClientWindows::closeHandOffSocket()
{
    m_form1->instanceServer().close();
}

// CaptionTarget

void ClientWindows::setCaption(const QByteArray &control, const QByteArray &text)
{
    if (auto *b = qobject_cast<QAbstractButton *>(this->control(control)))
        b->setText(text::fromWire(text));
}

void ClientWindows::setHint(const QByteArray &control, const QByteArray &text)
{
    if (QWidget *w = this->control(control))
        w->setToolTip(text::fromWire(text));
}

int ClientWindows::taskButtonTask(int n) const
{
    return n >= 1 && n <= 8 ? m_state.taskButtonTasks[static_cast<std::size_t>(n - 1)] : 0;
}

// SettingsHooks

void ClientWindows::updateTaskButtons()
{
    // The log window's TaskSpeedButton1..8; a log window that failed has none.
    class LogTaskButtons : public TaskButtonView {
    public:
        explicit LogTaskButtons(LogWindow *log) : m_log(log) {}
        void setTaskButtonCaption(int button, const QByteArray &caption) override
        {
            if (m_log)
                m_log->setTaskButtonCaption(button, text::fromWire(caption));
        }

    private:
        LogWindow *m_log;
    } view(m_logForm);
    const auto tasks = shell::updateTaskButtons(
        [this](int n) { return m_store.number(numberedSetting(Setting::TaskBar1, n)); }, view);
    std::copy(tasks.begin(), tasks.end(), m_state.taskButtonTasks.begin());
}

void ClientWindows::applyColorScheme()
{
    QList<std::function<void(Rgb, Rgb)>> lines;
    for (QWidget *edit : {static_cast<QWidget *>(m_form1->edit1()),
                          m_setupForm ? static_cast<QWidget *>(m_setupForm->sampleChatLine()) : nullptr})
        if (edit)
            lines << [edit](Rgb back, Rgb text) { paint(edit, back, text); };
    shell::applyColorScheme(m_store.number(Setting::ChatColorIndex), m_store.number(Setting::ChatFontColorIndex),
                            lines);
}

void ClientWindows::setTimerInterval(int ms)
{
    m_form1->timer1().setInterval(ms);
}

void ClientWindows::lockValueUnreadable()
{
    m_log.step(" The parental lock's HARDWARE= value in Qo.ini is in no known form: the lock stays on"
               " until that line is deleted.");
}

// The close

bool ClientWindows::closeQuery()
{
    return mayClose(m_store, [this](const QByteArray &question) {
        if (m_services.askYes)
            return m_services.askYes(question);
        return QMessageBox::question(m_form1, QStringLiteral("Qo"), text::fromWire(question),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
}

void ClientWindows::close()
{
    m_shutdown->run();
}

} // namespace qo::shell::ui
