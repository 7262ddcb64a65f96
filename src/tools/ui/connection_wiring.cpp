// SPDX-License-Identifier: GPL-3.0-or-later
// The connection core inside the running client.
#include "tools/ui/connection_wiring.h"

#include "avatars/prop_set_file.h"
#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "connection/list_tags.h"
#include "connection/presence_tags.h"
#include "connection/prop_upload.h"
#include "connection/server_link.h"
#include "connection/transfer_tags.h"
#include "connection/ui/server_settings_view.h"
#include "platform/speech_queue.h"
#include "room/speech_text.h"
#include "room/update_check.h"
#include "room/ui/room_av_strip.h"
#include "room/welcome_screen.h"
#include "room/ui/room_view_widget.h"
#include "scripting/client_script_finder.h"
#include "scripting/host_services.h"
#include "scripting/script_host.h"
#include "scripting/sprite_routines.h"
#include "shell/chat_input.h"
#include "shell/main_controls.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"
#include "shell/ui/main_window_controls.h"
#include "shell/ui/picture_button.h"
#include "shell/ui/tool_form_shells.h"
#include "tools/log_window_model.h"
#include "tools/staff_sign_on.h"
#include "tools/ui/authenticate_binding.h"
#include "tools/ui/connect_binding.h"
#include "tools/ui/log_form.h"
#include "tools/ui/room_wiring.h"
#include "tools/ui/setup_form.h"
#include "tools/ui/window_list_sink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>

namespace qo::tools::ui {

namespace {

// The transfer gauge and status label of the main window's chat panel.
class Form1TransferDisplay : public connection::TransferDisplay {
public:
    // Builds the connection core and the handlers of server lines, and joins them to the room
    // view, scripts and windows through hooks. The constructor does this while no window exists,
    // so many hooks test m_windows, m_logForm or m_rooms when they run. attach supplies the
    // windows later, makes the connect model and binds the main form, whose tick then drives the
    // core's tick. provide and makeLogWindow serve the window side. The user table, room, local
    // state and staff record are held here and shared by the handlers, so shutdown stops the
    // connection and scripts before any of them goes.
    explicit Form1TransferDisplay(shell::ui::ClientWindows *const *windows) : m_windows(windows) {}
    void setGauge(int progress, bool visible) override
    {
        if (QProgressBar *bar = find<QProgressBar>("ProgressBar1")) {
            bar->setValue(progress);
            bar->setVisible(visible);
        }
    }
    void setGaugeMaximum(int maximum) override
    {
        if (QProgressBar *bar = find<QProgressBar>("ProgressBar1"))
            bar->setMaximum(maximum);
    }
    void setStatus(const QByteArray &text) override
    {
        if (QLabel *label = find<QLabel>("TransferStatusDisplay"))
            label->setText(text::fromWire(text));
    }

private:
    template <class W>
    W *find(const char *name) const
    {
        // m_windows here is the address of the wiring's own pointer, so a display made before the
        // windows exist finds them once attach has run. Until then, or when the form has no such
        // control, find returns null and the call does nothing.
        shell::ui::Form1 *form1 = *m_windows ? (*m_windows)->form1() : nullptr;
        return form1 ? form1->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    shell::ui::ClientWindows *const *m_windows;
};

// Form1's Edit1: characters and Enter go through the chat input's key press, the arrows through
// its key up (the history walk).
class ChatLineKeys : public QObject {
public:
    // The edit is the parent and deletes this filter, so nobody has to keep the pointer. The chat
    // input is held by reference and has to live as long as keys can arrive.
    ChatLineKeys(QLineEdit *edit, shell::ChatInput &input) : QObject(edit), m_edit(edit), m_input(input)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Set on each press and release before anything else, because keyPress gets no modifiers
        // as arguments.
        m_input.shiftDown = mods & Qt::ShiftModifier;
        m_input.ctrlDown = mods & Qt::ControlModifier;
        m_input.altDown = mods & Qt::AltModifier;
        if (event->type() == QEvent::KeyRelease) {
            // Here vk is 0 for a key other than Up and Down. A held arrow sends repeated releases,
            // which are skipped, so holding it makes one history step and not a run of them.
            const int vk = key->key() == Qt::Key_Up ? shell::kKeyUp : key->key() == Qt::Key_Down ? shell::kKeyDown : 0;
            if (vk == 0 || key->isAutoRepeat())
                return false;
            // No value leaves the edit alone, while an empty value clears it.
            if (const auto text = m_input.keyUp(vk, m_input.shiftDown, m_input.ctrlDown, m_input.altDown))
                m_edit->setText(text::fromWire(*text));
            return false;
        }
        // Stays 0 for a key whose wire form is not exactly one byte, such as Shift alone or an
        // arrow; the edit then handles the press itself. Return and the keypad's Enter are matched
        // by key code, so both give the same character.
        char typed = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            typed = shell::kEnterKey;
        else if (const QByteArray wire = text::toWire(key->text()); wire.size() == 1)
            typed = wire[0];
        if (typed == 0)
            return false;
        QByteArray text = text::toWire(m_edit->text());
        const QByteArray before = text;
        const char left = m_input.keyPress(typed, text);
        // setText moves the cursor to the end, so it is called just when keyPress changed the
        // line. Otherwise typing in the middle of a line would throw the cursor about.
        if (text != before)
            m_edit->setText(text::fromWire(text));
        // True eats the press. That happens when keyPress returned 0, and for Enter whatever it
        // returned; any other character goes on to the edit, which inserts it.
        return left == 0 || typed == shell::kEnterKey;
    }

private:
    QLineEdit *m_edit;
    shell::ChatInput &m_input;
};

// The user list window, once the windows exist.
shell::ui::UserListForm *userListForm(shell::ui::ClientWindows *windows)
{
    // The cast gives null for a missing window and for one of another type, so callers need a
    // single test.
    return windows ? qobject_cast<shell::ui::UserListForm *>(windows->window("UserListForm")) : nullptr;
}

// A task gauge position's window (log window task buttons).
const char *taskWindow(TaskAction action)
{
    // The three sound kinds share one window. Directory and Pop have none and give null, which the
    // task hook takes as nothing to open. With no default branch, a compiler can warn when an
    // enumerator is added without a case.
    switch (action) {
    case TaskAction::Buddies: return "BuddiesForm";
    case TaskAction::PropSets: return "PropsForm";
    case TaskAction::RoomList: return "RoomListForm";
    case TaskAction::UsersList: return "UserListForm";
    case TaskAction::ImportAvs: return "AVImporterForm";
    case TaskAction::EditAvs: return "AVEditorForm";
    case TaskAction::Mp3s:
    case TaskAction::Wavs:
    case TaskAction::Midis: return "SoundsForm";
    case TaskAction::Settings: return "SetupForm";
    case TaskAction::EditScripts: return "vseditor";
    case TaskAction::Directory:
    case TaskAction::Pop: break;
    }
    return nullptr;
}

// The log window's menu commands that open another window.
struct CommandWindow {
    const char *button;
    const char *window;
};
// Several buttons may lead to one window, but a button name stands here once, since the lookup
// stops at its first match. A name not listed opens nothing.
constexpr CommandWindow kCommandWindows[] = {
    {"EditAVsSpeedButton", "AVEditorForm"},      {"EditAVsSpeedButton2", "AVEditorForm"},
    {"EditScriptsSpeedButton", "vseditor"},      {"EditScriptsSpeedButton2", "vseditor"},
    {"EditSettingsSpeedButton", "SetupForm"},    {"EditProfileSpeedButton", "UserProfileForm"},
    {"ImportAVsSpeedButton", "AVImporterForm"}, {"NamesSpeedButton", "NamedAVMacrosForm"},
    {"PropSetsSpeedButton", "PropsForm"},        {"BuddiesListSpeedButton", "BuddiesForm"},
    {"UsersListSpeedButton", "UserListForm"},    {"RoomsListSpeedButton", "RoomListForm"},
    {"ToursSpeedButton", "ToursForm"},           {"WAVsSpeedButton", "SoundsForm"},
    {"MidisSpeedButton", "SoundsForm"},          {"MP3sSpeedButton", "SoundsForm"},
    {"GamesSpeedButton", "GamesForm"},
};

// The chat line's commands; the help command also switches the room view's help screen.
class ViewChatLineCommands : public shell::ChatLineCommands {
public:
    ViewChatLineCommands(Hooks hooks, room::FrameComposer &frame) : ChatLineCommands(std::move(hooks)), m_frame(frame) {}

    void showCommandHelp(QByteArray &line) override
    {
        // Read before the base call, which gets the line by mutable reference and may change it.
        // No value means the line does not concern the help screen, which then stays as it is.
        if (const std::optional<bool> on = room::helpIconsSwitch(line))
            m_frame.setHelpScreenShown(*on);
        ChatLineCommands::showCommandHelp(line);
    }

private:
    room::FrameComposer &m_frame;
};

} // namespace

// The order counts. The script host comes first because the core takes it as a part, the core next
// because the handlers need its session, connection and dispatcher, and createHandlers last.
ConnectionWiring::ConnectionWiring() : m_frame(m_users, m_room, m_local)
{
    m_scriptServices = std::make_shared<scripting::HostServices>();
    m_scripts = std::make_unique<scripting::ScriptHost>(m_scriptServices);
    m_scriptRunner = std::make_unique<scripting::ClientScriptRunnerFor<shell::ClientScriptRunner>>(*m_scripts);

    m_users.hooks().requestRedraw = [this] { m_frame.requestRedraw(); };
    m_users.hooks().frameReady = [this] { m_frame.setFrameReady(true); };

    // m_core is still null while these hooks are filled in. They capture this and reach the core
    // when called, so one that uses m_core must not run before the assignment below.
    shell::TickHooks tickHooks;
    // The box has no parent, so it works whether or not the main window exists.
    tickHooks.messageBox = [](const QString &text) { QMessageBox::information(nullptr, QStringLiteral("Qo"), text); };
    tickHooks.showConnectWindow = [this] {
        if (QWidget *w = m_windows ? m_windows->window("ConnectForm") : nullptr)
            w->show();
    };
    tickHooks.resetForConnect = [this] {
        // A connection leads into a room: the welcome screen gives way to it.
        m_frame.setRoomShown();
        // Moderation is on in two places once enableStaffControl has run, the room's menus and the
        // user list. Both are switched off here; leaving one out would keep its commands enabled
        // after the staff state is gone.
        if (m_rooms)
            m_rooms->enableModeration(false);
        if (shell::ui::UserListForm *users = userListForm(m_windows))
            users->setModerationEnabled(false);
        // The staff powers end with the connection: a new one starts without them.
        m_staff = {};
        // Hooks such as empowered and pinned read m_staff live and change with it at once. The log
        // window's controls do not, so they need a reset of their own.
        if (m_logForm)
            m_logForm->resetStaffControls();
        // Of the connect step's resets, the staff dialog's fields: a new server gets no old answer.
        if (QWidget *w = m_windows ? m_windows->window("AUthenticateForm") : nullptr) {
            // Clears each line edit in the dialog, whatever its name, so an edit added there later
            // is emptied as well.
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                e->clear();
        }
    };
    tickHooks.setInterval = [this](int ms) {
        if (m_windows)
            m_windows->setTimerInterval(ms);
    };
    tickHooks.startupWindows = [this] {
        m_frame.showWelcomeScreen();
        // Signed on already (a start link): the room is what the view shows next.
        if (m_core->session().connected.load())
            m_frame.setRoomShown();
    };
    // The room movie's countdowns end in the room wiring's player.
    tickHooks.startVideo = [this] {
        if (m_rooms)
            m_rooms->playRoomVideo();
    };
    tickHooks.stopVideo = [this] {
        if (m_rooms)
            m_rooms->stopRoomVideo();
    };
    tickHooks.startUpdateCheck = [this] { startUpdateCheck(); };
    // The settings are taken from the store at each frame, so a changed option shows with the next
    // one.
    tickHooks.frame = [this] { return m_frame.runFrame(room::frameSettingsOf(m_store)); };
    tickHooks.loadArriveScript = [] {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), "ArriveRoom.pas");
    };
    tickHooks.loadRoomScript = [this] { return m_rooms ? m_rooms->loadRoomScript() : std::nullopt; };
    tickHooks.rerequestDownload = [this](const QByteArray &file) {
        if (m_rooms)
            m_rooms->rerequest(file);
    };
    tickHooks.debugLog = [this](const QByteArray &text) {
        if (m_windows)
            m_windows->startupLog().debug(text);
    };

    connection::SignOnHooks signOnHooks;
    // Transfers and lists are made in createHandlers, after the core that receives this hook,
    // hence the two tests.
    signOnHooks.clearPendingDownloads = [this] {
        if (m_transfers)
            m_transfers->clearTransfers();
        if (m_lists)
            m_lists->dropPartialLists();
    };
    signOnHooks.loadLoggedOnScript = [] {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), "LoggedOn.pas");
    };
    signOnHooks.requestRedraw = [this] { m_frame.requestRedraw(); };
    signOnHooks.whisperCount = [this] { return m_local.whispers.count; };

    shell::ClientCore::Parts parts;
    parts.chat = &m_chatLog;
    parts.users = &m_users;
    parts.scripts = m_scripts.get();
    // A stand-by uploader goes into the parts because the real one cannot exist yet: PropUpload
    // needs the transfer tags, and those need the core's session. createHandlers sets its target.
    parts.props = &m_uploader;
    parts.clearRoomUsers = [this] { connection::clearRoomUsers(m_users, m_local, {}); };
    parts.clearRoomView = [this] { m_frame.clearViewImages(); };
    m_core = std::make_unique<shell::ClientCore>(std::move(parts), m_store, shell::ClientIdentity::fromMachine(),
                                                 std::move(tickHooks), std::move(signOnHooks));

    // The script services had to be made before the core, so the fields that point into it can be
    // filled just now. Scripts must not run before this block is done.
    scripting::HostServices &hs = *m_scriptServices;
    hs.chat = &m_chatLog;
    hs.sender = &m_core->connection();
    hs.currentRoom = &m_room;
    hs.users = &m_users;
    hs.session = &m_core->session();
    connection::installScoresTag(m_core->dispatcher(), hs.highScores);

    // The chat log existed before the connection as well, and gets its sender here for the same
    // reason.
    m_chatLog.hooks().sender = &m_core->connection();
    createHandlers();
}

// Members are destroyed after this body, so the handlers, the user table and the rest are still
// whole while the connection closes and the scripts stop. The flag goes up first so that work
// already under way, such as a prop upload asking whether it is cancelled, sees it.
ConnectionWiring::~ConnectionWiring()
{
    // No further line reaches the handlers below while they go; scripts stop before what they use.
    m_core->session().shuttingDown = true;
    m_core->connection().shutdown();
    m_scripts->shutDown();
}

// Most groups take the same course: fill a hook struct, move it into the handler, install the
// handler on the core's dispatcher. A moved struct must not be used again, so each handler has its
// own. Where one handler takes another, the one taken is made first: transfers before the prop
// upload, commands before the chat input.
void ConnectionWiring::createHandlers()
{
    connection::SessionState &session = m_core->session();
    LineSender *sender = &m_core->connection();

    m_transferDisplay = std::make_unique<Form1TransferDisplay>(&m_windows);
    // Both functions look at m_windows when called, so the sink can be made now. Until attach has
    // run, a name gives null and the list of windows is empty.
    m_listSink = std::make_unique<WindowListSink>(
        [this](const QByteArray &name) { return m_windows ? m_windows->window(name) : nullptr; },
        [this] {
            QList<QWidget *> all;
            if (m_windows)
                for (const QByteArray &name : m_windows->windowNames())
                    all << m_windows->window(name);
            return all;
        });
    connection::TransferHooks th;
    th.chat = &m_chatLog;
    th.sender = sender;
    th.users = &m_users;
    th.local = &m_local;
    th.room = &m_room;
    th.display = m_transferDisplay.get();
    th.windows = m_listSink.get();
    th.requestRedraw = [this] { m_frame.requestRedraw(); };
    m_transfers = std::make_unique<connection::TransferTags>(session, m_store, std::move(th));
    m_transfers->install(m_core->dispatcher());
    connection::PropUpload::Hooks ph;
    // Once closing() or the destructor raises the flag, the upload can learn from this that it
    // should stop. The session belongs to m_core, so the captured reference holds as long as the
    // core does.
    ph.cancelled = [&session] { return session.shuttingDown.load(); };
    m_propUpload = std::make_unique<connection::PropUpload>(*m_transfers, sender, m_transferDisplay.get(), ph);
    // From here on the uploader given to the core has something to forward to.
    m_uploader.target = m_propUpload.get();

    connection::ListHooks lh;
    lh.chat = &m_chatLog;
    lh.sender = sender;
    lh.users = &m_users;
    lh.room = &m_room;
    lh.scripts = m_scripts.get();
    lh.sink = m_listSink.get();
    m_lists = std::make_unique<connection::ListTags>(session, std::move(lh));
    m_lists->install(m_core->dispatcher());

    m_voice = platform::makeDesktopSpeechEngine();
    // The queue is built on the engine, so the engine has to be made first.
    m_speech = std::make_unique<platform::SpeechQueue>(*m_voice);
    connection::PresenceHooks ph2;
    ph2.chat = &m_chatLog;
    ph2.sender = sender;
    ph2.users = &m_users;
    ph2.local = &m_local;
    ph2.room = &m_room;
    ph2.scripts = m_scripts.get();
    ph2.debugMode = [this] { return m_store.checked(Setting::RunInDebugMode); };
    ph2.requestRedraw = [this] { m_frame.requestRedraw(); };
    ph2.loadClientScript = [](const QByteArray &name) {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), name);
    };
    ph2.speakableSymbols = [](QByteArrayView text) { return room::speakableSymbols(text); };
    ph2.textToSpeech = [this] { return m_store.checked(Setting::EnableTextToSpeech); };
    // The option is tested at each line, so switching speech off in the middle of a session takes
    // effect with the next one. makeSpeakable works on the wire bytes; decoding to text comes
    // after it.
    ph2.speak = [this](const QByteArray &text) {
        if (m_store.checked(Setting::EnableTextToSpeech))
            m_speech->enqueue(text::fromWire(room::makeSpeakable(text)));
    };
    ph2.arrivalAvMacro = [this] { return m_store.text(Setting::ArrivalAVMacro); };
    // There is no own AV to mark until attach has given the room wiring its AV parts, so an
    // earlier change is not recorded.
    ph2.setLocalAvChanged = [this](bool changed) {
        if (room::OwnAv *own = m_rooms ? m_rooms->ownAv() : nullptr)
            own->localAvChanged = changed;
    };
    // My own entry wears defaultAV.prp of AppDir when no arrival macro is set.
    ph2.loadDefaultAvProp = []() -> std::optional<avatars::PropRec> {
        // The search ignores case, so the file is found under another spelling on a case-sensitive
        // file system too.
        QFile f(paths::findNoCase(QDir::currentPath(), QString::fromLatin1(names::kDefaultAvProp)));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        // One byte more than a record is asked for. An exact file yields kSize bytes and a longer
        // one kSize + 1, so the two can be told apart by length.
        return avatars::PropRec::fromBytes(f.read(avatars::PropRec::kSize + 1));
    };
    ph2.chime = [this](const QByteArray &file) {
        if (m_rooms)
            m_rooms->chime(file);
    };
    ph2.stopRoomMedia = [this] {
        if (m_rooms)
            m_rooms->stopRoomMedia();
    };
    // The flag lives in the tick's state, where setRoomScriptPending further down sets it.
    ph2.clearRoomScriptLoadPending = [this] { m_core->tick().state().roomScriptLoadPending = false; };
    ph2.resetRoomView = [this] { connection::resetRoomView(m_users, m_local, m_room, {}); };
    // dispatchUrl reports no result, so the answer is true whatever became of the link.
    ph2.dispatchUrl = [this](const QByteArray &link) {
        dispatchUrl(link);
        return true;
    };
    ph2.setConfigUserName = [this](const QByteArray &name) {
        if (m_windows)
            m_windows->state().configRec.setUserName(name);
    };
    ph2.askYesNo = [](const QString &question) {
        return QMessageBox::question(nullptr, QStringLiteral("Qo"), question) == QMessageBox::Yes;
    };
    // After the user table's hooks: the presence tags set its arrival steps.
    m_presence = std::make_unique<connection::PresenceTags>(session, std::move(ph2));
    m_presence->install(m_core->dispatcher());

    RoomWiring::Parts rp;
    rp.chat = &m_chatLog;
    rp.sender = sender;
    rp.session = &session;
    rp.users = &m_users;
    rp.local = &m_local;
    rp.room = &m_room;
    rp.frame = &m_frame;
    rp.scripts = m_scriptServices.get();
    rp.settings = &m_store;
    rp.serverChange = [this](QByteArrayView link) { dispatchUrl(link); };
    // The room wiring's status text goes to the same label as the transfer tags' own.
    rp.transferStatus = [this](const QByteArray &text) { m_transferDisplay->setStatus(text); };
    // The two texts are passed on unchanged, and the last argument is left empty.
    rp.runRoomScript = [this](int event, const QByteArray &a, const QByteArray &b) {
        m_scripts->runRoomScript(event, a, b, {});
    };
    rp.roomBuilt = [this] { m_scripts->roomBuilt(); };
    // Playing does not start here. The hook sets a counter, and the tick later calls startVideo or
    // stopVideo, which lead back to the room wiring.
    rp.videoCountdown = [this](bool start, int ticks) {
        // The conditional below names a variable and not a value, so one assignment writes the
        // counter chosen by start and leaves the other as it was.
        shell::TickState &t = m_core->tick().state();
        (start ? t.videoStartCountdown : t.videoStopCountdown) = ticks;
    };
    rp.soundsPanelHeight = [this](int height) {
        if (m_logForm)
            m_logForm->setSoundsPanelHeight(height);
    };
    rp.runClientScript = [this](const QByteArray &text, const QByteArray &a, const QByteArray &b) {
        m_scripts->runClientScript(text, a, b, {});
    };
    // Goes past the chat log writer and straight to its sink, as one plain span. The sink is null
    // until makeLogWindow sets it, and a line that comes earlier is dropped.
    rp.appendPlainLogLine = [this](const QByteArray &text) {
        shell::ChatLogSink *sink = m_chatLog.hooks().sink;
        if (!sink)
            return;
        shell::LogLine line;
        line.spans.append(shell::LogSpan{text, shell::SpanStyle::Plain});
        sink->appendLogLine(line);
        sink->scrollLogToEnd();
    };
    // The script and room names are copied along with the flag, so a tick that finds it set has
    // the names of the room that asked and need not look at m_room.
    rp.setRoomScriptPending = [this](bool pending) {
        shell::TickState &t = m_core->tick().state();
        t.roomScriptLoadPending = pending;
        t.roomScriptName = m_room.script();
        t.roomName = m_room.name();
    };
    m_rooms = std::make_unique<RoomWiring>(std::move(rp));
    m_rooms->install(m_core->dispatcher());
    // dispatchUrl sends links without a server target through this pointer. m_rooms owns the
    // object, so the pointer is good as long as m_rooms is not replaced.
    roomLinks = m_rooms.get();

    createStaffTags();

    shell::ChatLineCommands::Hooks ch;
    ch.chat = &m_chatLog;
    ch.sender = sender;
    ch.users = &m_users;
    ch.requestRedraw = [this] { m_frame.requestRedraw(); };
    ch.scrollLogToEnd = [this] {
        if (m_logForm)
            m_logForm->scrollLogToEnd();
    };
    m_commands = std::make_unique<ViewChatLineCommands>(std::move(ch), m_frame);
    shell::ChatInput::Hooks ih;
    ih.sender = sender;
    ih.scripts = m_scripts.get();
    ih.commands = m_commands.get();
    ih.room = &m_room;
    // The same whisper state that the sign-on hooks count, so both see one list.
    ih.whispers = &m_local.whispers;
    // This and the name below are read from the session at each call, since both can change while
    // the chat input lives.
    ih.roomScriptReady = [&session] { return session.roomScriptReady; };
    ih.myName = [&session] { return session.myName; };
    ih.loadClientScript = [](const QByteArray &name) {
        return scripting::loadClientScript(QString::fromLatin1(names::kScriptsDir), name);
    };
    m_chatInput = std::make_unique<shell::ChatInput>(std::move(ih));
}

// Called from createHandlers once the room wiring exists, because enableStaffControl uses m_rooms
// without a test.
void ConnectionWiring::createStaffTags()
{
    connection::StaffHooks h;
    h.chat = &m_chatLog;
    h.users = &m_users;
    h.enableControl = [this](connection::StaffControl c) { enableStaffControl(c); };
    h.requestRedraw = [this] { m_frame.requestRedraw(); };
    // Called inside the line's hand-off: the connect window's disconnect (its close is a timer),
    // or the socket closed at once; neither waits on the reader.
    h.disconnect = [this] {
        if (m_connect)
            m_connect->signOff();
        else
            m_core->connection().disconnect();
    };
    h.serverFolderName = [](QByteArrayView name) { return connection::mediaFolderName(name); };
    // Before showAdminWindow has made the view there is nothing to refresh; opening it refreshes
    // it anyway.
    h.settingsChanged = [this] {
        if (m_serverSettingsView)
            m_serverSettingsView->refresh();
    };
    m_staffTags = std::make_unique<connection::StaffTags>(m_core->session(), m_staff, m_serverSettings, std::move(h));
    m_staffTags->install(m_core->dispatcher());

    // While empowered, every arrival re-sends the staff text; the user table sends the line.
    m_repowerSender = std::make_unique<RepowerSender>(m_core->connection(), [this] { return staffText(); });
    // The tags and the room wiring send through the connection itself. The user table gets this
    // sender instead, which calls staffText when it needs the text and so uses the challenge and
    // badge of that moment.
    m_users.hooks().sender = m_repowerSender.get();
    m_users.hooks().empowered = [this] { return m_staff.empowered; };
}

// The challenge, my badge and the staff dialog's name and password of now, enciphered. They are
// read from memory each time and kept nowhere else.
QByteArray ConnectionWiring::staffText() const
{
    // The cipher belongs to the windows, so without them the text is empty. Without the staff
    // dialog it is still built, from an empty name and password.
    if (!m_windows)
        return {};
    return tools::staffText(m_core->session().authChallenge, m_staff.myBadge,
                            m_staffDialog ? m_staffDialog->name() : QByteArray(),
                            m_staffDialog ? m_staffDialog->password() : QByteArray(), m_windows->babylon4());
}

// The user menus' moderation, the log window's staff bands and icons: enabled and shown.
void ConnectionWiring::enableStaffControl(connection::StaffControl control)
{
    // Moderation is the one control that lives outside the log window, hence the early return. The
    // others go to the log window, and are dropped when there is none.
    if (control == connection::StaffControl::ModerationMenus) {
        m_rooms->enableModeration(true);
        if (shell::ui::UserListForm *users = userListForm(m_windows))
            users->setModerationEnabled(true);
        return;
    }
    if (m_logForm)
        m_logForm->enableStaffControl(control);
}

// The administration window: the thin settings view for now, made on first use.
void ConnectionWiring::showAdminWindow()
{
    // Made once and then reused. The log form is the parent, so a view made while it exists is
    // deleted with it.
    if (!m_serverSettingsView) {
        m_serverSettingsView = new connection::ServerSettingsView(m_serverSettings, &m_core->connection(), m_logForm);
        m_serverSettingsView->setObjectName(QStringLiteral("SystemAdminForm"));
        // A widget with a parent is otherwise drawn inside it; the flag makes it a window of its
        // own that the log form still owns.
        m_serverSettingsView->setWindowFlag(Qt::Window);
    }
    m_serverSettingsView->refresh();
    m_serverSettingsView->show();
    m_serverSettingsView->raise();
}

// The main form's tick calls this before the core's tick, so a lock opened or failed since the
// last one counts at once.
void ConnectionWiring::syncSettings()
{
    if (!m_windows)
        return;
    // The show sequence's parental lock gates the tick.
    shell::TickState &t = m_core->tick().state();
    t.mainWindowUnlocked = m_windows->state().mainWindowUnlocked;
    t.parentalLockFailed = m_windows->state().parentalLockFailed;
}

// Gives the window side bare pointers into this object, which therefore has to outlive their use.
// The log window is passed as a function, because its parent and the separate flag are known to
// the caller.
void ConnectionWiring::provide(shell::ui::ClientServices &services)
{
    services.sender = &m_core->connection();
    services.dispatcher = this;
    services.chat = &m_chatLog;
    services.scripts = m_scriptRunner.get();
    services.makeLogWindow = [this](QWidget *mainWindow, bool separate) { return makeLogWindow(mainWindow, separate); };
}

// The hooks look up the windows, the main edit and the settings when called, not now, since
// m_windows is null until attach has run.
QWidget *ConnectionWiring::makeLogWindow(QWidget *mainWindow, bool separate)
{
    LogFormHooks h;
    h.chatInput = m_chatInput.get();
    h.chat = &m_chatLog;
    // Acts like typing the line and pressing Enter. keyPress takes the text by reference and may
    // change it, so it works on a copy, and the edit then shows what is left.
    h.enterLine = [this](const QByteArray &line) {
        QLineEdit *edit = m_windows ? m_windows->form1()->edit1() : nullptr;
        if (!edit)
            return;
        edit->setText(text::fromWire(line));
        QByteArray text = line;
        m_chatInput->keyPress(shell::kEnterKey, text);
        edit->setText(text::fromWire(text));
    };
    // Runs a command through the same Enter path without costing the user a half-typed line: the
    // edit's text is kept aside and put back afterwards.
    h.runTextCommand = [this](const QByteArray &command) {
        QLineEdit *edit = m_windows ? m_windows->form1()->edit1() : nullptr;
        const QString kept = edit ? edit->text() : QString();
        QByteArray text = command;
        m_chatInput->keyPress(shell::kEnterKey, text);
        if (edit)
            edit->setText(kept);
    };
    // The loop ends at the first match, even when the windows do not exist yet or the named one is
    // missing; then nothing opens.
    h.command = [this](const QString &button) {
        for (const CommandWindow &c : kCommandWindows) {
            if (button == QLatin1String(c.button)) {
                if (QWidget *w = m_windows ? m_windows->window(c.window) : nullptr) {
                    w->show();
                    w->raise();
                }
                return;
            }
        }
    };
    h.task = [this](TaskAction action) {
        const char *name = taskWindow(action);
        // The test binds as (name && m_windows) ? lookup : nullptr, so an action without a window
        // never reaches the lookup.
        if (QWidget *w = name && m_windows ? m_windows->window(name) : nullptr) {
            w->show();
            w->raise();
        }
    };
    h.taskGauge = [this](int button) {
        return m_store.number(numberedSetting(Setting::TaskBar1, button));
    };
    h.dispatchUrl = [this](const QByteArray &link) {
        dispatchUrl(link);
        return true;
    };
    h.expectDisconnect = [this] { m_core->session().disconnectExpected = true; };
    h.askAboutUrls = [this] { return m_store.checked(Setting::AskAboutURLs); };
    h.lastLogLink = [this] { return m_chatLog.lastLogLink(); };
    h.setLastLogLink = [this](const QByteArray &link) { m_chatLog.setLastLogLink(link); };
    // The text is added at the end of the line, wherever the cursor was. Moving the focus makes
    // the keys that follow go to the edit directly.
    h.typeIntoMainChat = [this](const QString &typed) {
        QLineEdit *edit = m_windows ? m_windows->form1()->edit1() : nullptr;
        if (!edit)
            return;
        edit->setText(edit->text() + typed);
        edit->setFocus();
    };
    h.appDir = QDir::currentPath() + QLatin1Char('/');
    h.showAdminWindow = [this] { showAdminWindow(); };
    h.showStaffDialog = [this] {
        if (QWidget *w = m_windows ? m_windows->window("AUthenticateForm") : nullptr) {
            w->show();
            w->raise();
        }
    };
    m_logForm = new LogForm(mainWindow, separate, std::move(h));
    // The log form is itself the sink, so chat lines reach it from here on. appendPlainLogLine in
    // createHandlers reads this pointer too.
    m_chatLog.hooks().sink = m_logForm;
    return m_logForm;
}

// Uses m_windows and its main form without a test, so it may be called just where attach has
// checked both. The new filter is owned by the edit.
void ConnectionWiring::bindChatInput()
{
    shell::ui::Form1 *form1 = m_windows->form1();
    new ChatLineKeys(form1->edit1(), *m_chatInput);
}

// To be called once: it connects signals and makes child objects, and a second call would double
// them. m_windows is set first because the binding steps and many hooks go through it.
void ConnectionWiring::attach(shell::ui::ClientWindows &windows)
{
    m_windows = &windows;
    m_core->session().myName = windows.state().configRec.userName();

    shell::ChatLogWriter::Hooks &ch = m_chatLog.hooks();
    // A pointer to the windows' own flag, so the writer sees it change. It is not the session's
    // flag of the same name, which closing() sets.
    ch.shuttingDown = &windows.state().shuttingDown;
    ch.debugMode = [this] { return m_store.checked(Setting::RunInDebugMode); };
    ch.debugLog = [&windows](const QByteArray &text) { windows.startupLog().debug(text); };
    ch.playMp3s = [this] { return m_store.checked(Setting::PlayMP3S); };
    ch.preservePlayingMp3s = [this] { return m_store.checked(Setting::PreservePlayingMP3s); };
    ch.logSongInfo = [this] { return m_store.checked(Setting::LogSongInfo); };
    // The folder list is fetched and decoded at each call, so a changed list needs no new hook.
    ch.mp3Folders = [&windows] {
        QStringList folders;
        for (const QByteArray &f : windows.mp3Folders())
            folders << text::fromWire(f);
        return folders;
    };
    ch.openSoundFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    m_scriptServices->appDir = QDir::currentPath();

    m_secrets = platform::makeDefaultSecretStore(QDir::current().filePath(QString::fromLatin1(platform::kSecretsFile)));
    m_favourites = std::make_unique<shell::FavouritesFile>();
    ConnectHooks hooks;
    hooks.chat = &m_chatLog;
    hooks.sender = &m_core->connection();
    hooks.isOpen = [this] { return m_core->connection().isOpen(); };
    hooks.closeConnection = [this] { m_core->connection().disconnect(); };
    // May be null. The model is made all the same, because the staff disconnect and the name
    // handler use it without the window.
    QWidget *connectForm = windows.window("ConnectForm");
    hooks.hideWindow = [connectForm] {
        if (connectForm)
            connectForm->hide();
    };
    m_connect = std::make_unique<ConnectModel>(m_core->session(), windows.state().configRec, *m_favourites, *m_secrets,
                                               std::move(hooks));
    // Has to come before the binding, whose constructor copies the model's fields into the edits;
    // set later, the name would be missing from the window.
    m_connect->fields.name = windows.state().configRec.userName();
    if (connectForm)
        new ConnectBinding(connectForm, *m_connect); // owned by the window

    // The user list's moderation acts on users anywhere on the server.
    if (shell::ui::UserListForm *users = userListForm(&windows))
        users->bindModeration(&m_core->connection(), &m_chatLog);

    if (QWidget *staff = windows.window("AUthenticateForm")) {
        AuthenticateBinding::Hooks h;
        // The challenge and the badge are read when asked for. A copy taken here would go stale,
        // since resetForConnect clears m_staff for each new connection.
        h.challenge = [this] { return m_core->session().authChallenge; };
        h.badge = [this] { return m_staff.myBadge; };
        h.answerCipher = &windows.babylon4();
        h.sender = &m_core->connection();
        h.connected = [this] { return m_core->session().connected.load(); };
        h.chat = &m_chatLog;
        shell::ui::Form1 *main = windows.form1();
        h.focusMainWindow = [main] {
            if (main)
                main->activateWindow();
        };
        // Kept because staffText takes the name and password from it.
        m_staffDialog = new AuthenticateBinding(staff, std::move(h));
    }

    // Shutdown: no reconnect notices, no script run, the reader let go, the socket closed; nothing
    // waits for it. The close handler sets the flags first, before its own steps (its sign-off
    // still goes out on the open connection).
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] {
        // When the main window was closed first, this is the second call of closing(), so its
        // steps have to bear repeating. It also covers a quit that did not go through that window.
        closing();
        m_core->connection().shutdown();
    });

    if (shell::ui::Form1 *form1 = windows.form1()) {
        auto *view = new room::RoomViewWidget(m_frame, form1->roomPanel());
        view->setObjectName(QStringLiteral("RoomView"));
        form1->addRoomView(view); // below the AV selector and the About box
        QLineEdit *edit = form1->edit1();
        // The function takes the line out of the edit: the caller gets the text and the edit is
        // left empty, so the same line cannot be taken twice.
        m_rooms->attachView(view, [edit] {
            const QString text = edit ? edit->text() : QString();
            if (edit)
                edit->clear();
            return text;
        });
        // True while a line is being typed. Focus on an empty edit does not count, and neither
        // does text in an edit without the focus.
        m_rooms->attachKeys(form1, [edit] { return edit && edit->hasFocus() && !edit->text().isEmpty(); });
        // The path is put together at each call, so a switch to another prop set is followed
        // without attaching again.
        m_rooms->attachOwnAv(windows.state().avMacros, [&windows] {
            return QDir::current().filePath(windows.state().activePropSetFile);
        });
        // Comes after attachOwnAv, as it gives up at once when the room wiring has no own AV.
        bindOwnAv(windows, form1);
        m_rooms->attachControls(form1->controlsPanel(), edit, [this] { return m_store.checked(Setting::TextBoxOnTop); });
        // The name is stored in three places. The visible edit matters as much as the other two:
        // the next Connect reads the edits into the model, and an old name left there would come
        // back.
        m_rooms->setMyNameHandler([this, &windows](const QByteArray &name) {
            windows.state().configRec.setUserName(name);
            if (m_connect)
                m_connect->fields.name = name;
            if (QWidget *w = windows.window("ConnectForm"))
                if (auto *e = w->findChild<QLineEdit *>(QStringLiteral("NameEdit")))
                    e->setText(text::fromWire(name));
        });
        m_rooms->setShortcutHandler([this, &windows](room::Shortcut shortcut) {
            // The window is returned so that a caller can go on to arrange it, as the MP3 shortcut
            // does; null means there is none.
            auto show = [&windows](const char *name) {
                if (QWidget *w = windows.window(name)) {
                    w->show();
                    w->raise();
                }
                return windows.window(name);
            };
            // sendLine returns false when the request could not be sent, and the user then gets
            // the failure text as a chat line.
            auto request = [this](const char *tag, const char *failure) {
                if (!m_core->connection().sendLine(tag, ""))
                    m_chatLog.addChatLine(failure);
            };
            switch (shortcut) {
            case room::Shortcut::RoomList: m_lists->sendListRooms(); break;
            case room::Shortcut::UserList: m_lists->sendListUsers(); break;
            case room::Shortcut::Sounds: request("[LISTSOUNDS]", "Error requesting sounds list."); break;
            case room::Shortcut::Midis: request("[LIST MIDIS]", "Error requesting midis list."); break;
            case room::Shortcut::Settings: show("SetupForm"); break;
            case room::Shortcut::Props: show("PropsForm"); break;
            case room::Shortcut::Connect: show("ConnectForm"); break;
            case room::Shortcut::ToggleLog:
                if (QWidget *w = windows.logForm())
                    w->setVisible(!w->isVisible());
                break;
            case room::Shortcut::ScriptEditor: show("vseditor"); break;
            case room::Shortcut::Mp3Panel:
                if (QWidget *w = show("SoundsForm")) {
                    // Panels are switched by position and not by visibility. The two others go to
                    // x -1800, out of sight to the left, and the MP3 panel comes to x 0; each
                    // keeps its y.
                    for (const char *name : {"MidisPanel", "WavsPanel"})
                        if (QWidget *p = w->findChild<QWidget *>(QString::fromLatin1(name)))
                            p->move(-1800, p->y());
                    if (QWidget *p = w->findChild<QWidget *>(QStringLiteral("Mp3sPanel")))
                        p->move(0, p->y());
                }
                break;
            case room::Shortcut::AvEditor: show("AVEditorForm"); break;
            // Presses the editor's own button, so the import runs the same code as a click there.
            // A disabled button ignores it, and the window is not shown from here.
            case room::Shortcut::Import:
                if (QWidget *w = windows.window("AVEditorForm"))
                    if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("ImportSpeedButton")))
                        b->click();
                break;
            case room::Shortcut::Back:
            case room::Shortcut::Forward:
            case room::Shortcut::None: break; // back and forward are the room wiring's
            }
        });
        m_frame.hooks().repaint = [view] { view->update(); };
        m_frame.hooks().roomCount = [this] { return m_presence ? m_presence->roomCount() : 0; };
        m_frame.hooks().log = [this](QByteArrayView line) { m_chatLog.addChatLine(line); };
        bindChatInput();

        // The earlier handler is copied before the assignment; read through the form later, the
        // new handler would call itself. closing() runs first, so the old steps already see the
        // shutdown flag.
        std::function<void()> close = form1->closeHandler;
        form1->closeHandler = [this, close] {
            closing();
            if (close)
                close();
        };
        // bindMainControls connects a second function to this signal. Qt calls them in the order
        // they were connected, so this one has to stay first: the second reads the panel position
        // that the core's tick has just worked out.
        QObject::connect(form1, &shell::ui::Form1::tick, form1, [this] {
            syncSettings();
            if (m_avStrip)
                m_avStrip->setShown(m_room.avCount() > 0);
            shell::TickState &t = m_core->tick().state();
            // One file at a time. The next name is taken once the field is empty, since taking it
            // earlier would overwrite a request the tick has not handled yet.
            if (t.rerequestFile.isEmpty())
                t.rerequestFile = m_rooms->takeRerequest().value_or(QByteArray());
            // Comes last, so the core works with the lock flags and the file name set just above.
            m_core->tick().tick();
        });
        bindMainControls(windows);
    }
}

// My own AV in the running client: announced by the user table, its unannounced change read by
// it, refused while pinned, and stepped through the room's AVs by the room AV strip. The help
// screen shows the tool band's icons.
void ConnectionWiring::bindOwnAv(shell::ui::ClientWindows &windows, shell::ui::Form1 *form1)
{
    room::OwnAv *own = m_rooms->ownAv();
    if (!own)
        return;
    // The user table calls back into the own AV, so these hooks are set just when there is one.
    m_users.hooks().sendAvChange = [own] { own->sendAvChange(); };
    m_users.hooks().localAvChanged = [own] { return own->localAvChanged; };
    room::OwnAvHooks &h = own->hooks();
    h.pinned = [this] { return m_staff.iAmPinned; };
    // TPropsForm.PutPropClick: each worn prop appended to the active prop set.
    h.putPropClick = [this, &windows] {
        // No entry of my own gives null, and the hook then reports failure without touching the
        // file.
        const connection::RoomUserRec *me = m_users.at(m_users.myUserIndex());
        if (!me)
            return false;
        avatars::PropSetFile set(QDir::current().filePath(windows.state().activePropSetFile));
        // Keeps the loop inside the array: a negative count gives no pass, and one above kAvProps
        // stops at its end. With 0 nothing is appended and the hook still returns true.
        const int count = std::clamp(me->av.frameCount, 0, connection::kAvProps);
        for (int k = 0; k < count; ++k) {
            QString error;
            // The first failure ends the loop with a chat line. Props appended before it are not
            // taken back.
            if (!set.append(me->av.props[static_cast<std::size_t>(k)], &error)) {
                m_chatLog.addChatLine("Error saving AV to prop set: " + text::toWire(error));
                return false;
            }
        }
        return true;
    };
    if (auto *label = form1->control<QLabel>("RoomAVsImage32")) {
        m_avStrip = new room::RoomAvStrip(label, [this, own](int x) { own->roomAvStripPressed(x); });
        m_avStrip->setShown(false); // until a room offers AVs
        // Set just when the form has the label. The tick handler in attach shows or hides the
        // strip by the room's AV count, and this passes the result on.
        h.stripVisible = [this] { return m_avStrip && m_avStrip->shown(); };
    }
    m_frame.setToolBand(form1->toolBandPicture());
}

// Makes m_mainControls, so the menu items and frame hooks further down, which capture it, can be
// added just after that. startUpdateCheck does nothing until this has run.
void ConnectionWiring::bindMainControls(shell::ui::ClientWindows &windows)
{
    shell::ui::Form1 *form1 = windows.form1();
    shell::ui::MainWindowHooks h;
    h.chat = &m_chatLog;
    h.sender = &m_core->connection();
    h.room = &m_room;
    h.users = &m_users;
    h.whispers = &m_local.whispers;
    h.window = [&windows](const char *name) { return windows.window(name); };
    // With no hint texts loaded the answer is empty.
    h.languageHint = [&windows](const QByteArray &key) {
        const shell::HintTexts *hints = windows.hintTexts();
        return hints ? hints->value(key) : QByteArray();
    };
    h.sendListRooms = [this] { m_lists->sendListRooms(); };
    h.sendListUsers = [this] { m_lists->sendListUsers(); };
    // Saved as setupqo.exe in AppDir and never started (the download completion says so).
    h.startInstallerDownload = [this](const QUrl &url) {
        m_rooms->downloads().get(url, room::DownloadKind::Installer, room::kInstallerFile);
    };
    // My AV's menu items by name (FlipAV1, ZPlus1, Pop1...).
    h.ownAvItem = [this](const char *item) {
        // Triggers the menu's own action, so a button and the menu item run the same code. An
        // unknown name does nothing, and a disabled action ignores the trigger.
        QMenu *menu = m_rooms->ownAvMenu() ? m_rooms->ownAvMenu()->menu() : nullptr;
        if (QAction *a = menu ? menu->findChild<QAction *>(QString::fromLatin1(item)) : nullptr)
            a->trigger();
    };
    h.clearSprite = [this](int n) { scripting::clearSprite(*m_scriptServices, n); };
    h.textToSpeechOn = [this] { return m_store.checked(Setting::EnableTextToSpeech); };
    h.setTextToSpeech = [this](bool on) { m_store.setChecked(Setting::EnableTextToSpeech, on); };
    h.sendAvChange = [this] {
        if (room::OwnAv *own = m_rooms->ownAv())
            own->sendAvChange();
    };
    // Stores the position and moves nothing; the tick handler at the end of this function puts the
    // panel there.
    h.setPropsPanelTop = [this](int top) { m_core->tick().state().propsPanelTop = top; };
    h.setRoomAvIndex = [this](int index) {
        if (room::OwnAv *own = m_rooms->ownAv())
            own->roomAvIndex = index;
    };
    h.askText = [&windows](const QByteArray &caption, const QByteArray &prompt) {
        return windows.askText(caption, prompt, false);
    };
    m_mainControls = new shell::ui::MainWindowControls(*form1, std::move(h));
    // The form arrives as a general widget, so the cast decides whether it can take the program
    // path and the chat log.
    if (auto *setup = qobject_cast<SetupForm *>(windows.setupForm())) {
        setup->programPath = windows.programPath();
        setup->chat = &m_chatLog;
    }
    shell::ui::MainWindowControls *controls = m_mainControls;

    // "Prop Off" in my AV's menu, "Change Name" in the user menu's staff tools.
    if (room::OwnAvMenu *own = m_rooms->ownAvMenu()) {
        QAction *propOff = own->menu()->addAction(QStringLiteral("Prop Off"));
        propOff->setObjectName(QStringLiteral("PropOff1"));
        // The controls are the context object, so Qt drops the connection when they are deleted
        // and the captured pointer is not used after that.
        QObject::connect(propOff, &QAction::triggered, controls, [controls] { controls->propOff(); });
    }
    if (room::UserContextMenu *users = m_rooms->userMenu()) {
        // The submenu is found by its title, so this text has to match the one the user menu gives
        // it. The loop stops at the first match, which keeps the entry from being added twice.
        for (QMenu *sub : users->menu()->findChildren<QMenu *>()) {
            if (sub->title() != QLatin1String("User Tools"))
                continue;
            QAction *rename = sub->addAction(QStringLiteral("Change Name"));
            rename->setObjectName(QStringLiteral("ChangeName1"));
            QObject::connect(rename, &QAction::triggered, controls,
                             [this, controls] { controls->changeName(m_rooms->mouseUser()); });
            break;
        }
    }

    // The upgrade icon blinks with the frames while an upgrade is announced.
    m_frame.hooks().upgradeAnnounced = [controls] { return controls->upgradeBlink; };
    m_frame.hooks().setUpgradeButtonVisible = [form1](bool visible) {
        if (QWidget *icon = form1->control<QWidget>("Toolbandu"))
            icon->setVisible(visible);
    };
    m_rooms->showViewAvsButton = [form1](bool propRoom) {
        if (QWidget *button = form1->control<QWidget>("ViewAVsButton"))
            button->setVisible(propRoom);
    };
    // After each tick: the AV selector where the tick's slide put it, showing the room's AVs.
    QObject::connect(form1, &shell::ui::Form1::tick, form1, [this, form1] {
        const int top = m_core->tick().state().propsPanelTop;
        QWidget *panel = form1->propsPanel();
        // Moved just when the position differs, which spares the panel needless work on most
        // ticks.
        if (panel->y() != top)
            panel->move(panel->x(), top);
        // A hidden panel needs no raising and no picture; the strip is looked at again once the
        // panel slides in.
        if (top == shell::kPropsPanelHidden)
            return;
        panel->raise();
        const QImage &strip = m_rooms->propsStrip();
        shell::ui::PictureButton *image = form1->propsImage();
        // An image's cache key changes when its content does, so the pixmap is converted for a new
        // picture and not at each tick. The key of the last one is kept on the button; before the
        // first it reads as 0.
        if (!strip.isNull() && image->property("stripKey").toLongLong() != strip.cacheKey()) {
            image->setPixmap(QPixmap::fromImage(strip));
            image->setProperty("stripKey", strip.cacheKey());
        }
    });
}

// The check and its network manager are children of the main form, so they go with it if the
// client closes before an answer comes.
void ConnectionWiring::startUpdateCheck()
{
    if (!m_windows || !m_mainControls)
        return;
    shell::ui::Form1 *form1 = m_windows->form1();
    auto *network = new QNetworkAccessManager(form1);
    shell::ui::MainWindowControls *controls = m_mainControls;
    auto *check = new room::UpdateCheck(
        &m_chatLog, m_windows->state().clientVersionNumber,
        [form1, controls] {
            if (QWidget *icon = form1->control<QWidget>("Toolbandu")) {
                // Enabled as well as shown, since a visible but disabled icon would take no click.
                // The blink flag set after this is what the frame's upgradeAnnounced hook reads.
                icon->setEnabled(true);
                icon->show();
            }
            controls->upgradeBlink = true;
        },
        network, form1);
    QObject::connect(check, &room::UpdateCheck::done, check, [check, network] {
        // deleteLater waits for the event loop: the check is still sending this very signal, and
        // deleting it here would pull it away beneath its own call.
        check->deleteLater();
        network->deleteLater();
    });
    check->start(text::fromWire(m_store.text(Setting::UpdateServerEdit)));
}

// Raises the flag before stopping the scripts, so hooks called while they stop already see it. The
// connection is left open; the quit handler and the destructor shut it down themselves.
void ConnectionWiring::closing()
{
    m_core->session().shuttingDown = true;
    m_scripts->shutDown();
}

// A link with a server target is followed by the core, even when connected; anything else goes to
// the room wiring.
void ConnectionWiring::dispatchUrl(QByteArrayView url)
{
    if (connection::serverLinkTarget(url)) {
        connection::ServerLinkHooks hooks;
        hooks.passwordForHost = [this](const QByteArray &host, std::function<void(QByteArray)> answer) {
            // The saved favourite of that host, as the secret store answers, or no password at all.
            if (const auto list = m_favourites && m_secrets ? m_favourites->list() : std::nullopt) {
                // The first favourite with a matching server wins. Just the stored name is lowered
                // for the comparison, so host has to arrive in lower case.
                for (const shell::ServerFavorite &f : *list) {
                    if (f.server().toLower() == host) {
                        // answer is moved away here, so the return is needed: falling through
                        // would call a function that has been emptied, and the answer is due once.
                        f.password(*m_secrets, std::move(answer));
                        return;
                    }
                }
            }
            answer({});
        };
        // Offline, the name chosen last (the first start's prompt or the connect window) signs
        // on; a connected session keeps the name the server knows.
        if (!m_core->session().connected.load() && m_windows)
            m_core->session().myName = m_windows->state().configRec.userName();
        m_core->followServerLink(url, hooks);
        return;
    }
    if (roomLinks)
        roomLinks->dispatchUrl(url);
}

} // namespace qo::tools::ui
