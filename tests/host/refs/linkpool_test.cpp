// The reference graph's pool of link blocks: blocks never overlap, and slabs whose blocks are all
// free go back to the heap but one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "src/refs/linkpool.h"

namespace {

constexpr std::size_t kBlock = 64;

// Fills each block with its own number and checks that each still holds it.
void Stamp(const std::vector<void*>& blocks) {
    for (std::size_t k = 0; k < blocks.size(); ++k)
        std::memset(blocks[k], static_cast<int>(k % 251), kBlock);
}
bool StampsHold(const std::vector<void*>& blocks) {
    for (std::size_t k = 0; k < blocks.size(); ++k)
        for (std::size_t b = 0; b < kBlock; ++b)
            if (static_cast<unsigned char*>(blocks[k])[b] != k % 251) return false;
    return true;
}

TEST(LinkPoolTest, BlocksOfManySlabsNeverOverlapAndFreedSlabsGoBackButOne) {
    host::LinkPool pool(kBlock);
    std::vector<void*> blocks;
    for (int k = 0; k < 1000; ++k)
        blocks.push_back(pool.Allocate());
    const std::size_t slabs = pool.NumSlabs();
    EXPECT_GT(slabs, 1u);
    Stamp(blocks);
    EXPECT_TRUE(StampsHold(blocks));

    // Every other one goes; new blocks fill their places without touching the others.
    std::vector<void*> kept;
    for (std::size_t k = 0; k < blocks.size(); ++k)
        if (k % 2 == 0)
            pool.Free(blocks[k]);
        else
            kept.push_back(blocks[k]);
    Stamp(kept);
    for (int k = 0; k < 500; ++k)
        kept.push_back(pool.Allocate());
    EXPECT_EQ(pool.NumSlabs(), slabs);
    Stamp(kept);
    EXPECT_TRUE(StampsHold(kept));

    // All freed, from the last: one empty slab is kept for the next block.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        pool.Free(*it);
    EXPECT_EQ(pool.NumSlabs(), 1u);
    std::vector<void*> again{pool.Allocate(), pool.Allocate()};
    EXPECT_EQ(pool.NumSlabs(), 1u);
    Stamp(again);
    EXPECT_TRUE(StampsHold(again));
    for (void* block : again)
        pool.Free(block);
    pool.Free(nullptr);
    EXPECT_EQ(pool.NumSlabs(), 1u);
}

} // namespace
