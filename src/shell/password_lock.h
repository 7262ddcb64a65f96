// SPDX-License-Identifier: GPL-3.0-or-later
// The parental lock's stored form: a marked, salted PBKDF2-SHA256 hash, never the password.
//
// Form: "PBKDF2-SHA256$" + iterations + "$" + 32 hex digits of salt + "$" + 64 hex digits of key.
// The marker tells it from the older scrambled form, which maps digits and letters to digits and
// letters and so never contains "$" where the marker has it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qo::shell {

inline constexpr char kPasswordHashMarker[] = "PBKDF2-SHA256$";
inline constexpr int kPasswordHashIterations = 100000;

bool isPasswordHash(QByteArrayView stored);
// A fresh random salt each time.
QByteArray hashPassword(QByteArrayView password, int iterations = kPasswordHashIterations);
// False for an empty or malformed stored form.
bool verifyPassword(QByteArrayView password, QByteArrayView stored);

} // namespace qo::shell
