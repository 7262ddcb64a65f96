// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the list tags: server rules and news into the chat log; the room, user, sounds, MIDI,
// tour, staff, server-log and media lists into the tool windows' grids; the moderated users into
// modusers.dat. A begin line empties its target, each add line fills the grid's last row and grows the
// grid by one, the end line drops the spare row again (never below the grid's fixed rows).
#pragma once

#include "connection/line_dispatcher.h"
#include "connection/list_sink.h"
#include "connection/mod_user_record.h"
#include "connection/room_change.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qo::connection {

struct ClientContext;

class ListTags {
public:
    // `modUsersPath` is a test seam: empty is AppDir's modusers.dat, the real file.
    ListTags(ClientContext &ctx, ListSink &sink, RoomChange &roomChange, QString modUsersPath = {});

    void install(LineDispatcher &dispatcher);

    // "[LIST ROOMS]" / "[LIST USERS]"; a failed send logs its error line.
    bool sendListRooms();
    bool sendListUsers();

    // Drops a moderated-users list still being received (a lost connection; the next sign-on).
    void dropPartialLists();

    bool tourActive() const { return m_tourActive; }
    // A room chosen from the found rooms or the user list ends the tour: the flag drops and the
    // tour band leaves the log window.
    void endTour();
    int tourIndex() const { return m_tourIndex; }
    // The tour band: a step forward or back to the next room of TourRoomsGrid. A step past either
    // end is undone and says so.
    void stepTour(bool forward);
    // GotoTourRoom: my AV kept, the room's media stopped, the room script's leave event, the
    // leave, the view reset, then the room at TourIndex asked for and "Room i of n" logged. Only
    // the two lines need the connection; a TourIndex outside the rooms goes nowhere.
    void gotoTourRoom();

    // The handlers by family.
    void chatList(LineContext &ctx, const char *text, bool payload);
    void clearRooms(LineContext &ctx);
    void addRoom(LineContext &ctx);
    void endRooms(LineContext &ctx);
    void clearUsers(LineContext &ctx);
    void addUser(LineContext &ctx);
    void endUsers(LineContext &ctx);
    void begSounds(LineContext &ctx, bool midis);
    void addSound(LineContext &ctx, bool midis);
    void endSounds(LineContext &ctx, bool midis);
    void begTours(LineContext &ctx);
    void addTour(LineContext &ctx);
    void endTours(LineContext &ctx);
    void beginTour(LineContext &ctx);
    void addTourRoom(LineContext &ctx);
    void endTourRooms(LineContext &ctx);
    void beginStaff(LineContext &ctx);
    void addStaff(LineContext &ctx);
    void endStaff(LineContext &ctx);
    void beginModUsers(LineContext &ctx);
    void addModUser(LineContext &ctx);
    void endModUsers(LineContext &ctx);
    void beginLog(LineContext &ctx);
    void addLog(LineContext &ctx);
    void endLog(LineContext &ctx);
    void beginFiles(LineContext &ctx, ListGrid grid);
    void addFile(LineContext &ctx, ListGrid grid, ListControl label, bool skipProps);
    void endFiles(LineContext &ctx, ListGrid grid);

    // The fields of one "[ADD STAFF ]" payload, trimmed: characters 1-16, 17-52, 54-58, 60 on.
    struct StaffEntry {
        QByteArray password, name, level, notes;
    };
    static StaffEntry parseStaffLine(QByteArrayView payload);

private:
    void chat(QByteArrayView text);
    bool send(QByteArrayView tag, QByteArrayView payload);
    // The spare row dropped at an end line, never below the grid's fixed rows.
    void dropSpareRow(ListGrid grid, int fixedRows);
    QString modUsersPath() const; // AppDir's modusers.dat unless the seam names another

    ClientContext &m_ctx;
    ListSink &m_sink;
    RoomChange &m_roomChange;
    QString m_modUsersPath;
    bool m_tourActive = false;
    int m_tourIndex = 0;
    std::optional<QList<ModUserRec>> m_modUsers; // between the begin and end lines
};

} // namespace qo::connection
