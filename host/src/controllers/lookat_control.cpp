// The look-at transform controller (sdk/lookat.h): the node stands at its position
// sub-controller's point, one axis turned towards the target node's origin, rolled about that
// axis by the roll sub-controller and scaled by the scale sub-controller.

#include <cmath>

#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/lookat.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr int kPosRef = 1, kRollRef = 2, kScaleRef = 3, kNumRefs = 4;
constexpr SClass_ID kLookAtSubSuper[3] = {SCLASS_CTRL_POSITION, SCLASS_CTRL_FLOAT, SCLASS_CTRL_SCALE};
const wchar_t* const kLookAtSubNames[3] = {L"Position", L"Roll Angle", L"Scale"};
constexpr USHORT kLookAtSettingsChunk = 0x0001;
constexpr int kDefaultAxis = 2;

// The rotation (rows are the node's axes in world space) that turns `axis` (negative unless
// flip) along dir; dir must not be zero. The world's Z stays up where it can, else the Y.
Matrix3 AimRotation(const Point3& dir, int axis, bool flip) {
    const Point3 aim = Normalize(flip ? dir : -dir);
    Point3 up(0.0f, 0.0f, 1.0f);
    if (std::fabs(DotProd(aim, up)) > 0.999f) up = Point3(0.0f, 1.0f, 0.0f);
    // Two further axes that make a right-handed frame with the aiming one.
    const Point3 side = Normalize(CrossProd(up, aim));
    const Point3 third = CrossProd(aim, side);
    Point3 rows[3];
    rows[axis] = aim;
    rows[(axis + 1) % 3] = side;
    rows[(axis + 2) % 3] = third;
    return Matrix3(rows[0], rows[1], rows[2], Point3(0.0f, 0.0f, 0.0f));
}

Matrix3 AxisRotation(int axis, float angle) {
    return axis == 0   ? RotateXMatrix(angle)
           : axis == 1 ? RotateYMatrix(angle)
                       : RotateZMatrix(angle);
}

class LookAtControl : public Control, public ILookAtControl {
public:
    Class_ID ClassID() override { return LOOKAT_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    void GetClassName(WStr& s, bool) const override { s = L"LookAt"; }
    // As the table of tracked classes says: a leaf that copies animation.
    BOOL IsLeaf() override { return TRUE; }
    BOOL CanCopyAnim() override { return TRUE; }

    using Control::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == LOOKAT_CONTROL_INTERFACE) return static_cast<ILookAtControl*>(this);
        return Control::GetInterface(id);
    }

    // A new controller gets default sub-controllers (a loaded one gets them from the file).
    void MakeDefaultSubs() {
        for (int i = 0; i < 3; ++i)
            ReplaceReference(kPosRef + i, NewDefaultController(kLookAtSubSuper[i]));
    }

    // ---- Value
    // Relative: val holds the parent's transform and receives the node's world transform.
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        const Matrix3 parent = method == CTRL_RELATIVE ? *m : Matrix3();
        Point3 pos(0.0f, 0.0f, 0.0f);
        if (Sub(kPosRef)) Sub(kPosRef)->GetValue(t, &pos, valid, CTRL_ABSOLUTE);
        const Point3 at = pos * parent;
        float roll = 0.0f;
        if (Sub(kRollRef)) Sub(kRollRef)->GetValue(t, &roll, valid, CTRL_ABSOLUTE);
        ScaleValue scale(Point3(1.0f, 1.0f, 1.0f));
        if (Sub(kScaleRef)) Sub(kScaleRef)->GetValue(t, &scale, valid, CTRL_ABSOLUTE);

        Matrix3 rotation;
        if (target_) {
            const Point3 dir = target_->GetNodeTM(t, &valid).GetTrans() - at;
            if (dir.LengthSquared() > 1e-12f) rotation = AimRotation(dir, axis_, flip_ != 0);
        }
        Matrix3 tm = ScaleValueMatrix(scale) * AxisRotation(axis_, roll) * rotation;
        tm.SetTrans(at);
        *m = tm;
    }

    // A Matrix3: its translation moves the position and its axis lengths scale the node; the
    // rotation is the target's to decide. Relative values multiply in on the left.
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        Matrix3 local = *static_cast<const Matrix3*>(val);
        if (method == CTRL_RELATIVE) {
            Matrix3 current;
            Interval valid = FOREVER;
            GetValue(t, &current, valid, CTRL_ABSOLUTE);
            local = local * current;
        }
        Point3 pos = local.GetTrans();
        ScaleValue scale(
            Point3(local.GetRow(0).Length(), local.GetRow(1).Length(), local.GetRow(2).Length()));
        if (Sub(kPosRef)) Sub(kPosRef)->SetValue(t, &pos, commit, CTRL_ABSOLUTE);
        if (Sub(kScaleRef)) Sub(kScaleRef)->SetValue(t, &scale, commit, CTRL_ABSOLUTE);
    }

    // From another transform controller: its position and scale at time 0 (a look-at's own
    // sub-controllers and settings when it is one).
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SCLASS_CTRL_MATRIX3) return;
        if (auto* other = dynamic_cast<LookAtControl*>(from)) {
            for (int r = kPosRef; r < kNumRefs; ++r)
                if (Sub(r) && other->Sub(r)) Sub(r)->Copy(other->Sub(r));
            SetAxis(other->axis_);
            SetFlip(other->flip_);
            return;
        }
        Matrix3 m;
        Interval valid = FOREVER;
        from->GetValue(0, &m, valid, CTRL_ABSOLUTE);
        SetValue(0, &m, 1, CTRL_ABSOLUTE);
    }

    Control* GetPositionController() override { return Sub(kPosRef); }
    Control* GetScaleController() override { return Sub(kScaleRef); }
    BOOL SetPositionController(Control* c) override { return Exchange(kPosRef, c); }
    BOOL SetScaleController(Control* c) override { return Exchange(kScaleRef, c); }

    // ---- Keys: those of the three sub-controllers together
    int NumKeys() override { return static_cast<int>(KeyTimes().size()); }
    TimeValue GetKeyTime(int index) override {
        const auto times = KeyTimes();
        return index >= 0 && index < static_cast<int>(times.size())
                   ? times[static_cast<std::size_t>(index)]
                   : 0;
    }
    BOOL IsKeyAtTime(TimeValue t) override {
        for (int r = kPosRef; r < kNumRefs; ++r)
            if (Sub(r) && Sub(r)->IsKeyAtTime(t)) return TRUE;
        return FALSE;
    }
    void DeleteKeyAtTime(TimeValue t) override {
        for (int r = kPosRef; r < kNumRefs; ++r)
            if (Sub(r)) Sub(r)->DeleteKeyAtTime(t);
    }
    void DeleteKeys() override {
        for (int r = kPosRef; r < kNumRefs; ++r)
            if (Sub(r)) Sub(r)->DeleteKeys();
    }

    // ---- References and sub-animatables
    int NumRefs() override { return kNumRefs; }
    RefTargetHandle GetReference(int i) override {
        if (i == LOOKAT_TARGET_REF) return target_;
        return i > 0 && i < kNumRefs ? subs_[i - 1] : nullptr;
    }
    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override { return i >= 0 && i < 3 ? subs_[i] : nullptr; }
    WStr SubAnimName(int i, bool) override { return i >= 0 && i < 3 ? kLookAtSubNames[i] : L""; }
    int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum + 1 : -1; }
    BOOL CanAssignController(int subNum) override { return subNum >= 0 && subNum < 3; }
    BOOL AssignController(Animatable* control, int subNum) override {
        auto* c = dynamic_cast<Control*>(control);
        return subNum >= 0 && subNum < 3 && c ? Exchange(kPosRef + subNum, c) : FALSE;
    }

    // The target's changes reach the controller's node through the controller; a deleted
    // target leaves the controller without one (the host clears the reference).
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    // The sub-controllers are copied; the target stays the same node unless it is copied
    // along (the host's remapping points the copy at the node's copy then).
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LookAtControl;
        copy->axis_ = axis_;
        copy->flip_ = flip_;
        for (int r = kPosRef; r < kNumRefs; ++r)
            copy->ReplaceReference(r, remap.CloneRef(subs_[r - 1]));
        if (target_) {
            ReferenceTarget* mapped = remap.FindMapping(target_);
            copy->ReplaceReference(LOOKAT_TARGET_REF, mapped ? mapped : target_);
        }
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kLookAtSettingsChunk);
        isave->Write(&axis_, sizeof(axis_), &written);
        const IOResult res = isave->Write(&flip_, sizeof(flip_), &written);
        isave->EndChunk();
        return res;
    }
    // An axis outside 0..2 is corrupt data.
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kLookAtSettingsChunk) {
                ULONG read = 0;
                int axis = kDefaultAxis;
                BOOL flip = FALSE;
                if (iload->Read(&axis, sizeof(axis), &read) != IO_OK || read != sizeof(axis) ||
                    iload->Read(&flip, sizeof(flip), &read) != IO_OK || read != sizeof(flip) ||
                    axis < 0 || axis > 2)
                    return IO_ERROR;
                axis_ = axis;
                flip_ = flip ? TRUE : FALSE;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

    // ---- ILookAtControl
    INode* GetTarget() override { return target_; }
    BOOL SetTarget(INode* target) override {
        if (target == target_) return TRUE;
        if (target && AimsAtItself(target)) return FALSE;
        WithAfterUndoRedo(
            this, [this, target] { ReplaceReference(LOOKAT_TARGET_REF, target); },
            [this] { NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE); },
            L"Look-At Target");
        return TRUE;
    }
    int GetAxis() override { return axis_; }
    BOOL SetAxis(int axis) override {
        if (axis < 0 || axis > 2) return FALSE;
        if (axis != axis_)
            SetUndoable(
                this, axis_, axis, [this](int a) { Apply(axis_, a); }, L"Axis");
        return TRUE;
    }
    BOOL GetFlip() override { return flip_; }
    void SetFlip(BOOL flip) override {
        const BOOL on = flip ? TRUE : FALSE;
        if (on != flip_)
            SetUndoable(
                this, flip_, on, [this](BOOL f) { Apply(flip_, f); }, L"Flip");
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == LOOKAT_TARGET_REF)
            target_ = target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target)
                                                                      : nullptr;
        else if (i > 0 && i < kNumRefs)
            subs_[i - 1] = dynamic_cast<Control*>(target);
    }

private:
    Control* Sub(int ref) { return subs_[ref - 1]; }

    template <class T> void Apply(T& field, T value) {
        field = value;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

    // Exchanging a sub-controller of the right superclass changes the sub-animatable structure.
    BOOL Exchange(int ref, Control* c) {
        if (!c || c->SuperClassID() != kLookAtSubSuper[ref - kPosRef]) return FALSE;
        if (ReplaceReference(ref, c) != REF_SUCCEED) return FALSE;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    // Whether target's transform is this controller's own node's or depends on it: the node
    // or one of its descendants.
    bool AimsAtItself(INode* target) {
        DependentIterator it(this);
        while (ReferenceMaker* maker = it.Next()) {
            if (maker->SuperClassID() != SCLASS_NODE) continue;
            for (INode* n = target; n; n = n->GetParentNode())
                if (n == maker) return true;
        }
        return false;
    }

    std::vector<TimeValue> KeyTimes() {
        std::vector<TimeValue> times;
        for (int r = kPosRef; r < kNumRefs; ++r)
            for (int k = 0; Sub(r) && k < Sub(r)->NumKeys(); ++k)
                times.push_back(Sub(r)->GetKeyTime(k));
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return times;
    }

    INode* target_ = nullptr;
    Control* subs_[3] = {};
    int axis_ = kDefaultAxis;
    BOOL flip_ = FALSE;
};

BuiltinClassDesc theLookAtControl(
    L"LookAt", SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* lookAt = new LookAtControl;
        if (!loading) lookAt->MakeDefaultSubs();
        return static_cast<Animatable*>(static_cast<Control*>(lookAt));
    },
    L"Controllers");

} // namespace
} // namespace host
