// SPDX-License-Identifier: GPL-3.0-or-later
// The props window and the named AV macros window in the running client: the set views and the
// preview AV (made with the windows), the room's prop wearing over my own AV (made once it
// exists), and the hand-offs to the AV editor, the importer and the named AV list.
#pragma once

#include "avatars/preview_av.h"
#include "avatars/prop_set_commands.h"
#include "avatars/prop_matrix.h"
#include "avatars/props_actions.h"

#include <memory>

namespace qo::room {
class PropWearing;
}

namespace qo::app {

struct ClientParts;

class PropsWindowControl final : public avatars::PropsActions,
                                 public avatars::NamedAvWearer,
                                 public avatars::AvMacroThumbs {
public:
    explicit PropsWindowControl(ClientParts &parts);
    ~PropsWindowControl() override;

    avatars::PropMatrix &sets() { return m_sets; }
    avatars::PreviewAv &preview() { return m_preview; }
    // Once my own AV exists.
    void attachWearing();
    room::PropWearing *wearing() { return m_wearing.get(); }

    // PutPropClick for every caller (the log window's "Save AV", the main window's save, an
    // accepted AV): true when a prop was stored.
    bool putPropClick();
    // GetNaked2Click for every caller.
    void getNaked2Click();

    void wearSelected() override;
    void addSelected() override;
    void stripPressed(int k, bool leftButton) override;
    void getNaked() override { getNaked2Click(); }
    void putProp() override { putPropClick(); }
    void putProp2() override;
    void swapLeft() override;
    void swapRight() override;
    void copyTo2nd() override;
    void deleteProp() override;
    void insertProps() override;
    void stripIconReleased(int x) override;
    void sendIntoProps() override;
    void showSecondSet() override;
    void showNamedAvs() override;
    void makeAv() override;
    void editProp() override;
    void saveProp() override;
    void openSet(const QString &row) override;
    void newSet() override;
    void saveSetAs() override;

    void wearNamedAv(const QString &name) override;
    void showAvMacroThumb(int n, const avatars::PropRec &prop) override;

private:
    ClientParts &m_parts;
    avatars::PropMatrix m_sets;
    avatars::PreviewAv m_preview;
    avatars::PropSetCommands m_setCommands;
    std::unique_ptr<room::PropWearing> m_wearing;
};

} // namespace qo::app
