// Matrix and integer-list comparisons.

#include "core/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Tab<int> Ints(std::initializer_list<int> values) {
    Tab<int> tab;
    for (int v : values)
        tab.Append(1, &v);
    return tab;
}

TEST(MatricesEqual, ComparesTheTwelveEntriesExactlyAndIgnoresFlags) {
    Matrix3 a = TransMatrix(Point3(1, 2, 3));
    Matrix3 b = a;
    b.SetFlags(0xFFFF);
    EXPECT_TRUE(MatricesEqual(a, b));

    Matrix3 c = a;
    c.SetRow(1, Point3(0, 1, std::nextafter(0.0f, 1.0f)));
    EXPECT_FALSE(MatricesEqual(a, c));

    Matrix3 zero, negativeZero;
    zero.SetRow(3, Point3(0, 0, 0));
    negativeZero.SetRow(3, Point3(-0.0f, 0, 0));
    EXPECT_TRUE(MatricesEqual(zero, negativeZero));

    Matrix3 nan;
    nan.SetRow(0, Point3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_FALSE(MatricesEqual(nan, nan));
}

TEST(IdentityMatrix3, IsTheIdentity) {
    EXPECT_TRUE(IdentityMatrix3().IsIdentity());
}

TEST(IntTabsEqual, SameCountAndOrder) {
    EXPECT_TRUE(IntTabsEqual(Tab<int>(), Tab<int>()));
    EXPECT_TRUE(IntTabsEqual(Ints({1, 2, 3}), Ints({1, 2, 3})));
    EXPECT_FALSE(IntTabsEqual(Ints({1, 2, 3}), Ints({1, 2})));
    EXPECT_FALSE(IntTabsEqual(Ints({1, 2, 3}), Ints({3, 2, 1})));
    EXPECT_FALSE(IntTabsEqual(Ints({}), Ints({0})));
}

} // namespace
