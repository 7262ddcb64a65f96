// SPDX-License-Identifier: GPL-3.0-or-later
// The sequences' requests answered on the windows and the other families.
#include "app/shell_hosts.h"
#include "tools/ui/av_macro_strip.h"

#include "app/client_parts.h"
#include "avatars/ui/av_editor_form.h"
#include "app/link_router.h"
#include "app/not_available.h"
#include "common/text_codec.h"
#include "connection/cipher_defaults.h"
#include "platform/desktop_entry.h"
#include "platform/qoc_handler.h"
#include "platform/single_instance.h"
#include "platform/speech_queue.h"
#include "room/media_player.h"
#include "scripting/script_host.h"
#include "shell/chat_log_writer.h"
#include "shell/client_core.h"
#include "shell/default_av.h"
#include "shell/task_buttons.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/log_window.h"
#include "shell/ui/setup_window.h"
#include "shell/ui/sounds_form.h"
#include "shell/ui/tool_form_shells.h"
#include "avatars/ui/props_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <stdexcept>

namespace qo::app {

namespace {

// Carries out the requests of the start, show, settings, caption and close sequences on the
// client's windows, session, media, scripts and connection. Each method looks its target up in the
// shared ClientParts when called; the one value kept here is the URL handler's text. Most methods
// use the windows and the core unchecked, so the sequences may call them only once those exist.
// The start-up steps report a fatal failure by throwing, while the saves on close hand back a bool
// and an error text. Text from the settings and the server is in wire bytes and is converted at
// the widget.
void paint(QWidget *w, shell::Rgb back, shell::Rgb text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(back.r, back.g, back.b));
    p.setColor(QPalette::Text, QColor(text.r, text.g, text.b));
    w->setPalette(p);
}

// A control the caption file names: a widget of the window, else an action (the log window's staff
// strip holds actions).
QAction *actionOf(QWidget *window, const QByteArray &name)
{
    // A missing window gives null, just as an unknown action name does, so callers need only one
    // test.
    return window ? window->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// CreationHost

shell::ScreenFacts ShellHosts::screen() const
{
    shell::ScreenFacts f;
    // Without a primary screen the facts go back as ScreenFacts initialises them.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        f.width = s->geometry().width();
        f.height = s->geometry().height();
        f.bitsPerPixel = s->depth();
        // Qt reports a fractional DPI; it is rounded to the nearest whole number, so 95.6 becomes
        // 96.
        f.dpi = qRound(s->logicalDotsPerInch());
    }
    return f;
}

QString ShellHosts::qocHandler() const
{
    // The optional tells "not read yet" from "read and empty": an empty answer is kept too and not
    // looked up again. A reader supplied in the options takes the place of the desktop's.
    if (!m_qocHandler)
        m_qocHandler = m_parts.options.qocHandler ? m_parts.options.qocHandler() : platform::readQocHandler();
    return *m_qocHandler;
}

bool ShellHosts::openMessageMap()
{
    // The socket path derives from the current folder, so the folder must be settled before this
    // call; clients started in different folders do not have to share a socket. The result of
    // listen() goes back to the caller.
    return m_parts.windows->mainWindow()->instanceServer().listen(platform::instanceSocketPath(QDir::currentPath()));
}

void ShellHosts::setTimerEnabled(bool on)
{
    QTimer &timer = m_parts.windows->mainWindow()->timer1();
    if (on)
        timer.start();
    else
        timer.stop();
}

void ShellHosts::setAuthChallenge(const QByteArray &challenge)
{
    m_parts.core->session().authChallenge = challenge;
}

void ShellHosts::upgradeDefaultAvAndReadme()
{
    QString error;
    // Only Failed stops the start; the other results of the upgrade pass as success. The readme is
    // written after the AV file, so a failed upgrade leaves it untouched.
    if (shell::upgradeDefaultAvFile(&error) == shell::UpgradeResult::Failed)
        throw std::runtime_error(error.toStdString());
    if (!shell::writeReadme(&error))
        throw std::runtime_error(error.toStdString());
}

void ShellHosts::generateCipherKeys()
{
    // The passphrases are settings with their defaults in one header; they are never logged.
    m_parts.babylon5.generateKey(QByteArrayView(connection::kDefaultSignOnReplyPassphrase.data(),
                                                static_cast<qsizetype>(connection::kDefaultSignOnReplyPassphrase.size())));
    // Each cipher has its own passphrase: babylon5 the sign-on reply's, babylon4 the sign-on
    // answer's. The pairing must stay as it is, or the two directions of the sign-on would use the
    // wrong keys.
    m_parts.babylon4.generateKey(QByteArrayView(connection::kDefaultSignOnAnswerPassphrase.data(),
                                                static_cast<qsizetype>(connection::kDefaultSignOnAnswerPassphrase.size())));
}

void ShellHosts::cacheDefaultAv()
{
    QString error;
    // The cache step comes first and throws on failure, so the prop file is not attempted after a
    // failed cache.
    if (!shell::cacheDefaultAv(&error))
        throw std::runtime_error(error.toStdString());
    // A data folder that no installer filled: my own entry wears this file.
    if (!shell::writeDefaultAvPropIfMissing(&error))
        throw std::runtime_error(error.toStdString());
}

// ShowHost

void ShellHosts::showLogWindow()
{
    m_parts.windows->logForm()->show();
}

void ShellHosts::makeLogWindowNormal()
{
    QWidget *log = m_parts.windows->logForm();
    // Changing a window flag makes Qt hide the window, so show() has to follow or the log would
    // vanish.
    log->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    log->show();
}

std::optional<QByteArray> ShellHosts::askText(const QByteArray &caption, const QByteArray &prompt, bool masked)
{
    return m_parts.prompts().askText(caption, prompt, masked);
}

void ShellHosts::fillConnectWindow(const QByteArray &name, bool trusted, const QByteArray &password,
                                   const QByteArray &server, int port, int mediaPort)
{
    shell::ui::ConnectForm *form = m_parts.windows->connectForm();
    form->nameEdit()->setText(text::fromWire(name));
    form->trustedServer()->setChecked(trusted);
    form->passwordEdit()->setText(text::fromWire(password));
    form->serverEdit()->setText(text::fromWire(server));
    form->portEdit()->setText(QString::number(port));
    form->mediaPortEdit()->setText(QString::number(mediaPort));
    // The chat name is no parameter: it comes from the configuration record, which must be loaded
    // by now.
    form->chatNameEdit()->setText(text::fromWire(m_parts.shell.configRec.chatName()));
    // The name the first start's prompt chose signs on until the connect window or a link picks another.
    m_parts.core->session().signOnName = name;
}

void ShellHosts::placeLogWindow(int left, int top)
{
    shell::ui::LogWindow *log = m_parts.windows->logForm();
    log->hideStaffIcons();
    log->move(left, top);
}

void ShellHosts::setMainWindowSize(int width, int height)
{
    m_parts.windows->mainWindow()->resize(width, height);
}

void ShellHosts::addShortcut()
{
    m_parts.windows->setupForm()->addShortcut();
}

void ShellHosts::registerUrlScheme(const QByteArray &description, const QByteArray &scheme, const QString &programPath)
{
    platform::QtProcessRunner runner;
    // Steps go to the startup log through the callback, and the chat log is passed beside it. The
    // callback borrows the startup log by reference, so it must not be kept beyond that log's
    // life.
    shell::StartupLog &log = m_parts.startupLog;
    const platform::RegistrationLog registration{[&log](const QByteArray &line) { log.step(line); }, &m_parts.chatLog};
    platform::registerUrlScheme(text::fromWire(description), text::fromWire(scheme), programPath, runner,
                                registration);
    // The handler the header read is stale now: the URL check reads the registered one.
    m_qocHandler.reset();
}

void ShellHosts::setPropsWindowHeight(int height)
{
    QWidget *props = m_parts.windows->propsForm();
    // Only the height is asked for; the present width is passed back in to keep it.
    props->resize(props->width(), height);
}

void ShellHosts::placeChatPanels(int controlsTop, int roomTop)
{
    m_parts.windows->mainWindow()->placePanels(controlsTop, roomTop);
}

void ShellHosts::loadMp3Dirs()
{
    m_parts.windows->soundsForm()->loadMp3Dirs();
}

void ShellHosts::hideWindows(const QList<QByteArray> &names)
{
    for (const QByteArray &name : names)
        if (QWidget *w = m_parts.windows->window(name))
            w->hide();
}

void ShellHosts::setRadioStations(const QList<QPair<QByteArray, QByteArray>> &stations)
{
    m_parts.windows->soundsForm()->setRadioStations(stations);
}

void ShellHosts::dispatchUrl(const QByteArray &url)
{
    m_parts.links->dispatchUrl(url);
}

void ShellHosts::runClientScript(const QByteArray &source)
{
    // The source is put into the main window's memo first, so it can be seen there, and is then
    // run from the original bytes, not from the memo's text.
    m_parts.windows->mainWindow()->memo1()->setPlainText(text::fromWire(source));
    m_parts.scripts->runClientScript(source, {}, {}, {});
}

void ShellHosts::drawAvMacroStrip(int slot, const std::optional<avatars::PropRec> &prop)
{
    // The strip may not exist yet, and then the call does nothing. An empty optional becomes a
    // null pointer, which stands for a slot without a prop.
    if (m_parts.avMacroStrip)
        m_parts.avMacroStrip->showMacro(slot, prop ? &*prop : nullptr);
}

void ShellHosts::unlockMainWindow()
{
    m_parts.core->tick().state().mainWindowUnlocked = true;
}

// Three wrong answers: the tick halts the process ten ticks later; until then no window takes
// input and the settings window cannot set a new lock.
void ShellHosts::lockDown()
{
    shell::TickState &tick = m_parts.core->tick().state();
    tick.parentalLockFailed = true;
    tick.parentalExitCountdown = 10;
    // Disabling a window disables its child widgets with it, so one call per window is enough.
    for (QWidget *w : m_parts.windows->all())
        w->setEnabled(false);
    m_parts.windows->setupForm()->setPasswordLocked(true);
}

QString ShellHosts::programPath() const
{
    return m_parts.options.programPath;
}

QByteArray ShellHosts::hardwareId() const
{
    return m_parts.hardwareId;
}

// ShutdownHost

void ShellHosts::stopReader()
{
    // Only raises the flag; the connection itself is shut down later, in waitForThreads().
    m_parts.core->session().shuttingDown = true;
}

void ShellHosts::stopMagnifier()
{
    // Both the windows and the editor are checked, so closing works when either was never created.
    if (avatars::ui::AVEditorForm *editor = m_parts.windows ? m_parts.windows->avEditorForm() : nullptr)
        editor->stopAutoMag();
}

void ShellHosts::stopTimer()
{
    QTimer &timer = m_parts.windows->mainWindow()->timer1();
    timer.stop();
    // Besides stopping, this cuts every connection from the timer's signals. A later
    // setTimerEnabled(true) would start the timer again but reach no slot, so the call belongs to
    // the close alone.
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
}

bool ShellHosts::saveTtsAliases(QString *error)
{
    return m_parts.windows->setupForm()->saveTtsAliases(error);
}

void ShellHosts::stopMediaPlayer()
{
    m_parts.player->stopRoomMedia();
}

void ShellHosts::stopMidi()
{
    // The output is told to stop only while a current MIDI file is recorded.
    if (!m_parts.media.currentMidiFile.isEmpty())
        m_parts.output.stopMidi();
}

void ShellHosts::stopFrames()
{
    // Frames are marked not ready before the session is marked disconnected.
    m_parts.frame.setFrameReady(false);
    m_parts.core->session().connected = false;
}

void ShellHosts::clearRoomPicture()
{
    m_parts.frame.clearViewImages();
}

// The About box back at its left place; a log window sized below its minimum height gets it.
void ShellHosts::prepareForFiles()
{
    shell::ui::MainWindow *main = m_parts.windows->mainWindow();
    if (QWidget *about = main->aboutBox())
        about->move(10, about->y());
    // Only a log window that is too low is changed, and its width stays: with a minimum of 120, a
    // height of 80 becomes 120 and a height of 300 is left alone.
    QWidget *log = m_parts.windows->logForm();
    if (log->height() < log->minimumHeight())
        log->resize(log->width(), log->minimumHeight());
}

void ShellHosts::storeWindowPlaces(SettingsStore &store)
{
    m_parts.windows->storeWindowPlaces(store);
}

QList<QByteArray> ShellHosts::mp3Folders() const
{
    QList<QByteArray> folders;
    QTableWidget *grid = m_parts.windows->mainWindow()->dirsGrid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        // A cell never filled has no item. It yields an empty entry instead of being dropped, so
        // list positions keep matching grid rows.
        const QTableWidgetItem *item = grid->item(row, 0);
        folders << (item ? text::toWire(item->text()) : QByteArray());
    }
    return folders;
}

bool ShellHosts::saveBuddies(QString *error)
{
    return m_parts.windows->setupForm()->saveBuddiesSettings(error);
}

bool ShellHosts::saveRadioStations(QString *error)
{
    return m_parts.windows->soundsForm()->radioSave(error);
}

void ShellHosts::closeHandOffSocket()
{
    m_parts.windows->mainWindow()->instanceServer().close();
}

bool ShellHosts::waitForThreads(int ms)
{
    // The order matters: the connection and the script host are both told to shut down before the
    // wait begins. The wait is limited to ms milliseconds, and its result covers the script host
    // only.
    m_parts.core->connection().shutdown();
    m_parts.scripts->shutDown();
    return m_parts.scripts->waitIdle(ms);
}

// CaptionTarget

void ShellHosts::setCaption(const QByteArray &control, const QByteArray &text)
{
    // Buttons are tried first. Otherwise the name is split at its first dot: "A.B" looks for
    // action "B" in window "A". A name that matches neither is ignored.
    if (auto *b = qobject_cast<QAbstractButton *>(m_parts.windows->control(control)))
        b->setText(text::fromWire(text));
    else if (QAction *a = actionOf(m_parts.windows->window(control.left(control.indexOf('.'))), control.mid(control.indexOf('.') + 1)))
        a->setText(text::fromWire(text));
}

void ShellHosts::setHint(const QByteArray &control, const QByteArray &text)
{
    // Unlike a caption, a hint fits every widget, so no button cast is needed; actions are again
    // the fallback.
    if (QWidget *w = m_parts.windows->control(control))
        w->setToolTip(text::fromWire(text));
    else if (QAction *a = actionOf(m_parts.windows->window(control.left(control.indexOf('.'))), control.mid(control.indexOf('.') + 1)))
        a->setToolTip(text::fromWire(text));
}

int ShellHosts::taskButtonTask(int n) const
{
    // Buttons count from 1 and the array from 0: button 1 reads index 0, button 8 index 7. Any
    // other number gives 0.
    return n >= 1 && n <= 8 ? m_parts.shell.taskButtonTasks[static_cast<std::size_t>(n - 1)] : 0;
}

// SettingsHooks

void ShellHosts::updateTaskButtons()
{
    // The log window's TaskSpeedButton1..8.
    class LogTaskButtons : public shell::TaskButtonView {
    public:
        // A local adapter that turns wire bytes into the log window's text; it borrows the window
        // and lives only for this call.
        explicit LogTaskButtons(shell::ui::LogWindow &log) : m_log(log) {}
        void setTaskButtonCaption(int button, const QByteArray &caption) override
        {
            m_log.setTaskButtonCaption(button, text::fromWire(caption));
        }

    private:
        shell::ui::LogWindow &m_log;
    } view(*m_parts.windows->logForm());
    const SettingsStore &store = m_parts.settings;
    const auto tasks = shell::updateTaskButtons(
        [&store](int n) { return store.number(numberedSetting(Setting::TaskBar1, n)); }, view);
    // Keeps the computed tasks where taskButtonTask() reads them, so captions and tasks come from
    // the same settings pass.
    std::copy(tasks.begin(), tasks.end(), m_parts.shell.taskButtonTasks.begin());
}

void ShellHosts::applyColorScheme()
{
    QList<std::function<void(shell::Rgb, shell::Rgb)>> lines;
    QWidget *sample = m_parts.windows->setupForm()->sampleChatLine();
    // The sample line may be null and is then left out. Each callback captures its own widget
    // pointer by value, so it does not depend on the loop variable.
    for (QWidget *edit : {static_cast<QWidget *>(m_parts.windows->mainWindow()->chatLine()), sample})
        if (edit)
            lines << [edit](shell::Rgb back, shell::Rgb text) { paint(edit, back, text); };
    shell::applyColorScheme(m_parts.settings.number(Setting::ChatColorIndex),
                            m_parts.settings.number(Setting::ChatFontColorIndex), lines);
}

void ShellHosts::setTimerInterval(int ms)
{
    // Sets the interval without starting a stopped timer; a running one goes on with the new
    // value.
    m_parts.windows->mainWindow()->timer1().setInterval(ms);
}

void ShellHosts::setVoiceVolume(int position)
{
    m_parts.voice->setVolume(position);
}

void ShellHosts::setVoiceRate(int position)
{
    m_parts.voice->setRate(position);
}

// The balloons read LargeBalloons at each frame; the chat line takes its text size here.
void ShellHosts::setBalloonFontSizes(int, int chatInput)
{
    QLineEdit *edit = m_parts.windows->mainWindow()->chatLine();
    QFont font = edit->font();
    // Qt needs a point size above zero. The rest of the font is kept, because the change is made
    // on a copy of the current one.
    font.setPointSize(chatInput);
    edit->setFont(font);
}

void ShellHosts::lockValueUnreadable()
{
    m_parts.startupLog.step(" The parental lock's HARDWARE= value in Qo.ini is in no known form: the lock stays on"
                            " until that line is deleted.");
}

} // namespace qo::app
