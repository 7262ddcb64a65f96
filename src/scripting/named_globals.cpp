// SPDX-License-Identifier: GPL-3.0-or-later
// The seven tables of named script globals and their set rule.
#include "scripting/named_globals.h"

namespace qo::scripting {

GlobalValue NamedGlobals::freeValue(GlobalType type)
{
    // Each literal is cast to the exact alternative of its table, since a plain 0 would not say
    // whether int32 or uint16 is meant.
    switch (type) {
    case GlobalType::String: return QByteArray();
    case GlobalType::Integer:
    case GlobalType::LongInt: return std::int32_t(0);
    case GlobalType::Word: return std::uint16_t(0);
    case GlobalType::Boolean: return false;
    case GlobalType::Char: return char(0);
    case GlobalType::Real: return 0.0;
    }
    // Reached only for a value outside the enumeration.
    return QByteArray();
}

std::array<NamedGlobals::Table, kGlobalTypeCount> NamedGlobals::makeTables()
{
    std::array<Table, kGlobalTypeCount> tables;
    // A default GlobalValue holds an empty QByteArray, the wrong alternative for all tables but
    // String, so every slot is filled explicitly.
    for (int t = 0; t < kGlobalTypeCount; ++t)
        for (Slot &s : tables[std::size_t(t)])
            s.value = freeValue(GlobalType(t));
    return tables;
}

QByteArrayView NamedGlobals::stored(QByteArrayView name)
{
    // Returns a view into the caller's bytes, valid only as long as they are; a 40-byte name is
    // cut to its first 32.
    return name.first(std::min<qsizetype>(name.size(), kGlobalNameLength));
}

bool NamedGlobals::sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // "Score" equals "SCORE"; bytes outside a..z must match exactly.
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

qint64 NamedGlobals::bytesOf(const GlobalValue &v)
{
    const QByteArray *s = std::get_if<QByteArray>(&v);
    // Types other than String count as 0, so the bookkeeping can run for every table.
    return s ? s->size() : 0;
}

void NamedGlobals::setStringBound(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    // Lowering the bound removes no stored value.
    m_stringBound = bytes;
}

qint64 NamedGlobals::stringBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_stringBytes;
}

bool NamedGlobals::set(GlobalType type, QByteArrayView name, GlobalValue value)
{
    const QByteArrayView key = stored(name);
    std::lock_guard lock(m_mutex);
    Table &table = m_tables[std::size_t(type)];
    int found = -1, highest = -1;
    // The scan runs to the end, because the highest used slot is needed as well as a match.
    for (int i = 0; i < kGlobalSlots; ++i) {
        const QByteArray &n = table[std::size_t(i)].name;
        if (sameName(n, key))
            found = i;
        if (!n.isEmpty())
            highest = i;
    }
    // An empty name matches every free slot; it is placed like a new name.
    if (key.isEmpty())
        found = -1;
    // With indexes 0, 1 and 4 in use, a new name goes to 5; with 127 in use it is dropped.
    if (found < 0) {
        if (highest + 1 >= kGlobalSlots)
            return true; // dropped without a message, as the set rule has it
        found = highest + 1;
    }
    Slot &slot = table[std::size_t(found)];
    // Replacing 10 bytes by 30 in a total of 100 gives 120.
    const qint64 after = m_stringBytes - bytesOf(slot.value) + bytesOf(value);
    // The second test lets a value shrink even while the total is over a lowered bound: with bound
    // 50, going from 100 to 80 passes.
    if (after > m_stringBound && after > m_stringBytes)
        return false;
    m_stringBytes = after;
    slot = Slot{key.toByteArray(), std::move(value)};
    return true;
}

GlobalValue NamedGlobals::get(GlobalType type, QByteArrayView name) const
{
    std::lock_guard lock(m_mutex);
    const Table &table = m_tables[std::size_t(type)];
    for (int i = kGlobalSlots - 1; i >= 0; --i) {
        const Slot &s = table[std::size_t(i)];
        // Free slots are skipped, so an empty name yields the free value.
        if (!s.name.isEmpty() && sameName(s.name, stored(name)))
            return s.value;
    }
    return freeValue(type);
}

// The caller must hold m_mutex, which is not recursive.
void NamedGlobals::clearLocked(Table &table, GlobalType type, QByteArrayView name)
{
    for (Slot &s : table)
        if (!s.name.isEmpty() && sameName(s.name, stored(name))) {
            // Must come before the slot is overwritten, while the old size is known.
            m_stringBytes -= bytesOf(s.value);
            s = Slot{QByteArray(), freeValue(type)};
        }
}

void NamedGlobals::clear(GlobalType type, QByteArrayView name)
{
    std::lock_guard lock(m_mutex);
    clearLocked(m_tables[std::size_t(type)], type, name);
}

void NamedGlobals::release(QByteArrayView name)
{
    std::lock_guard lock(m_mutex);
    // One lock spans all tables, so no thread sees a name half released.
    for (int t = 0; t < kGlobalTypeCount; ++t)
        clearLocked(m_tables[std::size_t(t)], GlobalType(t), name);
}

void NamedGlobals::clearAll()
{
    std::lock_guard lock(m_mutex);
    m_tables = makeTables();
    // The byte count restarts with the emptied tables; the bound stays.
    m_stringBytes = 0;
}

} // namespace qo::scripting
