// Replaces the global operator new and delete with malloc and free that count each block's
// usable size into the live and peak totals of live_bytes.h.

#include "live_bytes.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_peakBytes{0};

void* Allocate(std::size_t size) {
    // A zero-byte request asks malloc for one byte, so new still returns a distinct block or
    // throws.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    // The usable size is counted, not the request, so Release can subtract the same figure from
    // the block alone.
    const auto bytes = static_cast<long long>(malloc_usable_size(p));
    const long long live = g_liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = g_peakBytes.load(std::memory_order_relaxed);
    // Raises the peak only while this live total exceeds it; a failed exchange reloads peak and
    // retries, so racing allocations keep the largest.
    while (live > peak &&
           !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p) return;
    // Subtracts what Allocate added for this block.
    g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
} // namespace

namespace benchheap {

long long LiveBytes() {
    return g_liveBytes.load();
}

long long PeakBytes() {
    return g_peakBytes.load();
}

void StartPeak() {
    g_peakBytes.store(g_liveBytes.load());
}

} // namespace benchheap

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The given size is ignored; the block's usable size matches what Allocate counted.
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
