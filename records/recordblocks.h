#pragma once
// Storage for node records. A record is larger than the blocks the system allocator keeps at
// hand, so each one it makes first merges every small block freed since the last large request;
// a load frees and makes hundreds of records among thousands of small blocks. The blocks of
// freed records are kept (up to a bound) for the next records instead. Main thread only, as
// the records are. Sanitizer builds take every block from the system, so that a stale record
// pointer is caught.

#include <cstddef>

namespace recordblocks {

void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;

} // namespace recordblocks
