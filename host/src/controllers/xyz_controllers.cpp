// The position controller (0x118f7e02, 0xffee238a) and the scale controller (0x2010, 0) that
// element nodes of text objects get inside their list controllers. The position controller is
// the host's Position XYZ: three float sub-controllers (references and sub-animatables 0, 1 and
// 2, "X Position", "Y Position" and "Z Position") hold the coordinates, each with its own keys.
// The stand-in keeps the scale controller's values as keys, as the default scale controller does.

#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/controllers/keyvalue.h"
#include "src/controllers/three_sub_control.h"

namespace host {
namespace {

constexpr Class_ID kPositionXYZ{0x118f7e02, 0xffee238a};
constexpr Class_ID kScaleXYZ{0x2010, 0};

const wchar_t* const kAxisNames[3] = {L"X Position", L"Y Position", L"Z Position"};

class PositionXYZ : public ThreeSubControl {
public:
    PositionXYZ() : ThreeSubControl(kAxisNames) {}
    Class_ID ClassID() override { return kPositionXYZ; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_POSITION; }
    void GetClassName(WStr& s, bool) const override { s = L"Position_118F7E02"; }

    // A new controller gets default float sub-controllers (a loaded one gets them from the file).
    void MakeDefaultSubs() {
        for (int i = 0; i < 3; ++i)
            ReplaceReference(i, NewDefaultController(SCLASS_CTRL_FLOAT));
    }

    // A Point3 (absolute), or a Matrix3 the translation is multiplied into on the left
    // (relative).
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        const Point3 p = Coordinates(t, valid);
        if (method == CTRL_RELATIVE) {
            auto* m = static_cast<Matrix3*>(val);
            *m = PositionMatrix(p) * *m;
        } else {
            *static_cast<Point3*>(val) = p;
        }
    }

    // A Point3: absolute, or (relative) added to the current position; each coordinate goes to
    // its own sub-controller.
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        Point3 p = *static_cast<const Point3*>(val);
        if (method == CTRL_RELATIVE) {
            Interval valid = FOREVER;
            p = Coordinates(t, valid) + p;
        }
        const float axes[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            float v = axes[i];
            if (subs_[i]) subs_[i]->SetValue(t, &v, commit, CTRL_ABSOLUTE);
        }
    }

    // From another Position XYZ: its coordinate tracks; from any other position controller: its
    // position at time 0, as constant coordinates.
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SCLASS_CTRL_POSITION) return;
        if (auto* xyz = dynamic_cast<PositionXYZ*>(from)) {
            for (int i = 0; i < 3; ++i)
                if (subs_[i] && xyz->subs_[i]) subs_[i]->Copy(xyz->subs_[i]);
            return;
        }
        Point3 p;
        Interval valid = FOREVER;
        from->GetValue(0, &p, valid, CTRL_ABSOLUTE);
        const float axes[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            if (!subs_[i]) continue;
            float v = axes[i];
            subs_[i]->DeleteKeys();
            subs_[i]->SetValue(0, &v, 1, CTRL_ABSOLUTE);
        }
    }

    // Only float controllers take a coordinate's place.
    BOOL AssignController(Animatable* control, int subNum) override {
        auto* c = dynamic_cast<Control*>(control);
        if (subNum < 0 || subNum >= 3 || !c || c->SuperClassID() != SCLASS_CTRL_FLOAT) return FALSE;
        if (ReplaceReference(subNum, c) != REF_SUCCEED) return FALSE;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new PositionXYZ;
        for (int i = 0; i < 3; ++i)
            copy->ReplaceReference(i, remap.CloneRef(subs_[i]));
        BaseClone(this, copy, remap);
        return copy;
    }

private:
    Point3 Coordinates(TimeValue t, Interval& valid) {
        float axes[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            if (subs_[i]) subs_[i]->GetValue(t, &axes[i], valid, CTRL_ABSOLUTE);
        return Point3(axes[0], axes[1], axes[2]);
    }
};

// Read relative into a Matrix3, the scale is multiplied in on the left.
class ScaleXYZ : public KeyedControl<ScaleValue> {
public:
    Class_ID ClassID() override { return kScaleXYZ; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_SCALE; }
    void GetClassName(WStr& s, bool) const override { s = L"ScaleXYZ"; }

protected:
    KeyedControl<ScaleValue>* MakeEmpty() override { return new ScaleXYZ; }
    void GetRelative(const ScaleValue& v, void* val) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = ScaleValueMatrix(v) * *m;
    }
};

BuiltinClassDesc thePositionXYZ(
    L"Position_118F7E02", SCLASS_CTRL_POSITION, kPositionXYZ,
    [](BOOL loading) -> void* {
        auto* position = new PositionXYZ;
        if (!loading) position->MakeDefaultSubs();
        return static_cast<Animatable*>(position);
    },
    L"Controllers");
BuiltinClassDesc theScaleXYZ(
    L"ScaleXYZ", SCLASS_CTRL_SCALE, kScaleXYZ,
    [](BOOL) -> void* { return static_cast<Animatable*>(new ScaleXYZ); }, L"Controllers");

} // namespace
} // namespace host
