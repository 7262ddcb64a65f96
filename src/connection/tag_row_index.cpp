// SPDX-License-Identifier: GPL-3.0-or-later
// The tag table's rows by tag (see tag_row_index.h).
#include "connection/tag_row_index.h"

namespace qo::connection {

const TagRowIndex &TagRowIndex::table()
{
    static const TagRowIndex index;
    return index;
}

TagRowIndex::TagRowIndex()
{
    static_assert(kTagRowCount <= 0xFFFF, "row numbers are 16 bits");
    for (std::size_t i = 0; i < kTagRows.size(); ++i) {
        const TagRow &row = kTagRows[i];
        if (row.match == Match::Exact || row.match == Match::WithPayload)
            m_byTag[row.tag].push_back(static_cast<std::uint16_t>(i));
        else
            m_untagged.push_back(static_cast<std::uint16_t>(i));
    }
}

const std::vector<std::uint16_t> &TagRowIndex::rowsFor(QByteArrayView tag) const
{
    const auto it = m_byTag.find(std::string_view(tag.data(), static_cast<std::size_t>(tag.size())));
    return it == m_byTag.end() ? m_none : it->second;
}

} // namespace qo::connection
