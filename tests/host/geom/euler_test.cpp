#include "geom_expect.h"

#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct OrderCase {
    const char* name;
    int type;
    Matrix3 (*first)(float), (*second)(float), (*third)(float);
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class EulerOrder : public testing::TestWithParam<OrderCase> {};

const Point3 kAngleSets[] = {
    {0.3f, -0.7f, 1.2f}, {-2.5f, 1.1f, 3.0f}, {0, 0, 0}, {0.1f, 1.5f, -0.2f}, {3.1f, -1.4f, -3.1f}};

TEST_P(EulerOrder, MatrixAppliesTheNamedAxesInOrder) {
    const OrderCase& c = GetParam();
    for (const Point3& a : kAngleSets) {
        Matrix3 m;
        EulerToMatrix(&a.x, m, c.type);
        EXPECT_TRUE(MatricesNear(m, c.first(a.x) * c.second(a.y) * c.third(a.z)));
        Quat q;
        EulerToQuat(&a.x, q, c.type);
        EXPECT_TRUE(MatricesNear(QuatToMatrix(q), m));
    }
}

TEST_P(EulerOrder, AnglesRoundTripThroughMatrixAndQuat) {
    const OrderCase& c = GetParam();
    for (const Point3& a : kAngleSets) {
        Matrix3 m;
        EulerToMatrix(&a.x, m, c.type);
        Point3 fromMatrix, fromQuat;
        MatrixToEuler(m, &fromMatrix.x, c.type);
        Quat q;
        EulerToQuat(&a.x, q, c.type);
        QuatToEuler(q, &fromQuat.x, c.type);
        // The middle angle is within +-pi/2 for every set, so the angles come back themselves.
        EXPECT_TRUE(PointsNear(fromMatrix, a, 1e-5f));
        EXPECT_TRUE(PointsNear(fromQuat, a, 1e-5f));
    }
}

TEST_P(EulerOrder, GimbalLockKeepsTheRotation) {
    const OrderCase& c = GetParam();
    const Point3 a(0.4f, kPi / 2, 0.3f);
    Quat q;
    EulerToQuat(&a.x, q, c.type);
    Point3 back;
    QuatToEuler(q, &back.x, c.type);
    EXPECT_NEAR(std::fabs(back.y), kPi / 2, 1e-3f);
    Quat again;
    EulerToQuat(&back.x, again, c.type);
    EXPECT_TRUE(MatricesNear(QuatToMatrix(again), QuatToMatrix(q), 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, EulerOrder,
    testing::Values(OrderCase{"XYZ", EULERTYPE_XYZ, RotateXMatrix, RotateYMatrix, RotateZMatrix},
                    OrderCase{"XZY", EULERTYPE_XZY, RotateXMatrix, RotateZMatrix, RotateYMatrix},
                    OrderCase{"YZX", EULERTYPE_YZX, RotateYMatrix, RotateZMatrix, RotateXMatrix},
                    OrderCase{"YXZ", EULERTYPE_YXZ, RotateYMatrix, RotateXMatrix, RotateZMatrix},
                    OrderCase{"ZXY", EULERTYPE_ZXY, RotateZMatrix, RotateXMatrix, RotateYMatrix},
                    OrderCase{"ZYX", EULERTYPE_ZYX, RotateZMatrix, RotateYMatrix, RotateXMatrix}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Euler, ExactGimbalLockPutsTheFreeAngleFirst) {
    // X then a quarter turn about Y: X goes to -Z, so only the sum of the X and Z angles shows.
    const Matrix3 m = RotateXMatrix(0.5f) * Matrix3({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {});
    Point3 a;
    MatrixToEuler(m, &a.x);
    EXPECT_TRUE(PointsNear(a, {0.5f, kPi / 2, 0}));
    EXPECT_EQ(a.z, 0.0f);
}

TEST(Euler, IdentityGivesExactlyZeroAngles) {
    Point3 a(9, 9, 9);
    QuatToEuler(Quat(), &a.x);
    EXPECT_EQ(a, Point3(0, 0, 0));
}

TEST(Euler, MatrixToEulerIgnoresScale) {
    const Point3 a(0.2f, 0.3f, -0.4f);
    Matrix3 m;
    EulerToMatrix(&a.x, m);
    Point3 back;
    MatrixToEuler(ScaleMatrix({3, 3, 3}) * m, &back.x);
    EXPECT_TRUE(PointsNear(back, a));
}

} // namespace
