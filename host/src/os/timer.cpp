#include "sdk/timer.h"

#include <optional>

namespace host {

namespace {

struct FakeClock {
    std::chrono::nanoseconds now;
    std::chrono::nanoseconds step;
};

std::optional<FakeClock>& Fake() {
    static std::optional<FakeClock> fake;
    return fake;
}

} // namespace

std::chrono::nanoseconds ClockNow() {
    if (auto& fake = Fake()) {
        const auto now = fake->now;
        fake->now += fake->step;
        return now;
    }
    return std::chrono::steady_clock::now().time_since_epoch();
}

double PerformanceTimer::ElapsedSeconds() const {
    return std::chrono::duration<double>(ClockNow() - start_).count();
}

namespace test {

void SetFakeClock(std::chrono::nanoseconds now, std::chrono::nanoseconds stepPerRead) {
    Fake() = FakeClock{now, stepPerRead};
}

void AdvanceFakeClock(std::chrono::nanoseconds by) {
    if (auto& fake = Fake()) fake->now += by;
}

void ClearFakeClock() {
    Fake().reset();
}

} // namespace test
} // namespace host

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = host::ClockNow().count();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}
