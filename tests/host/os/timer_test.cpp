#include "sdk/timer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

class Timers : public testing::Test {
protected:
    void TearDown() override { host::test::ClearFakeClock(); }
};

TEST_F(Timers, PerformanceCounterCountsNanosecondsOfTheClock) {
    LARGE_INTEGER frequency{}, count{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
    host::test::SetFakeClock(5s);
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count.QuadPart, 5'000'000'000);
    host::test::AdvanceFakeClock(250ms);
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count.QuadPart, 5'250'000'000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST_F(Timers, AFakeClockMakesPrintedTimingsDeterministic) {
    host::test::SetFakeClock(100s, 500ms);
    host::PerformanceTimer timer;
    char line[64];
    std::snprintf(line, sizeof line, "\nQZ Merge Time: %f", timer.ElapsedSeconds());
    EXPECT_STREQ(line, "\nQZ Merge Time: 0.500000");
    timer.Start();
    host::test::AdvanceFakeClock(2s);
    EXPECT_DOUBLE_EQ(timer.ElapsedSeconds(), 2.5);
}

TEST_F(Timers, TheRealClockNeverRunsBackwards) {
    host::test::SetFakeClock(1s);
    host::test::ClearFakeClock();
    LARGE_INTEGER a{}, b{};
    QueryPerformanceCounter(&a);
    host::PerformanceTimer timer;
    QueryPerformanceCounter(&b);
    EXPECT_GE(b.QuadPart, a.QuadPart);
    EXPECT_GT(a.QuadPart, 1'000'000'000) << "not the cleared fake";
    EXPECT_GE(timer.ElapsedSeconds(), 0.0);
}

} // namespace
