#pragma once
// Fixed-size blocks for the reference graph's links, carved from slabs: a link costs its own
// size and no allocator header, and making and freeing links does not churn the general heap.
// A slab whose blocks are all free goes back to the heap (one empty slab is kept to spare a
// slab boundary from thrashing). Single-threaded, as the graph is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class LinkPool {
public:
    // blockSize: a multiple of the pointer size.
    explicit LinkPool(std::size_t blockSize) : blockSize_(blockSize) {}
    // Frees every slab: only when no block is in use any more.
    ~LinkPool();
    LinkPool(const LinkPool&) = delete;
    LinkPool& operator=(const LinkPool&) = delete;

    void* Allocate();
    void Free(void* block);
    // Slabs held now (the empty spare included).
    std::size_t NumSlabs() const { return byAddress_.size(); }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        unsigned char* begin;
        FreeBlock* free = nullptr; // blocks freed since the slab was made
        std::uint32_t live = 0;
        std::uint32_t carved = 0; // blocks handed out at least once
        bool listed = false;      // in withSpace_
    };
    static constexpr std::uint32_t kBlocksPerSlab = 256;

    Slab* NewSlab();
    Slab* SlabOf(const void* block) const;
    void Release(Slab* slab);
    bool Full(const Slab* slab) const { return !slab->free && slab->carved == kBlocksPerSlab; }

    std::size_t blockSize_;
    std::vector<Slab*> byAddress_; // ascending by begin
    std::vector<Slab*> withSpace_; // may hold full slabs; dropped when met
    Slab* spare_ = nullptr;        // an empty slab kept
};

} // namespace host
