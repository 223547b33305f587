#include "src/refs/linkpool.h"

#include <algorithm>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_LINKPOOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOST_LINKPOOL_ASAN 1
#endif

#ifdef HOST_LINKPOOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace host {

LinkPool::~LinkPool() {
    for (Slab* slab : byAddress_) {
        POOL_UNPOISON(slab->begin, blockSize_ * kBlocksPerSlab);
        ::operator delete(slab->begin);
        delete slab;
    }
}

LinkPool::Slab* LinkPool::NewSlab() {
    auto* slab = new Slab;
    slab->begin = static_cast<unsigned char*>(::operator new(blockSize_* kBlocksPerSlab));
    // Free blocks are unreachable until handed out: a stale link pointer is caught.
    POOL_POISON(slab->begin, blockSize_ * kBlocksPerSlab);
    byAddress_.insert(
        std::upper_bound(byAddress_.begin(), byAddress_.end(), slab,
                         [](const Slab* a, const Slab* b) { return a->begin < b->begin; }),
        slab);
    return slab;
}

LinkPool::Slab* LinkPool::SlabOf(const void* block) const {
    const auto* at = static_cast<const unsigned char*>(block);
    auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), at,
                               [](const unsigned char* p, const Slab* s) { return p < s->begin; });
    return *(it - 1);
}

void* LinkPool::Allocate() {
    while (!withSpace_.empty() && Full(withSpace_.back())) {
        withSpace_.back()->listed = false;
        withSpace_.pop_back();
    }
    Slab* slab;
    if (!withSpace_.empty()) {
        slab = withSpace_.back();
    } else {
        // The spare, when there is one, is listed: it has free blocks.
        slab = NewSlab();
        slab->listed = true;
        withSpace_.push_back(slab);
    }
    if (slab == spare_) spare_ = nullptr;
    void* block;
    if (slab->free) {
        FreeBlock* f = slab->free;
        POOL_UNPOISON(f, blockSize_);
        slab->free = f->next;
        block = f;
    } else {
        block = slab->begin + blockSize_ * slab->carved++;
        POOL_UNPOISON(block, blockSize_);
    }
    ++slab->live;
    return block;
}

void LinkPool::Free(void* block) {
    if (!block) return;
    Slab* slab = SlabOf(block);
    auto* f = static_cast<FreeBlock*>(block);
    f->next = slab->free;
    slab->free = f;
    POOL_POISON(block, blockSize_);
    if (--slab->live == 0) {
        if (!spare_) {
            spare_ = slab;
        } else if (spare_ != slab) {
            Release(slab);
            return;
        }
    }
    if (!slab->listed) {
        slab->listed = true;
        withSpace_.push_back(slab);
    }
}

void LinkPool::Release(Slab* slab) {
    if (slab->listed) withSpace_.erase(std::find(withSpace_.begin(), withSpace_.end(), slab));
    byAddress_.erase(
        std::lower_bound(byAddress_.begin(), byAddress_.end(), slab,
                         [](const Slab* a, const Slab* b) { return a->begin < b->begin; }));
    POOL_UNPOISON(slab->begin, blockSize_ * kBlocksPerSlab);
    ::operator delete(slab->begin);
    delete slab;
}

} // namespace host
