// SPDX-License-Identifier: GPL-3.0-or-later
// What the props window's buttons ask of the client: the operations on my AV and on the records
// of the two sets (the room's prop wearing), the hand-offs to the other windows and the set list.
// The composition root implements it.
#pragma once

#include <QString>

namespace qo::avatars {

class PropsActions {
public:
    virtual ~PropsActions() = default;
    // My AV and the selected prop.
    virtual void wearSelected() = 0;                   // WearProp, a double click in the matrix
    virtual void addSelected() = 0;                    // AddProp, the right button in the matrix
    virtual void stripPressed(int k, bool leftButton) = 0; // image k (1..12) of the second set
    virtual void getNaked() = 0;                       // GetNaked2
    virtual void putProp() = 0;                        // PutProp: my AV into the active set
    virtual void putProp2() = 0;                       // PutProp2: my AV into the second set
    // The records of the sets.
    virtual void swapLeft() = 0;
    virtual void swapRight() = 0;
    virtual void copyTo2nd() = 0;
    virtual void deleteProp() = 0;
    virtual void insertProps() = 0;
    virtual void stripIconReleased(int x) = 0; // the icon bar over the strip, X in bar pixels
    virtual void sendIntoProps() = 0;          // "To Props": the preview AV as a new prop
    virtual void showSecondSet() = 0;          // Show2ndPropSet: the strip shown or hidden
    // Hand-offs.
    virtual void showNamedAvs() = 0; // NamedAVMacros
    virtual void makeAv() = 0;       // MakeAV: the importer
    virtual void editProp() = 0;     // EditProp: the selected prop into the AV editor
    virtual void saveProp() = 0;     // SaveProp: the selected prop as a single prop file
    // The set list.
    virtual void openSet(const QString &row) = 0; // a double click on a row
    virtual void newSet() = 0;
    virtual void saveSetAs() = 0;
};

// The named AV macros window's double click: wear avdefs/<name>.avd.
class NamedAvWearer {
public:
    virtual ~NamedAvWearer() = default;
    virtual void wearNamedAv(const QString &name) = 0;
};

} // namespace qo::avatars
