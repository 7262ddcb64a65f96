// SPDX-License-Identifier: GPL-3.0-or-later
// The administration window's frame and its settings panel.
#include "tools/ui/system_admin_form.h"

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_users.h"
#include "connection/session_state.h"
#include "connection/tick_requests.h"
#include "shell/main_controls.h"
#include "tools/admin_window_actions.h"
#include "tools/server_admin_lines.h"
#include "tools/ui/mod_users_panel.h"
#include "tools/ui/server_files_panel.h"
#include "tools/ui/staff_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

using Model = connection::ServerSettingsModel;

// Indexed by page: entry i names page i of the constructor's pages array, and both follow the
// order of enum Panel. Index 3, for example, is "aaMediaPanel", m_files->mediaPanel() and
// Panel::Media. Change the three together, or showPanel brings up another page than the one asked
// for.
constexpr const char *kPanelNames[] = {"aaSettingsPanel", "aaStaffPanel", "aaModUsersPanel",
                                       "aaMediaPanel", "aaLogPanel", "aaLogManagerPanel"};

struct RoleRow {
    const char *caption, *levelEdit, *handleEdit, *explanation;
};
// Row r of this table edits settings.roles[r], so the order here decides which role a level and
// handle are written to. The edits are kept in m_roleLevels and m_roleHandles, which have six
// places: a new row needs those arrays widened too.
constexpr RoleRow kRoleRows[] = {
    {"Soverign:", "SROwnerSecLevelEdit", "SROwnerHandle",
     "Top level, all rights, priviledges, unbanable, can not be moderated."},
    {"Chamberlain:", "SRAdministratorSecLevelEdit", "SRAdministratorHandle",
     "The minimum level for a user to be able to modify staff and settings."},
    {"Carpenter:", "SRAuthorSecLevelEdit", "SRAuthorHandle",
     "Threshold sec level for staff to be able to create and modify rooms."},
    {"Knight:", "SRModeratorSecLevelEdit", "SRModeratorHandle",
     "The minimum level for a user empowered to pin, gag, prop gag, etc."},
    {"Squire:", "SRHostSecLevelEdit", "SRHostHandle", "The minimum level for a user able to see pages - No mod powers.."},
    {"Citizen:", "SRMemberSecLevelEdit", "SRMemberHandle", "Set this to 0 to allow all users to be \"members\"."},
};

QToolButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    return b;
}

} // namespace

// m_parts holds references to the context, the settings model, the prompts and the actions, so all
// four must outlive the window. The panels are built before the stack is filled, and the settings
// controls before settingsChanged() first reads them.
SystemAdminForm::SystemAdminForm(SystemAdminFormParts parts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("SystemAdminForm"));
    setWindowTitle(QStringLiteral("System Administration"));
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    column->addLayout(bar);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    // Five buttons for six panels: the log manager has none here and comes into view through
    // showPanel(), which the panelWanted connection below also calls.
    const struct {
        const char *name, *caption;
        Panel panel;
    } panelButtons[] = {
        {"SettingsButton", "Settings", Panel::Settings}, {"StaffButton", "Staff", Panel::Staff},
        {"ModUsersButton", "Mod Users", Panel::ModUsers}, {"FilesButton", "Media", Panel::Media},
        {"SpeedButton3", "Log", Panel::Log},
    };
    for (const auto &pb : panelButtons) {
        QToolButton *b = button(this, pb.name, QString::fromLatin1(pb.caption));
        bar->addWidget(b);
        // A copy for the lambda, which runs long after this loop and its local array are gone.
        const Panel panel = pb.panel;
        connect(b, &QToolButton::clicked, this, [this, panel] {
            showPanel(panel);
            // The first visit loads the settings.
            if (panel == Panel::Settings && findChild<QLineEdit *>(QStringLiteral("ChatNameEdit"))->text().isEmpty())
                refreshSettings();
        });
    }
    bar->addStretch();
    QToolButton *help = button(this, "AdminWindowHelp", QStringLiteral("Help"));
    bar->addWidget(help);
    connect(help, &QToolButton::clicked, this, [this] { openHelp(); });

    m_staff = new StaffPanel(m_parts.ctx, this);
    m_modUsers = new ModUsersPanel(m_parts.ctx, m_parts.modUsersPath, this);
    m_files = new ServerFilesPanel(m_parts.ctx, m_parts.prompts, m_parts.actions, this);
    // buildSettingsPanel() runs here and fills m_texts, m_boxes and the role arrays as a side
    // effect. The last three pages come from one object, m_files, which is not itself a page.
    QWidget *pages[] = {buildSettingsPanel(), m_staff,           m_modUsers,
                        m_files->mediaPanel(), m_files->logPanel(), m_files->logManagerPanel()};
    // addWidget appends, so page i gets stack index i; showPanel() and shownPanel() cast between
    // Panel and that index.
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        pages[i]->setObjectName(QString::fromLatin1(kPanelNames[i]));
        m_stack->addWidget(pages[i]);
    }
    // The signal carries a plain int, which must be the number of a Panel value, such as 5 for
    // LogManager.
    connect(m_files, &ServerFilesPanel::panelWanted, this, [this](int panel) { showPanel(Panel(panel)); });
    // Must stay after buildSettingsPanel(): until then the role edit pointers are null, and
    // settingsChanged() uses them unchecked.
    settingsChanged();
}

SystemAdminForm::~SystemAdminForm() = default;

QString SystemAdminForm::helpAddress()
{
    return QString::fromLatin1(shell::webPage("/tutorials/administration.html"));
}

// Changes the page only; it neither shows the window nor asks the server for anything.
void SystemAdminForm::showPanel(Panel panel)
{
    m_stack->setCurrentIndex(int(panel));
}

SystemAdminForm::Panel SystemAdminForm::shownPanel() const
{
    return Panel(m_stack->currentIndex());
}

// Makes an edit bound both ways to one text field of the model: the entry in m_texts lets
// settingsChanged() fill the edit, and the connection writes what is typed back to the model as
// wire bytes. The caller places the edit in the layout.
QLineEdit *SystemAdminForm::edit(const char *name, QByteArray Model::*field)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    m_texts.append({e, field});
    // textEdited fires for typing but not for setText, so filling the edit from the model never
    // writes a converted text back over the model's bytes.
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_parts.settings.*field = text::toWire(text); });
    return e;
}

// The check box counterpart of edit(). Unlike textEdited, toggled also fires when
// settingsChanged() calls setChecked; that does no harm, as the value written back is the one just
// read from the same field.
QCheckBox *SystemAdminForm::box(const char *name, const QString &caption, bool Model::*field)
{
    auto *b = new QCheckBox(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    m_boxes.append({b, field});
    connect(b, &QCheckBox::toggled, this, [this, field](bool on) { m_parts.settings.*field = on; });
    return b;
}

// Builds the page and registers its controls for settingsChanged(). Meant to run once: a second
// call would append a second set of bindings and replace the role edit pointers.
QWidget *SystemAdminForm::buildSettingsPanel()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    int row = 0;
    // Puts the caption in column 0, the control in 1 and an optional second control in 2, then
    // moves on to the next row. After a call, the row just filled is therefore row - 1.
    auto labelled = [&](const char *caption, QWidget *control, QWidget *beside = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), panel), row, 0);
        grid->addWidget(control, row, 1);
        if (beside)
            grid->addWidget(beside, row, 2);
        ++row;
    };
    labelled("Chat Name:", edit("ChatNameEdit", &Model::chatNameEdit),
             box("SRPrivateServerCheckBox", QStringLiteral("Private Server"), &Model::srPrivateServerCheckBox));
    labelled("Address:", edit("SDomainEdit", &Model::sDomainEdit),
             box("ActAsADirServer", QStringLiteral("Act As A Dir Server"), &Model::actAsADirServer));
    labelled("Server Port:", edit("SPortEdit", &Model::sPortEdit),
             box("SRArrivalPageCheckBox", QStringLiteral("Arrival Pages"), &Model::srArrivalPageCheckBox));
    labelled("M Server Port:", edit("SMediaPortEdit", &Model::sMediaPortEdit),
             box("ExitPages", QStringLiteral("Exit Pages."), &Model::exitPages));
    labelled("Base URL", edit("SRBaseURL", &Model::srBaseUrl));
    labelled("Dir Serv 1:", edit("DirServerEdit1", &Model::dirServerEdit1),
             box("LogDirUpdates", QStringLiteral("Log Dir Updates"), &Model::logDirUpdates));
    labelled("Dir Serv 2:", edit("DirServerEdit2", &Model::dirServerEdit2));
    labelled("Dir Serv 3:", edit("DirServerEdit3", &Model::dirServerEdit3));

    QLineEdit *picture = edit("PicURLEdit", &Model::picUrlEdit);
    picture->setToolTip(QStringLiteral("This should be a 198x132 jpg."));
    QToolButton *loadPicture = button(panel, "LoadDirImage", QStringLiteral("..."));
    connect(loadPicture, &QToolButton::clicked, this, [this] { loadDirFile(true); });
    labelled("PictureURL", picture, loadPicture);
    // Column 2 of this row already holds the "..." button, so the box goes into column 3; row - 1
    // because labelled() has moved on.
    grid->addWidget(box("AdultServer", QStringLiteral("Adult Server"), &Model::adultServer), row - 1, 3);
    QLineEdit *desc = edit("DescURLEdit", &Model::descUrlEdit);
    desc->setToolTip(QStringLiteral("This should be a plain text .txt file."));
    QToolButton *loadDesc = button(panel, "LoadDirDesc", QStringLiteral("..."));
    connect(loadDesc, &QToolButton::clicked, this, [this] { loadDirFile(false); });
    labelled("Desc URL", desc, loadDesc);
    grid->addWidget(box("AutoDetectIPCheckBox", QStringLiteral("Auto Detect IP address."), &Model::autoDetectIpCheckBox),
                    row - 1, 3);
    QToolButton *pin = button(panel, "SRPinPropSpeedButton", QStringLiteral("My Prop"));
    connect(pin, &QToolButton::clicked, this, [this] { pinProp(); });
    labelled("Pin Prop:", edit("SRPinProp", &Model::srPinProp), pin);

    // The role values are elements of an array, which a pointer to a member of the model cannot
    // name. They therefore bypass edit() and m_texts: the edits go into two arrays by role index,
    // and settingsChanged() fills them in a loop of its own.
    for (std::size_t r = 0; r < std::size(kRoleRows); ++r) {
        const RoleRow &rr = kRoleRows[r];
        auto *level = new QLineEdit(panel);
        level->setObjectName(QString::fromLatin1(rr.levelEdit));
        auto *handle = new QLineEdit(panel);
        handle->setObjectName(QString::fromLatin1(rr.handleEdit));
        m_roleLevels[r] = level;
        m_roleHandles[r] = handle;
        // r is captured by value, so each edit keeps its own role index. The level is stored as
        // the typed text; no number is parsed here.
        connect(level, &QLineEdit::textEdited, this,
                [this, r](const QString &t) { m_parts.settings.roles[r].secLevel = text::toWire(t); });
        connect(handle, &QLineEdit::textEdited, this,
                [this, r](const QString &t) { m_parts.settings.roles[r].handle = text::toWire(t); });
        grid->addWidget(new QLabel(QString::fromLatin1(rr.caption), panel), row, 0);
        grid->addWidget(level, row, 1);
        grid->addWidget(handle, row, 2);
        grid->addWidget(new QLabel(QString::fromLatin1(rr.explanation), panel), row, 3);
        ++row;
    }

    auto *buttons = new QHBoxLayout;
    QToolButton *refresh = button(panel, "SettingsRefresh", QStringLiteral("REFRESH"));
    QToolButton *save = button(panel, "SSaveConfigSpeedButton", QStringLiteral("Save"));
    connect(refresh, &QToolButton::clicked, this, [this] { refreshSettings(); });
    connect(save, &QToolButton::clicked, this, [this] { saveSettings(); });
    buttons->addWidget(refresh);
    buttons->addWidget(save);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 4);
    return panel;
}

void SystemAdminForm::chat(QByteArrayView text)
{
    m_parts.ctx.chat.addChatLine(text);
}

// Compares a connectGeneration taken before a prompt with the present one. With 4 taken and 5 now,
// the answer is false even though the session is connected, because it is another connection; an
// equal number on a session that is down is false too.
bool SystemAdminForm::sameConnection(std::uint32_t generation) const
{
    return m_parts.ctx.session.connectGeneration == generation && m_parts.ctx.session.connected.load();
}

// Copies the whole model into the controls. Code that writes the model directly, as pinProp() and
// loadDirFile() do, must call this afterwards, or the panel keeps showing the old values.
void SystemAdminForm::settingsChanged()
{
    const Model &s = m_parts.settings;
    for (const TextBinding &t : m_texts) {
        const QString shown = text::fromWire(s.*(t.field));
        // setText moves the cursor to the end and drops the undo history, so an edit that already
        // shows the right text is left alone.
        if (t.edit->text() != shown)
            t.edit->setText(shown);
    }
    for (const BoxBinding &b : m_boxes)
        b.box->setChecked(s.*(b.field));
    // Runs over the model's roles, so there must be no more of them than the six places in the
    // edit arrays.
    for (std::size_t r = 0; r < s.roles.size(); ++r) {
        m_roleLevels[r]->setText(text::fromWire(s.roles[r].secLevel));
        m_roleHandles[r]->setText(text::fromWire(s.roles[r].handle));
    }
}

// Only sends the request and does not wait. The controls change later, when the answer has been
// written to the model and settingsChanged() is called.
void SystemAdminForm::refreshSettings()
{
    if (!m_parts.ctx.sender.sendLine("[LIST SETUP]", {}))
        chat("Error requesting settings");
}

// Saves what the model holds, which the edits and boxes have kept up to date, so no control is
// read here. When settingsSaveLines() gives a refusal, its text goes to the chat and no line is
// sent.
void SystemAdminForm::saveSettings()
{
    const OutLines out = settingsSaveLines(m_parts.settings);
    if (!out.refusal.isEmpty()) {
        chat(out.refusal);
        return;
    }
    bool failed = false;
    // sendLine stands first in the expression so that it runs for every line. Written as failed ||
    // !sendLine(...), the first failure would keep all the later lines from being sent.
    for (const OutLine &line : out.lines)
        failed = !m_parts.ctx.sender.sendLine(line.tag, line.payload) || failed;
    // One message, however many lines failed.
    if (failed)
        chat(kSettingsSaveFailure);
    // A refused save has returned above and does not set this flag.
    m_parts.ctx.tick.updateDirsPending = true;
}

// The first prop of my worn AV, from my own slot only.
void SystemAdminForm::pinProp()
{
    connection::RoomUsers &users = m_parts.ctx.users;
    const int me = users.myUserIndex();
    // My slot may lie beyond the last user in the list; the pointer is then null and the pin prop
    // stays as it was.
    connection::RoomUserRec *u = me <= users.lastUserIndex() ? users.at(me) : nullptr;
    if (!u)
        return;
    // Changes the model and its edit only. The server learns of the new prop when the settings are
    // saved.
    m_parts.settings.srPinProp = u->av.props[0].id();
    settingsChanged();
}

// Sets the picture or description field in two steps. For a picked room.jpg the field first
// becomes "room.jpg", and after a successful upload request the full address of that file on the
// media port. Any return between the two leaves the bare name in place.
void SystemAdminForm::loadDirFile(bool picture)
{
    // Taken before the first prompt, so that a reconnect during either prompt shows up in the
    // sameConnection() test below.
    const std::uint32_t generation = m_parts.ctx.session.connectGeneration;
    const std::optional<QString> path = m_parts.prompts.askOpenPath(
        QStringLiteral("Open"), QDir::currentPath(),
        picture ? QStringLiteral("JPEG Image File (*.jpg *.JPG *.Jpg *.jpeg)")
                : QStringLiteral("Plain Text File  (*.txt *.TXT *.Txt)"));
    // A cancelled dialog changes nothing.
    if (!path || path->isEmpty())
        return;
    const QString name = QFileInfo(*path).fileName();
    // The chosen member pointer lets the rest of the function serve both fields.
    QByteArray Model::*field = picture ? &Model::picUrlEdit : &Model::descUrlEdit;
    m_parts.settings.*field = text::toWire(name);
    settingsChanged();
    if (!m_parts.prompts.askYesNo(QStringLiteral("Do you want to upload ") + name + QStringLiteral("?")))
        return;
    // The question ran a nested loop: the upload goes only to the server the file was picked for.
    if (!sameConnection(generation)) {
        chat("Upload not requested: the connection changed.");
        return;
    }
    // Converts the path to wire bytes and back: a character without a wire form does not survive,
    // and the two texts differ. The whole path is tested, folders included, because the whole path
    // goes to the upload request.
    if (text::fromWire(text::toWire(*path)) != *path) {
        chat("Upload not requested: the path " + text::toWire(*path) + " has characters the server cannot receive.");
        return;
    }
    // When the request fails, the field keeps the bare file name and no address is made up for a
    // file that was not requested.
    if (!m_parts.actions.requestMediaUpload(*path, {}))
        return;
    const Model &s = m_parts.settings;
    // Uses the address and media port the model holds now, including edits that have not been
    // saved. Like the other settings, the result reaches the server only with a save.
    m_parts.settings.*field = "http://" + s.sDomainEdit + ":" + s.sMediaPortEdit + "/" + text::toWire(name);
    settingsChanged();
}

void SystemAdminForm::openHelp()
{
    chat("** Going to: " + text::toWire(helpAddress()));
    m_parts.actions.openUrl(QUrl(helpAddress()));
}

// The model is a reference, so this empties the one shared copy, not a private one. The empty chat
// name also makes the next click on the Settings button ask the new server for its settings.
void SystemAdminForm::resetForConnect()
{
    m_parts.settings = {};
    settingsChanged();
    m_staff->clear();
    m_modUsers->disableUntilList();
    m_files->clear();
    hide();
}

void SystemAdminForm::updateModUsers()
{
    m_modUsers->update();
}

} // namespace qo::tools::ui
