// SPDX-License-Identifier: GPL-3.0-or-later
// The moderated-users panel over modusers.dat.
#include "tools/ui/mod_users_panel.h"

#include "common/chat_log.h"
#include "common/file_names.h"
#include "common/line_sender.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "tools/server_admin_lines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qo::tools::ui {

using connection::ModUserRec;

namespace {

// The boxes in record order (kModUserFlagLetters).
constexpr std::pair<const char *, const char *> kFlagBoxes[] = {
    {"SRUserBannedCheckBox", "Banned"},          {"SRUserShunnedCheckBox", "Isolated"},
    {"SRUserJailedCheckBox", "Jailed"},          {"SRUserGaggedCheckBox", "Gagged"},
    {"SRUserPinnedCheckBox", "Pinned"},          {"SRUsersNoUsersCheckBox", "No Users"},
    {"SRUserWhisperGaggedCheckBox", "No Whispers"}, {"SRUserSoundsGaggedCheckBox", "No Sounds"},
    {"SRUserRoomGaggedCheckBox", "No Rooms"},    {"SRUserAVGaggedCheckBox", "Prop Gagged"},
    {"SRUserAnimGaggedCheckBox", "Anim Gagged"}, {"SUUserNameGaggedCheckBox", "Name Gagged"},
    {"SRUsersNoScriptsCheckBox", "No Scripts"},
};
// Box i stands for flags[i] in both shownRecord() and showRecord(). Only the count is checked
// here, so swapping two rows would compile and put a caption on the wrong flag.
static_assert(std::size(kFlagBoxes) == connection::kModUserFlags);

// The width counts bytes of the converted text, while the edit's maximum length counts characters.
// That is why the cut comes after the conversion.
QByteArray cut(const QLineEdit *edit, qsizetype width)
{
    return text::toWire(edit->text()).left(width);
}

} // namespace

// Builds the form with everything but REFRESH disabled. The fields hold one record at a time:
// update() loads the file and shows its first record, the buttons pass the shown record to m_file
// or replace it, and save() sends the whole list to the server.
ModUsersPanel::ModUsersPanel(connection::ClientContext &ctx, QString path, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_file(std::move(path))
{
    auto *layout = new QGridLayout(this);
    int row = 0;
    auto edit = [&](const char *name, const char *caption, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(width);
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        layout->addWidget(e, row++, 1);
        m_controls << e;
        return e;
    };
    // These widths are repeated in shownRecord(), so change both together.
    m_name = edit("SMName", "Name:", 50);
    m_id = edit("SMID1", "ID:", 50);
    m_hash1 = edit("SMHash1", "Hash 1:", 50);
    m_hash2 = edit("SMHash2", "Hash 2:", 50);
    m_room = edit("SMRoom", "Room:", 5);
    m_notes = edit("SMNotes", "Note:", 255);
    auto *boxes = new QGridLayout;
    for (std::size_t i = 0; i < m_flags.size(); ++i) {
        auto *b = new QCheckBox(QString::fromLatin1(kFlagBoxes[i].second), this);
        b->setObjectName(QString::fromLatin1(kFlagBoxes[i].first));
        // Four boxes to a row: box 5 lands in row 1, column 1, and the last, box 12, in row 3,
        // column 0.
        boxes->addWidget(b, int(i) / 4, int(i) % 4);
        m_flags[i] = b;
        m_controls << b;
    }
    layout->addLayout(boxes, row++, 0, 1, 2);

    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption, auto action, bool needsRecord) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, action);
        // Buttons that act on an existing record are also kept in a second list, from which
        // setControlsEnabled() turns them off while there is none.
        if (needsRecord)
            m_recordButtons << b;
        return b;
    };
    m_controls << button("SMFirstSpeedButton", "|<", [this] { move(ModUsersFile::Move::First); }, true);
    m_controls << button("SMPreviousSpeedButton", "<", [this] { move(ModUsersFile::Move::Prior); }, true);
    m_controls << button("SMNextSpeedButton", ">", [this] { move(ModUsersFile::Move::Next); }, true);
    m_controls << button("SMLastSpeedButton", ">|", [this] { move(ModUsersFile::Move::Last); }, true);
    // Needs no record, since it is the way to add the first one to an empty list.
    m_controls << button("SMNewSpeedButton", "New", [this] { addRecord(); }, false);
    m_controls << button("SMDeleteSpeedButton", "Delete", [this] { deleteRecord(); }, true);
    m_controls << button("SpeedButton2", "SAVE", [this] { save(); }, true);
    // Left out of m_controls, so that a list can still be requested while the rest of the form is
    // disabled.
    m_refresh = button("SRMURefreshSpeedButton", "REFRESH", [this] { refresh(); }, false);
    layout->addLayout(bar, row++, 0, 1, 2);
    layout->addWidget(
        new QLabel(QStringLiteral("Note:   After making changes you must click SAVE to send them up to the server."), this),
        row++, 0, 1, 2);
    setControlsEnabled(false);
}

void ModUsersPanel::chatError(const QString &error)
{
    m_ctx.chat.addChatLine(QByteArray(names::kModUsersFile) + ": " + text::toWire(error));
}

void ModUsersPanel::setControlsEnabled(bool on)
{
    for (QWidget *w : m_controls)
        w->setEnabled(on);
    // Runs after the loop above because it takes back part of what that enabled. Without a record
    // the fields, boxes and New stay usable, while the move buttons, Delete and SAVE go off.
    if (on && !m_file.hasRecord())
        for (QToolButton *b : m_recordButtons)
            b->setEnabled(false);
}

ModUserRec ModUsersPanel::shownRecord() const
{
    ModUserRec r;
    r.name = cut(m_name, 50);
    r.userId = cut(m_id, 50);
    r.hash1 = cut(m_hash1, 50);
    r.hash2 = cut(m_hash2, 50);
    r.room = cut(m_room, 5);
    r.notes = cut(m_notes, 255);
    for (std::size_t i = 0; i < m_flags.size(); ++i)
        r.flags[i] = m_flags[i]->isChecked();
    return r;
}

// Overwrites whatever was typed, so edits worth keeping must reach m_file through shownRecord()
// first, as move() and addRecord() do.
void ModUsersPanel::showRecord(const ModUserRec &r)
{
    m_name->setText(text::fromWire(r.name));
    m_id->setText(text::fromWire(r.userId));
    m_hash1->setText(text::fromWire(r.hash1));
    m_hash2->setText(text::fromWire(r.hash2));
    m_room->setText(text::fromWire(r.room));
    m_notes->setText(text::fromWire(r.notes));
    for (std::size_t i = 0; i < m_flags.size(); ++i)
        m_flags[i]->setChecked(r.flags[i]);
}

void ModUsersPanel::update()
{
    // Comes before the reload, so that REFRESH works again even when the file can't be read.
    m_refresh->setEnabled(true);
    QString error, warning;
    const std::optional<ModUserRec> first = m_file.reload(&error, &warning);
    // A warning can accompany a successful load, so it is reported apart from the error, which is
    // used only when no record came back.
    if (!warning.isEmpty())
        chatError(warning);
    if (!first) {
        chatError(error);
        return;
    }
    showRecord(*first);
    // Must follow the reload, because it asks m_file whether there is a record.
    setControlsEnabled(true);
}

// Drops the loaded list and empties the form, leaving only REFRESH usable until update() loads a
// list.
void ModUsersPanel::disableUntilList()
{
    m_file.forget();
    showRecord(ModUsersFile::cleared());
    setControlsEnabled(false);
    m_refresh->setEnabled(true);
}

void ModUsersPanel::refresh()
{
    // After a successful request the button stays off until update() or disableUntilList() runs,
    // which prevents a second request meanwhile. A failed send turns it on again at once.
    m_refresh->setEnabled(false);
    if (!m_ctx.sender.sendLine("[LISTMUSERS]", {})) {
        m_ctx.chat.addChatLine("Error requesting mod users list.");
        m_refresh->setEnabled(true);
    }
}

void ModUsersPanel::move(ModUsersFile::Move to)
{
    if (!m_file.hasRecord())
        return;
    QString error;
    // The shown record goes along with the direction, so m_file receives the edits before the
    // fields are overwritten. On failure the fields keep what was typed.
    if (const auto rec = m_file.move(to, shownRecord(), &error))
        showRecord(*rec);
    else
        chatError(error);
}

void ModUsersPanel::addRecord()
{
    QString error;
    if (const auto rec = m_file.append(shownRecord(), &error)) {
        showRecord(*rec);
        // The first record added to an empty list makes the move buttons, Delete and SAVE usable.
        setControlsEnabled(true);
    } else {
        chatError(error);
    }
}

void ModUsersPanel::deleteRecord()
{
    if (!m_file.hasRecord())
        return;
    QString error;
    // Unlike in move(), the shown fields are not passed on, so unsaved edits to the deleted record
    // are dropped.
    if (const auto rec = m_file.removeCurrent(&error)) {
        showRecord(*rec);
        // Evaluates the record buttons again, which go off if no record is left.
        setControlsEnabled(true);
    } else {
        chatError(error);
    }
}

void ModUsersPanel::save()
{
    if (!m_file.hasRecord())
        return;
    QString error;
    // Stores the shown record before reading them all, so that the edits still on screen are part
    // of what is sent.
    const auto records = m_file.storeAndReadAll(shownRecord(), &error);
    if (!records) {
        chatError(error);
        return;
    }
    const OutLines out = modUsersSaveLines(*records);
    // A refusal ends the save before any line has gone out, and the form stays as it was.
    if (!out.refusal.isEmpty()) {
        m_ctx.chat.addChatLine(out.refusal);
        return;
    }
    setControlsEnabled(false);
    // A failed line doesn't stop the loop. The remaining lines are still tried, and a failure is
    // reported only for lines that carry a text for it.
    for (const OutLine &line : out.lines)
        if (!m_ctx.sender.sendLine(line.tag, line.payload) && !line.failure.isEmpty())
            m_ctx.chat.addChatLine(line.failure);
    setControlsEnabled(true);
}

} // namespace qo::tools::ui
