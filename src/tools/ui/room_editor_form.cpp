// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor window's controls and their bindings.
#include "tools/ui/room_editor_form.h"

#include "common/chat_line_recall.h"
#include "common/text_codec.h"
#include "common/prompts.h"
#include "tools/room_editor_actions.h"
#include "tools/room_editor_fields.h"
#include "tools/room_editor_host.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

// Builds the room editor window and ties its edits and check boxes to the RoomEditorModel by
// object name. User input goes into the model, and the model's controlsChanged signal brings its
// values back through refresh(). Buttons call RoomEditorActions for editing work and
// RoomEditorHost for what lies outside the form, such as saving or uploading. The add helpers
// record controls in maps by name; refresh(), ask() and the event filter look them up there, so a
// control must be added before its name is used.
constexpr int kWidth = 890, kHeight = 429;

// Enter in these presses Test Room, so the changed spot shows at once.
constexpr const char *kTestOnEnter[] = {"RmSpotXEdit", "RmSpotYEdit", "RmSpotZEdit", "RmSpotWidthEdit",
                                        "RmSpotHeightEdit"};

// Hands the new grid back through the reference; it is already the box's layout, so callers only
// add controls to it.
QGroupBox *group(QWidget *parent, const QString &title, QGridLayout *&grid)
{
    auto *box = new QGroupBox(title, parent);
    grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    return box;
}

} // namespace

RoomEditorForm::RoomEditorForm(RoomEditorModel &model, RoomEditorActions &actions, RoomEditorHost &host,
                               QWidget *parent)
    : shell::ui::RoomEditorForm(parent), m_model(model), m_actions(actions), m_host(host)
{
    // Its own task-bar button, as an application window has.
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Room Editor"));
    resize(kWidth, kHeight);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    auto *columns = new QHBoxLayout;
    top->addLayout(columns);
    m_left = new QVBoxLayout;
    m_middle = new QVBoxLayout;
    m_right = new QVBoxLayout;
    columns->addLayout(m_left);
    columns->addLayout(m_middle);
    columns->addLayout(m_right);
    // The order matters: buildActions() puts buttons into the AV grid made by buildListsPanel()
    // and connects the Clear buttons made by buildSpotPanel().
    buildRoomPanel();
    buildSpotPanel();
    buildListsPanel();
    buildActions();
    m_chatLine = new QLineEdit(this);
    m_chatLine->setObjectName(QStringLiteral("Edit1"));
    top->addWidget(m_chatLine);
    connect(m_chatLine, &QLineEdit::returnPressed, this, [this] {
        // The text is taken before the edit is cleared, and the host gets the line only
        // afterwards, with the edit already empty.
        const QByteArray line = text::toWire(m_chatLine->text());
        m_chatLine->clear();
        m_host.enterChatLine(line);
    });
    m_chatLine->installEventFilter(this);
    connect(&m_model, &RoomEditorModel::controlsChanged, this, &RoomEditorForm::refresh);
    // The model may hold a room already, for which no signal will come, so the controls are filled
    // once here.
    refresh();
}

// Uses two grid columns, the caption in col and the edit in col + 1, so fields on one row are
// placed two apart: 0, 2, 4. A null or empty caption leaves col free but does not move the edit.
QLineEdit *RoomEditorForm::addEdit(QGridLayout *grid, int row, int col, const char *caption, const char *name)
{
    if (caption && *caption)
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), row, col);
    // Made without a parent; adding it to the grid gives it to the widget that owns the layout.
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    grid->addWidget(e, row, col + 1);
    m_edits.insert(name, e);
    // The handler captures a copy of the name, so it does not depend on the caller's pointer.
    const QByteArray key(name);
    // textEdited comes only from the user's editing, not from setText(), so neither refresh() nor
    // the correction below feeds back into the model.
    connect(e, &QLineEdit::textEdited, this, [this, e, key](const QString &t) {
        m_model.setText(key, t);
        // The model may store something other than what was typed. If it turned "999" into "255",
        // kept would differ from t and the edit would show "255"; equal texts are left alone,
        // which keeps the cursor in place.
        const QString kept = m_model.text(key);
        if (kept != t)
            e->setText(kept); // a range guard rewrote it
    });
    return e;
}

QCheckBox *RoomEditorForm::addCheck(QGridLayout *grid, int row, int col, const char *caption, const char *name)
{
    auto *c = new QCheckBox(QString::fromLatin1(caption));
    c->setObjectName(QString::fromLatin1(name));
    grid->addWidget(c, row, col);
    m_checks.insert(name, c);
    const QByteArray key(name);
    // Unlike textEdited, toggled also fires on setChecked(), so the flag keeps refresh() from
    // writing values back into the model while it is still reading it.
    connect(c, &QCheckBox::toggled, this, [this, key](bool on) {
        if (!m_refreshing)
            m_model.setChecked(key, on);
    });
    return c;
}

// Uses three columns: the "<" button in col, the number in col + 1 and the ">" button in col + 2.
// With col 0, the next free column is 3, where the spot's Clear button goes.
QLabel *RoomEditorForm::addNumber(QGridLayout *grid, int row, int col, EditorList list, const char *dec,
                                  const char *inc)
{
    QToolButton *down = addButton(grid, row, col, "<", dec);
    auto *number = new QLabel;
    number->setObjectName(QString::fromLatin1(RoomEditorModel::numberLabel(list)));
    number->setMinimumWidth(20);
    number->setAlignment(Qt::AlignCenter);
    grid->addWidget(number, row, col + 1);
    QToolButton *up = addButton(grid, row, col + 2, ">", inc);
    // Stored under the name the model gives the label, as refresh() asks the model for the text by
    // that same name.
    m_numbers.insert(RoomEditorModel::numberLabel(list), number);
    // No limits are checked here; step() receives -1 or +1 and has to deal with the ends of the
    // list.
    connect(down, &QToolButton::clicked, this, [this, list] { m_model.step(list, -1); });
    connect(up, &QToolButton::clicked, this, [this, list] { m_model.step(list, +1); });
    return number;
}

// Only creates and records the button. The caller connects the click, either directly or by name
// through ask(). With a null grid the button is not placed.
QToolButton *RoomEditorForm::addButton(QGridLayout *grid, int row, int col, const char *caption, const char *name,
                                       const char *hint)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    if (hint)
        b->setToolTip(QString::fromLatin1(hint));
    if (grid)
        grid->addWidget(b, row, col);
    m_buttons.insert(name, b);
    return b;
}

void RoomEditorForm::buildRoomPanel()
{
    QVBoxLayout *column = m_left;
    QGridLayout *g;
    column->addWidget(group(this, QStringLiteral("Room"), g));
    auto *roomNumber = new QLabel;
    roomNumber->setObjectName(QStringLiteral("SREditorRoomNumber"));
    // Has no step buttons, but is kept with the counters so that refresh() fills it too.
    m_numbers.insert("SREditorRoomNumber", roomNumber);
    g->addWidget(new QLabel(QStringLiteral("Room #")), 0, 0);
    g->addWidget(roomNumber, 0, 1);
    addEdit(g, 1, 0, "Name:", "SRRoomName");
    QLineEdit *owner = addEdit(g, 2, 0, "", "SRRoomOwner");
    QLineEdit *ownerPassword = addEdit(g, 2, 2, "", "SRRoomOwnerPassword");
    // Hidden and disabled, yet still in m_edits, so refresh() keeps copying the model's values
    // into them.
    for (QLineEdit *hidden : {owner, ownerPassword}) {
        hidden->setEnabled(false);
        hidden->hide();
    }
    ownerPassword->setEchoMode(QLineEdit::Password);
    addEdit(g, 3, 0, "User Pass:", "SRRoomUserPassword")->setEchoMode(QLineEdit::Password);
    addEdit(g, 4, 0, "Sound:", "SRRoomEnterSound");
    addEdit(g, 5, 0, "Room Image:", "SRRoomImage1");
    addEdit(g, 6, 0, "Script:", "SRRoomScript");
    addEdit(g, 7, 0, "Access Level:", "SRRoomAccessLevel");
    addEdit(g, 8, 0, "Max Users:", "SRRoomMaxOccupants");
    addEdit(g, 9, 0, "Landing X:", "SRRoomLandingZoneX");
    addEdit(g, 9, 2, "Y:", "SRRoomLandingZoneY");
    addEdit(g, 9, 4, "Z:", "SRRoomLandingZoneZ");
    addEdit(g, 10, 0, "Arrival", "SRRoomArrivalPropNumber");
    // The check box takes column 0; the edit below has an empty caption, so it lands in column 1
    // beside it without a clash.
    addCheck(g, 11, 0, "Prop Room  # Avs:", "SRIsPropRoom");
    addEdit(g, 11, 0, "", "SRNumberOfAVsUsed");
    m_roomKinds = new QComboBox;
    m_roomKinds->setObjectName(QStringLiteral("RoomKindComboBox"));
    m_roomKinds->addItems({QStringLiteral("Normal Room"), QStringLiteral("Directory Room"),
                           QStringLiteral("Member Directory")});
    m_roomKinds->hide();
    g->addWidget(m_roomKinds, 12, 0);
    // activated fires only when the user picks an entry, so setCurrentIndex() in refresh() needs
    // no guard.
    connect(m_roomKinds, &QComboBox::activated, this, [this](int i) { m_model.setRoomKindIndex(i); });

    QGridLayout *f;
    column->addWidget(group(this, QStringLiteral("Flags"), f));
    struct Box {
        const char *caption, *name;
    };
    static constexpr Box kBoxes[] = {
        {"Gate", "SRIsGateCheckBox"},       {"Jail", "SRIsJailCheckBox"},         {"Hidden", "SRIsHiddenCheckBox"},
        {"Staff", "SRIsStaffCheckBox"},     {"Owners", "SRIsOwnerCheckBox"},      {"Members", "SRIsMemberCheckBox"},
        {"Lockable", "SRIsPrivateCheckBox"}, {"Small AVs", "SRForceSmallCheckBox"}, {"Vid", "SRMovieOnCheckBox"},
        {"Unlisted", "SRHideNameCheckBox"},
    };
    int i = 0;
    for (const Box &b : kBoxes) {
        // Four boxes to a row: index 4, "Owners", goes to row 1, column 0, and index 9,
        // "Unlisted", to row 2, column 1.
        addCheck(f, i / 4, i % 4, b.caption, b.name);
        ++i;
    }
    QGridLayout *m;
    column->addWidget(group(this, QStringLiteral("Movie"), m));
    addEdit(m, 0, 0, "", "SRRoomMovie");
    addEdit(m, 0, 2, "X", "SRRoomMovieX");
    addEdit(m, 0, 4, "Y", "SRRoomMovieY");
}

void RoomEditorForm::buildSpotPanel()
{
    QVBoxLayout *column = m_middle;
    QGridLayout *g;
    column->addWidget(group(this, QStringLiteral("Spot"), g));
    addNumber(g, 0, 0, EditorList::Spot, "SRSpotDec", "SRSpotInc");
    // Not connected here: buildActions() gives this button its question and action through ask(),
    // and does the same for the state's Clear, SpeedButton10.
    addButton(g, 0, 3, "Clear", "SRSpotClear");
    addEdit(g, 1, 0, "X", "RmSpotXEdit");
    addEdit(g, 1, 2, "Y", "RmSpotYEdit");
    addEdit(g, 1, 4, "Z", "RmSpotZEdit");
    addEdit(g, 2, 0, "Width", "RmSpotWidthEdit");
    addEdit(g, 2, 2, "Height", "RmSpotHeightEdit");
    addEdit(g, 2, 4, "Default", "RmSpotDefaultEdit");
    addEdit(g, 3, 0, "Target", "RmSpotTargetEdit");
    addEdit(g, 3, 2, "T. Value", "RmSpotTargetValueEdit");
    addEdit(g, 3, 4, "URL#", "RmSpotURLTarget");
    addEdit(g, 4, 0, "Click AV", "RMSpotClickAVNumber");
    addEdit(g, 4, 2, "Access", "SRSpotAccessLevelEdit");
    addCheck(g, 4, 4, "Don't Move", "SRSpotDontMoveCheckBox");
    g->addWidget(new QLabel(QStringLiteral("Kind")), 5, 0);
    m_kinds = new QComboBox;
    m_kinds->setObjectName(QStringLiteral("SpotKindComboBox"));
    // Entries follow the order of spotKinds(), so a position in the list is the index exchanged
    // with setKindIndex() and kindIndex(). Sorting the entries here would break that match.
    for (const SpotKind &k : spotKinds())
        m_kinds->addItem(QString::fromLatin1(k.caption));
    g->addWidget(m_kinds, 5, 1, 1, 5);
    connect(m_kinds, &QComboBox::activated, this, [this](int i) { m_model.setKindIndex(i); });
    // Needs the edits above to be in m_edits already, since value() gives a null pointer for an
    // unknown name. eventFilter() then handles Enter in them.
    for (const char *name : kTestOnEnter)
        m_edits.value(name)->installEventFilter(this);

    QGridLayout *s;
    column->addWidget(group(this, QStringLiteral("State"), s));
    addNumber(s, 0, 0, EditorList::State, "RmSpotStateDec", "RmSpotStateInc");
    addButton(s, 0, 3, "Clear", "SpeedButton10");
    addEdit(s, 1, 0, "Target", "RmSpotStateTarget");
    addEdit(s, 1, 2, "Delay", "RmSpotStateDelay");
    addEdit(s, 1, 4, "URL#", "RmSpotStateURLNumber");
    addEdit(s, 2, 0, "Value", "RmSpotStateValue");
    addEdit(s, 2, 2, "Media", "RMSpotStateMedia");
    addEdit(s, 2, 4, "Image", "RMSpotStateImage");
    addEdit(s, 3, 0, "AV", "RmSpotStateAVNumber");
    addEdit(s, 3, 2, "Delta X", "RMSpotStateImageX");
    addEdit(s, 3, 4, "Delta Y", "RMSpotStateImageY");
    addEdit(s, 4, 0, "Z", "RmSpotStateImageZ");
}

void RoomEditorForm::buildListsPanel()
{
    QVBoxLayout *column = m_right;
    QGridLayout *l;
    column->addWidget(group(this, QStringLiteral("Labels"), l));
    addNumber(l, 0, 0, EditorList::Label, "SRLabelsDec", "SRLabelsInc");
    addEdit(l, 1, 0, "", "SRLabelsEdit");
    addEdit(l, 1, 2, "URL#", "SRLabelsURLNumber");
    addCheck(l, 1, 4, "Visible", "SRLabelIsVisibleCheckBox");
    addEdit(l, 2, 0, "X/Y:", "SRLabelsXEdit");
    addEdit(l, 2, 2, "", "SRLabelsYEdit");
    addEdit(l, 2, 4, "Z:", "SRLabelsZEdit");
    addEdit(l, 3, 0, "R,G,B,A:", "SRLabelsREdit");
    addEdit(l, 3, 2, "", "SRLabelsGEdit");
    addEdit(l, 3, 4, "", "SRLabelsBEdit");
    addEdit(l, 4, 0, "", "SRLabelsAEdit");
    addEdit(l, 4, 2, "Size:", "SRLabelsSEdit");

    QGridLayout *t;
    column->addWidget(group(this, QStringLiteral("Lists"), t));
    addNumber(t, 0, 0, EditorList::Url, "SRURLsDec", "SRURLsInc");
    // The counter fills columns 0 to 2, so the edit's pair starts at 3; with no caption, the edit
    // stands in column 4.
    addEdit(t, 0, 3, "", "SRURLsEdit");
    addNumber(t, 1, 0, EditorList::Image, "SRImageDec", "SRImageInc");
    addEdit(t, 1, 3, "", "SRImageEdit");
    addNumber(t, 2, 0, EditorList::Media, "SRMediaDec", "SRMediaInc");
    addEdit(t, 2, 3, "", "SRMediaEdit");

    QGridLayout *w;
    column->addWidget(group(this, QStringLiteral("Web"), w));
    addNumber(w, 0, 0, EditorList::Web, "SRWebsDec", "SpeedButton8");
    addEdit(w, 0, 3, "URL:", "WebURLEdit");
    addEdit(w, 1, 0, "", "WebXEdit");
    addEdit(w, 1, 2, "", "WebYEdit");
    addEdit(w, 2, 0, "", "WebWEdit");
    addEdit(w, 2, 2, "", "WebHEdit");

    QGridLayout *a;
    auto *avs = group(this, QStringLiteral("Room AVs"), a);
    // Placed in the middle column, below the State group that buildSpotPanel() has already added
    // there.
    m_middle->addWidget(avs);
    addNumber(a, 0, 0, EditorList::AvSlot, "RMPropsDec", "RMPropsInc");
    // Starts without items; refresh() creates one for each row on its first pass.
    m_grid = new QTableWidget(kGridRows, 1);
    m_grid->setObjectName(QStringLiteral("RMRoomProps"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Cells cannot be typed into: their text comes from the model, and the rows change through the
    // actions for keys and buttons.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setMinimumHeight(80);
    a->addWidget(m_grid, 1, 0, 1, 4);
    // Lets eventFilter() act on Delete, Ctrl+C and Ctrl+V in the table.
    m_grid->installEventFilter(this);
    // Kept for buildActions(), which puts the AV buttons in rows 2 and 3, under the table.
    m_avGrid = a;
}

void RoomEditorForm::buildActions()
{
    auto *row = new QGridLayout;
    // layout() is the vertical layout the constructor installed, and the cast holds only while
    // that is so. Adding the row now places it below the columns and above the chat line, which is
    // added later.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    QToolButton *test = addButton(row, 0, 0, "Test", "SRTestRoomSpeedButton", "Test the room before saving it.");
    QToolButton *save = addButton(row, 0, 1, "Save", "SRSAVESpeedButton", "Save the room.");
    QToolButton *add = addButton(row, 0, 2, "New Room", "SRNewRoomSpeedButton", "Add New Room To End of Rooms");
    connect(test, &QToolButton::clicked, this, &RoomEditorForm::testRoom);
    connect(save, &QToolButton::clicked, this, [this] { m_host.saveRoom(); });
    connect(add, &QToolButton::clicked, this, [this] { m_host.newRoom(); });
    connect(addButton(row, 0, 3, "Export", "SRExportSpeedButton", "Export A Room"), &QToolButton::clicked, this,
            [this] { m_actions.exportRoom(); });
    connect(addButton(row, 0, 4, "Import", "SRImportSpeedButton", "Import A Room"), &QToolButton::clicked, this,
            [this] { m_actions.importRoom(); });
    addButton(row, 0, 5, "Clear All", "SpeedButton2");
    // From here on, ask() connects buttons by name, so each must have been added before its call.
    ask("SpeedButton2", "Do you really want to clear the Room Editor?", [this] { m_actions.clearEditor(); });
    ask("SRSpotClear", "Do you really want to clear the Spot?", [this] { m_actions.clearSpot(); });
    ask("SpeedButton10", "Do you really want to clear the Spot States?", [this] { m_actions.clearState(); });

    // Row 0 is filled without gaps: the Clone pair takes columns 6 and 7, the "to" pair 8 and 9,
    // the check box 10, the shift edit 11 and the button 12.
    addEdit(row, 0, 6, "Clone", "CloneSource");
    addEdit(row, 0, 8, "to", "CloneTarget");
    addCheck(row, 0, 10, "Shift Targets By", "ShiftTargets");
    addEdit(row, 0, 10, "", "CloneShift");
    // The ShiftTargets box is read from the model at the moment of the click, not when the button
    // is built.
    connect(addButton(row, 0, 12, "Clone", "SpeedButton6"), &QToolButton::clicked, this,
            [this] { m_actions.cloneSpot(m_model.checked("ShiftTargets")); });
    connect(addButton(row, 1, 0, "Copy Label", "SpeedButton7"), &QToolButton::clicked, this,
            [this] { m_actions.copyLabel(); });
    connect(addButton(row, 1, 1, "Paste Label", "SpeedButton9"), &QToolButton::clicked, this,
            [this] { m_actions.pasteLabel(); });
    // The seven pickers take columns 2 to 8 of row 1, and the Zip caption follows in 9; an eighth
    // picker would share that cell.
    addPickers(row);
    addEdit(row, 1, 9, "Zip:", "ZipFileEdit");
    connect(addButton(row, 1, 11, "Zip", "ZipRoomSpeedButton"), &QToolButton::clicked, this,
            [this] { m_host.packageRoom(); });
    connect(addButton(row, 1, 12, "Tutorial", "RoomEditorHelp", "The room editor tutorial"), &QToolButton::clicked,
            this, [this] { m_host.openTutorial(); });

    // The worn prop IDs are fetched on each click, so the grid gets what is worn at that time.
    connect(addButton(m_avGrid, 2, 0, "Add AV", "RMLoadPropIDSpeedButton", "Places AV you are wearing in this AV"),
            &QToolButton::clicked, this, [this] { m_actions.wearingIntoGrid(m_host.wornPropIds()); });
    addButton(m_avGrid, 2, 1, "Clear AVs", "SpeedButton1", "Clears AVs");
    ask("SpeedButton1", "Do you really want to clear the AVs?", [this] { m_actions.clearAvs(); });
    addButton(m_avGrid, 2, 2, "Clear This AV", "ClearOneAV");
    ask("ClearOneAV", "Do you really want to clear this AV?", [this] { m_actions.clearThisAv(); });
    addButton(m_avGrid, 2, 3, "Remove AV", "SpeedButton13");
    connect(addButton(m_avGrid, 3, 0, "Restore AVs", "RefreshProps",
                      "Causes you to wear the Room's AVs and upload them to the server if needed."),
            &QToolButton::clicked, this, [this] { m_host.restoreAvs(m_model.room()); });
    ask("SpeedButton13", "Do you really want to remove this AV?", [this] { m_actions.removeAv(); });
}

void RoomEditorForm::addPickers(QGridLayout *row)
{
    using P = RoomEditorActions::Picker;
    // Each entry names a button, its caption, the edit that goes with the chosen file and the kind
    // of file to pick. A null edit marks a plain upload that belongs to no field.
    const struct {
        const char *button, *caption, *edit;
        P picker;
    } pickers[] = {
        {"SRLoadRoomImage1", "Room Image...", "SRRoomImage1", P::Picture},
        {"RmSpotStateLoadImage", "Image...", "SRImageEdit", P::Picture},
        {"RmSpotStateLoadMedia", "Media...", "SRMediaEdit", P::Media},
        {"SpeedButton3", "Sound...", "SRRoomEnterSound", P::Media},
        {"SpeedButton5", "Movie...", "SRRoomMovie", P::Movie},
        {"SpeedButton4", "Script...", "SRRoomScript", P::Script},
        {"UploadSpeedButton", "Upload...", nullptr, P::Any},
    };
    int col = 2;
    for (const auto &p : pickers) {
        QToolButton *b = addButton(row, 1, col++, p.caption, p.button);
        // Copied out because the table is a local array, gone by the time of a click; capturing p
        // by reference would leave it dangling. The names are string literals, so copying the
        // pointer is enough.
        const char *edit = p.edit;
        const P picker = p.picker;
        connect(b, &QToolButton::clicked, this, [this, edit, picker] {
            // The third argument is false for the entry without an edit. When no path comes back,
            // no upload is requested.
            if (const std::optional<QString> path = m_actions.pickUpload(picker, edit, edit != nullptr))
                m_host.requestMediaUpload(*path);
        });
    }
}

// Puts a yes/no question before an action, which runs only on yes. The button must already be in
// m_buttons. The question is captured as a bare pointer, so it must be a string literal or other
// text that outlives the form.
void RoomEditorForm::ask(const char *button, const char *question, std::function<void()> action)
{
    connect(m_buttons.value(button), &QToolButton::clicked, this, [this, question, action = std::move(action)] {
        if (m_host.prompts().askYesNo(QString::fromLatin1(question)))
            action();
    });
}

void RoomEditorForm::testRoom()
{
    // The host gets the room only if fold() succeeds; otherwise nothing is tested.
    if (m_model.fold())
        m_host.testRoom(m_model.room());
}

void RoomEditorForm::refresh()
{
    // Silences the check boxes' toggled handlers until the end of this method; any early return
    // added in between would have to clear the flag, or later clicks would be ignored.
    m_refreshing = true;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString t = m_model.text(it.key());
        // setText() moves the cursor to the end and clears the undo history, so an edit that
        // already shows the right text is not touched. This matters when the model signals a
        // change while the user is typing.
        if (it.value()->text() != t)
            it.value()->setText(t);
    }
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        it.value()->setText(m_model.text(it.key()));
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.value()->setChecked(m_model.checked(it.key()));
    m_kinds->setCurrentIndex(m_model.kindIndex());
    m_roomKinds->setCurrentIndex(m_model.roomKindIndex());
    for (int r = 0; r < kGridRows; ++r) {
        // item() is null until a cell has been given one. The table owns the item after setItem(),
        // and later passes only change its text.
        auto *item = m_grid->item(r, 0);
        if (!item) {
            item = new QTableWidgetItem;
            m_grid->setItem(r, 0, item);
        }
        item->setText(m_model.gridRow(r));
    }
    m_refreshing = false;
}

// Serves three kinds of watched control: the AV table, the chat line and the five spot edits
// listed in kTestOnEnter.
bool RoomEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_grid->currentRow();
        // Without a current cell the row is -1, and there is nothing to delete, copy or paste.
        if (row < 0)
            return false;
        // In the Ctrl tests below, & binds tighter than &&, so each reads as the key matching and
        // Ctrl being held.
        if (key->key() == Qt::Key_Delete)
            m_actions.deleteRow(row);
        else if (key->key() == Qt::Key_C && key->modifiers() & Qt::ControlModifier)
            m_actions.copyRow(row);
        else if (key->key() == Qt::Key_V && key->modifiers() & Qt::ControlModifier)
            m_actions.pasteRow(row);
        // The release is not consumed, so the table still sees it after the action has run.
        return false;
    }
    if (watched == m_chatLine) {
        // Key handling for recalling lines is shared code; the callback passes the modifier state
        // to the host and returns its answer. The event then goes on to the base class in any
        // case.
        recallChatLine(m_chatLine, event, [this](bool up, bool shift, bool ctrl, bool alt) {
            return m_host.chatLineKeyUp(up, shift, ctrl, alt);
        });
        return shell::ui::RoomEditorForm::eventFilter(watched, event);
    }
    // With the chat line handled above and the table excluded, this concerns the spot edits.
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (event->type() == QEvent::KeyPress && watched != m_grid) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Clicking the button takes the same path as the mouse, through testRoom(); returning
            // true keeps the key press from reaching the edit as well.
            m_buttons.value("SRTestRoomSpeedButton")->click();
            return true;
        }
    }
    return shell::ui::RoomEditorForm::eventFilter(watched, event);
}

// Closing only hides the window (so does every connect); a minimised window stays open.
void RoomEditorForm::hideEvent(QHideEvent *event)
{
    shell::ui::RoomEditorForm::hideEvent(event);
    // A spontaneous hide comes from the window system, as on minimising. Only a hide made by the
    // program itself, including the one that follows close(), is reported to the host.
    if (!event->spontaneous())
        m_host.editorClosed();
}

} // namespace qo::tools::ui
