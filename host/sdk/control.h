#pragma once
// Controllers: animatables that answer a value for a time (float, point3, point4, position,
// rotation, scale, transform) and the host's default controller classes.

#include "sdk/geom.h"
#include "sdk/reference.h"

// How GetValue/SetValue treat the value passed in. CTRL_ABSOLUTE reads or writes the value
// itself. CTRL_RELATIVE combines it: a transform, position, rotation or scale controller that
// is read relative into a Matrix3 multiplies its own local transform in on the left
// (*val = local * *val), so that it pre-multiplies into the parent's matrix; a relative
// SetValue adds (float, point, position), composes (rotation) or multiplies (scale).
enum GetSetMethod { CTRL_ABSOLUTE, CTRL_RELATIVE };

// Interface number every controller answers (GetInterface(I_CONTROL) is the controller).
constexpr ULONG I_CONTROL = 0x1010;

// The controller classes the host creates by default for each controller superclass (for
// rotation the Euler XYZ controller; the keyed TCB rotation controller stays for older files and
// for scripts that ask for it).
inline constexpr Class_ID FLOAT_CONTROL_CLASS_ID{0x2001, 0};    // superclass 0x9003, float
inline constexpr Class_ID POINT3_CONTROL_CLASS_ID{0x442314, 0}; // superclass 0x9005, Point3
inline constexpr Class_ID PRS_CONTROL_CLASS_ID{0x2005, 0};      // superclass 0x9008, Matrix3
inline constexpr Class_ID POSITION_CONTROL_CLASS_ID{0x2002, 0}; // superclass 0x900B, Point3
inline constexpr Class_ID ROTATION_CONTROL_CLASS_ID{0x2003, 0}; // superclass 0x900C, Quat (TCB)
// Superclass 0x900C, Quat: three float sub-controllers hold the X, Y and Z angles (radians).
inline constexpr Class_ID EULER_CONTROL_CLASS_ID{0x2012, 0};
inline constexpr Class_ID SCALE_CONTROL_CLASS_ID{0x2004, 0};    // superclass 0x900D, ScaleValue
inline constexpr Class_ID POINT4_CONTROL_CLASS_ID{0x442316, 0}; // superclass 0x9012, Point4

// Inheritance flags of a transform controller: a set bit turns inheriting that component off.
constexpr DWORD INHERIT_POS_X = 1u << 0;
constexpr DWORD INHERIT_POS_Y = 1u << 1;
constexpr DWORD INHERIT_POS_Z = 1u << 2;
constexpr DWORD INHERIT_ROT_X = 1u << 3;
constexpr DWORD INHERIT_ROT_Y = 1u << 4;
constexpr DWORD INHERIT_ROT_Z = 1u << 5;
constexpr DWORD INHERIT_SCL_X = 1u << 6;
constexpr DWORD INHERIT_SCL_Y = 1u << 7;
constexpr DWORD INHERIT_SCL_Z = 1u << 8;
constexpr DWORD INHERIT_ALL = 0x1FF;

class Control : public ReferenceTarget {
public:
    using ReferenceTarget::GetInterface;
    // Controllers take a schematic-view name of their own.
    bool SvCanSetName(IGraphObjectManager* gom, IGraphNode* gNode) override { return true; }

    // val points at the controller's value type: float (0x9003), Point3 (0x9005, 0x900B), Quat
    // (0x900C), ScaleValue (0x900D), Point4 (0x9012), Matrix3 (0x9008). Position, rotation,
    // scale and transform controllers also accept a Matrix3* with CTRL_RELATIVE. valid is
    // narrowed to the interval over which the answer holds.
    virtual void GetValue(TimeValue t, void* val, Interval& valid,
                          GetSetMethod method = CTRL_ABSOLUTE) = 0;
    // Sets the value at time t (a key in animate mode, see host::IsAnimating); commit is kept
    // for the host's signature. Sends REFMSG_CHANGE to the dependents.
    virtual void SetValue(TimeValue t, void* val, int commit = 1,
                          GetSetMethod method = CTRL_ABSOLUTE) = 0;

    // Copies the value and keys of another controller of the same value type.
    virtual void Copy(Control* from) {}
    // The host's leaf query: yes for controllers the classifier treats as one unit (the PRS
    // controller included), no for containers of controllers.
    virtual BOOL IsLeaf() { return TRUE; }
    // Whether the controller may be replaced by another one (the transform-controller test of
    // a node that must keep its controller).
    virtual BOOL IsReplaceable() { return TRUE; }

    // Inheritance flags (INHERIT_*); the pair has no effect on a controller that is not a
    // transform controller. SetInheritanceFlags answers whether the flags were taken.
    virtual DWORD GetInheritanceFlags() { return 0; }
    virtual BOOL SetInheritanceFlags(DWORD flags, BOOL keepPos) { return FALSE; }
    // Two capability queries that follow the inheritance-flag pair in the host's table.
    virtual BOOL CapA() { return TRUE; }
    virtual BOOL CapB() { return FALSE; }

    // Keys (NumKeys is Animatable's): times in ascending order.
    virtual TimeValue GetKeyTime(int index) { return 0; }
    virtual BOOL IsKeyAtTime(TimeValue t) { return FALSE; }
    virtual void DeleteKeyAtTime(TimeValue t) {}
    virtual void DeleteKeys() {}

    // Sub-controllers of a position/rotation/scale transform controller (null elsewhere). The
    // setters answer FALSE when the controller has no such slot or the superclass is wrong.
    virtual Control* GetPositionController() { return nullptr; }
    virtual Control* GetRotationController() { return nullptr; }
    virtual Control* GetScaleController() { return nullptr; }
    virtual BOOL SetPositionController(Control* c) { return FALSE; }
    virtual BOOL SetRotationController(Control* c) { return FALSE; }
    virtual BOOL SetScaleController(Control* c) { return FALSE; }

    // The node this transform (or position, rotation) controller drives gets a new parent: oldP
    // and newP are the old and the new parent's world transforms at time t, tm the node's world
    // transform there. The controller changes its value, and all its keys, so that the node
    // keeps its place in the world (keyframe controllers keep it at every frame while neither
    // parent moves). By default the new local transform is set at time t.
    virtual void ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP,
                               const Matrix3& tm) {
        Matrix3 local = tm * Inverse(newP);
        switch (SuperClassID()) {
        case SCLASS_CTRL_MATRIX3:
            SetValue(t, &local, 1, CTRL_ABSOLUTE);
            break;
        case SCLASS_CTRL_POSITION: {
            Point3 p = local.GetTrans();
            SetValue(t, &p, 1, CTRL_ABSOLUTE);
            break;
        }
        case SCLASS_CTRL_ROTATION: {
            Quat q(local);
            SetValue(t, &q, 1, CTRL_ABSOLUTE);
            break;
        }
        default:
            break;
        }
    }

    void* GetInterface(ULONG id) override {
        return id == I_CONTROL ? static_cast<void*>(this) : ReferenceTarget::GetInterface(id);
    }
};

namespace host {

// Animate mode (the Auto Key button, MAXScript's `animate on`): while on, SetValue on a keyed
// controller sets a key at the time given, and a parameter block gives an animatable parameter
// without a controller a default one to key. While off, a controller without keys stores one
// constant value; one with keys applies the change equally to all its keys (the animation is
// offset by the difference at the time given).
bool IsAnimating();
void SetAnimating(bool on);

// A new default controller of one of the seven superclasses above (the same as CreateInstance):
// Euler XYZ for rotation, the class of that superclass above for the others; null for any other
// superclass.
Control* NewDefaultController(SClass_ID superClassID);

} // namespace host
