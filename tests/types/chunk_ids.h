#pragma once
// The ids of the top-level chunks of a record's saved data, in order.

#include <cstdint>
#include <vector>

#include "records/records_fixture.h"

namespace typestest {

inline std::vector<USHORT> ChunkIds(const std::vector<std::uint8_t>& bytes) {
    std::vector<USHORT> ids;
    for (const auto& [id, length] : recordstest::ChunkList(bytes))
        ids.push_back(id);
    return ids;
}

} // namespace typestest
