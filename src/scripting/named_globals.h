// SPDX-License-Identifier: GPL-3.0-or-later
// The named script globals: seven typed tables of 128 slots, each slot a name (string[32], empty
// when free) and a value. They outlive room changes and sign-offs; scripts on any thread and the
// dispatcher on the main thread use them under one lock.
//
// Set rule: a name that is not yet in the table takes the slot after the highest used one, so free
// slots below it are never reused; with slot 128 in use a new name is dropped without a message.
//
// String values outlive the runs that set them, so together they stay within a bound (bytes of
// the values); a set that would pass it is refused.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <mutex>
#include <variant>

namespace qo::scripting {

enum class GlobalType { String, Integer, LongInt, Word, Boolean, Char, Real };
inline constexpr int kGlobalTypeCount = 7;
inline constexpr int kGlobalSlots = 128;
inline constexpr int kGlobalNameLength = 32;

// One value; the alternative follows the table's type (Integer, LongInt: int32; Word: uint16;
// Boolean: bool; Char: one byte; Real: double).
using GlobalValue = std::variant<QByteArray, std::int32_t, std::uint16_t, bool, char, double>;

inline constexpr qint64 kDefaultStringBound = qint64(16) << 20;

class NamedGlobals {
public:
    // False (and nothing changed) when a String value would take the String table past the bound.
    bool set(GlobalType type, QByteArrayView name, GlobalValue value);
    void setStringBound(qint64 bytes);
    qint64 stringBytes() const;
    // The value of the last slot named `name`, else the type's free-slot value.
    GlobalValue get(GlobalType type, QByteArrayView name) const;
    void clear(GlobalType type, QByteArrayView name);
    void release(QByteArrayView name); // every table
    void clearAll();

    static GlobalValue freeValue(GlobalType type);

private:
    struct Slot {
        QByteArray name;
        GlobalValue value;
    };
    using Table = std::array<Slot, kGlobalSlots>;
    static bool sameName(QByteArrayView a, QByteArrayView b); // A..Z folded, nothing else
    // Names compare as stored, on their first 32 characters: a longer name finds its own slot
    // again instead of taking a new one at every set.
    static QByteArrayView stored(QByteArrayView name);
    void clearLocked(Table &table, GlobalType type, QByteArrayView name);

    static qint64 bytesOf(const GlobalValue &v);

    mutable std::mutex m_mutex;
    qint64 m_stringBound = kDefaultStringBound;
    qint64 m_stringBytes = 0; // of every String slot's value
    std::array<Table, kGlobalTypeCount> m_tables = makeTables();
    static std::array<Table, kGlobalTypeCount> makeTables();
};

} // namespace qo::scripting
