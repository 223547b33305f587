// Closing the particle editor's windows: attempts are counted, and only the host's own
// windows are touched.

#include "core/windowutil.h"

#include <gtest/gtest.h>

#include "sdk/ui.h"
#include "sdk/uirecorder.h"

namespace {

using host::ui::RequestKind;

class CloseParticleViewTest : public ::testing::Test {
protected:
    void SetUp() override { host::test::ClearUi(); }
    void TearDown() override { host::test::ClearUi(); }
    static std::size_t Attempts() {
        return host::test::UiRequests(RequestKind::DestroyWindow).size();
    }
};

TEST_F(CloseParticleViewTest, TwelveWindowsLeaveTwo) {
    for (int i = 0; i < 12; ++i)
        host::test::AddWindow(L"Particle View");
    host::test::AddWindow(L"Particle View 2");
    CloseParticleView();
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 2);
    EXPECT_EQ(host::test::CountWindows(L"Particle View 2"), 1);
    EXPECT_EQ(Attempts(), 10u);
}

TEST_F(CloseParticleViewTest, UndestroyableWindowEndsTheLoopAfterTenAttempts) {
    host::test::AddWindow(L"Particle View", /*foreign=*/true);
    CloseParticleView();
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 1);
    EXPECT_EQ(Attempts(), 10u);
}

TEST_F(CloseParticleViewTest, WindowsOfOtherProcessesAreLeftAndPassedOver) {
    host::test::AddWindow(L"Particle View");
    HWND other = host::test::AddOtherProcessWindow(L"Particle View");
    host::test::AddWindow(L"Particle View");
    host::test::AddOtherProcessWindow(L"Particle View");
    CloseParticleView();
    EXPECT_EQ(host::test::CountWindows(L"Particle View"), 2);
    EXPECT_TRUE(IsWindow(other));
    EXPECT_EQ(Attempts(), 2u);
    for (const auto& attempt : host::test::UiRequests(RequestKind::DestroyWindow))
        EXPECT_EQ(attempt.result, TRUE);
}

TEST_F(CloseParticleViewTest, NoWindowNoAttempt) {
    CloseParticleView();
    EXPECT_EQ(Attempts(), 0u);
}

} // namespace

namespace {

TEST(RefreshManagerTest, WithoutAManagerWindowNothingHappens) {
    host::test::ClearUi();
    RefreshManager();
    EXPECT_TRUE(host::test::UiLog().empty());
}

} // namespace
