// SPDX-License-Identifier: GPL-3.0-or-later
// PBKDF2-SHA256 hashing and checking of the parental password.
#include "shell/password_lock.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace qo::shell {

namespace {

// Turns a password into text that can be stored, and later checks an attempt against that text.
// hashPassword joins marker, iteration count, salt and key; verifyPassword takes them apart and
// runs derive again with the stored salt and count, so both must agree on the layout. A change to
// either size here makes verifyPassword refuse the hashes stored before it.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kMaxIterations = 10000000;

QByteArray derive(QByteArrayView password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toByteArray(), salt,
                                              iterations, kKeyBytes);
}

// Constant-time comparison of equal-length keys.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // The loop has no early exit: differences gather in diff, so the time taken does not tell
    // where the first one lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool isPasswordHash(QByteArrayView stored)
{
    return stored.startsWith(kPasswordHashMarker);
}

QByteArray hashPassword(QByteArrayView password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QByteArray(kPasswordHashMarker) + QByteArray::number(iterations) + '$' + salt.toHex() + '$' +
           derive(password, salt, iterations).toHex();
}

bool verifyPassword(QByteArrayView password, QByteArrayView stored)
{
    if (!isPasswordHash(stored))
        return false;
    const QList<QByteArray> parts = stored.sliced(qstrlen(kPasswordHashMarker)).toByteArray().split('$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    // Checked before derive runs, so a damaged count such as 10000001 is refused at once instead
    // of costing that many rounds.
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[1]);
    const QByteArray key = QByteArray::fromHex(parts[2]);
    if (salt.size() != kSaltBytes || key.size() != kKeyBytes)
        return false;
    return sameBytes(derive(password, salt, iterations), key);
}

} // namespace qo::shell
