// SPDX-License-Identifier: GPL-3.0-or-later
// The string cipher of the sign-on and staff lines: a passphrase-keyed 64-bit block cipher in ECB
// mode with a length-count padding, carried as Base64 text.
//
// It has the published Blowfish key schedule and initial tables, but its block function feeds F
// from a copy of the block taken on entry, so F cancels out and each half is XORed with a fixed
// word per key. A standard Blowfish does not interoperate, and the cipher hides nothing from
// anyone who holds the client; it is kept because the server speaks it. Never log a plaintext,
// a challenge or a ciphertext.
#pragma once

#include "connection/cipher_defaults.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace qo::connection {

// The three key-derivation tables; settings, with the defaults of cipher_defaults.h.
struct CipherTables {
    std::array<std::uint8_t, 256> initialDigest = kDefaultInitialDigest;
    std::array<std::uint8_t, 8> padding = kDefaultDigestPadding;
    std::array<std::uint32_t, 4> expansionWords = kDefaultExpansionWords;
};

// The error texts that reach the caller of decryptString.
inline constexpr char kInvalidBase64Error[] = "Invalid Base64 Character";
inline constexpr char kInvalidFormatError[] = "Invalid file format";

class StringCipher {
public:
    using Key = std::array<std::uint8_t, 16>;

    explicit StringCipher(const CipherTables &tables = {});

    // Key := the first 16 bytes of the passphrase digest; an empty passphrase is allowed.
    void generateKey(QByteArrayView passphrase);
    const Key &key() const { return m_key; }

    // Base64 of the ECB encryption of text with its padding block: 8 x (n div 8 + 1) bytes.
    QByteArray encryptString(QByteArrayView text) const;

    // The plaintext, or nullopt with *error set to kInvalidBase64Error (a character outside the
    // Base64 alphabet, or "=" anywhere but at the end of the last group) or to kInvalidFormatError
    // (length not a multiple of four, fewer than 8 bytes, a final count byte above 7).
    std::optional<QByteArray> decryptString(QByteArrayView text, QString *error = nullptr) const;

    // The raw ECB layer under the Base64 text, for tests and the fuzz test.
    QByteArray encryptBytes(QByteArrayView plain) const;
    std::optional<QByteArray> decryptBytes(QByteArrayView cipher, QString *error = nullptr) const;

    // The 256-byte passphrase digest whose first 16 bytes are the key.
    static std::array<std::uint8_t, 256> passphraseDigest(QByteArrayView passphrase,
                                                          const CipherTables &tables);

private:
    CipherTables m_tables;
    Key m_key{};
};

// Strict Base64 as the cipher text uses it: the standard alphabet, "=" padding only in the last
// group, a length that is a multiple of four. nullopt with *error set as for decryptString.
std::optional<QByteArray> decodeCipherBase64(QByteArrayView text, QString *error = nullptr);

} // namespace qo::connection
