// The binary images that scene files hold raw: sizes, field order and byte values.

#include "sdk/geom.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <typename T> std::vector<unsigned char> Image(const T& value) {
    std::vector<unsigned char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<float> Floats(const std::vector<unsigned char>& bytes, std::size_t count) {
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes.data(), count * sizeof(float));
    return out;
}

TEST(BinaryLayout, SizesMatchTheSceneFileImages) {
    EXPECT_EQ(sizeof(Point2), 8u);
    EXPECT_EQ(sizeof(Point3), 12u);
    EXPECT_EQ(sizeof(Point4), 16u);
    EXPECT_EQ(sizeof(Quat), 16u);
    EXPECT_EQ(sizeof(RotationValue), 20u);
    EXPECT_EQ(sizeof(ScaleValue), 28u);
    EXPECT_EQ(sizeof(Box3), 24u);
    EXPECT_EQ(sizeof(Matrix3), 52u);
}

TEST(BinaryLayout, Matrix3IsRowsZeroToThreeThenTheFlags) {
    Matrix3 m({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
    m.SetFlags(0x01020304u);
    const auto bytes = Image(m);
    EXPECT_EQ(Floats(bytes, 12), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Little-endian flags word.
    EXPECT_EQ(bytes[48], 0x04);
    EXPECT_EQ(bytes[51], 0x01);

    Matrix3 loaded;
    std::memcpy(&loaded, bytes.data(), bytes.size());
    EXPECT_EQ(loaded, m);
    EXPECT_EQ(loaded.GetFlags(), 0x01020304u);
}

TEST(BinaryLayout, QuatScaleValueAndBox3KeepFieldOrder) {
    EXPECT_EQ(Floats(Image(Quat(1, 2, 3, 4)), 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Floats(Image(ScaleValue({1, 2, 3}, Quat(4, 5, 6, 7))), 7),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Floats(Image(Box3({1, 2, 3}, {4, 5, 6})), 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Floats(Image(Point4(1, 2, 3, 4)), 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Floats(Image(Point2(1, 2)), 2), (std::vector<float>{1, 2}));
}

} // namespace
