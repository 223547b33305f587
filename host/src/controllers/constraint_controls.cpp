// The constraint controllers: Path_Constraint and Position_Constraint (position controllers),
// Orientation_Constraint and LookAt_Constraint (rotation controllers). Each follows weighted
// target nodes, held as its references 0..n-1, and publishes them through its own interface
// (IConstraintTargets under the class's Interface_ID, the script mixin "constraints").
//
// Values: the position constraints answer the weighted mean of their targets' world positions
// (the origin without targets or weight); the orientation constraint answers the world rotation
// of its heaviest target; the look-at constraint answers no rotation (the path shape and the
// look-at axis are not modelled). Values cannot be set. Leaf controllers that copy animation.

#include <utility>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/constraints.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/quat.h"
#include "src/classes/answer_tweaks.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyvalue.h"
#include "src/controllers/node_entries.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

// Only Rotation reads this, and only Orientation gives a target rotation. Position classes are
// told apart by superClassID in GetValue, and Nothing gives identity.
enum class Follows { Position, Orientation, Nothing };

// Controllers keep a reference to their row, and DescOf indexes by the row's address, so only rows
// of kClasses may be passed anywhere.
struct ConstraintClass {
    const wchar_t* name;
    SClass_ID superClassID;
    Class_ID classID;
    Interface_ID iface;
    Follows follows;
};

// The order matters: index i pairs with the i-th class descriptor and the i-th entry of the array
// in DescOf.
const ConstraintClass kClasses[] = {
    {L"Path_Constraint", SCLASS_CTRL_POSITION, PATH_CONSTRAINT_CLASS_ID, PATH_CONSTRAINT_INTERFACE,
     Follows::Position},
    {L"Position_Constraint", SCLASS_CTRL_POSITION, POSITION_CONSTRAINT_CLASS_ID,
     POSITION_CONSTRAINT_INTERFACE, Follows::Position},
    {L"Orientation_Constraint", SCLASS_CTRL_ROTATION, ORIENTATION_CONSTRAINT_CLASS_ID,
     ORIENTATION_CONSTRAINT_INTERFACE, Follows::Orientation},
    {L"LookAt_Constraint", SCLASS_CTRL_ROTATION, LOOKAT_CONSTRAINT_CLASS_ID,
     LOOKAT_CONSTRAINT_INTERFACE, Follows::Nothing},
};

FPInterfaceDesc* DescOf(const ConstraintClass& c);

// A node may be gone while its entry stays in targets_. Live() drops such entries.
struct Target {
    INode* node;
    float weight;
};

class ConstraintControl : public TweakableAnswers<Control>, public IConstraintTargets {
public:
    explicit ConstraintControl(const ConstraintClass& c)
        : TweakableAnswers(TRUE, TRUE), class_(c) {}

    Class_ID ClassID() override { return class_.classID; }
    SClass_ID SuperClassID() override { return class_.superClassID; }
    void GetClassName(WStr& s, bool) const override { s = class_.name; }

    using Control::GetInterface;
    // The interface is this object itself, through its IConstraintTargets base.
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == class_.iface ? static_cast<IConstraintTargets*>(this)
                                  : Control::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return DescOf(class_); }

    // ---- IConstraintTargets
    int GetNumTargets() override { return static_cast<int>(Live().size()); }
    INode* GetNode(int index) override {
        auto live = Live();
        return index >= 0 && index < static_cast<int>(live.size())
                   ? live[static_cast<std::size_t>(index)].node
                   : nullptr;
    }
    float GetWeight(int index) override {
        auto live = Live();
        return index >= 0 && index < static_cast<int>(live.size())
                   ? live[static_cast<std::size_t>(index)].weight
                   : 0.0f;
    }
    // Refuses a null node or one already targeted. The change goes through Change, so it is
    // undoable, and entries whose node is gone drop out.
    BOOL AppendTarget(INode* node, float weight) override {
        if (!node) return FALSE;
        auto next = Live();
        for (const Target& t : next)
            if (t.node == node) return FALSE;
        next.push_back({node, weight});
        Change(std::move(next));
        return TRUE;
    }
    // The index is a live index, as in GetNode. An out-of-range index changes nothing and returns
    // FALSE.
    BOOL DeleteTarget(int index) override {
        auto next = Live();
        if (index < 0 || index >= static_cast<int>(next.size())) return FALSE;
        next.erase(next.begin() + index);
        Change(std::move(next));
        return TRUE;
    }

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        // Each function needs its exact argument count: one for the index functions, two for
        // appendTarget, none for getNumTargets.
        const int argc = p ? p->Count() : 0;
        switch (fid) {
        case kGetNumTargets:
            result = FPValue::Int(GetNumTargets());
            return FPS_OK;
        case kGetNode:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Node(GetNode((*p)[0].i));
            return FPS_OK;
        case kGetWeight:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Float(GetWeight((*p)[0].i));
            return FPS_OK;
        case kAppendTarget:
            if (argc != 2) return FPS_FAIL;
            result = FPValue::Bool(AppendTarget((*p)[0].n, (*p)[1].f));
            return FPS_OK;
        case kDeleteTarget:
            if (argc != 1) return FPS_FAIL;
            result = FPValue::Bool(DeleteTarget((*p)[0].i));
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

    // ---- Control
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        // Targets can move at any time, so the value holds only at t.
        valid &= Interval(t, t);
        // An absolute get writes a Point3. A relative get multiplies a translation onto the
        // incoming matrix.
        if (class_.superClassID == SCLASS_CTRL_POSITION) {
            const Point3 p = MeanPosition(t);
            if (method == CTRL_RELATIVE) {
                auto* m = static_cast<Matrix3*>(val);
                *m = PositionMatrix(p) * *m;
            } else {
                *static_cast<Point3*>(val) = p;
            }
            return;
        }
        // Rotation classes write a Quat, or in relative mode multiply a rotation matrix onto the
        // incoming one.
        const Quat q = Rotation(t);
        if (method == CTRL_RELATIVE) {
            auto* m = static_cast<Matrix3*>(val);
            *m = RotationMatrix(q) * *m;
        } else {
            *static_cast<Quat*>(val) = q;
        }
    }
    // Values cannot be set, so the call does nothing.
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}
    // From another constraint of the class: its targets.
    void Copy(Control* from) override {
        auto* other = dynamic_cast<ConstraintControl*>(from);
        // Copying from itself or from a different class is ignored. Otherwise the live targets are
        // copied through Change, so the copy is undoable.
        if (other && other != this && other->class_.classID == class_.classID)
            Change(other->Live());
    }

    // Counts every entry, including those whose node is gone, so reference numbers stay stable
    // until a Set rebuilds the list.
    int NumRefs() override { return static_cast<int>(targets_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? targets_[static_cast<std::size_t>(i)].node : nullptr;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ConstraintControl(class_);
        CopyAnswersTo(copy);
        // The copy references the same target nodes instead of remapped clones, and Set records no
        // undo.
        copy->Set(targets_);
        BaseClone(this, copy, remap);
        return copy;
    }

    // The weights; the nodes are the references.
    IOResult Save(ISave* isave) override {
        // Only the weights are saved, in entry order. The nodes come back through the references
        // on load.
        SaveEntryValues(isave, kWeightsChunk, targets_, &Target::weight);
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            // Other chunk IDs are skipped. A failed weight read or chunk close fails the whole
            // load.
            if (iload->CurChunkID() == kWeightsChunk &&
                LoadEntryValues(iload, targets_, &Target::weight) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

    // Makes the targets be exactly these (the references follow; nothing recorded or sent).
    void Set(const std::vector<Target>& next) { ResetEntries(this, targets_, next); }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        // Indices outside the current list are ignored, so a reference can never grow targets_.
        // Set is what sizes the list.
        if (i >= 0 && i < NumRefs()) targets_[static_cast<std::size_t>(i)].node = EntryNode(target);
    }

private:
    static constexpr USHORT kWeightsChunk = 0x0001;

    // The targets whose node is still there, in order.
    std::vector<Target> Live() const { return LiveEntries(targets_); }
    void Change(std::vector<Target> next) {
        // `before` is the live list taken before applying, so undo restores it without entries
        // whose node is gone.
        PutRestore(
            this, [this, before = Live()] { Apply(before); }, [this, next] { Apply(next); },
            L"Targets");
        Apply(next);
    }
    // Sends the structure change first, because the number of references may have changed, and
    // then a plain change for the new value.
    void Apply(const std::vector<Target>& next) {
        Set(next);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    // For example, A at (0,0,0) with weight 1 and B at (10,0,0) with weight 3 give sum (30,0,0)
    // and total 4, so (7.5,0,0). A total of zero or less gives the origin.
    Point3 MeanPosition(TimeValue t) {
        Point3 sum(0, 0, 0);
        float total = 0.0f;
        for (const Target& target : Live()) {
            sum += target.node->GetNodeTM(t).GetTrans() * target.weight;
            total += target.weight;
        }
        return total > 0.0f ? sum / total : Point3(0, 0, 0);
    }
    // The comparison is strict, so among equal weights the first live target wins. No targets
    // gives identity.
    Quat Rotation(TimeValue t) {
        if (class_.follows != Follows::Orientation) return Quat();
        const Target* heaviest = nullptr;
        auto live = Live();
        for (const Target& target : live)
            if (!heaviest || target.weight > heaviest->weight) heaviest = &target;
        return heaviest ? Quat(heaviest->node->GetNodeTM(t)) : Quat();
    }

    // Refers to a static row of kClasses, which outlives every controller.
    const ConstraintClass& class_;
    std::vector<Target> targets_;
};

BuiltinClassDesc::Factory Factory(const ConstraintClass& c) {
    // Captures the row by reference, which is sound because kClasses is static.
    return [&c](BOOL) -> void* { return static_cast<Animatable*>(new ConstraintControl(c)); };
}

BuiltinClassDesc thePathConstraint(kClasses[0].name, kClasses[0].superClassID, kClasses[0].classID,
                                   Factory(kClasses[0]), L"Controllers", 0);
BuiltinClassDesc thePositionConstraint(kClasses[1].name, kClasses[1].superClassID,
                                       kClasses[1].classID, Factory(kClasses[1]), L"Controllers",
                                       0);
BuiltinClassDesc theOrientationConstraint(kClasses[2].name, kClasses[2].superClassID,
                                          kClasses[2].classID, Factory(kClasses[2]), L"Controllers",
                                          0);
BuiltinClassDesc theLookAtConstraint(kClasses[3].name, kClasses[3].superClassID,
                                     kClasses[3].classID, Factory(kClasses[3]), L"Controllers", 0);

// The mixin "constraints" of one class.
class ConstraintDesc : public FPInterfaceDesc {
public:
    // All four mixins are named "constraints" and differ only by the class's Interface_ID and
    // descriptor.
    ConstraintDesc(const ConstraintClass& c, ClassDesc* cd)
        : FPInterfaceDesc(c.iface, L"constraints", 0, cd, FP_MIXIN) {
        using I = IConstraintTargets;
        AppendFunction(FPFunctionDef(I::kGetNumTargets, L"getNumTargets", TYPE_INT));
        AppendFunction(
            FPFunctionDef(I::kGetNode, L"getNode", TYPE_INODE, {{L"index", TYPE_INDEX}}));
        AppendFunction(
            FPFunctionDef(I::kGetWeight, L"getWeight", TYPE_FLOAT, {{L"index", TYPE_INDEX}}));
        AppendFunction(FPFunctionDef(I::kAppendTarget, L"appendTarget", TYPE_BOOL,
                                     {{L"target", TYPE_INODE}, {L"weight", TYPE_FLOAT}}));
        AppendFunction(
            FPFunctionDef(I::kDeleteTarget, L"deleteTarget", TYPE_BOOL, {{L"index", TYPE_INDEX}}));
    }
};

ConstraintDesc thePathInterface(kClasses[0], &thePathConstraint);
ConstraintDesc thePositionInterface(kClasses[1], &thePositionConstraint);
ConstraintDesc theOrientationInterface(kClasses[2], &theOrientationConstraint);
ConstraintDesc theLookAtInterface(kClasses[3], &theLookAtConstraint);

FPInterfaceDesc* DescOf(const ConstraintClass& c) {
    FPInterfaceDesc* descs[] = {&thePathInterface, &thePositionInterface, &theOrientationInterface,
                                &theLookAtInterface};
    // The row's offset in kClasses selects the descriptor, so c must be an element of kClasses.
    return descs[&c - kClasses];
}

} // namespace
} // namespace host
