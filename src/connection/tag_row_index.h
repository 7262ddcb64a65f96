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
#include <unordered_map>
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

    std::unordered_map<std::string_view, std::vector<std::uint16_t>> m_byTag; // keys view kTagRows
    std::vector<std::uint16_t> m_untagged;
    std::vector<std::uint16_t> m_none;
};

} // namespace qo::connection
