// SPDX-License-Identifier: GPL-3.0-or-later
// The staff sign-on answer.
#include "tools/staff_sign_on.h"

namespace qo::tools {

QByteArray staffAnswerPlain(const QByteArray &challenge, int badge, const QByteArray &name, const QByteArray &password)
{
    // Only name and password have a separator: challenge "AB", badge 3, name "staff" and password
    // "pw" give "AB3staff,pw".
    return challenge + QByteArray::number(badge) + name + "," + password;
}

QByteArray staffText(const QByteArray &challenge, int badge, const QByteArray &name, const QByteArray &password,
                     const connection::StringCipher &answerCipher)
{
    return answerCipher.encryptString(staffAnswerPlain(challenge, badge, name, password));
}

StaffSignOnResult staffSignOn(const QByteArray &challenge, int badge, const QByteArray &name,
                              const QByteArray &password, const connection::StringCipher &answerCipher,
                              LineSender &sender, bool connected, ChatLog *chat)
{
    // Tested before the connection, so an empty field gives Incomplete even when offline, and
    // nothing is written to the chat log.
    if (name.isEmpty() || password.isEmpty())
        return StaffSignOnResult::Incomplete;
    if (!connected) {
        if (chat)
            chat->addChatLine(kStaffOfflineLine);
        return StaffSignOnResult::Offline;
    }
    QString error;
    // The reason for a failure goes only to the chat log; without a `chat` the caller still learns
    // of it from the result.
    if (!sender.sendLine("[EMPOWERUP ]", staffText(challenge, badge, name, password, answerCipher), &error)) {
        if (chat)
            chat->addChatLine("Error requesting staff sign-on: " + error.toLocal8Bit());
        return StaffSignOnResult::SendFailed;
    }
    return StaffSignOnResult::Sent;
}

bool RepowerSender::sendLine(QByteArrayView tag, QByteArrayView payload, QString *error)
{
    // The empty payload is the sign to fill in the text. A "[REPOWERUP ]" line that already
    // carries its text, as pressBadge sends it, passes through unchanged.
    if (tag == "[REPOWERUP ]" && payload.isEmpty())
        return m_target.sendLine(tag, m_staffText.staffText(), error);
    return m_target.sendLine(tag, payload, error);
}

} // namespace qo::tools
