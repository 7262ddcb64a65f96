// SPDX-License-Identifier: GPL-3.0-or-later
// What the greeting, the name tags and a server change ask of other subsystems: the transfers and
// lists a new session starts over, the server's media folder, the saved configuration's user name,
// the saved sign-on of a favourite host and the tour. The client's composition root implements it.
// Main thread only.
#pragma once

#include <QByteArray>

#include <functional>

namespace qo::connection {

// What a server change signs on with; an empty name keeps the session's sign-on name.
struct SavedSignOn {
    QByteArray name;
    QByteArray password; // never logged
};

class SignOnServices {
public:
    virtual ~SignOnServices() = default;
    // The transfers under way and the lists half received dropped.
    virtual void dropPendingDownloads() = 0;
    // AppDir/Media/ and Media/<MediaFolderName(serverName)>/ made when missing; the zero-byte files
    // in the server's folder deleted (with a chat line counting them).
    virtual void prepareMediaFolder(const QByteArray &serverName) = 0;
    // The user name of the saved configuration (favourites record 0), cut to 40 characters.
    virtual void storeUserName(const QByteArray &name) = 0;
    // The name and password of `host`'s favourite, handed to `answer` at once or later on the main
    // thread. Without a favourite: no password, and a name only while no sign-on name was chosen
    // yet (the saved configuration's, which the first start's prompt fills).
    virtual void savedSignOn(const QByteArray &host, std::function<void(SavedSignOn)> answer) = 0;
    // A tour in progress ends (TourActive := False) and the log window's tour band leaves the view.
    virtual void endTour() = 0;
};

} // namespace qo::connection
