// SPDX-License-Identifier: GPL-3.0-or-later
// The client's shared state outside the windows, with the initial values the main window's
// creation gives it. Flags other Parts compare as texts stay texts ("True" / "False").
#pragma once

#include "avatars/av_macro.h"
#include "shell/favourites_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

namespace qo::shell {

struct ShellState {
    double clientVersionNumber = 1.0;
    int vistaDelta = 22;
    QString appDir; // with a trailing "/"
    QByteArray closingFlag = "False";
    int mediaPort = 8080;
    std::array<QByteArray, 56> cards; // string[3] each, "0" at creation
    QByteArray redrawFlag = "True";
    QByteArray signOnPending = "True";
    QByteArray disconnectExpected = "False";
    QByteArray reconnectPending = "False";
    QByteArray connectRequested = "False";
    int byeCloseCountdown = -1;
    int byeDisconnectCountdown = -1;
    int parentalExitCountdown = -1;
    int reconnectCountdown = -1;
    QByteArray videoStartCountdown = "-1";
    QByteArray videoStopCountdown = "-1";
    QByteArray secLevel = "0";
    std::array<int, 8> taskButtonTasks{1, 2, 3, 4, 5, 6, 7, 8};
    int reconnectAttempts = 0;
    int myBadge = 0;
    int roomEventNumber = 0;
    int myUserIndex = 0;
    int whisperCount = 0;
    int myRoomNumber = 0;
    int historyIndex = 0;
    int historyCount = 0;
    int tourIndex = -1;
    int mouseUserIndex = -1;
    int maxUserSprites = 8;
    int maxRoomSprites = 64;
    int maxAVFrames = 16;
    int updateCheckCountdown = 25;
    int startupCounter = 50;
    int pingCountdown = 40;
    int mp3PromptCountdown = 10;
    QDateTime stopwatchStart;
    bool mainImageDirty = true;
    bool firstDirectoryLoad = true;
    QByteArray readerEnabled = "False";
    QByteArray tickStatusText = "Anim[0]";
    int propsFormShortHeight = 398;
    int propsFormTallHeight = 475;
    QByteArray authChallenge; // ten capitals
    int myPropCount = 1;
    ServerFavorite configRec; // record 0 of the favourites file
    QByteArray myName;
    QByteArray serverAddress;
    QByteArray serverPortText;
    QByteArray mediaPortText;
    QByteArray mediaBaseUrl;
    int myPosX = 380;
    int myPosY = 280;
    std::array<int, 64> spotTimers{};
    std::array<int, 64> spotDirections; // 1 forward
    int quickBlobsTop = 0;
    avatars::AvMacros avMacros = avatars::blankAvMacros();
    QString activePropSetFile = QString::fromLatin1(avatars::kDefaultPropSet);

    int kernelMajor = 0;
    int kernelMinor = 0;
    int savedScreenWidth = -1;
    int savedScreenHeight = -1;
    QByteArray captionPrefix = "Qo 1.0 - ";
    std::uint64_t startupAvailPhys = 0;
    bool messageMapOpen = false; // MessageMapHandle != 0: the hand-off socket listens

    // Show sequence and lock
    bool showSequenceDone = false;
    bool logWindowSeparate = false;
    bool mainWindowUnlocked = false;
    bool parentalLockFailed = false;

    // Close
    bool shutdownDone = false;
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> frameReady{false};
    std::atomic<bool> connected{false};
    QByteArray readerStop;
    bool ttsAliasesLoaded = false;
    QByteArray currentMidiFile;
    bool moviePlaying = false;

    ShellState()
    {
        cards.fill(QByteArrayLiteral("0"));
        spotDirections.fill(1);
    }
};

} // namespace qo::shell
