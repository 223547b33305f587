#include "geom_expect.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Small integers keep every product exact, so the order of the product shows without rounding.
Matrix3 IntegerMatrixA() {
    return Matrix3({1, 2, 0}, {0, 1, 3}, {4, 0, 1}, {5, 6, 7});
}
Matrix3 IntegerMatrixB() {
    return Matrix3({2, 0, 1}, {1, 1, 0}, {0, 3, 1}, {-1, 2, -3});
}

TEST(Matrix3, DefaultIsTheIdentityWithAllIdentityFlags) {
    Matrix3 m;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(m.GetFlags(), Matrix3::kIdentityFlags);
    EXPECT_EQ(Point3(1, 2, 3) * m, Point3(1, 2, 3));
}

TEST(Matrix3, PointsAreRowVectorsAndProductsApplyTheLeftMatrixFirst) {
    const Matrix3 a = IntegerMatrixA(), b = IntegerMatrixB();
    const Point3 p(1, -2, 3);
    EXPECT_EQ(p * (a * b), (p * a) * b);
    EXPECT_NE(p * (b * a), (p * a) * b);
    // p * M = x row0 + y row1 + z row2 + row3.
    EXPECT_EQ(p * a, Point3(1 * 1 + -2 * 0 + 3 * 4 + 5, 1 * 2 + -2 * 1 + 3 * 0 + 6,
                            1 * 0 + -2 * 3 + 3 * 1 + 7));
}

TEST(Matrix3, TranslationThenRotationDiffersFromRotationThenTranslation) {
    const Matrix3 move = TransMatrix({10, 0, 0}), turn = RotateZMatrix(kHalfPi);
    EXPECT_TRUE(PointsNear(Point3() * (move * turn), {0, 10, 0}));
    EXPECT_TRUE(PointsNear(Point3() * (turn * move), {10, 0, 0}));
}

TEST(Matrix3, RotationsAreRightHanded) {
    EXPECT_TRUE(PointsNear(Point3(1, 0, 0) * RotateZMatrix(kHalfPi), {0, 1, 0}));
    EXPECT_TRUE(PointsNear(Point3(0, 1, 0) * RotateXMatrix(kHalfPi), {0, 0, 1}));
    EXPECT_TRUE(PointsNear(Point3(0, 0, 1) * RotateYMatrix(kHalfPi), {1, 0, 0}));
}

TEST(Matrix3, VectorTransformIgnoresTheTranslation) {
    const Matrix3 m = ScaleMatrix({2, 3, 4}) * TransMatrix({100, 100, 100});
    EXPECT_EQ(VectorTransform(m, {1, 1, 1}), Point3(2, 3, 4));
    EXPECT_EQ(Point3(1, 1, 1) * m, Point3(102, 103, 104));
}

struct InverseCase {
    const char* name;
    Matrix3 m;
};

void PrintTo(const InverseCase& c, std::ostream* os) {
    *os << c.name;
}

class Matrix3Inverse : public testing::TestWithParam<InverseCase> {};

TEST_P(Matrix3Inverse, UndoesTheTransformOnBothSides) {
    const Matrix3& m = GetParam().m;
    const Matrix3 inv = Inverse(m);
    EXPECT_TRUE(MatricesNear(m * inv, Matrix3()));
    EXPECT_TRUE(MatricesNear(inv * m, Matrix3()));
    const Point3 p(3, -4, 5);
    EXPECT_TRUE(PointsNear((p * m) * inv, p, 1e-4f));
    Matrix3 inPlace = m;
    inPlace.Invert();
    EXPECT_EQ(inPlace, inv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Matrix3Inverse,
    testing::Values(InverseCase{"identity", Matrix3()},
                    InverseCase{"translation", TransMatrix({1, -2, 3})},
                    InverseCase{"rotation", RotateXMatrix(0.3f) * RotateYMatrix(-1.1f)},
                    InverseCase{"scale", ScaleMatrix({2, 0.5f, -4})},
                    InverseCase{"all", ScaleMatrix({2, 3, 4}) * RotateZMatrix(0.7f) *
                                           TransMatrix({10, 20, 30})},
                    InverseCase{"shear",
                                Matrix3({1, 0, 0}, {0.5f, 1, 0}, {0, 0.25f, 1}, {1, 1, 1})},
                    InverseCase{"integers", IntegerMatrixA()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix3, SingularMatricesInvertToTheIdentity) {
    Matrix3 flat = ScaleMatrix({1, 1, 0});
    EXPECT_TRUE(Inverse(flat).IsIdentity());
    Matrix3 zero;
    zero.Zero();
    EXPECT_TRUE(Inverse(zero).IsIdentity());
    const float nan = std::nanf("");
    EXPECT_TRUE(Inverse(Matrix3({nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {})).IsIdentity());
}

struct FlagsCase {
    const char* name;
    Matrix3 m;
    std::uint32_t flags;
};

void PrintTo(const FlagsCase& c, std::ostream* os) {
    *os << c.name;
}

class Matrix3Flags : public testing::TestWithParam<FlagsCase> {};

TEST_P(Matrix3Flags, FollowTheValues) {
    EXPECT_EQ(GetParam().m.GetFlags(), GetParam().flags);
}

constexpr auto T = Matrix3::kTransIdentity;
constexpr auto R = Matrix3::kRotIdentity;
constexpr auto S = Matrix3::kScaleIdentity;

INSTANTIATE_TEST_SUITE_P(
    Cases, Matrix3Flags,
    testing::Values(
        FlagsCase{"identity", Matrix3(), T | R | S},
        FlagsCase{"translation", TransMatrix({0, 0, 1}), R | S},
        FlagsCase{"rotation", RotateYMatrix(0.5f), T | S},
        FlagsCase{"scale", ScaleMatrix({1, 2, 1}), T | R},
        FlagsCase{"mirror", ScaleMatrix({1, 1, -1}), T},
        FlagsCase{"rotationAndTranslation", RotateXMatrix(1) * TransMatrix({1, 2, 3}), S},
        FlagsCase{"product", ScaleMatrix({2, 2, 2}) * ScaleMatrix({0.5f, 0.5f, 0.5f}), T | R | S},
        FlagsCase{"inverse", Inverse(TransMatrix({4, 5, 6})), R | S}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix3, SettersMaintainTheFlags) {
    Matrix3 m;
    m.SetTrans({1, 2, 3});
    EXPECT_EQ(m.GetFlags(), R | S);
    m.SetRow(0, {2, 0, 0});
    EXPECT_EQ(m.GetFlags(), R);
    m.SetTrans({});
    m.SetRow(0, {1, 0, 0});
    EXPECT_EQ(m.GetFlags(), T | R | S);
    m.SetRow(1, {0, 0, 1});
    m.SetRow(2, {0, -1, 0});
    EXPECT_EQ(m.GetFlags(), T | S);
    m.IdentityMatrix();
    EXPECT_EQ(m.GetFlags(), T | R | S);
}

TEST(Matrix3, CopiesKeepRawFlagsAndEqualityComparesThem) {
    Matrix3 m = RotateZMatrix(0.25f);
    m.SetFlags(0xA5A50000u);
    const Matrix3 copy = m;
    Matrix3 assigned;
    assigned = m;
    EXPECT_EQ(copy.GetFlags(), 0xA5A50000u);
    EXPECT_EQ(assigned.GetFlags(), 0xA5A50000u);
    EXPECT_EQ(copy, m);

    Matrix3 otherFlags = m;
    otherFlags.SetFlags(0);
    EXPECT_FALSE(otherFlags == m);
    EXPECT_TRUE(MatricesNear(otherFlags, m, 0.0f));
    otherFlags.ValidateFlags();
    EXPECT_EQ(otherFlags.GetFlags(), T | S);
}

TEST(Matrix3, EqualityIsExactAndANaNAlwaysDiffers) {
    const Matrix3 a = IntegerMatrixA();
    Matrix3 b = a;
    b.SetRow(2, {4, 0, std::nextafter(1.0f, 2.0f)});
    EXPECT_FALSE(a == b);
    Matrix3 withNan = a;
    withNan.SetRow(1, {0, std::nanf(""), 3});
    EXPECT_FALSE(withNan == withNan);
}

TEST(Matrix3, RowIndexOutsideZeroToThreeThrows) {
    Matrix3 m;
    EXPECT_THROW(m.GetRow(4), std::out_of_range);
    EXPECT_THROW(m.SetRow(-1, {}), std::out_of_range);
    EXPECT_TRUE(m.IsIdentity());
}

} // namespace
