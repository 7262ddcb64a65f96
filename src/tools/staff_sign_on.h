// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on answer: "[EMPOWERUP ]" + the answer cipher's text of challenge + badge digit +
// name + "," + password. The staff name and password stay in memory only; they are never logged
// or written to a file.
#pragma once

#include "common/chat_log.h"
#include "common/line_sender.h"
#include "connection/string_cipher.h"

#include <QByteArray>

namespace qo::tools {

enum class StaffSignOnResult {
    Incomplete, // a field is empty: nothing happens, the dialog stays open
    Sent,
    Offline,    // nothing was sent; the dialog closes and the log says so
    SendFailed,
};

QByteArray staffAnswerPlain(const QByteArray &challenge, int badge, const QByteArray &name, const QByteArray &password);

// `answerCipher` is Babylon4. The dialog closes unless the result is Incomplete.
StaffSignOnResult staffSignOn(const QByteArray &challenge, int badge, const QByteArray &name,
                              const QByteArray &password, const connection::StringCipher &answerCipher,
                              LineSender &sender, bool connected, ChatLog *chat);

inline constexpr char kStaffOfflineLine[] = "Not connected: the staff sign-on was not sent.";

} // namespace qo::tools
