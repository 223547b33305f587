#include "geom_expect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

testing::AssertionResult SameRotation(const Quat& a, const Quat& b, float tol = 1e-5f) {
    Quat closest = a;
    closest.MakeClosest(b);
    if (closest.Equals(b, tol)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

TEST(Quat, DefaultIsTheIdentity) {
    Quat q;
    EXPECT_EQ(q, Quat(0, 0, 0, 1));
    EXPECT_TRUE(q.IsIdentity());
    EXPECT_TRUE(QuatToMatrix(q).IsIdentity());
}

TEST(Quat, AngleAxisIsRightHandedLikeTheMatrices) {
    const Quat q(AngAxis({0, 0, 1}, kPi / 2));
    EXPECT_NEAR(q.z, std::sin(kPi / 4), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(kPi / 4), 1e-6f);
    EXPECT_TRUE(MatricesNear(QuatToMatrix(q), RotateZMatrix(kPi / 2)));
    EXPECT_TRUE(PointsNear(Point3(1, 0, 0) * QuatToMatrix(q), {0, 1, 0}));
}

// The product convention, checked against Matrix3 once: Matrix(a * b) == Matrix(a) * Matrix(b).
TEST(Quat, ProductAppliesTheLeftRotationFirstAsTheMatrixProductDoes) {
    const Quat a(AngAxis({1, 0, 0}, kPi / 2));
    const Quat b(AngAxis({0, 0, 1}, kPi / 2));
    EXPECT_TRUE(MatricesNear(QuatToMatrix(a * b), QuatToMatrix(a) * QuatToMatrix(b)));
    EXPECT_FALSE(MatricesNear(QuatToMatrix(b * a), QuatToMatrix(a) * QuatToMatrix(b)));
    // Y turned a quarter about X becomes Z; Z then stays put under the turn about Z.
    EXPECT_TRUE(PointsNear(Point3(0, 1, 0) * QuatToMatrix(a * b), {0, 0, 1}));

    const Quat c(AngAxis(Point3(1, 2, 3).Normalize(), 0.8f));
    const Quat d(AngAxis(Point3(-2, 0.5f, 1).Normalize(), -2.1f));
    EXPECT_TRUE(MatricesNear(QuatToMatrix(c * d), QuatToMatrix(c) * QuatToMatrix(d)));
}

TEST(Quat, MatrixRoundTripKeepsTheRotationAndIgnoresScaleAndTranslation) {
    const Quat q(AngAxis(Point3(0.3f, -0.4f, 0.8f).Normalize(), 2.5f));
    EXPECT_TRUE(SameRotation(Quat(QuatToMatrix(q)), q));
    Matrix3 scaled = ScaleMatrix({2, 3, 0.5f}) * QuatToMatrix(q);
    scaled.SetTrans({7, 8, 9});
    EXPECT_TRUE(SameRotation(Quat(scaled), q));
    // The half turn, where w is 0 and the largest diagonal decides.
    for (const Point3 axis : {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)}) {
        const Quat half(AngAxis(axis, kPi));
        EXPECT_TRUE(SameRotation(Quat(QuatToMatrix(half)), half));
    }
}

TEST(Quat, MakeMatrixKeepsTheTranslation) {
    Matrix3 m = TransMatrix({1, 2, 3});
    Quat(AngAxis({0, 1, 0}, 1.0f)).MakeMatrix(m);
    EXPECT_EQ(m.GetTrans(), Point3(1, 2, 3));
    EXPECT_TRUE(MatricesNear(m, RotateYMatrix(1.0f) * TransMatrix({1, 2, 3})));
}

TEST(Quat, InverseAndConjugateUndoTheRotation) {
    const Quat q(AngAxis(Point3(1, 1, 0).Normalize(), 1.3f));
    EXPECT_TRUE(SameRotation(q * q.Inverse(), Quat()));
    EXPECT_TRUE(SameRotation(Inverse(q) * q, Quat()));
    EXPECT_EQ(Conjugate(q), Quat(-q.x, -q.y, -q.z, q.w));
    // For a non-unit quaternion the inverse also divides by the squared length.
    const Quat twice = q * 2.0f;
    EXPECT_TRUE(twice.Inverse().Equals(q.Conjugate() * 0.5f, 1e-6f));
    EXPECT_EQ(Quat(0, 0, 0, 0).Inverse(), Quat());
}

TEST(Quat, AngAxisOfAQuatTakesTheShortWay) {
    const AngAxis aa(Quat(AngAxis({0, 0, 1}, 1.5f)));
    EXPECT_TRUE(PointsNear(aa.axis, {0, 0, 1}));
    EXPECT_NEAR(aa.angle, 1.5f, 1e-6f);
    const AngAxis negated(-Quat(AngAxis({0, 0, 1}, 1.5f)));
    EXPECT_TRUE(PointsNear(negated.axis, {0, 0, 1}));
    EXPECT_NEAR(negated.angle, 1.5f, 1e-6f);
    const AngAxis none{Quat()};
    EXPECT_EQ(none.angle, 0.0f);
}

TEST(Quat, MakeClosestPicksTheSignNearerTheReference) {
    const Quat ref(AngAxis({0, 1, 0}, 0.2f));
    Quat q = -Quat(AngAxis({0, 1, 0}, 0.3f));
    ASSERT_LT(DotProd(q, ref), 0.0f);
    q.MakeClosest(ref);
    EXPECT_GT(DotProd(q, ref), 0.0f);
    EXPECT_TRUE(q.Equals(Quat(AngAxis({0, 1, 0}, 0.3f)), 1e-7f));
    const Quat before = q;
    EXPECT_EQ(q.MakeClosest(ref), before);
}

struct EqualsCase {
    const char* name;
    Quat a, b;
    float epsilon;
    bool equal;
};

void PrintTo(const EqualsCase& c, std::ostream* os) {
    *os << c.name;
}

class QuatEquals : public testing::TestWithParam<EqualsCase> {};

TEST_P(QuatEquals, IsAComponentWiseToleranceTest) {
    const EqualsCase& c = GetParam();
    EXPECT_EQ(c.a.Equals(c.b, c.epsilon), c.equal);
    EXPECT_EQ(c.b.Equals(c.a, c.epsilon), c.equal);
}

const float kNan = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    Cases, QuatEquals,
    testing::Values(
        EqualsCase{"same", {0.1f, 0.2f, 0.3f, 0.9f}, {0.1f, 0.2f, 0.3f, 0.9f}, 0, true},
        EqualsCase{"withinFine", {0, 0, 0, 1}, {5e-7f, 0, 0, 1}, 1e-6f, true},
        EqualsCase{"beyondFine", {0, 0, 0, 1}, {0, 0, 2e-6f, 1}, 1e-6f, false},
        EqualsCase{"onlyWBeyondFine", {0, 0, 0, 1}, {0, 0, 0, 0.999f}, 1e-6f, false},
        EqualsCase{
            "withinCoarse", {0.5f, 0.5f, 0.5f, 0.5f}, {0.505f, 0.495f, 0.5f, 0.509f}, 0.01f, true},
        EqualsCase{
            "beyondCoarse", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.52f, 0.5f}, 0.01f, false},
        EqualsCase{"negatedIsNotEqual", {0, 0, 0, 1}, {0, 0, 0, -1}, 0.01f, false},
        EqualsCase{"nanNeverEqual", {kNan, 0, 0, 1}, {kNan, 0, 0, 1}, 1.0f, false},
        EqualsCase{"nanAgainstNumber", {0, 0, kNan, 1}, {0, 0, 0, 1}, 1e30f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quat, ExactComparisonTreatsNaNAsDifferent) {
    const Quat q(kNan, 0, 0, 1);
    EXPECT_FALSE(q == q);
}

} // namespace
