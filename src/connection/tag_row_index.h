// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the tag table a line can match, found by its tag: the rows that compare the whole
// tag (Exact, WithPayload) under that tag, the others (Prefix, Welcome, Always) in one list, each
// list in table order. The dispatcher walks the two lists merged, so a line passes only the rows
// that can match it, in the table's order.
#pragma once

#include "connection/tag_table.h"

#include <QByteArrayView>

#include <cstdint>
#include <string_view>
#include <vector>

namespace qo::connection {

class TagRowIndex {
public:
    // Built once from kTagRows.
    static const TagRowIndex &table();

    // Rows comparing the whole tag with `tag`, ascending; empty for a tag no such row has.
    const std::vector<std::uint16_t> &rowsFor(QByteArrayView tag) const;
    // Rows matched otherwise, ascending.
    const std::vector<std::uint16_t> &untaggedRows() const { return m_untagged; }

private:
    TagRowIndex();

    // Every line looks its tag up here: open addressing over a power-of-two table at most half
    // full, the slot from a multiplicative hash of the tag's words, no division per look-up.
    struct Slot {
        std::string_view tag; // views kTagRows; empty for a free slot
        std::uint32_t list = 0;
    };
    std::size_t slotOf(std::string_view tag) const;

    std::vector<Slot> m_slots;
    int m_shift = 64; // 64 - log2(m_slots.size())
    std::vector<std::vector<std::uint16_t>> m_lists;
    std::vector<std::uint16_t> m_untagged;
    std::vector<std::uint16_t> m_none;
};

} // namespace qo::connection
