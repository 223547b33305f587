#include "geom_expect.h"

#include <stdexcept>

namespace {

TEST(Box3, InitMakesAnEmptyBoxThatTheFirstPointFills) {
    Box3 b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(b.Contains({0, 0, 0}));
    b += Point3(1, 2, 3);
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.pmin, Point3(1, 2, 3));
    EXPECT_EQ(b.pmax, Point3(1, 2, 3));
    b += Point3(-1, 5, 0);
    EXPECT_EQ(b, Box3({-1, 2, 0}, {1, 5, 3}));
    b.Init();
    EXPECT_TRUE(b.IsEmpty());
}

TEST(Box3, UnionIgnoresEmptyBoxesAndTransformKeepsEmptiness) {
    Box3 b({0, 0, 0}, {1, 1, 1});
    b += Box3();
    EXPECT_EQ(b, Box3({0, 0, 0}, {1, 1, 1}));
    b += Box3({2, 2, 2}, {3, 3, 3});
    EXPECT_EQ(b, Box3({0, 0, 0}, {3, 3, 3}));
    EXPECT_TRUE((Box3() * TransMatrix({1, 1, 1})).IsEmpty());
    EXPECT_EQ(Box3({0, 0, 0}, {1, 2, 3}) * ScaleMatrix({-1, 1, 1}), Box3({-1, 0, 0}, {0, 2, 3}));
}

TEST(BitArray, SetClearAndCountAcrossWordBoundaries) {
    BitArray bits(130);
    EXPECT_EQ(bits.GetSize(), 130);
    EXPECT_EQ(bits.NumberSet(), 0);
    for (int i : {0, 63, 64, 129})
        bits.Set(i);
    EXPECT_TRUE(bits[63]);
    EXPECT_TRUE(bits[64]);
    EXPECT_FALSE(bits[65]);
    EXPECT_EQ(bits.NumberSet(), 4);
    bits.Clear(63);
    bits.Set(1, true);
    bits.Set(0, false);
    EXPECT_EQ(bits.NumberSet(), 3);
    bits.SetAll();
    EXPECT_EQ(bits.NumberSet(), 130);
    bits.ClearAll();
    EXPECT_TRUE(bits.IsEmpty());
}

TEST(BitArray, ResizingKeepsBitsOnlyWhenAsked) {
    BitArray bits(10);
    bits.SetAll();
    bits.SetSize(70, 1);
    EXPECT_EQ(bits.NumberSet(), 10);
    EXPECT_FALSE(bits[10]);
    bits.SetSize(5, 1);
    EXPECT_EQ(bits.NumberSet(), 5);
    bits.SetSize(70, 1);
    EXPECT_EQ(bits.NumberSet(), 5) << "bits cut off by shrinking come back clear";
    bits.SetSize(70);
    EXPECT_EQ(bits.NumberSet(), 0);
}

TEST(BitArray, OutOfRangeAccessThrowsAndChangesNothing) {
    BitArray bits(8);
    bits.Set(3);
    EXPECT_THROW(bits[8], std::out_of_range);
    EXPECT_THROW(bits.Set(-1), std::out_of_range);
    EXPECT_THROW(bits.Clear(100), std::out_of_range);
    EXPECT_THROW(bits.SetSize(-2), std::invalid_argument);
    EXPECT_EQ(bits.GetSize(), 8);
    EXPECT_EQ(bits.NumberSet(), 1);
    EXPECT_THROW(BitArray()[0], std::out_of_range);
}

TEST(BitArray, EqualityComparesSizeAndBits) {
    BitArray a(5), b(5);
    a.Set(2);
    EXPECT_FALSE(a == b);
    b.Set(2);
    EXPECT_TRUE(a == b);
    b.SetSize(6, 1);
    EXPECT_FALSE(a == b);
}

} // namespace
