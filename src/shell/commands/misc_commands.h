// SPDX-License-Identifier: GPL-3.0-or-later
// The everyday command family: registration, web spots and speech switches, text macros, the
// machine ID and version, dimming, unit conversions, whispering off, room changes by name and
// number, the ignore / prop-gag / shun lists, paging, away and hidden states, locking, spoofed
// speech at the mouse, name changes, media stops and the tutorial pages. Headless: what it
// reaches beyond the client's context is MiscCommandHost.
//
// Rows are tested in a fixed order on the family's own copy of the line; a rewrite ("'TM",
// "'ROOM# 0", "'AVTUTORIALS") is matched by a later row, a blanked copy by none. A room change
// and SPOOF wait (200 and 250 ms) through CommandWaits: the rows after them wait too.
#pragma once

#include "common/settings_store.h"
#include "scripting/text_commands.h"
#include "shell/commands/command_context.h"

#include <QByteArray>

namespace qo::connection {
class RoomChange;
}

namespace qo::shell {

// What the everyday commands reach of the windows and the other parts.
class MiscCommandHost {
public:
    virtual ~MiscCommandHost() = default;
    // The desktop registration: the uninstall entry, the qoc: scheme, the remover copy.
    virtual void registerDesktop() = 0;
    virtual void clearDownloads() = 0;  // the pending downloads table emptied
    virtual QByteArray appDir() = 0;    // with its trailing "/"
    virtual void setTrustedServer(bool on) = 0;
    virtual void hideWebSpots() = 0;    // the web spots at the default page, moved away
    // Plays AppDir/<name>.lst; false when there is no such macro.
    virtual bool playTextMacro(const QByteArray &name) = 0;
    virtual void setChecked(Setting setting, bool on) = 0;
    virtual QByteArray hardwareId() = 0;
    virtual void dimRoom(int alpha) = 0; // the overlay black with this alpha, 0..255
    virtual void whisperingOff() = 0;    // the status caption and the whisper picture
    virtual void openOwnAvMenu(int x, int y) = 0;
    virtual void reloadDirectory() = 0;  // the connect window shown, its directory refreshed
    virtual void clearUpgradeOffer() = 0;
    virtual void downloadUpgrade() = 0;  // saves the installer; never runs it
    enum class Tutorial { General, Props, Scripts };
    virtual QByteArray siteName() = 0;
    virtual void openTutorial(Tutorial which) = 0;
    virtual void playRoomVideo() = 0;
    virtual void stopVideo() = 0;
    virtual void stopWav() = 0;
    virtual void stopMidi() = 0;
    virtual void sendRandomMp3(const QByteArray &text) = 0;
    virtual void findMp3(const QByteArray &text) = 0;
    virtual QByteArray lastLogLink() = 0;
    virtual void setLastLogLink(const QByteArray &link) = 0;
    virtual void copyText(const QByteArray &text) = 0;
    virtual int roomMouseX() = 0;
    virtual int roomMouseY() = 0;
    // The connect window's name and my configuration's (40 bytes); `save` also saves the favourite.
    virtual void setUserName(const QByteArray &name, bool save) = 0;
    virtual void clearDrawing() = 0; // the room picture and the spots' pictures reloaded
};

// SanitizeUserName: every byte below 33 or above 126, and "[", "\", "]", "|", becomes "_".
QByteArray sanitizeUserName(QByteArray name);

class MiscCommands : public scripting::CommandFamily {
public:
    MiscCommands(CommandContext &context, MiscCommandHost &host, connection::RoomChange &change,
                 scripting::CommandWaits &waits);

    void run(QByteArray &line) override;

private:
    void installRows(QByteArray &line);
    void conversionRows(const QByteArray &line);
    void roomRows(QByteArray &line);
    void listRows(const QByteArray &line);
    void stateRows(QByteArray &line);
    void nameRows(const QByteArray &line);
    // Runs `rows` now, or after the wait a row before it holds.
    void thenRun(const QByteArray &line, void (MiscCommands::*rows)(QByteArray &));
    void changeRoom(QByteArrayView tag, const QByteArray &payload);
    void chat(const QByteArray &text);
    void send(QByteArrayView tag, QByteArrayView payload = {});

    CommandContext &m_context;
    MiscCommandHost &m_host;
    connection::RoomChange &m_change;
    scripting::CommandWaits &m_waits;
};

} // namespace qo::shell
