#include "geom_expect.h"

#include <cstring>

namespace {

TEST(RotationValue, DefaultIsTheIdentityInXyzForm) {
    const RotationValue r;
    EXPECT_EQ(r.GetRepresentation(), RotationValue::kXYZ);
    EXPECT_EQ(r.GetEulerXYZ(), Point3(0, 0, 0));
    EXPECT_EQ(r.GetQuat(), Quat());
}

TEST(RotationValue, XyzFormAnswersItsOwnAnglesUnconverted) {
    // Angles beyond the range a conversion would answer show that they are used directly.
    const Point3 angles(4.0f, 2.0f, -7.0f);
    const RotationValue r(angles, RotationValue::kXYZ);
    EXPECT_EQ(r.GetEulerXYZ(), angles);
    EXPECT_EQ(RotationValue(angles, RotationValue::kZYX).GetEuler(RotationValue::kZYX), angles);
}

TEST(RotationValue, QuatFormAnswersItsOwnQuatUnconverted) {
    const Quat q(0.1f, 0.2f, 0.3f, 0.5f); // not of unit length: a conversion would change it
    EXPECT_EQ(RotationValue(q).GetQuat(), q);
    EXPECT_EQ(static_cast<Quat>(RotationValue(q)), q);
}

// A rotation held as a quaternion and read back unchanged as XYZ Euler angles must compare
// equal with exact float comparison every time it is read, and once stored in XYZ form the
// angles are kept as they are.
TEST(RotationValue, AnUnchangedRotationComparesEqualInXyzForm) {
    const Quat q(AngAxis(Point3(0.2f, -0.5f, 0.8f).Normalize(), 1.9f));
    const RotationValue asQuat(q);
    const Point3 first = asQuat.GetEulerXYZ();
    RotationValue copy;
    std::memcpy(&copy, &asQuat, sizeof copy);
    EXPECT_EQ(copy.GetEulerXYZ(), first);
    const RotationValue asEuler(first, RotationValue::kXYZ);
    EXPECT_EQ(asEuler.GetEulerXYZ(), first);
    Quat back = asEuler.GetQuat();
    EXPECT_TRUE(back.MakeClosest(q).Equals(q, 1e-6f));
}

TEST(RotationValue, OtherEulerOrdersConvertToXyz) {
    const Point3 zyx(0.3f, -0.2f, 0.9f);
    const RotationValue r(zyx, RotationValue::kZYX);
    Quat q;
    EulerToQuat(&zyx.x, q, EULERTYPE_ZYX);
    Point3 expected;
    QuatToEuler(q, &expected.x, EULERTYPE_XYZ);
    EXPECT_TRUE(PointsNear(r.GetEulerXYZ(), expected, 1e-6f));
    EXPECT_TRUE(r.GetQuat().Equals(q, 1e-6f));
}

TEST(RotationValue, BinaryImageIsFourFloatsThenTheCode) {
    const RotationValue r(Quat(1, 2, 3, 4));
    unsigned char bytes[20];
    std::memcpy(bytes, &r, sizeof bytes);
    float floats[4];
    std::int32_t code;
    std::memcpy(floats, bytes, 16);
    std::memcpy(&code, bytes + 16, 4);
    EXPECT_EQ(floats[2], 3.0f);
    EXPECT_EQ(code, RotationValue::kQuat);
}

TEST(RotationValue, AnUnknownCodeFromACorruptImageReadsAsTheIdentity) {
    RotationValue r(Quat(1, 0, 0, 0));
    const std::int32_t bad = 77;
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + 16, &bad, 4);
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(r.GetQuat(), Quat());
    EXPECT_EQ(r.GetEulerXYZ(), Point3(0, 0, 0));
}

TEST(RotationValue, EqualityComparesCodeAndFloats) {
    const Point3 a(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(RotationValue(a, RotationValue::kXYZ), RotationValue(a, RotationValue::kXYZ));
    EXPECT_FALSE(RotationValue(a, RotationValue::kXYZ) == RotationValue(a, RotationValue::kYXZ));
}

} // namespace
