// SPDX-License-Identifier: GPL-3.0-or-later
// Window creation in table order, and the stored values that follow the settings onto the windows.
#include "shell/ui/client_windows.h"

#include "common/atomic_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "shell/color_names.h"
#include "shell/default_av.h"
#include "shell/settings_file.h"
#include "avatars/ui/av_editor_form.h"
#include "scripting/ui/script_editor_form.h"
#include "avatars/ui/av_importer_form.h"
#include "avatars/ui/named_av_macros_form.h"
#include "avatars/ui/props_form.h"
#include "shell/ui/authenticate_form.h"
#include "shell/ui/buddies_form.h"
#include "shell/ui/connect_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/log_window.h"
#include "shell/ui/setup_window.h"
#include "shell/ui/sounds_form.h"
#include "shell/ui/tool_form_shells.h"
#include "shell/ui/user_profile_form.h"
#include "tools/ui/games_form.h"
#include "tools/ui/tours_form.h"

#include <QTableWidget>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qo::shell::ui {

namespace {

// Creates the client's windows in a fixed order, owns them in m_windows, and keeps them in step
// with the settings store. createWindows makes the main window first and the others through
// createRow, stopping at the first failure; after the last row, bindStoreToWindows applies the
// stored values and listens for changes. From then on applyStored carries each changed setting to
// its window, and storeWindowPlaces takes the windows' present places back into a store. Lookups
// go by object name, which ties the place table, window() and control() together.
struct WindowPlace {
    const char *window;
    Setting left, top;
};
// The names must equal the windows' object names, since window() finds them by that. A row whose
// window is not found is passed over, both when places are applied and when they are stored. The
// main window's width and height have no columns here and are handled apart.
constexpr WindowPlace kPlaces[] = {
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

// Only stores the references and factories; no window exists until createWindows runs. The logs,
// the state and the store are held by reference and must outlive this object.
ClientWindows::ClientWindows(AppStartupLog &appLog, StartupLog &startupLog, ShellState &state, SettingsStore &store,
                             LogWindowFactory makeLogWindow, SetupFormFactory makeSetupWindow,
                             AdminWindowFactory makeAdminWindow, AvEditorFactory makeAvEditor,
                             RoomEditorFactory makeRoomEditor)
    : m_appLog(appLog),
      m_log(startupLog),
      m_state(state),
      m_store(store),
      m_makeLogWindow(std::move(makeLogWindow)),
      m_makeSetupWindow(std::move(makeSetupWindow)),
      m_makeAdminWindow(std::move(makeAdminWindow)), m_makeAvEditor(std::move(makeAvEditor)),
      m_makeRoomEditor(std::move(makeRoomEditor))
{
}

// Has to be called before createWindows: without these factories the named AV macros, importer and
// props rows throw, and the start fails.
void ClientWindows::setAvatarWindowFactories(PropsFormFactory makeProps, NamedAvFormFactory makeNamedAvs,
                                             ImporterFactory makeImporter)
{
    m_makePropsForm = std::move(makeProps);
    m_makeNamedAvForm = std::move(makeNamedAvs);
    m_makeImporter = std::move(makeImporter);
}

ClientWindows::~ClientWindows()
{
    // Last created goes first, because later windows may use earlier ones: the sounds window, for
    // one, is given the main window's grid. A window that is a Qt child of an earlier one is also
    // deleted before its parent could delete it a second time.
    while (!m_windows.empty())
        m_windows.pop_back();
}

// One row: the line before it, then the window; with a failure text the row is guarded (its
// exception is logged and ends the start), without one a failure ends the start unlogged.
template <typename W, typename Make>
bool ClientWindows::createRow(const char *before, const char *failure, W *&slot, Make make, QString *error)
{
    if (before)
        m_appLog.append(before);
    try {
        // m_windows takes ownership before the slot is filled, so a slot set here points to an
        // owned window. When make throws, the slot is left as it was. A factory's null must be
        // turned into an exception inside make, as the rows below do, since it would otherwise be
        // stored as a window.
        W *w = make();
        m_windows.emplace_back(w);
        slot = w;
        return true;
    } catch (const std::exception &e) {
        if (failure)
            m_appLog.append(QByteArray(failure) + e.what());
        if (error)
            *error = QStringLiteral("Cannot create the windows: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
}

// Returns Running only when every row has succeeded and the store is bound. After a refusal or
// failure the windows made so far stay in m_windows until the destructor, and the members for
// later windows are not set.
ClientWindows::Start ClientWindows::createWindows(CreationHost &host, QString *error)
{
    // Row 1: the main window with its creation. Its failure ends the start.
    m_appLog.append("Creating Main Form...");
    CreationResult created;
    try {
        // The window is stored in m_mainWindow and m_windows before runMainCreation, so it is
        // already owned if that throws. This row does not use createRow because its outcome can
        // also be a refusal, not just success or failure.
        auto form1 = std::make_unique<MainWindow>();
        m_mainWindow = form1.get();
        m_windows.push_back(std::move(form1));
        created = runMainCreation(m_state, m_log, host);
    } catch (const std::exception &e) {
        created.outcome = CreationOutcome::Failed;
        created.error = QString::fromUtf8(e.what());
    }
    // A refusal is passed on without a log line here and without setting the error text.
    if (created.outcome == CreationOutcome::Refused)
        return Start::Refused;
    if (created.outcome == CreationOutcome::Failed) {
        // The main window's failure goes into both logs; the later rows report theirs to the
        // application log alone.
        m_appLog.append("Error Creating Form1 " + text::toWire(created.error));
        m_log.step(" error: " + text::toWire(created.error));
        if (error)
            *error = created.error;
        return Start::Failed;
    }

    // The && chain fixes the order and stops at the first row that returns false, so no later
    // window is made after a failure. Rows may rely on those above them, and a new row belongs
    // below whatever it uses.
    const bool ok =
        createRow("Creating Log Form...", "Error Creating Log Form ", m_logForm,
                  [this] {
                      // The log window's own creation looks for one line of the settings file.
                      QList<QByteArray> ini;
                      // An unreadable file is no error here: the flag then keeps the value it had.
                      // The loop can only turn the flag on, and it must run before the factory
                      // call, which receives the flag.
                      if (files::readLines(QString::fromLatin1(names::kSettingsFile), &ini))
                          for (const QByteArray &line : ini)
                              if (trimSettingLine(line) == "LOGWINDOWSEPERATE ON")
                                  m_state.logWindowSeparate = true;
                      LogWindow *w = m_makeLogWindow(m_mainWindow, m_state.logWindowSeparate);
                      if (!w)
                          throw std::runtime_error("no log window");
                      return w;
                  },
                  error) &&
        createRow(nullptr, nullptr, m_roomListForm, [] { return new RoomListForm; }, error) &&
        createRow(nullptr, nullptr, m_userListForm, [] { return new UserListForm; }, error) &&
        createRow("Creating AV Editor Form...", "Error Creating AV Editor Form ", m_avEditorForm,
                  [this] {
                      m_log.plain("Creating Av Editor...");
                      AVEditorForm *w = m_makeAvEditor();
                      if (!w)
                          throw std::runtime_error("no AV editor");
                      m_log.plain("Created Av Editor...");
                      return w;
                  },
                  error) &&
        createRow(nullptr, nullptr, m_gamesForm,
                  [this] {
                      // An unset factory is treated like one that returns null: both end in the
                      // exception that fails the row.
                      GamesForm *w = m_tools.games ? m_tools.games() : nullptr;
                      if (!w)
                          throw std::runtime_error("no games window");
                      return w;
                  },
                  error) &&
        createRow(nullptr, "Error Creating Profile Form ", m_userProfileForm, [] { return new UserProfileForm; },
                  error) &&
        createRow(nullptr, nullptr, m_toursForm,
                  [this] {
                      ToursForm *w = m_tools.tours ? m_tools.tours() : nullptr;
                      if (!w)
                          throw std::runtime_error("no tours window");
                      return w;
                  },
                  error) &&
        createRow(nullptr, nullptr, m_namedAvMacrosForm,
                  [this] {
                      NamedAVMacrosForm *w = m_makeNamedAvForm ? m_makeNamedAvForm() : nullptr;
                      if (!w)
                          throw std::runtime_error("no named AV macros window");
                      return w;
                  },
                  error) &&
        createRow(nullptr, nullptr, m_buddiesForm, [] { return new BuddiesForm; }, error) &&
        createRow(nullptr, "Error Creating Script Editor Form ", m_scriptEditor,
                  [this] {
                      scripting::ui::ScriptEditorForm *w = m_makeScriptEditor ? m_makeScriptEditor() : nullptr;
                      if (!w)
                          throw std::runtime_error("no script editor");
                      return w;
                  },
                  error) &&
        createRow(nullptr, "Error Creating Admin Form ", m_systemAdminForm,
                  [this] {
                      QWidget *w = m_makeAdminWindow();
                      if (!w)
                          throw std::runtime_error("no administration window");
                      return w;
                  },
                  error) &&
        createRow("Creating AV Importer Form...", "Error Creating AV Importer Form ", m_avImporterForm,
                  [this] {
                      m_log.plain("Creating Av Importer...");
                      AVImporterForm *w = m_makeImporter ? m_makeImporter() : nullptr;
                      if (!w)
                          throw std::runtime_error("no AV importer");
                      m_log.plain("Av Importer Created...");
                      return w;
                  },
                  error) &&
        createRow(nullptr, nullptr, m_connectForm, [] { return new ConnectForm; }, error) &&
        createRow(nullptr, "Error Creating Props Form ", m_propsForm,
                  [this] {
                      m_log.plain("Creating Props Form...");
                      m_log.plain("Props Form Bitmaps Setup...");
                      // A data folder without the default prop set gets it with the props window.
                      QString failed;
                      // The default prop set has to be in place before the props window is made,
                      // so a failed write fails the whole row. Each line reported on the way
                      // becomes a timed step, and the added blank separates it from the
                      // milliseconds.
                      if (!writeDefaultPropSetIfMissing(
                              [this](QByteArrayView line) { m_log.step(" " + line.toByteArray()); }, &failed))
                          throw std::runtime_error(failed.toStdString());
                      m_log.plain("Opening Prop Set...");
                      PropsForm *w = m_makePropsForm ? m_makePropsForm() : nullptr;
                      if (!w)
                          throw std::runtime_error("no props window");
                      m_log.plain("Displaying Prop Set 2...");
                      m_log.plain("Displayed Prop Set 2...");
                      m_log.plain("Created Props Form...");
                      return w;
                  },
                  error) &&
        createRow(nullptr, "Error Creating Settings Form ", m_setupForm,
                  [this] {
                      SetupWindow *w = m_makeSetupWindow(m_store, m_log);
                      if (!w)
                          throw std::runtime_error("no settings window");
                      return w;
                  },
                  error) &&
        createRow("Creating Sounds Form...", nullptr, m_soundsForm,
                  [this] { return new SoundsForm(*m_mainWindow->dirsGrid()); }, error) &&
        createRow(nullptr, nullptr, m_roomEditorForm,
                  [this] {
                      RoomEditorForm *w = m_makeRoomEditor();
                      if (!w)
                          throw std::runtime_error("no room editor");
                      return w;
                  },
                  error) &&
        createRow("Creating Authenticate Form...", nullptr, m_authenticateForm, [] { return new AuthenticateForm; },
                  error);
    if (!ok) {
        // With an error text the reason reaches the application log here even for a row that has
        // no failure text. A guarded row therefore leaves two lines: its own and this one.
        if (error)
            m_appLog.append(text::toWire(*error));
        return Start::Failed;
    }
    m_appLog.append("Created All Forms...");
    m_setupForm->setLogWindowSeparate(m_state.logWindowSeparate);
    // Binding waits for the last row because applyStored uses the main, log and AV editor windows
    // without a null check.
    bindStoreToWindows();
    return Start::Running;
}

void ClientWindows::bindStoreToWindows()
{
    // The main window is the context object, so Qt drops the connection when that window is
    // destroyed.
    QObject::connect(&m_store, &SettingsStore::changed, m_mainWindow, [this](Setting changed) { applyStored(changed); });
    // The left setting alone is enough, since applyStored reads both coordinates, and for the main
    // window its size too. In the same way one setting stands for its whole group in the two calls
    // below.
    for (const WindowPlace &p : kPlaces)
        applyStored(p.left);
    applyStored(Setting::ShowTitleBarButtons);
    applyStored(Setting::LogRichEditFontName);
}

// Takes the one setting that changed but reads its whole group again from the store, so a window
// gets a complete state and the order in which settings change does not matter. Settings that
// belong to no group fall through without effect.
void ClientWindows::applyStored(Setting changed)
{
    switch (changed) {
    case Setting::ShowTitleBarButtons:
    case Setting::MainCaptionButtonTop:
    case Setting::AVEditorCaptionButtonTop: {
        const bool on = m_store.checked(Setting::ShowTitleBarButtons);
        m_mainWindow->setCaptionButtons(on, m_store.number(Setting::MainCaptionButtonTop));
        m_avEditorForm->setCaptionButtons(on, m_store.number(Setting::AVEditorCaptionButtonTop));
        return;
    }
    case Setting::LogRichEditFontName:
    case Setting::LogRichEditFontColor:
    case Setting::LogRichEditColor:
    case Setting::LogRichEditFontSize: {
        QFont font;
        font.setFamily(text::fromWire(m_store.text(Setting::LogRichEditFontName)));
        // QFont accepts only point sizes above zero, so with 0 or less the font keeps its default
        // size.
        if (const int size = m_store.number(Setting::LogRichEditFontSize); size > 0)
            font.setPointSize(size);
        m_logForm->setLogLook(font, toQColor(static_cast<ColorValue>(m_store.number(Setting::LogRichEditColor))),
                              toQColor(static_cast<ColorValue>(m_store.number(Setting::LogRichEditFontColor))));
        return;
    }
    default:
        break;
    }
    for (const WindowPlace &p : kPlaces) {
        // Either coordinate selects the row, and the move then uses both. With 300 stored as left
        // and 40 as top, a change of left to 350 moves the window to 350, 40.
        if (changed != p.left && changed != p.top)
            continue;
        QWidget *w = window(p.window);
        if (!w)
            return;
        w->move(m_store.number(p.left), m_store.number(p.top));
        if (w == m_mainWindow)
            w->resize(m_store.number(Setting::Form1Width), m_store.number(Setting::Form1Height));
        return;
    }
    // Width and height are not in kPlaces, so a change of either gets past the loop and resizes
    // the main window without moving it.
    if (changed == Setting::Form1Width || changed == Setting::Form1Height)
        m_mainWindow->resize(m_store.number(Setting::Form1Width), m_store.number(Setting::Form1Height));
}

// Needs the main window to exist, as its size is read without a check; other windows that are
// missing keep their stored places.
void ClientWindows::storeWindowPlaces(SettingsStore &store) const
{
    // Every place is read before any is written: a stored coordinate moves its window at once
    // (applyStored), so writing the left edge first would put the window back on its old top edge,
    // and the main window back to its old size, before those were read.
    std::vector<std::pair<Setting, int>> values;
    for (const WindowPlace &p : kPlaces) {
        if (const QWidget *w = window(p.window)) {
            // x() and y() count from the window's frame, as move() does, so a stored place puts
            // the window back without a shift.
            values.emplace_back(p.left, w->x());
            values.emplace_back(p.top, w->y());
        }
    }
    values.emplace_back(Setting::Form1Width, m_mainWindow->width());
    values.emplace_back(Setting::Form1Height, m_mainWindow->height());
    // With m_store as the target each write acts on the window at once. A main window dragged from
    // 10, 20 to 300, 400 jumps to 300, 20 after the first write and returns to 300, 400 after the
    // second; its size settles in the same way with the last two values.
    for (const auto &[setting, value] : values)
        store.setNumber(setting, value);
}

// Compares exactly, case included, and returns the first match in creation order, or null when
// there is none. The window stays owned by m_windows.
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

// In creation order, the main window first. The pointers are borrowed and end with this object.
QList<QWidget *> ClientWindows::all() const
{
    QList<QWidget *> out;
    for (const auto &w : m_windows)
        out << w.get();
    return out;
}

// Splits at the first dot: in BuddiesForm.BuddiesGrid it is at index 11, so left(11) names the
// window and mid(12) the control. findChild searches nested children too, so
// BuddiesForm.BuddiesListing is found inside its panel. An unknown window or control gives null.
QWidget *ClientWindows::control(const QByteArray &qualified) const
{
    const qsizetype dot = qualified.indexOf('.');
    QWidget *w = window(qualified.left(dot));
    if (!w)
        return nullptr;
    return w->findChild<QWidget *>(QString::fromLatin1(qualified.mid(dot + 1)));
}

} // namespace qo::shell::ui
