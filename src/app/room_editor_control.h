// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor in the running client: its model and window, the log window's room-editor icon,
// the server's "[ROOM EDIT ]" answer, and the editor as the frame and spot dragging see it.
#pragma once

#include "connection/room_def_tags.h"
#include "room/mouse_input.h"
#include "tools/room_av_restore.h"
#include "tools/room_editor_actions.h"
#include "tools/room_editor_host.h"
#include "tools/room_package.h"
#include "tools/room_upload.h"
#include "tools/ui/room_editor_form.h"

#include <QPointer>
#include <memory>

namespace qo::app {

struct ClientParts;

class RoomEditorControl final : public room::SpotEditor, public tools::RoomEditorHost, public tools::AvRestoreTarget {
public:
    explicit RoomEditorControl(ClientParts &parts);
    ~RoomEditorControl() override;

    // The window of the creation table, made once; its model lives here.
    tools::ui::RoomEditorForm *makeWindow();
    tools::ui::RoomEditorForm *window() const { return m_window; }
    tools::RoomEditorModel *model() const { return m_model.get(); }

    // AuthorIconClick: EditorRoom := CurrentRoom shown for my room, the window shown,
    // RoomEditorActive set, "[ROOM EDIT ]" sent.
    void open();
    // "[ROOM EDIT ]" answered: the name, owner and both passwords.
    void fill(const connection::RoomEditFields &fields);
    bool active() const { return m_active; } // RoomEditorActive
    tools::RoomUpload *upload() const { return m_upload.get(); }

    // room::SpotEditor
    bool isVisible() const override;
    int editedSpot() const override;
    bool roomEditMode() const override;
    void showSpotRect(int x, int y, int w, int h) override;
    void showSpotClampedToZero(bool x, bool y) override;

    // tools::RoomEditorHost
    void testRoom(const connection::RoomRec &room) override;
    void saveRoom() override;
    void newRoom() override;
    void editorClosed() override;
    void enterChatLine(const QByteArray &line) override;
    std::optional<QByteArray> chatLineKeyUp(bool up, bool shift, bool ctrl, bool alt) override;
    void openTutorial() override;
    Prompts &prompts() override;
    void restoreAvs(const connection::RoomRec &room) override;
    void packageRoom() override;

    // tools::AvRestoreTarget
    bool stillThere() const override;
    void wearProp(int position, const avatars::PropRec &prop) override;
    void setFrameCount(int count) override;
    void announceAv() override;
    void requestMediaUpload(const QString &path) override;
    QByteArrayList wornPropIds() const override;

private:
    tools::RoomUpload *ensureUpload();

    ClientParts &m_parts;
    std::unique_ptr<tools::RoomEditorModel> m_model;
    std::unique_ptr<tools::RoomEditorActions> m_actions;
    std::unique_ptr<tools::RoomUpload> m_upload;
    std::unique_ptr<tools::RoomAvRestore> m_restore;
    std::unique_ptr<tools::RoomPackage> m_package;
    std::uint32_t m_restoreRoom = 0; // the room load the restore started in
    QPointer<tools::ui::RoomEditorForm> m_window;
    bool m_active = false;
};

} // namespace qo::app
