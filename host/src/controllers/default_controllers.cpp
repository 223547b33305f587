// The keyed leaf controllers among the host's default classes: float, point3, point4,
// position, rotation and scale.

#include <type_traits>

#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"

namespace host {
namespace {

// Gives KeyedControl a class identity: the super class is fixed by SC, while the class ID and name
// are kept per instance.
template <class T, SClass_ID SC> class LeafControl : public KeyedControl<T> {
public:
    LeafControl(Class_ID id, const wchar_t* name) : id_(id), name_(name) {}
    Class_ID ClassID() override { return id_; }
    SClass_ID SuperClassID() override { return SC; }
    void GetClassName(WStr& s, bool) const override { s = name_; }

protected:
    // Clone in KeyedControl copies the key state into this empty controller, so a clone keeps the
    // source's class ID and name.
    KeyedControl<T>* MakeEmpty() override { return new LeafControl(id_, name_); }

    Class_ID id_;
    // Only the pointer is stored, so the string must outlive the controller; the factories below
    // pass literals.
    const wchar_t* name_;
};

// Position, rotation and scale controllers read relative into a Matrix3: their local
// transform is multiplied in on the left. A new parent moves the value and every key by the
// change of parent space at the time of the link: positions and rotations follow it, a scale
// stays.
template <class T, SClass_ID SC, Matrix3 (*ToMatrix)(const T&)>
class TransformPartControl : public LeafControl<T, SC> {
public:
    using LeafControl<T, SC>::LeafControl;

    void ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP,
                       const Matrix3&) override {
        // A value local to oldP goes to world space by oldP, then into newP's space by
        // Inverse(newP), so its world placement is kept: with oldP a translation by (10,0,0) and
        // newP identity, a position (1,0,0) becomes (11,0,0).
        const Matrix3 change = oldP * Inverse(newP);
        // The branch is chosen at compile time: ScaleValue matches neither, so a scale
        // controller's keys stay unchanged.
        if constexpr (std::is_same_v<T, Point3>) {
            this->MapValues(t, [&change](TimeValue, const Point3& p) { return p * change; });
        } else if constexpr (std::is_same_v<T, Quat>) {
            // TurnOf drops scale and translation, so a rotation takes only the parent's turn.
            const Matrix3 turn = TurnOf(change);
            // MapValues rewrites the constant (at time t) and every key as one undoable change.
            this->MapValues(
                t, [&turn](TimeValue, const Quat& q) { return Quat(RotationMatrix(q) * turn); });
        }
    }

protected:
    KeyedControl<T>* MakeEmpty() override {
        return new TransformPartControl(this->id_, this->name_);
    }
    // On a relative read, val must point to a Matrix3 that the local transform is multiplied into
    // on the left.
    void GetRelative(const T& v, void* val) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = ToMatrix(v) * *m;
    }
};

using FloatControl = LeafControl<float, SCLASS_CTRL_FLOAT>;
using Point3Control = LeafControl<Point3, SCLASS_CTRL_POINT3>;
using Point4Control = LeafControl<Point4, SCLASS_CTRL_POINT4>;
using PositionControl = TransformPartControl<Point3, SCLASS_CTRL_POSITION, PositionMatrix>;
using RotationControl = TransformPartControl<Quat, SCLASS_CTRL_ROTATION, RotationMatrix>;
using ScaleControl = TransformPartControl<ScaleValue, SCLASS_CTRL_SCALE, ScaleValueMatrix>;

// The factory ignores the loading flag, and casts to Animatable* first so the void* holds an
// Animatable pointer.
template <class C> BuiltinClassDesc::Factory Make(Class_ID id, const wchar_t* name) {
    return [id, name](BOOL) -> void* { return static_cast<Animatable*>(new C(id, name)); };
}

// Each descriptor passes its name twice, so the class name a controller reports matches the name
// it is registered under.
BuiltinClassDesc theFloatControl(L"Bezier_Float", SCLASS_CTRL_FLOAT, FLOAT_CONTROL_CLASS_ID,
                                 Make<FloatControl>(FLOAT_CONTROL_CLASS_ID, L"Bezier_Float"),
                                 L"Controllers");
BuiltinClassDesc thePoint3Control(L"Bezier_Point3", SCLASS_CTRL_POINT3, POINT3_CONTROL_CLASS_ID,
                                  Make<Point3Control>(POINT3_CONTROL_CLASS_ID, L"Bezier_Point3"),
                                  L"Controllers");
BuiltinClassDesc thePoint4Control(L"Bezier_Point4", SCLASS_CTRL_POINT4, POINT4_CONTROL_CLASS_ID,
                                  Make<Point4Control>(POINT4_CONTROL_CLASS_ID, L"Bezier_Point4"),
                                  L"Controllers");
BuiltinClassDesc
    thePositionControl(L"Bezier_Position", SCLASS_CTRL_POSITION, POSITION_CONTROL_CLASS_ID,
                       Make<PositionControl>(POSITION_CONTROL_CLASS_ID, L"Bezier_Position"),
                       L"Controllers");
BuiltinClassDesc
    theRotationControl(L"TCB_Rotation", SCLASS_CTRL_ROTATION, ROTATION_CONTROL_CLASS_ID,
                       Make<RotationControl>(ROTATION_CONTROL_CLASS_ID, L"TCB_Rotation"),
                       L"Controllers");
BuiltinClassDesc theScaleControl(L"Bezier_Scale", SCLASS_CTRL_SCALE, SCALE_CONTROL_CLASS_ID,
                                 Make<ScaleControl>(SCALE_CONTROL_CLASS_ID, L"Bezier_Scale"),
                                 L"Controllers");

} // namespace
} // namespace host
