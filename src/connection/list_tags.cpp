// SPDX-License-Identifier: GPL-3.0-or-later
// List tags: begin, add and end lines of every server list.
#include "connection/list_tags.h"

#include "common/app_dir.h"
#include "common/file_names.h"
#include "common/text_case.h"
#include "common/text_codec.h"
#include "common/chat_log.h"
#include "common/line_sender.h"
#include "common/settings_store.h"
#include "common/timers.h"
#include "connection/client_context.h"
#include "connection/session_state.h"
#include "connection/tag_table.h"

#include <QDir>

namespace qo::connection {

namespace {

// Turns the begin, add and end lines of server lists into calls on the ListSink. install binds a
// tag to a handler; the handlers keep no row counter, since the grid's own row count says where
// the next entry goes, so the lines must come in the order begin, add, end. The moderated users
// are the exception: they collect in m_modUsers and reach the disk at their end line.
// TourRoomsGrid outlives its end line as the route that stepTour and gotoTourRoom walk with
// m_tourIndex.
constexpr ListGrid kStaffGrid = ListGrid::SUUsersEditGrid;
constexpr std::array kStaffButtons = {
    ListControl::SRRefreshSpeedButton, ListControl::SRFirstUserSpeedButton, ListControl::SRPriorUserSpeedButton,
    ListControl::SRNextUserSpeedButton, ListControl::SRLastUserSpeedButton, ListControl::SRNewUserSpeedButton,
    ListControl::SRDeleteUserSpeedButton, ListControl::SRSaveSpeedButton};

// 1-based characters from..to of `text`, within its bounds.
QByteArrayView chars(QByteArrayView text, qsizetype from, qsizetype to)
{
    // Positions become 0-based here: for "abcdef", 3..10 gives start 2 and length min(10, 6) - 2 =
    // 4, so "cdef".
    const qsizetype start = from - 1;
    // A field that begins beyond a short payload comes back empty; sliced must not be given a
    // start past the end.
    if (start >= text.size() || to < from)
        return {};
    return text.sliced(start, std::min(to, text.size()) - start);
}

} // namespace

// The context, sink and room change are held by reference, so they must outlive this object.
ListTags::ListTags(ClientContext &ctx, ListSink &sink, RoomChange &roomChange, QString modUsersPath)
    : m_ctx(ctx), m_sink(sink), m_roomChange(roomChange), m_modUsersPath(std::move(modUsersPath))
{
}

QString ListTags::modUsersPath() const
{
    if (!m_modUsersPath.isEmpty())
        return m_modUsersPath;
    // Resolved again at each call; the result is not stored in m_modUsersPath, which stays empty.
    return QDir(paths::resolveAppDir()).filePath(QString::fromLatin1(names::kModUsersFile));
}

void ListTags::chat(QByteArrayView text)
{
    m_ctx.chat.addChatLine(text);
}

bool ListTags::send(QByteArrayView tag, QByteArrayView payload)
{
    // The result is left to the caller: the list requests report a failure in the chat log,
    // gotoTourRoom ignores it.
    return m_ctx.sender.sendLine(tag, payload);
}

bool ListTags::sendListRooms()
{
    // True means the request line was sent, not that rooms have arrived; those come later through
    // clearRooms, addRoom and endRooms.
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
    // An end line that arrives after this finds no list and writes no file. Half-filled grids are
    // not touched; their next begin line resets them.
    m_modUsers.reset();
}

void ListTags::dropSpareRow(ListGrid grid, int fixedRows)
{
    // Five rows become four. An empty list with a caption row goes from 2 to 1, one without goes
    // from 1 to 0. Call it once per list, as a second call would take a real entry.
    m_sink.setRowCount(grid, std::max(fixedRows, m_sink.rowCount(grid) - 1));
}

// --- chat-log lists ---

void ListTags::chatList(LineContext &ctx, const char *text, bool payload)
{
    // With `payload` set, `text` is not read, which is why install can pass nullptr for the add
    // lines.
    if (payload)
        chat(QByteArray("  ") + ctx.payload.toByteArray());
    else
        chat(text);
}

// --- rooms and users ---

void ListTags::endTour()
{
    // The index and the rows of TourRoomsGrid stay as they are; a new tour resets them.
    m_tourActive = false;
    // A negative top lifts the band above the window's upper edge; endTourRooms brings it back
    // with 17.
    m_sink.setTop(ListControl::TourToolBand, -25);
}

void ListTags::clearRooms(LineContext &)
{
    ListSink &s = m_sink;
    s.setCaption(ListWindow::RoomListForm, "Room List");
    s.showWindow(ListWindow::RoomListForm);
    s.setVisible(ListGrid::RoomSearchList, false);
    // The cut to two rows below keeps row 1, so its old text is blanked here.
    for (int c = 0; c < 3; ++c)
        s.setCell(ListGrid::RoomSearchList, 1, c, {});
    s.setRowCount(ListGrid::RoomSearchList, 2);
    // The caption row plus one open row: the first addRoom writes row 1.
    s.setRowCount(ListGrid::RoomList, 2);
}

void ListTags::addRoom(LineContext &ctx)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype bar = p.indexOf('|');
    // The test covers a missing bar (-1) and an empty first part (0). Nothing has been changed
    // yet, so the open row waits for the next line.
    if (bar < 1)
        return; // the separator must be at position 2 or later
    ListSink &s = m_sink;
    // The last row is the open one. Because row 0 is the caption, its index is also the number of
    // rooms so far: with 2 rows the first room goes to row 1 and the caption says 1.
    const int row = s.rowCount(ListGrid::RoomList) - 1;
    s.setCaption(ListWindow::RoomListForm, "Room List - " + QByteArray::number(row));
    const QByteArrayView afterBar = p.sliced(bar + 1);
    // The parts after the bar are stored in swapped order: "5|3,Lobby" gives the cells "5",
    // "Lobby", "3". Without a comma, columns 1 and 2 both take the whole text after the bar.
    const qsizetype comma = afterBar.indexOf(',');
    s.setCell(ListGrid::RoomList, row, 0, p.first(bar).toByteArray());
    s.setCell(ListGrid::RoomList, row, 1, (comma < 0 ? afterBar : afterBar.sliced(comma + 1)).toByteArray());
    s.setCell(ListGrid::RoomList, row, 2, (comma < 0 ? afterBar : afterBar.first(comma)).toByteArray());
    s.setRowCount(ListGrid::RoomList, row + 2);
}

void ListTags::endRooms(LineContext &)
{
    ListSink &s = m_sink;
    dropSpareRow(ListGrid::RoomList, 1);
    // What becomes visible is the search grid, not RoomList, so the find box is set to "*" and its
    // filter run now that RoomList is complete. The text must be set before the action that uses
    // it.
    s.setVisible(ListGrid::RoomSearchList, true);
    s.setText(ListControl::RoomListFind, "*");
    s.invoke(ListAction::FilterRoomList);
}

void ListTags::clearUsers(LineContext &)
{
    ListSink &s = m_sink;
    s.setCaption(ListWindow::UserListForm, "Users List");
    s.showWindow(ListWindow::UserListForm);
    s.setRowCount(ListGrid::UserList, 2);
    // Hidden while it fills; endUsers shows it again.
    s.setVisible(ListGrid::UserList, false);
}

void ListTags::addUser(LineContext &ctx)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype comma = p.indexOf(',');
    // As in addRoom, a missing comma or an empty first part drops the line before anything
    // changes.
    if (comma < 1)
        return;
    ListSink &s = m_sink;
    const int row = s.rowCount(ListGrid::UserList) - 1;
    s.setCaption(ListWindow::UserListForm, "Users List - " + QByteArray::number(row));
    // Column 0 comes from the line's sender, not from its payload. A payload "7,Bob" puts "Bob" in
    // column 1 and "7" in column 2; later commas stay in column 1.
    s.setCell(ListGrid::UserList, row, 0, ctx.sender.toByteArray());
    s.setCell(ListGrid::UserList, row, 1, p.sliced(comma + 1).toByteArray());
    s.setCell(ListGrid::UserList, row, 2, p.first(comma).toByteArray());
    s.setRowCount(ListGrid::UserList, row + 2);
}

void ListTags::endUsers(LineContext &)
{
    dropSpareRow(ListGrid::UserList, 1);
    m_sink.setVisible(ListGrid::UserList, true);
}

// --- sounds and MIDIs ---

void ListTags::begSounds(LineContext &, bool midis)
{
    ListSink &s = m_sink;
    s.showWindow(ListWindow::SoundsForm);
    // Both lists share one window. The MIDI side is brought up by the window's own action, the WAV
    // side by moving the panels directly.
    if (midis) {
        s.setCaption(ListWindow::SoundsForm, "Midis List");
        s.invoke(ListAction::ShowMidisPanel);
        s.setRowCount(ListGrid::MidisList, 1);
        s.setVisible(ListGrid::MidisList, false);
        return;
    }
    s.setCaption(ListWindow::SoundsForm, "WAVs List");
    // The WAV panel goes to the left edge and the other two far off to the left, out of sight.
    s.setLeft(ListControl::WavsPanel, 0);
    s.setLeft(ListControl::MidisPanel, -1800);
    s.setLeft(ListControl::Mp3sPanel, -1800);
    // No caption row here: the single row is the open one, and the first entry goes to row 0.
    s.setRowCount(ListGrid::SoundsList, 1);
    s.setVisible(ListGrid::SoundsList, false);
}

void ListTags::addSound(LineContext &ctx, bool midis)
{
    ListSink &s = m_sink;
    const ListGrid grid = midis ? ListGrid::MidisList : ListGrid::SoundsList;
    // The row count includes the open row, so it equals the number of the entry being added: 1 for
    // the first, which lands in row 0.
    const int rows = s.rowCount(grid);
    s.setCaption(ListWindow::SoundsForm, QByteArray(midis ? "Midis List - " : "Wavs List - ") + QByteArray::number(rows));
    const QByteArrayView p = ctx.payload;
    const qsizetype bar = p.indexOf('|');
    if (bar < 1)
        return;
    const int row = rows - 1;
    const QByteArray name = p.first(bar).toByteArray();
    // MIDIs are later sorted by the bytes of column 0, where "alarm" would come after "Zoo";
    // capitalising first avoids that. WAVs are sorted by column 1, so their column 0 stays as
    // received.
    s.setCell(grid, row, 0, midis ? text::capitalizeFirst(name) : name);
    s.setCell(grid, row, 1, p.sliced(bar + 1).toByteArray());
    s.setRowCount(grid, rows + 1);
}

void ListTags::endSounds(LineContext &, bool midis)
{
    ListSink &s = m_sink;
    const ListGrid grid = midis ? ListGrid::MidisList : ListGrid::SoundsList;
    // The spare row must go before the sort, or the blank row would be sorted in among the
    // entries.
    dropSpareRow(grid, 0);
    // MIDIs sort by column 0, WAVs by column 1. An empty list passes the range 0..-1.
    s.sortRows(grid, 0, s.rowCount(grid) - 1, !midis);
    s.setText(midis ? ListControl::MidisListFind : ListControl::SoundsListFind, "*");
    // The filter runs on the sorted rows while the grid is still hidden, after its find text has
    // been reset.
    s.invoke(midis ? ListAction::FilterMidisList : ListAction::FilterSoundsList);
    s.setVisible(grid, true);
}

// --- tours ---

void ListTags::begTours(LineContext &)
{
    ListSink &s = m_sink;
    s.showWindow(ListWindow::ToursForm);
    s.setRowCount(ListGrid::ToursListGrid, 1);
    s.setVisible(ListGrid::ToursListGrid, false);
}

void ListTags::addTour(LineContext &ctx)
{
    ListSink &s = m_sink;
    const int rows = s.rowCount(ListGrid::ToursListGrid);
    // The whole payload is the entry, with no separator to check. It is capitalised because
    // endTours sorts by bytes.
    s.setCell(ListGrid::ToursListGrid, rows - 1, 0, text::capitalizeFirst(ctx.payload));
    s.setRowCount(ListGrid::ToursListGrid, rows + 1);
}

void ListTags::endTours(LineContext &)
{
    ListSink &s = m_sink;
    dropSpareRow(ListGrid::ToursListGrid, 0);
    s.sortRows(ListGrid::ToursListGrid, 0, s.rowCount(ListGrid::ToursListGrid) - 1, false);
    s.setVisible(ListGrid::ToursListGrid, true);
}

void ListTags::beginTour(LineContext &)
{
    // Only the rooms are emptied; the active flag and the index keep their values until
    // endTourRooms accepts the new tour.
    m_sink.setRowCount(ListGrid::TourRoomsGrid, 1);
}

void ListTags::addTourRoom(LineContext &ctx)
{
    ListSink &s = m_sink;
    const int rows = s.rowCount(ListGrid::TourRoomsGrid);
    // Stored unaltered, since gotoTourRoom sends this cell back to the server as the room to
    // enter.
    s.setCell(ListGrid::TourRoomsGrid, rows - 1, 0, ctx.payload.toByteArray());
    s.setRowCount(ListGrid::TourRoomsGrid, rows + 1);
}

void ListTags::endTourRooms(LineContext &)
{
    ListSink &s = m_sink;
    // There is no sort here: the order of arrival is the order of the tour.
    dropSpareRow(ListGrid::TourRoomsGrid, 0);
    const int rooms = s.rowCount(ListGrid::TourRoomsGrid);
    if (rooms < 1)
        return; // a tour without rooms has nowhere to start
    const QByteArray first = s.cell(ListGrid::TourRoomsGrid, 0, 0);
    // A blank first room also starts nothing, and the tour state stays as it was.
    if (first.isEmpty())
        return;

    m_tourActive = true;
    s.setTop(ListControl::TourToolBand, 17);
    // The index is 1-based and must be set before gotoTourRoom, which reads it.
    m_tourIndex = 1;
    gotoTourRoom();
}

void ListTags::stepTour(bool forward)
{
    const int rooms = m_sink.rowCount(ListGrid::TourRoomsGrid);
    if (forward) {
        // Tested before the index moves, so a refused step changes nothing: in room 3 of 3, 4 <= 3
        // fails and only the message appears.
        if (m_tourIndex + 1 <= rooms) {
            ++m_tourIndex;
            gotoTourRoom();
        } else {
            chat("You are already in the last room in the tour!");
        }
        return;
    }
    if (m_tourIndex - 1 >= 1) {
        --m_tourIndex;
        gotoTourRoom();
    } else {
        chat("You are already in the first room in the tour!");
    }
}

void ListTags::gotoTourRoom()
{
    const int rooms = m_sink.rowCount(ListGrid::TourRoomsGrid);
    // The index can be outside the grid, for example 0 before a first tour, or too high once a
    // shorter list has replaced the rooms.
    if (m_tourIndex < 1 || m_tourIndex > rooms) {
        chat("The tour has no room " + QByteArray::number(m_tourIndex) + ".");
        return;
    }
    // Tour position 1 is grid row 0.
    const QByteArray room = m_sink.cell(ListGrid::TourRoomsGrid, m_tourIndex - 1, 0);
    // Read once, so that the leave line and the room request go by the same answer even if the
    // connection changes in between.
    const bool connected = m_ctx.session.connected.load();
    // The order matters: the leave is prepared, announced to the server and finished before the
    // new room is requested. Offline, the local steps still run and only the two sends are
    // skipped.
    m_roomChange.prepare(RoomChange::LeaveEvent::RoomThenMe);
    m_ctx.session.roomScriptReady = false;
    if (connected)
        m_roomChange.sendLeft(); // send errors are ignored here
    m_roomChange.finishLeave();
    if (connected)
        send("[GOTORMNAME]", room);
    chat("Room " + QByteArray::number(m_tourIndex) + " of " + QByteArray::number(rooms));
}

// --- staff ---

ListTags::StaffEntry ListTags::parseStaffLine(QByteArrayView payload)
{
    auto field = [&](qsizetype from, qsizetype to) { return chars(payload, from, to).toByteArray().trimmed(); };
    // The order must match StaffEntry's members, where the password comes before the name.
    // Characters 53 and 59 belong to no field. A payload of 55 characters gives a two-character
    // level and empty notes.
    return {field(1, 16), field(17, 52), field(54, 58), field(60, payload.size())};
}

void ListTags::beginStaff(LineContext &)
{
    ListSink &s = m_sink;
    s.setRowCount(kStaffGrid, 1);
    s.setVisible(kStaffGrid, false);
    // Disabled until endStaff, so that the buttons cannot work on a half-filled grid.
    for (ListControl b : kStaffButtons)
        s.setEnabled(b, false);
}

void ListTags::addStaff(LineContext &ctx)
{
    ListSink &s = m_sink;
    const StaffEntry e = parseStaffLine(ctx.payload);
    const int row = s.rowCount(kStaffGrid) - 1;
    // The grid has the name first and the password second, the reverse of the line; endStaff reads
    // the cells by these column numbers.
    s.setCell(kStaffGrid, row, 0, e.name);
    s.setCell(kStaffGrid, row, 1, e.password, true);
    s.setCell(kStaffGrid, row, 2, e.level);
    s.setCell(kStaffGrid, row, 3, e.notes);
    s.setRowCount(kStaffGrid, row + 2);
}

void ListTags::endStaff(LineContext &)
{
    ListSink &s = m_sink;
    dropSpareRow(kStaffGrid, 0);
    s.setVisible(kStaffGrid, true);
    for (ListControl b : kStaffButtons)
        s.setEnabled(b, true);
    // The edits must be refilled from the new rows, as they may still show an entry of the
    // previous list. With no row selected they are left alone.
    const int row = s.selectedRow(kStaffGrid);
    if (row < 0 || row >= s.rowCount(kStaffGrid))
        return;
    s.setText(ListControl::SUName, s.cell(kStaffGrid, row, 0));
    s.setText(ListControl::SUSecLevel, s.cell(kStaffGrid, row, 2));
    // The cell returns the real password although the grid masks it, so the edit has to be marked
    // secret too.
    s.setText(ListControl::SUPassword, s.cell(kStaffGrid, row, 1), true);
    s.setText(ListControl::SUNotes, s.cell(kStaffGrid, row, 3));
}

// --- moderated users: received whole, then written in one piece ---

void ListTags::beginModUsers(LineContext &)
{
    // Replaces a list left unfinished. A begin line followed directly by its end line is an empty
    // list and still writes the file, unlike an end line with no list at all.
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
    // Without a list nothing is written, and the reload below works from the file as it is.
    if (m_modUsers) {
        QString error;
        const bool ok = writeModUsersFile(modUsersPath(), *m_modUsers, &error);
        // Reset before the result is checked, so a failed write leaves no old records for the next
        // list.
        m_modUsers.reset();
        if (!ok) {
            chat("Error writing " + QByteArray(names::kModUsersFile) + ": " + text::toWire(error));
            return;
        }
    }
    // Reached only when no write has failed, so the window does not reload after an error.
    m_sink.invoke(ListAction::ReloadModeratedUsers);
    m_sink.setEnabled(ListControl::SRMURefreshSpeedButton, true);
}

// --- server logs and files ---

void ListTags::beginLog(LineContext &ctx)
{
    m_sink.clearLines(ListControl::ServerLog);
    // The begin line's payload is already the first line of the log.
    m_sink.addLine(ListControl::ServerLog, ctx.payload.toByteArray());
}

void ListTags::addLog(LineContext &ctx)
{
    m_sink.addLine(ListControl::ServerLog, ctx.payload.toByteArray());
}

void ListTags::endLog(LineContext &)
{
    // The end line does not say which log it closes, so all four are enabled.
    for (ListControl b : {ListControl::ServrLog, ListControl::DirLog, ListControl::SaveLog, ListControl::ErrorLog})
        m_sink.setEnabled(b, true);
}

// Server logs and media files share these three handlers; install chooses the grid, the label and
// the prop filter.
void ListTags::beginFiles(LineContext &, ListGrid grid)
{
    m_sink.setRowCount(grid, 1);
    m_sink.setVisible(grid, false);
}

void ListTags::addFile(LineContext &ctx, ListGrid grid, ListControl label, bool skipProps)
{
    const QByteArrayView p = ctx.payload;
    const qsizetype bar = p.indexOf('|');
    if (bar < 1)
        return;
    const QByteArray name = p.first(bar).toByteArray();
    // The test uses an upper-case copy, so "[prop]" matches too while listed names keep their
    // case. Returning before a row is taken leaves no gap in the grid.
    if (skipProps && name.toUpper().startsWith("[PROP]"))
        return; // prop pictures are not listed
    ListSink &s = m_sink;
    const int row = s.rowCount(grid) - 1;
    s.setCell(grid, row, 0, name);
    s.setCell(grid, row, 1, p.sliced(bar + 1).toByteArray());
    s.setRowCount(grid, row + 2);
    s.setText(label, QByteArray::number(row + 2));
}

void ListTags::endFiles(LineContext &, ListGrid grid)
{
    ListSink &s = m_sink;
    dropSpareRow(grid, 0);
    // Sorted by the name in column 0, with the spare row already gone.
    s.sortRows(grid, 0, s.rowCount(grid) - 1, false);
    s.setVisible(grid, true);
}

// --- rows ---

void ListTags::install(LineDispatcher &d)
{
    // The handlers capture `this`, so this object must live as long as the dispatcher may call
    // them. Tags are 12 characters with their brackets, and the padding spaces are part of the
    // tag.
    auto row = [&d](const char *tag, std::function<void(LineContext &)> fn) { d.setHandler(tagRow(tag), std::move(fn)); };
    row("[BEGINRULES]", [this](LineContext &c) { chatList(c, "_Server Rules_", false); });
    row("[ADDTORULES]", [this](LineContext &c) { chatList(c, nullptr, true); });
    row("[END RULES ]", [this](LineContext &c) { chatList(c, "_End Of Server Rules_", false); });
    row("[BEGIN NEWS]", [this](LineContext &c) { chatList(c, "_Server News_", false); });
    row("[ADD TONEWS]", [this](LineContext &c) { chatList(c, nullptr, true); });
    row("[END NEWS  ]", [this](LineContext &c) { chatList(c, "_End Of Server News_", false); });
    row("[BEGINMUSRS]", [this](LineContext &c) { beginModUsers(c); });
    row("[ADD MUSERS]", [this](LineContext &c) { addModUser(c); });
    row("[END MUSERS]", [this](LineContext &c) { endModUsers(c); });
    row("[CLEARROOMS]", [this](LineContext &c) { clearRooms(c); });
    row("[ADD A ROOM]", [this](LineContext &c) { addRoom(c); });
    row("[END ROOMS ]", [this](LineContext &c) { endRooms(c); });
    row("[CLEARUSERS]", [this](LineContext &c) { clearUsers(c); });
    row("[ADD A USER]", [this](LineContext &c) { addUser(c); });
    row("[END USERS ]", [this](LineContext &c) { endUsers(c); });
    // Sounds and MIDIs run through the same three handlers; the flag selects the grid, captions
    // and sort order.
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
    row("[BEGINSLOGS]", [this](LineContext &c) { beginFiles(c, ListGrid::LogFilesGrid); });
    row("[ADDA SLOGS]", [this](LineContext &c) { addFile(c, ListGrid::LogFilesGrid, ListControl::LogLabel3, false); });
    row("[END SLOGS ]", [this](LineContext &c) { endFiles(c, ListGrid::LogFilesGrid); });
    row("[BEGINMEDIA]", [this](LineContext &c) { beginFiles(c, ListGrid::MediaFilesGrid); });
    // The media list alone passes true, which leaves out the prop pictures.
    row("[ADDA MEDIA]", [this](LineContext &c) { addFile(c, ListGrid::MediaFilesGrid, ListControl::MediaLabel3, true); });
    row("[END MEDIA ]", [this](LineContext &c) { endFiles(c, ListGrid::MediaFilesGrid); });
}

} // namespace qo::connection
