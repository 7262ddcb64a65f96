// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor without its window: the private copy of the room (EditorRoom), the texts and
// boxes its controls show, the fold of the shown elements into the record and the show of the
// record in the controls, the navigators and the range guards. The window binds its widgets to
// the controls here by object name and repaints on controlsChanged().
#pragma once

#include "connection/room_record.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <array>

namespace qo {
class Prompts;
}

namespace qo::tools {

// The lists the editor shows one element of, each with its number label.
enum class EditorList { Spot, State, Label, Url, Image, Media, Web, AvSlot };

inline constexpr int kShownStates = 53; // states 1..53 are shown; 0 and 54..200 are carried
inline constexpr int kGridRows = 16;

class RoomEditorModel : public QObject {
    Q_OBJECT
public:
    explicit RoomEditorModel(Prompts &prompts, QObject *parent = nullptr);

    connection::RoomRec &room() { return m_room; }
    const connection::RoomRec &room() const { return m_room; }

    // Edits and number labels by object name; an edit never written reads empty.
    QString text(QByteArrayView control) const;
    // What typing does: the text, then the control's range guard.
    void setText(QByteArrayView control, const QString &text);
    bool checked(QByteArrayView box) const;
    void setChecked(QByteArrayView box, bool on);
    // The kind list's selection: an index into spotKinds(), -1 for none.
    int kindIndex() const { return m_kindIndex; }
    void setKindIndex(int index);
    // RoomKindComboBox: 0..2, -1 for none.
    int roomKindIndex() const { return m_roomKindIndex; }
    void setRoomKindIndex(int index);
    QString gridRow(int row) const;
    void setGridRow(int row, const QString &id);

    static const char *numberLabel(EditorList list);
    int shown(EditorList list) const; // the number its label shows
    int shownSpot() const { return shown(EditorList::Spot); }

    // RoomRecToRoomEditor: every list at element 1, the room number caption `roomNumber`.
    void showRecord(int roomNumber);
    // RoomEditorToRoomRec: false after the conversion message; what was stored stays stored.
    bool fold();
    // An arrow button: stores the shown element and shows its neighbour (delta -1 or +1).
    // False when a conversion stopped it.
    bool step(EditorList list, int delta);

    // The shown spot and its shown state again, after a change of the record.
    void showSpotAndState();

    // The server's answer to "[ROOM EDIT ]".
    void fillRoomEditFields(const QByteArray &userPassword, const QByteArray &ownerPassword,
                            const QByteArray &owner, const QByteArray &roomName);

signals:
    void controlsChanged();

private:
    bool storeField(const char *control, int index, int state = 0);
    bool storeFields(std::initializer_list<const char *> controls, int index, int state = 0);
    void showField(const char *control, int index, int state = 0);
    void zeroIfEmpty(std::initializer_list<const char *> controls);
    bool storeKind(int spot);
    void showKind(int spot);
    bool storeSpot(int spot);
    bool storeState(int spot, int state, bool zeroImageZ);
    bool storeLabel(int label);
    bool storeWeb(int web);
    void storeGrid(int slot);
    void showSpot(int spot);
    void showState(int spot, int state);
    void showLabel(int label);
    void showWeb(int web);
    void showGrid(int slot);
    void setNumber(EditorList list, int n);
    void guardRange(QByteArrayView control);

    Prompts &m_prompts;
    connection::RoomRec m_room;
    QHash<QByteArray, QString> m_texts;
    QHash<QByteArray, bool> m_checks;
    int m_kindIndex = -1;
    int m_roomKindIndex = 0;
    std::array<QString, kGridRows> m_grid;
};

} // namespace qo::tools
