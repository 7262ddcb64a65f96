// SPDX-License-Identifier: GPL-3.0-or-later
// What room loading, the download completion and spot states change or read outside the room
// model: the main window's caption and button, the log window's sounds panel, the room AV strip's
// choice, the profile window's prop picture, the room editor, and the script host's room code. The
// composition root implements it over the windows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qo::room {

class RoomWindows {
public:
    virtual ~RoomWindows() = default;
    // CaptionPrefix: the main window's design caption up to and including its first "- ".
    virtual QByteArray captionPrefix() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    // ViewAVsButton, shown and enabled in a prop room only.
    virtual void showViewAvsButton(bool shown) = 0;
    // The log window's sounds panel height in pixels: 92, or 128 in a room with a movie.
    virtual void setSoundsPanelHeight(int pixels) = 0;
    // The room AV strip's selected AV back to 0: a new room starts from its first AV.
    virtual void resetSelectedRoomAv() = 0;
    // A room was built: the script host drops the old room's compiled code.
    virtual void roomBuilt() = 0;
    // ProfilePropID: the prop the profile window shows; empty when none.
    virtual QByteArray profilePropId() const = 0;
    // The profile window's prop picture, 224 x 224.
    virtual void showPropPreview(const QImage &picture) = 0;
    // The room editor is on screen: spot links are not followed while it is.
    virtual bool roomEditorShowing() const = 0;
};

} // namespace qo::room
