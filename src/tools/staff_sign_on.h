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

// The staff text of "[EMPOWERUP ]" and "[REPOWERUP ]": the plain answer through `answerCipher`
// (Babylon4).
QByteArray staffText(const QByteArray &challenge, int badge, const QByteArray &name, const QByteArray &password,
                     const connection::StringCipher &answerCipher);

// `answerCipher` is Babylon4. The dialog closes unless the result is Incomplete.
StaffSignOnResult staffSignOn(const QByteArray &challenge, int badge, const QByteArray &name,
                              const QByteArray &password, const connection::StringCipher &answerCipher,
                              LineSender &sender, bool connected, ChatLog *chat);

inline constexpr char kStaffOfflineLine[] = "Not connected: the staff sign-on was not sent.";

// Where the staff text of now comes from: the challenge, my badge and the staff dialog's name and
// password, enciphered, read from memory each time and kept nowhere else.
class StaffTextSource {
public:
    virtual ~StaffTextSource() = default;
    virtual QByteArray staffText() const = 0;
};

// The user table's sender. The table sends the re-sign-on line "[REPOWERUP ]" without a payload
// at the two points of an arrival (after my own AV is announced, before a newcomer is greeted);
// this sender puts the current staff text into it. Every other line passes unchanged.
class RepowerSender : public LineSender {
public:
    RepowerSender(LineSender &target, const StaffTextSource &staffText) : m_target(target), m_staffText(staffText) {}

    bool sendLine(QByteArrayView tag, QByteArrayView payload, QString *error = nullptr) override;
    bool mustWaitForRoom(qsizetype bytes) override { return m_target.mustWaitForRoom(bytes); }

private:
    LineSender &m_target;
    const StaffTextSource &m_staffText;
};

} // namespace qo::tools
