// SPDX-License-Identifier: GPL-3.0-or-later
// The tag table's rows by tag (see tag_row_index.h).
#include "connection/tag_row_index.h"

#include <bit>
#include <cstring>

namespace qo::connection {

// Turns the constant row table into a hash lookup from a line's tag to its row numbers. The
// constructor sizes the slot array, then files the rows in order; both it and rowsFor go through
// slotOf, so filing and lookup probe alike. Nothing changes after construction, so the references
// handed out stay valid as long as the index does.
const TagRowIndex &TagRowIndex::table()
{
    static const TagRowIndex index;
    return index;
}

namespace {

std::uint64_t hashTag(std::string_view tag)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL * (tag.size() + 1);
    std::size_t i = 0;
    for (; i + 8 <= tag.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, tag.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    }
    for (; i < tag.size(); ++i)
        h = (h ^ static_cast<unsigned char>(tag[i])) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 31);
}

// An empty tag marks a free slot: every row found by its tag has one.
constexpr bool everyTaggedRowHasATag()
{
    for (const TagRow &row : kTagRows) {
        if ((row.match == Match::Exact || row.match == Match::WithPayload) && row.tag.empty())
            return false;
    }
    return true;
}
static_assert(everyTaggedRowHasATag());

} // namespace

std::size_t TagRowIndex::slotOf(std::string_view tag) const
{
    // The top bits of a Fibonacci product pick the first slot; the next ones follow.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = static_cast<std::size_t>((hashTag(tag) * 0x9E3779B97F4A7C15ULL) >> m_shift);
    // Ends because at least half the slots stay free; the result is the tag's slot or the free one
    // where it would be filed.
    while (!m_slots[at].tag.empty() && m_slots[at].tag != tag)
        at = (at + 1) & mask;
    return at;
}

TagRowIndex::TagRowIndex()
{
    static_assert(kTagRowCount <= 0xFFFF, "row numbers are 16 bits");
    std::size_t size = 16;
    // 219 rows ask for at least 438 slots, so size becomes 512 and m_shift 55, which leaves nine
    // bits, 0 to 511.
    while (size < 2 * kTagRows.size())
        size *= 2;
    m_slots.resize(size);
    m_shift = 64 - std::countr_zero(size);
    for (std::size_t i = 0; i < kTagRows.size(); ++i) {
        const TagRow &row = kTagRows[i];
        if (row.match != Match::Exact && row.match != Match::WithPayload) {
            m_untagged.push_back(static_cast<std::uint16_t>(i));
            continue;
        }
        Slot &slot = m_slots[slotOf(row.tag)];
        if (slot.tag.empty()) {
            slot.tag = row.tag;
            // A list number rather than a pointer, since emplace_back may move the lists.
            // [ROOMSPEACH] gets one list, holding rows 1 and 47.
            slot.list = static_cast<std::uint32_t>(m_lists.size());
            m_lists.emplace_back();
        }
        m_lists[slot.list].push_back(static_cast<std::uint16_t>(i));
    }
}

const std::vector<std::uint16_t> &TagRowIndex::rowsFor(QByteArrayView tag) const
{
    if (tag.isEmpty())
        return m_none;
    const Slot &slot = m_slots[slotOf(std::string_view(tag.data(), static_cast<std::size_t>(tag.size())))];
    return slot.tag.empty() ? m_none : m_lists[slot.list];
}

} // namespace qo::connection
