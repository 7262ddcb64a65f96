// SPDX-License-Identifier: GPL-3.0-or-later
// List tags: begin, add and end lines of every server list.
#include "connection/list_tags.h"

#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_case.h"
#include "common/text_codec.h"
#include "connection/tag_table.h"

#include <QDir>

namespace qo::connection {

namespace {

constexpr char kStaffGrid[] = "SUUsersEditGrid";
constexpr std::array<const char *, 8> kStaffButtons = {
    "SRRefreshSpeedButton", "SRFirstUserSpeedButton", "SRPriorUserSpeedButton", "SRNextUserSpeedButton",
    "SRLastUserSpeedButton", "SRNewUserSpeedButton", "SRDeleteUserSpeedButton", "SRSaveSpeedButton"};

// 1-based characters from..to of `text`, within its bounds.
QByteArrayView chars(QByteArrayView text, qsizetype from, qsizetype to)
{
    const qsizetype start = from - 1;
    if (start >= text.size() || to < from)
        return {};
    return text.sliced(start, std::min(to, text.size()) - start);
}

} // namespace

ListTags::ListTags(SessionState &session, ListHooks hooks, RoomChange &roomChange)
    : m_session(session), m_hooks(std::move(hooks)), m_roomChange(roomChange)
{
}

void ListTags::chat(QByteArrayView text)
{
    if (m_hooks.chat)
        m_hooks.chat->addChatLine(text);
}

bool ListTags::send(QByteArrayView tag, QByteArrayView payload)
{
    return m_hooks.sender && m_hooks.sender->sendLine(tag, payload);
}

bool ListTags::sendListRooms()
{
    if (send("[LIST ROOMS]", {}))
        return true;
    chat("Error requesting room list.");
    return false;
}

bool ListTags::sendListUsers()
{
    if (send("[LIST USERS]", {}))
        return true;
    chat("Error requesting user list.");
    return false;
}

void ListTags::dropPartialLists()
{
    m_modUsers.reset();
}

QString ListTags::modUsersPath() const
{
    if (!m_hooks.modUsersPath.isEmpty())
        return m_hooks.modUsersPath;
    return QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(names::kModUsersFile));
}

void ListTags::dropSpareRow(QByteArrayView grid, int fixedRows)
{
    ListSink *s = m_hooks.sink;
    s->setRowCount(grid, std::max(fixedRows, s->rowCount(grid) - 1));
}

// --- chat-log lists ---

void ListTags::chatList(LineContext &ctx, const char *text, bool payload)
{
    if (payload)
        chat(QByteArray("  ") + ctx.payload.toByteArray());
    else
        chat(text);
}

// --- rooms and users ---

void ListTags::clearRooms(LineContext &)
{
    ListSink *s = m_hooks.sink;
    s->setText("RoomListForm", "Room List");
    s->showWindow("RoomListForm");
    s->setVisible("RoomSearchList", false);
    for (int c = 0; c < 3; ++c)
        s->setCell("RoomSearchList", 1, c, {});
    s->setRowCount("RoomSearchList", 2);
    s->setRowCount("RoomList", 2);
}

void ListTags::addRoom(LineContext &ctx)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype bar = p.indexOf('|');
    if (bar < 1)
        return; // the separator must be at position 2 or later
    ListSink *s = m_hooks.sink;
    const int row = s->rowCount("RoomList") - 1;
    s->setText("RoomListForm", "Room List - " + QByteArray::number(row));
    const QByteArrayView afterBar = p.sliced(bar + 1);
    const qsizetype comma = afterBar.indexOf(',');
    s->setCell("RoomList", row, 0, p.first(bar).toByteArray());
    s->setCell("RoomList", row, 1, (comma < 0 ? afterBar : afterBar.sliced(comma + 1)).toByteArray());
    s->setCell("RoomList", row, 2, (comma < 0 ? afterBar : afterBar.first(comma)).toByteArray());
    s->setRowCount("RoomList", row + 2);
}

void ListTags::endRooms(LineContext &)
{
    ListSink *s = m_hooks.sink;
    dropSpareRow("RoomList", 1);
    s->setVisible("RoomSearchList", true);
    s->setText("RoomListFind", "*");
    s->invoke("RoomListFindKeyPress");
}

void ListTags::clearUsers(LineContext &)
{
    ListSink *s = m_hooks.sink;
    s->setText("UserListForm", "Users List");
    s->showWindow("UserListForm");
    s->setRowCount("UserList", 2);
    s->setVisible("UserList", false);
}

void ListTags::addUser(LineContext &ctx)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype comma = p.indexOf(',');
    if (comma < 1)
        return;
    ListSink *s = m_hooks.sink;
    const int row = s->rowCount("UserList") - 1;
    s->setText("UserListForm", "Users List - " + QByteArray::number(row));
    s->setCell("UserList", row, 0, ctx.sender.toByteArray());
    s->setCell("UserList", row, 1, p.sliced(comma + 1).toByteArray());
    s->setCell("UserList", row, 2, p.first(comma).toByteArray());
    s->setRowCount("UserList", row + 2);
}

void ListTags::endUsers(LineContext &)
{
    dropSpareRow("UserList", 1);
    m_hooks.sink->setVisible("UserList", true);
}

// --- sounds and MIDIs ---

void ListTags::begSounds(LineContext &, bool midis)
{
    ListSink *s = m_hooks.sink;
    s->showWindow("SoundsForm");
    if (midis) {
        s->setText("SoundsForm", "Midis List");
        s->invoke("MidisButtonClick");
        s->setRowCount("MidisList", 1);
        s->setVisible("MidisList", false);
        return;
    }
    s->setText("SoundsForm", "WAVs List");
    s->setLeft("WavsPanel", 0);
    s->setLeft("MidisPanel", -1800);
    s->setLeft("Mp3sPanel", -1800);
    s->setRowCount("SoundsList", 1);
    s->setVisible("SoundsList", false);
}

void ListTags::addSound(LineContext &ctx, bool midis)
{
    ListSink *s = m_hooks.sink;
    const char *grid = midis ? "MidisList" : "SoundsList";
    const int rows = s->rowCount(grid);
    s->setText("SoundsForm", QByteArray(midis ? "Midis List - " : "Wavs List - ") + QByteArray::number(rows));
    const QByteArrayView p = ctx.payload;
    const qsizetype bar = p.indexOf('|');
    if (bar < 1)
        return;
    const int row = rows - 1;
    const QByteArray name = p.first(bar).toByteArray();
    s->setCell(grid, row, 0, midis ? text::capitalizeFirst(name) : name);
    s->setCell(grid, row, 1, p.sliced(bar + 1).toByteArray());
    s->setRowCount(grid, rows + 1);
}

void ListTags::endSounds(LineContext &, bool midis)
{
    ListSink *s = m_hooks.sink;
    const char *grid = midis ? "MidisList" : "SoundsList";
    dropSpareRow(grid, 0);
    s->sortRows(grid, 0, s->rowCount(grid) - 1, !midis);
    s->setText(midis ? "MidisListFind" : "SoundsListFind", "*");
    s->invoke(midis ? "MidisListFindKeyPress" : "SoundsListFindKeyPress");
    s->setVisible(grid, true);
}

// --- tours ---

void ListTags::begTours(LineContext &)
{
    ListSink *s = m_hooks.sink;
    s->showWindow("ToursForm");
    s->setRowCount("ToursListGrid", 1);
    s->setVisible("ToursListGrid", false);
}

void ListTags::addTour(LineContext &ctx)
{
    ListSink *s = m_hooks.sink;
    const int rows = s->rowCount("ToursListGrid");
    s->setCell("ToursListGrid", rows - 1, 0, text::capitalizeFirst(ctx.payload));
    s->setRowCount("ToursListGrid", rows + 1);
}

void ListTags::endTours(LineContext &)
{
    ListSink *s = m_hooks.sink;
    dropSpareRow("ToursListGrid", 0);
    s->sortRows("ToursListGrid", 0, s->rowCount("ToursListGrid") - 1, false);
    s->setVisible("ToursListGrid", true);
}

void ListTags::beginTour(LineContext &)
{
    m_hooks.sink->setRowCount("TourRoomsGrid", 1);
}

void ListTags::addTourRoom(LineContext &ctx)
{
    ListSink *s = m_hooks.sink;
    const int rows = s->rowCount("TourRoomsGrid");
    s->setCell("TourRoomsGrid", rows - 1, 0, ctx.payload.toByteArray());
    s->setRowCount("TourRoomsGrid", rows + 1);
}

void ListTags::endTourRooms(LineContext &)
{
    ListSink *s = m_hooks.sink;
    dropSpareRow("TourRoomsGrid", 0);
    const int rooms = s->rowCount("TourRoomsGrid");
    if (rooms < 1)
        return; // a tour without rooms has nowhere to start
    const QByteArray first = s->cell("TourRoomsGrid", 0, 0);
    if (first.isEmpty())
        return;

    m_tourActive = true;
    s->setTop("TourToolBand", 17);
    m_tourIndex = 1;
    m_roomChange.prepare(RoomChange::LeaveEvent::MeThenRoom);
    m_session.roomScriptReady = false;
    m_roomChange.sendLeft(); // send errors are ignored here
    m_roomChange.finishLeave();
    send("[GOTORMNAME]", first);
    chat("Room " + QByteArray::number(m_tourIndex) + " of " + QByteArray::number(rooms));
}

// --- staff ---

ListTags::StaffEntry ListTags::parseStaffLine(QByteArrayView payload)
{
    auto field = [&](qsizetype from, qsizetype to) { return chars(payload, from, to).toByteArray().trimmed(); };
    return {field(1, 16), field(17, 52), field(54, 58), field(60, payload.size())};
}

void ListTags::beginStaff(LineContext &)
{
    ListSink *s = m_hooks.sink;
    s->setRowCount(kStaffGrid, 1);
    s->setVisible(kStaffGrid, false);
    for (const char *b : kStaffButtons)
        s->setEnabled(b, false);
}

void ListTags::addStaff(LineContext &ctx)
{
    ListSink *s = m_hooks.sink;
    const StaffEntry e = parseStaffLine(ctx.payload);
    const int row = s->rowCount(kStaffGrid) - 1;
    s->setCell(kStaffGrid, row, 0, e.name);
    s->setCell(kStaffGrid, row, 1, e.password, true);
    s->setCell(kStaffGrid, row, 2, e.level);
    s->setCell(kStaffGrid, row, 3, e.notes);
    s->setRowCount(kStaffGrid, row + 2);
}

void ListTags::endStaff(LineContext &)
{
    ListSink *s = m_hooks.sink;
    dropSpareRow(kStaffGrid, 0);
    s->setVisible(kStaffGrid, true);
    for (const char *b : kStaffButtons)
        s->setEnabled(b, true);
    const int row = s->selectedRow(kStaffGrid);
    if (row < 0 || row >= s->rowCount(kStaffGrid))
        return;
    s->setText("SUName", s->cell(kStaffGrid, row, 0));
    s->setText("SUSecLevel", s->cell(kStaffGrid, row, 2));
    s->setText("SUPassword", s->cell(kStaffGrid, row, 1), true);
    s->setText("SUNotes", s->cell(kStaffGrid, row, 3));
}

// --- moderated users: received whole, then written in one piece ---

void ListTags::beginModUsers(LineContext &)
{
    m_modUsers.emplace();
}

void ListTags::addModUser(LineContext &ctx)
{
    if (!m_modUsers)
        m_modUsers.emplace(); // an add line without its begin starts the list
    m_modUsers->append(parseModUserLine(ctx.payload));
}

void ListTags::endModUsers(LineContext &)
{
    if (m_modUsers) {
        QString error;
        const bool ok = writeModUsersFile(modUsersPath(), *m_modUsers, &error);
        m_modUsers.reset();
        if (!ok) {
            chat("Error writing " + QByteArray(names::kModUsersFile) + ": " + text::toWire(error));
            return;
        }
    }
    if (m_hooks.sink) {
        m_hooks.sink->invoke("UpdateModUsers");
        m_hooks.sink->setEnabled("SRMURefreshSpeedButton", true);
    }
}

// --- server logs and files ---

void ListTags::beginLog(LineContext &ctx)
{
    m_hooks.sink->clearLines("ServerLog");
    m_hooks.sink->addLine("ServerLog", ctx.payload.toByteArray());
}

void ListTags::addLog(LineContext &ctx)
{
    m_hooks.sink->addLine("ServerLog", ctx.payload.toByteArray());
}

void ListTags::endLog(LineContext &)
{
    for (const char *b : {"ServrLog", "DirLog", "SaveLog", "ErrorLog"})
        m_hooks.sink->setEnabled(b, true);
}

void ListTags::beginFiles(LineContext &, const char *grid)
{
    m_hooks.sink->setRowCount(grid, 1);
    m_hooks.sink->setVisible(grid, false);
}

void ListTags::addFile(LineContext &ctx, const char *grid, const char *label, bool skipProps)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype bar = p.indexOf('|');
    if (bar < 1)
        return;
    const QByteArray name = p.first(bar).toByteArray();
    if (skipProps && name.toUpper().startsWith("[PROP]"))
        return; // prop pictures are not listed
    ListSink *s = m_hooks.sink;
    const int row = s->rowCount(grid) - 1;
    s->setCell(grid, row, 0, name);
    s->setCell(grid, row, 1, p.sliced(bar + 1).toByteArray());
    s->setRowCount(grid, row + 2);
    s->setText(label, QByteArray::number(row + 2));
}

void ListTags::endFiles(LineContext &, const char *grid)
{
    ListSink *s = m_hooks.sink;
    dropSpareRow(grid, 0);
    s->sortRows(grid, 0, s->rowCount(grid) - 1, false);
    s->setVisible(grid, true);
}

// --- rows ---

void ListTags::install(LineDispatcher &d)
{
    auto row = [&d](const char *tag, std::function<void(LineContext &)> fn) { d.setHandler(tagRow(tag), std::move(fn)); };
    row("[BEGINRULES]", [this](LineContext &c) { chatList(c, "_Server Rules_", false); });
    row("[ADDTORULES]", [this](LineContext &c) { chatList(c, nullptr, true); });
    row("[END RULES ]", [this](LineContext &c) { chatList(c, "_End Of Server Rules_", false); });
    row("[BEGIN NEWS]", [this](LineContext &c) { chatList(c, "_Server News_", false); });
    row("[ADD TONEWS]", [this](LineContext &c) { chatList(c, nullptr, true); });
    row("[END NEWS  ]", [this](LineContext &c) { chatList(c, "_End Of Server News_", false); });
    // MUSERS is a file, not a window: it needs no sink.
    row("[BEGINMUSRS]", [this](LineContext &c) { beginModUsers(c); });
    row("[ADD MUSERS]", [this](LineContext &c) { addModUser(c); });
    row("[END MUSERS]", [this](LineContext &c) { endModUsers(c); });
    if (!m_hooks.sink)
        return;
    row("[CLEARROOMS]", [this](LineContext &c) { clearRooms(c); });
    row("[ADD A ROOM]", [this](LineContext &c) { addRoom(c); });
    row("[END ROOMS ]", [this](LineContext &c) { endRooms(c); });
    row("[CLEARUSERS]", [this](LineContext &c) { clearUsers(c); });
    row("[ADD A USER]", [this](LineContext &c) { addUser(c); });
    row("[END USERS ]", [this](LineContext &c) { endUsers(c); });
    row("[BEG SOUNDS]", [this](LineContext &c) { begSounds(c, false); });
    row("[ADDA SOUND]", [this](LineContext &c) { addSound(c, false); });
    row("[END SOUNDS]", [this](LineContext &c) { endSounds(c, false); });
    row("[BEG MIDIS ]", [this](LineContext &c) { begSounds(c, true); });
    row("[ADD A MIDI]", [this](LineContext &c) { addSound(c, true); });
    row("[END MIDIS ]", [this](LineContext &c) { endSounds(c, true); });
    row("[BEG TOURS ]", [this](LineContext &c) { begTours(c); });
    row("[ADD TOURS ]", [this](LineContext &c) { addTour(c); });
    row("[END TOURS ]", [this](LineContext &c) { endTours(c); });
    row("[BEGIN TOUR]", [this](LineContext &c) { beginTour(c); });
    row("[ADD TOURRM]", [this](LineContext &c) { addTourRoom(c); });
    row("[END TOURRM]", [this](LineContext &c) { endTourRooms(c); });
    row("[BEGINSTAFF]", [this](LineContext &c) { beginStaff(c); });
    row("[ADD STAFF ]", [this](LineContext &c) { addStaff(c); });
    row("[END STAFF ]", [this](LineContext &c) { endStaff(c); });
    row("[BEGIN LOG ]", [this](LineContext &c) { beginLog(c); });
    row("[ADD TO LOG]", [this](LineContext &c) { addLog(c); });
    row("[END LOG   ]", [this](LineContext &c) { endLog(c); });
    row("[BEGINSLOGS]", [this](LineContext &c) { beginFiles(c, "LogFilesGrid"); });
    row("[ADDA SLOGS]", [this](LineContext &c) { addFile(c, "LogFilesGrid", "LogLabel3", false); });
    row("[END SLOGS ]", [this](LineContext &c) { endFiles(c, "LogFilesGrid"); });
    row("[BEGINMEDIA]", [this](LineContext &c) { beginFiles(c, "MediaFilesGrid"); });
    row("[ADDA MEDIA]", [this](LineContext &c) { addFile(c, "MediaFilesGrid", "MediaLabel3", true); });
    row("[END MEDIA ]", [this](LineContext &c) { endFiles(c, "MediaFilesGrid"); });
}

} // namespace qo::connection
