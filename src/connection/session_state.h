// SPDX-License-Identifier: GPL-3.0-or-later
// The connection cycle's shared state: what the connect window, links, the dispatcher, the
// connection and the main tick read and set. The main thread owns it; the few flags the reader
// thread reads are atomics. Texts the protocol compares as "True"/"False" are plain booleans here.
#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>

namespace qo::connection {

struct SessionState {
    // Read by the reader thread at every pass.
    std::atomic<bool> sessionUp{false};          // the reader may read (ReaderEnabled)
    std::atomic<bool> disconnectExpected{false}; // a loss now starts no reconnect countdown
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> connected{false};          // set at the end of the sign-on

    // Main thread only.
    bool connectRequested = false;
    bool reconnectPending = false;
    bool postConnectPending = false; // FrameReady
    bool signOnPending = false;      // from the greeting until the tick ran the sign-on event
    bool roomScriptReady = false;
    int reconnectCountdown = -1;     // ticks
    int reconnectAttempts = 0;
    int pingCountdown = 40;          // ticks
    bool linkClosing = false;        // a disconnect is settling: no pings until it ends
    std::uint32_t connectGeneration = 0; // +1 per connect; continuations check it
    QByteArray lastRoomName;         // the room left last (LastRoomName)
    // +1 per request that sets the connection data below (the connect window, a server change);
    // a request still waiting for the saved password checks it when the answer comes.
    std::uint32_t connectRequestGeneration = 0;

    // Connection data of the next connect, set by the connect window and links.
    QByteArray serverAddress;
    QByteArray serverPortText;
    QByteArray mediaPortText;
    QByteArray connectPassword;      // never logged
    QByteArray lastServerName;
    // The name every sign-on sends, reconnects included: the connect window's, a favourite's or the
    // first start's. Never a name a server gave (that is myName), so a greeting that renames me
    // does not change who signs on next, here or on another server.
    QByteArray signOnName;

    // Learnt from the server.
    QByteArray myName;               // the name the server knows me by (greeting, renames)
    QByteArray serverName;
    QByteArray secLevel;
    QByteArray serverVersion;
    QByteArray mediaBaseUrl;
    QByteArray authChallenge;        // the last staff challenge; never logged
    int mediaPort = 8080;
    int usersOnServer = 0;
    std::uint32_t lagPrevious = 0;
    std::uint32_t lagShown = 0;
};

} // namespace qo::connection
