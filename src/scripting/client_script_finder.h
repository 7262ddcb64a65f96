// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed client scripts: one routine finds Scripts/<name> without regard to case and, when it
// is there, clears the editor list and Memo1, loads it and starts it with RunClientScript.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qo::scripting {

class ScriptHost;

// The fixed script names, as the client runs them on its own events.
inline constexpr char kQocInitScript[] = "QOCInit.pas";
inline constexpr char kLoggedOnScript[] = "LoggedOn.pas";
inline constexpr char kArriveRoomScript[] = "ArriveRoom.pas";
inline constexpr char kUserEnteredScript[] = "UserEntered.pas";
inline constexpr char kUserLeftScript[] = "UserLeft.pas";
inline constexpr char kUserTalkScript[] = "UserTalk.pas";
inline constexpr char kWhisperedToScript[] = "WhisperedTo.pas";
inline constexpr char kUserAvChangedScript[] = "UserAVChanged.pas";
inline constexpr char kUserMovedScript[] = "UserMoved.pas";
inline constexpr char kUserBrbOnScript[] = "UserBRBOn.pas";
inline constexpr char kUserBrbOffScript[] = "UserBRBOff.pas";
inline constexpr char kNameChangedScript[] = "NameChanged.pas";
inline constexpr char kMyTalkScript[] = "MyTalk.pas";
inline constexpr char kJoyStickScript[] = "JoyStick.pas";

// The text of `scriptsDir`/<name> found without regard to case; nothing when it is missing,
// unreadable or the name is refused by the file-name validator.
std::optional<QByteArray> loadClientScript(const QString &scriptsDir, const QByteArray &name);

// Runs the fixed script `name` with `arg` and `who` when it exists; false when it does not.
bool runFixedScript(ScriptHost &host, const QString &scriptsDir, const QByteArray &name, const QByteArray &arg,
                    const QByteArray &who);

} // namespace qo::scripting
