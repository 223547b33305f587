#include "records/recordblocks.h"

#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVANES_RECORDBLOCKS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORVANES_RECORDBLOCKS_ASAN 1
#endif

namespace recordblocks {
#ifndef TORVANES_RECORDBLOCKS_ASAN
namespace {

// Enough for the records of a few thousand nodes between an unload and the load after it.
constexpr std::size_t kMaxSpare = 4096;

struct Spare {
    Spare() { blocks.reserve(kMaxSpare); }
    std::size_t size = 0; // of the blocks kept; the first block given sets it
    std::vector<void*> blocks;
};

// Never destroyed: records may be freed from static destructors.
Spare& Blocks() {
    static auto* spare = new Spare();
    return *spare;
}

} // namespace
#endif

void* Take(std::size_t size) {
#ifndef TORVANES_RECORDBLOCKS_ASAN
    Spare& spare = Blocks();
    if (size == spare.size && !spare.blocks.empty()) {
        void* block = spare.blocks.back();
        spare.blocks.pop_back();
        return block;
    }
#endif
    return ::operator new(size);
}

void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
#ifndef TORVANES_RECORDBLOCKS_ASAN
    Spare& spare = Blocks();
    if (spare.size == 0) spare.size = size;
    if (size == spare.size && spare.blocks.size() < kMaxSpare) {
        spare.blocks.push_back(block);
        return;
    }
#endif
    ::operator delete(block);
}

} // namespace recordblocks
