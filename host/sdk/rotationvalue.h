#pragma once
// A rotation kept in the form it was given in (Euler angles of one of six axis orders, or a
// quaternion), and a scale with its axis system. Both binary images are written raw into
// scene-file chunks: RotationValue is 4 floats + a 32-bit representation code (20 bytes),
// ScaleValue a Point3 + a Quat (28 bytes).

#include "sdk/euler.h"
#include "sdk/point.h"
#include "sdk/quat.h"

#include <cstdint>
#include <type_traits>

class RotationValue {
public:
    // The six Euler codes equal the EulerType values.
    enum Representation : std::int32_t {
        kXYZ = EULERTYPE_XYZ,
        kXZY = EULERTYPE_XZY,
        kYZX = EULERTYPE_YZX,
        kYXZ = EULERTYPE_YXZ,
        kZXY = EULERTYPE_ZXY,
        kZYX = EULERTYPE_ZYX,
        kQuat = 6,
    };

    // The identity, as XYZ Euler angles.
    RotationValue() = default;
    explicit RotationValue(const Quat& q) { Set(q); }
    // order must be one of the six Euler codes (another code stores XYZ).
    RotationValue(const Point3& angles, Representation order) { Set(angles, order); }

    void Set(const Quat& q);
    void Set(const Point3& angles, Representation order);

    Representation GetRepresentation() const { return static_cast<Representation>(rep_); }
    bool IsEuler() const { return IsValidEulerType(rep_); }
    bool IsQuat() const { return rep_ == kQuat; }
    // False for a code that is neither Euler nor quaternion (a corrupt binary image); such a
    // value reads as the identity.
    bool IsValid() const { return IsEuler() || IsQuat(); }

    // The angles in the given Euler order: the stored floats themselves when stored in that
    // order, else converted through the rotation. The conversion is deterministic, so an
    // unchanged rotation always reads back as the same angles. A non-Euler order reads as XYZ.
    Point3 GetEuler(Representation order) const;
    Point3 GetEulerXYZ() const { return GetEuler(kXYZ); }
    // The stored quaternion itself when stored as one, else converted.
    Quat GetQuat() const;
    operator Quat() const { return GetQuat(); }

    // Same representation code and the same four floats (exact float comparison).
    bool operator==(const RotationValue& r) const;

private:
    float v_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t rep_ = kXYZ;
};

class ScaleValue {
public:
    Point3 s{1.0f, 1.0f, 1.0f}; // scale factors along the axes of q
    Quat q;                     // the scale axis system

    constexpr ScaleValue() = default;
    constexpr explicit ScaleValue(const Point3& factors) : s(factors) {}
    constexpr ScaleValue(const Point3& factors, const Quat& axes) : s(factors), q(axes) {}

    constexpr bool operator==(const ScaleValue& o) const { return s == o.s && q == o.q; }
};

static_assert(sizeof(RotationValue) == 20 && std::is_standard_layout_v<RotationValue> &&
              std::is_trivially_copyable_v<RotationValue>);
static_assert(sizeof(ScaleValue) == 28 && std::is_standard_layout_v<ScaleValue> &&
              std::is_trivially_copyable_v<ScaleValue>);
