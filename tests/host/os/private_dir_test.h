#pragma once
// Tests that write into the private temporary directory remove it afterwards, so that no
// test process leaves files behind.

#include "sdk/tempdir.h"

#include <gtest/gtest.h>

class PrivateDirTest : public testing::Test {
protected:
    void TearDown() override { host::RemovePrivateTempDir(); }
};
