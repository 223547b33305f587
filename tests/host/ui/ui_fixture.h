#pragma once
// Every user-interface test starts from an empty recorder.

#include "sdk/uirecorder.h"

#include <gtest/gtest.h>

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { host::test::ClearUi(); }
    void TearDown() override { host::test::ClearUi(); }
};
