// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's model and window over the client's parts.
#include "app/room_editor_control.h"

#include "app/client_parts.h"
#include "app/log_window_control.h"
#include "tools/ui/log_form.h"
#include "connection/client_context.h"
#include "connection/room_reset.h"
#include "connection/transfer_tags.h"
#include "room/own_av.h"
#include "shell/chat_input.h"
#include "shell/client_core.h"
#include "shell/main_controls.h"
#include "tools/log_window_model.h"
#include "common/app_dir.h"
#include "common/text_codec.h"
#include "tools/room_editor_fields.h"
#include "tools/room_editor_model.h"
#include "tools/ui/room_editor_form.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

namespace qo::app {

// Ties the room editor's model and window to the running client. makeWindow builds both, open
// copies the current room into the model and asks the server for the protected fields, and fill
// puts the answer in. The form then calls back through the host methods to test, save, package or
// restore, and the upload, package and restore helpers are made on first use and kept. Most entry
// points check the model or window first, because either may not exist yet. m_active together with
// the window's visibility decides whether the client is in room edit mode.
RoomEditorControl::RoomEditorControl(ClientParts &parts) : m_parts(parts) {}

RoomEditorControl::~RoomEditorControl() = default;

// The model comes first because the actions and the form both take references to it. m_window is a
// QPointer, so it turns null by itself when the form is destroyed, which is why later methods test
// it. A second call would replace the model an earlier form still uses.
tools::ui::RoomEditorForm *RoomEditorControl::makeWindow()
{
    m_parts.startupLog.step(" Creating Room Editor Form...");
    m_model = std::make_unique<tools::RoomEditorModel>(m_parts.prompts());
    m_actions = std::make_unique<tools::RoomEditorActions>(*m_model, m_parts.prompts(), QDir::currentPath());
    m_window = new tools::ui::RoomEditorForm(*m_model, *m_actions, *this);
    m_parts.startupLog.step(" Created Room Editor Form...");
    return m_window;
}

void RoomEditorControl::open()
{
    if (!m_model || !m_window)
        return;
    // The editor works on its own copy, so edits do not reach the current room until testRoom
    // copies them back. The copy must come before showRecord, which would otherwise show the
    // earlier record.
    m_model->room() = m_parts.room;
    m_model->showRecord(m_parts.users.myRoomNumber);
    m_window->show();
    m_window->raise();
    m_active = true;
    // The spot nudge band works on this editor's spot from now on.
    if (QAction *nudge = m_parts.logForm ? m_parts.logForm->staffAction(QStringLiteral("ToolBandC")) : nullptr) {
        nudge->setVisible(true);
        nudge->setEnabled(true);
    }
    m_parts.core->connection().sendLine("[ROOM EDIT ]", {}); // a failing send is reported by the connection
}

void RoomEditorControl::fill(const connection::RoomEditFields &f)
{
    if (m_model)
        m_model->fillRoomEditFields(f.userPassword, f.ownerPassword, f.owner, f.roomName);
}

bool RoomEditorControl::isVisible() const
{
    return m_window && m_window->isVisible();
}

int RoomEditorControl::editedSpot() const
{
    return m_model ? m_model->shownSpot() : -1;
}

// Both halves are needed: m_active lasts from open to editorClosed, while a window that is merely
// hidden must not count as editing.
bool RoomEditorControl::roomEditMode() const
{
    return m_active && isVisible();
}

// All four texts are set before the single signal, so a listener does not see a half-updated
// rectangle, such as a new x with the old width.
void RoomEditorControl::showSpotRect(int x, int y, int w, int h)
{
    if (!m_model)
        return;
    m_model->setText("RmSpotXEdit", QString::number(x));
    m_model->setText("RmSpotYEdit", QString::number(y));
    m_model->setText("RmSpotWidthEdit", QString::number(w));
    m_model->setText("RmSpotHeightEdit", QString::number(h));
    emit m_model->controlsChanged();
}

// Only the clamped axes are rewritten: with x true and y false, RmSpotXEdit becomes 0 and
// RmSpotYEdit keeps its text. With both false no signal goes out.
void RoomEditorControl::showSpotClampedToZero(bool x, bool y)
{
    if (!m_model)
        return;
    if (x)
        m_model->setText("RmSpotXEdit", QStringLiteral("0"));
    if (y)
        m_model->setText("RmSpotYEdit", QStringLiteral("0"));
    if (x || y)
        emit m_model->controlsChanged();
}

void RoomEditorControl::testRoom(const connection::RoomRec &room)
{
    m_parts.room = room;
    // Spots count from 1. Each one starts the test in its default state, so a spot whose default
    // is 2 shows state 2 whatever state the edited record carried.
    for (int i = 1; i <= connection::kSpotCount; ++i)
        m_parts.room.setSpotByte(i, connection::SpotByte::State,
                                 m_parts.room.spotByte(i, connection::SpotByte::DefaultState));
    m_parts.frame.animator().reset();
    m_parts.frame.requestRedraw();
}

// Made on the first Save: the main window's gauge exists once the windows are attached.
tools::RoomUpload *RoomEditorControl::ensureUpload()
{
    // Returns null as long as the gauge or the window is lacking, so callers must check. The form
    // is the context object of the connection, so Qt drops the handler when the form is destroyed.
    if (!m_upload && m_parts.transferDisplay && m_window) {
        m_upload = std::make_unique<tools::RoomUpload>(m_parts.core->connection(), m_parts.timers,
                                                       *m_parts.transferDisplay);
        // Save stays off until the run has sent its last line or stopped.
        QObject::connect(m_upload.get(), &tools::RoomUpload::runningChanged, m_window, [w = m_window](bool running) {
            if (QToolButton *save = w->button("SRSAVESpeedButton"))
                save->setEnabled(!running);
        });
    }
    return m_upload.get();
}

void RoomEditorControl::saveRoom()
{
    // The order matters: ensureUpload has to succeed before m_upload is dereferenced, and a run in
    // progress blocks a second one.
    if (!m_model || !ensureUpload() || m_upload->running())
        return;
    const QString avs = m_model->text("SRNumberOfAVsUsed");
    const std::optional<int> avCount = tools::strictInteger(avs);
    if (!avCount) {
        m_parts.prompts().showMessage(tools::conversionError(avs));
        return;
    }
    // The question comes up only for a prop room with a count below 1. A count of 0 with
    // SRIsPropRoom unchecked goes straight on.
    if (*avCount < 1 && m_model->checked("SRIsPropRoom") &&
        !m_parts.prompts().askYesNo(QStringLiteral("# of AVs is 0, Do you still want to save the room?")))
        return;
    // fold must succeed before the record is used, since the ID, the refusal check and the upload
    // all work on m_model->room().
    if (!m_model->fold())
        return;
    // The new ID is set before the refusal check, so the record that is checked is the same one
    // that is sent.
    m_model->room().setUid(m_upload->nextUid(m_parts.hardwareId));
    if (const std::optional<QString> refused = tools::definitionRefusal(m_model->room())) {
        m_parts.chatLog.addChatLine(text::toWire(*refused));
        return;
    }
    // The lines are built from this snapshot; the room script is loaded again once the server
    // sends the room back.
    m_parts.core->session().roomScriptReady = false;
    m_upload->start(m_model->room());
}

void RoomEditorControl::newRoom()
{
    connection::ServerConnection &c = m_parts.core->connection();
    if (!m_parts.core->session().connected.load())
        return;
    // The AV I wear comes back with me into the new room.
    const int me = m_parts.users.myUserIndex();
    if (connection::RoomUserRec *mine = m_parts.users.at(me))
        m_parts.users.savedAv = mine->av;
    c.sendLine("[LEFT ROOM ]", {});
    // Connected is read again because sending the first line may have ended the connection.
    if (m_parts.core->session().connected.load())
        c.sendLine("[NEW ROOM  ]", {});
}

void RoomEditorControl::editorClosed()
{
    m_parts.frame.requestRedraw();
    // Ends roomEditMode even if the window still counts as visible at this moment.
    m_active = false;
}

void RoomEditorControl::requestMediaUpload(const QString &path)
{
    if (m_parts.transfers)
        m_parts.transfers->requestMediaUpload(path);
}

void RoomEditorControl::restoreAvs(const connection::RoomRec &room)
{
    if (!m_window)
        return;
    if (!m_restore) {
        m_restore = std::make_unique<tools::RoomAvRestore>(m_parts.chatLog, m_parts.timers, *this);
        // Restore stays off while it runs.
        QObject::connect(m_restore.get(), &tools::RoomAvRestore::runningChanged, m_window, [w = m_window](bool running) {
            if (QToolButton *b = w->button("RefreshProps"))
                b->setEnabled(!running);
        });
    }
    // Remembers the room load before the restore starts, because stillThere compares against it. A
    // restore begun at generation 5 stops counting as valid once loadRoom raises the number to 6.
    m_restoreRoom = m_parts.roomGeneration;
    m_restore->start(room, QString(), m_parts.shell.activePropSetFile, connection::todayStamp());
}

void RoomEditorControl::packageRoom()
{
    if (!m_model || !m_window || (m_package && m_package->running()))
        return;
    const QString name = m_model->text("ZipFileEdit");
    // The name is checked before anything is deleted.
    const std::optional<QString> qorName = tools::packageQorName(name);
    if (name.isEmpty() || !qorName) {
        m_parts.chatLog.addChatLine(tools::kInvalidZipName);
        return;
    }
    // Both names are checked, the typed one and the one derived from it, before either becomes
    // part of a path.
    if (!paths::isSafeName(name) || !paths::isSafeName(*qorName)) {
        m_parts.chatLog.addChatLine("File name refused: " + text::toWire(name));
        return;
    }
    const QDir appDir = QDir::current();
    const QFileInfo old(appDir.filePath(name));
    if (old.exists()) {
        if (!m_parts.prompts().askYesNo(QStringLiteral("Are you sure you want to delete %1?").arg(name)))
            return;
        // Something that exists but is not a plain file, such as a folder of that name, is refused
        // and not removed.
        if (!old.isFile()) {
            m_parts.chatLog.addChatLine("File name refused: " + text::toWire(name));
            return;
        }
        QFile::remove(old.absoluteFilePath());
    }
    QToolButton *button = m_window->button("ZipRoomSpeedButton");
    const QString temp = appDir.filePath(QStringLiteral("Cache/ziptemp"));
    QDir().mkpath(temp);
    // Emptied each time, so files left from an earlier package do not end up in this one.
    tools::emptyFolder(temp);
    if (!m_model->fold())
        return;
    tools::PackagePlan plan =
        tools::planPackage(m_model->room(), appDir.filePath(name), temp, *qorName,
                           connection::mediaFolderPath(m_parts.core->session().serverName),
                           appDir.filePath(QStringLiteral("Cache")));
    // Refused entries are only reported; packaging goes on with the rest of the plan.
    for (const QByteArray &line : plan.refused)
        m_parts.chatLog.addChatLine(line);
    // Made and connected once, so repeated packaging does not stack up finished handlers.
    if (!m_package) {
        m_package = std::make_unique<tools::RoomPackage>(m_parts.chatLog);
        QObject::connect(m_package.get(), &tools::RoomPackage::finished, m_window, [w = m_window] {
            if (QToolButton *b = w->button("ZipRoomSpeedButton"))
                b->setEnabled(true);
        });
    }
    m_parts.chatLog.addChatLine("Creating: " + text::toWire(name));
    // Disabled before start, so a finished signal that arrives during start still leaves the
    // button enabled.
    if (button)
        button->setEnabled(false);
    m_package->start(std::move(plan));
}

bool RoomEditorControl::stillThere() const
{
    return m_parts.core->session().connected.load() && m_parts.roomGeneration == m_restoreRoom &&
           m_parts.users.at(m_parts.users.myUserIndex()) != nullptr;
}

// Positions count from 1 while the array counts from 0: position 1 fills props[0] and position
// kAvProps the last slot. Other positions, or no user entry for me, change nothing.
void RoomEditorControl::wearProp(int position, const avatars::PropRec &prop)
{
    if (connection::RoomUserRec *me = m_parts.users.at(m_parts.users.myUserIndex());
        me && position >= 1 && position <= connection::kAvProps)
        me->av.props[std::size_t(position - 1)] = prop;
}

void RoomEditorControl::setFrameCount(int count)
{
    if (connection::RoomUserRec *me = m_parts.users.at(m_parts.users.myUserIndex()))
        me->av.setFrameCount(count);
}

void RoomEditorControl::announceAv()
{
    if (!m_parts.ownAv)
        return;
    // Cleared before the send, so a change flagged while sending stays marked.
    m_parts.ownAv->localAvChanged = false;
    m_parts.ownAv->sendAvChange();
}

Prompts &RoomEditorControl::prompts()
{
    return m_parts.prompts();
}

QByteArrayList RoomEditorControl::wornPropIds() const
{
    QByteArrayList ids;
    const int me = m_parts.users.myUserIndex();
    // An index outside the user table gives an empty list. Otherwise the first frameCount props
    // are listed, so a count of 3 gives the IDs of props[0] to props[2].
    if (me < 0 || me > m_parts.users.lastUserIndex() || me >= connection::kMaxRoomUsers)
        return ids;
    const connection::AvRec &av = m_parts.users[me].av;
    for (int i = 0; i < av.frameCount; ++i)
        ids << av.props[std::size_t(i)].id();
    return ids;
}

void RoomEditorControl::enterChatLine(const QByteArray &line)
{
    if (m_parts.logWindowControl)
        m_parts.logWindowControl->enterLine(line);
}

// Without a chat input the result is nullopt. The up flag picks the key, and false means the down
// key.
std::optional<QByteArray> RoomEditorControl::chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt)
{
    if (!m_parts.chatInput)
        return std::nullopt;
    return tools::logInputKeyUp(*m_parts.chatInput, up ? shell::kKeyUp : shell::kKeyDown, shift, ctrl, alt);
}

void RoomEditorControl::openTutorial()
{
    m_parts.chatLog.addChatLine("** Going to: Qo room editor tutorial");
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(shell::webPage("/tutorials/authoring.html"))));
}

} // namespace qo::app
