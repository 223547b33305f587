// The active window's title, cut to 255 characters.

#include "core/names.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/uirecorder.h"

namespace {

class ActiveWindowTitleTest : public ::testing::Test {
protected:
    void TearDown() override { host::test::ClearUi(); }
};

TEST_F(ActiveWindowTitleTest, AnswersTheTitle) {
    host::test::SetActiveWindowTitle(L"Style Editor");
    EXPECT_EQ(GetActiveWindowTitle().str(), L"Style Editor");
}

TEST_F(ActiveWindowTitleTest, LongTitlesAreCut) {
    const std::wstring longTitle(300, L'x');
    host::test::SetActiveWindowTitle(longTitle);
    EXPECT_EQ(GetActiveWindowTitle().str(), std::wstring(255, L'x'));
}

} // namespace
