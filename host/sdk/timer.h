#pragma once
// Timers over std::chrono::steady_clock. Tests may install a fake clock so that printed
// timings are deterministic.

#include "sdk/maxtypes.h"

#include <chrono>
#include <cstdint>

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};

// Counter in nanoseconds; both answer FALSE for a null pointer.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Always 10^9 counts per second.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

namespace host {

// The host's clock: steady_clock, or the fake clock while one is installed.
std::chrono::nanoseconds ClockNow();

// The host performance timer: started when made, or again by Start.
class PerformanceTimer {
public:
    PerformanceTimer() { Start(); }
    void Start() { start_ = ClockNow(); }
    double ElapsedSeconds() const;

private:
    std::chrono::nanoseconds start_{};
};

namespace test {

// Installs a fake clock that answers now, and moves on by stepPerRead after every reading
// (with a step of zero it stands still until advanced).
void SetFakeClock(std::chrono::nanoseconds now,
                  std::chrono::nanoseconds stepPerRead = std::chrono::nanoseconds(0));
void AdvanceFakeClock(std::chrono::nanoseconds by);
// Back to steady_clock.
void ClearFakeClock();

} // namespace test
} // namespace host
