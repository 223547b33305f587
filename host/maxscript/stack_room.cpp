#include "maxscript/stack_room.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace maxscript::detail {

namespace {

// The address below which this thread's stack must not grow, or 0 when unknown.
std::uintptr_t StackFloor() {
    thread_local const std::uintptr_t floor = []() -> std::uintptr_t {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
        void* low = nullptr;
        std::size_t size = 0;
        const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
        pthread_attr_destroy(&attr);
        if (!known || !low) return 0;
        constexpr std::size_t kMaxReserve = std::size_t{1} << 20;
        return reinterpret_cast<std::uintptr_t>(low) + std::min(size / 4, kMaxReserve);
    }();
    return floor;
}

} // namespace

bool StackNearlyFull() {
    const std::uintptr_t floor = StackFloor();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return floor != 0 && here < floor;
}

} // namespace maxscript::detail
