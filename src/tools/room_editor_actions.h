// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's buttons that work on its record and controls alone: export and import of
// .qor files, the clear actions, spot cloning, the label clipboard and the room AV grid.
#pragma once

#include "tools/room_editor_model.h"

#include <QByteArrayList>
#include <QStringList>

namespace qo::tools {

class RoomEditorActions {
public:
    RoomEditorActions(RoomEditorModel &model, Prompts &prompts, QString folder);

    // SRExportSpeedButtonClick / SRImportSpeedButtonClick. Export writes the folded record
    // through a temporary name, 0600; import reads the first record of a file into a scratch
    // record, so a short file changes nothing, and keeps the shown room number. A record whose two
    // passwords are empty (a package's) keeps the password edits.
    bool exportRoom();
    bool importRoom();

    // SpeedButton2Click, SRSpotClearClick, SpeedButton10Click: after their questions.
    void clearEditor();
    void clearSpot();
    void clearState();
    // SpeedButton6Click: CloneSource onto CloneTarget, targets shifted by CloneShift when `shift`.
    void cloneSpot(bool shift);
    // SpeedButton7Click / SpeedButton9Click.
    void copyLabel();
    void pasteLabel();

    // The grid RMRoomProps: Delete, Ctrl+C, Ctrl+V on `row`.
    void deleteRow(int row);
    void copyRow(int row);
    void pasteRow(int row);
    // Add AV: the IDs of the props I wear, in order; the other rows emptied.
    void wearingIntoGrid(const QByteArrayList &ids);
    // Clear AVs (grid and all 32 slots), Clear This AV (the grid), Remove AV (later slots move down).
    void clearAvs();
    void clearThisAv();
    void removeAv();

    // The media pickers: the file dialog of `picker`, the bare name into `edit` (none for the plain
    // upload), the question when `ask`. The path to request from the server, or nothing.
    enum class Picker { Picture, Media, Movie, Script, Any };
    std::optional<QString> pickUpload(Picker picker, const char *edit, bool ask);

private:
    RoomEditorModel &m_model;
    Prompts &m_prompts;
    QString m_folder; // where the dialogs open
    QStringList m_labelClipboard;
    QString m_propIdClipboard;
};

} // namespace qo::tools
