// The CAT bone controller: a transform controller holding the bone's setup matrix and name, a
// local transform, the rig's parent node as reference 0 and the bone's rig layers as reference 1
// (sub-animatable 0, "Layers"). The bone's pose is kept as CAT keeps it: a move in Setup mode
// changes the setup matrix; one in Animation mode is a key on the rig's selected layer
// (cat::RigLayered), or, for a bone of no rig layers, the local transform, an offset on the setup
// matrix. The controller joins its rig's node list while it names the rig's parent node.

#include "sdk/catbone.h"

#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/matrix3.h"
#include "sdk/refmessages.h"
#include "src/cat/cat_common.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/files/matrix_chunk.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

// Chunk IDs used by Save and Load. Load skips any other ID.
constexpr USHORT kBoneLocalChunk = 0x0100;
constexpr USHORT kSetupChunk = 0x0110;
constexpr USHORT kBoneNameChunk = 0x0120;

// Declared ahead because the interface objects defined after the class need them.
FPInterfaceDesc* ControlDesc();
FPInterfaceDesc* TransformDesc();

class CATBoneControl : public Control, public cat::RigLayered {
public:
    // Both mixin members keep a back-pointer to this controller, so they live and die with it.
    CATBoneControl() : control_(this), transform_(this) {}
    // Takes the controller out of its rig's node list so the list holds no destroyed controller.
    ~CATBoneControl() override { cat::LeaveRig(this); }

    Class_ID ClassID() override { return CATBONE_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    void GetClassName(WStr& s, bool) const override { s = L"CATBoneControl"; }
    // Not a leaf, because the rig layers are shown as sub-animatable 0.
    BOOL IsLeaf() override { return FALSE; }
    BOOL CanCopyAnim() override { return TRUE; }

    using Control::GetInterface;
    // Returns pointers to members, valid only while this controller exists.
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CAT_CONTROL_INTERFACE) return &control_;
        if (id == CAT_CONTROLLER_TM_INTERFACE) return &transform_;
        return Control::GetInterface(id);
    }

    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        // The world value is layers, then local, then setup. With no layers LayersAt gives
        // identity, so the value is local_ * setup_. In relative mode the result is multiplied
        // onto the incoming matrix.
        const Matrix3 value = LayersAt(t, valid) * local_ * setup_;
        *m = method == CTRL_RELATIVE ? value * *m : value;
    }
    // Each branch solves layers * local * setup = value for a single factor. Setup mode solves for
    // setup. Animation mode solves for the layer value. For a bone without layers it solves for
    // local (local = value * Inverse(setup)), since the layers are identity there.
    void SetValue(TimeValue t, void* val, int, GetSetMethod method) override {
        const Matrix3& v = *static_cast<const Matrix3*>(val);
        Interval valid = FOREVER;
        const Matrix3 layers = LayersAt(t, valid);
        // A relative set is applied on top of the current value at t.
        const Matrix3 value = method == CTRL_RELATIVE ? v * (layers * local_ * setup_) : v;
        if (cat::InSetupMode(catParent_)) {
            SetSetupTM(Inverse(layers * local_) * value);
            return;
        }
        if (KeyRigLayer(t, value * Inverse(local_ * setup_))) return;
        const Matrix3 local = value * Inverse(setup_);
        // The undo record is added before PutLocal, so `before` captures the old local_ by value.
        // Undo and redo call PutLocal directly, so they add no new records.
        PutRestore(
            this, [this, before = local_] { PutLocal(before); }, [this, local] { PutLocal(local); },
            L"Move");
        PutLocal(local);
    }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        // Reference 0 is the rig's parent node and reference 1 is the layers. Any other index has
        // no reference.
        if (i == 0) return catParent_;
        return i == 1 ? layers_ : nullptr;
    }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? layers_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? WStr(L"Layers") : WStr(); }
    // The only sub-animatable, the layers, is reference 1. Any other sub gives -1.
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 1 : -1; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new CATBoneControl();
        copy->local_ = local_;
        copy->setup_ = setup_;
        copy->name_ = name_;
        // The layers are cloned through remap, while the parent node is shared as it is.
        copy->ReplaceReference(1, remap.CloneRef(layers_));
        // A rig cloned with the bone gets its own parent node at Backpatch.
        copy->ReplaceReference(0, catParent_);
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        // Saves local, then setup, then the name. It stops at the first failing matrix chunk, so a
        // later chunk is never written after an earlier one failed.
        IOResult res = SaveMatrixChunk(isave, kBoneLocalChunk, local_);
        if (res == IO_OK) res = SaveMatrixChunk(isave, kSetupChunk, setup_);
        if (res != IO_OK) return res;
        isave->BeginChunk(kBoneNameChunk);
        res = isave->WriteWString(name_.data());
        isave->EndChunk();
        return res;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        // Reads chunks until OpenChunk stops returning IO_OK. Only IO_END counts as a clean end,
        // and any failing chunk read or close aborts the whole load.
        while ((res = iload->OpenChunk()) == IO_OK) {
            IOResult part = IO_OK;
            switch (iload->CurChunkID()) {
            case kBoneLocalChunk:
                part = LoadMatrixChunk(iload, local_);
                break;
            case kSetupChunk:
                part = LoadMatrixChunk(iload, setup_);
                break;
            case kBoneNameChunk: {
                wchar_t* text = nullptr;
                part = iload->ReadWStringChunk(text);
                // A null string from the chunk becomes an empty name.
                if (part == IO_OK) name_ = WStr(text ? text : L"");
                break;
            }
            default:
                break;
            }
            if (part != IO_OK || iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

    // ---- The interfaces' operations
    INode* CATParent() { return catParent_; }
    // Goes through ReplaceReference so that SetReference runs and the rig list is updated.
    void SetCATParent(INode* node) { ReplaceReference(0, node); }
    const WStr& Name() const { return name_; }
    void SetName(const WStr& name) { name_ = name; }
    const Matrix3& SetupTM() const { return setup_; }
    // Undoable; dependents hear a change.
    void SetSetupTM(const Matrix3& m) {
        PutRestore(
            this, [this, before = setup_] { PutSetup(before); }, [this, m] { PutSetup(m); },
            L"Setup");
        PutSetup(m);
    }
    // Applies the matrix without an undo record. Callers that need undo go through SetSetupTM, or
    // through PutRestore as SetValue does.
    void PutSetup(const Matrix3& m) {
        setup_ = m;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    void PutLocal(const Matrix3& m) {
        local_ = m;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        // Reference 1 keeps the target only if it is a Control, otherwise null.
        if (i == 1) layers_ = dynamic_cast<Control*>(target);
        if (i != 0) return;
        // Reference 0 keeps only a node. The new value is then passed to cat::JoinRig, which is
        // null when the target is not a node.
        catParent_ =
            target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
        cat::JoinRig(this, catParent_);
    }
    Control* HeldRigLayers() override { return layers_; }
    // Swaps reference 1 and tells dependents that the sub-animatable structure changed, since the
    // Layers sub-anim is now a different object.
    void HoldRigLayers(Control* layers) override {
        ReplaceReference(1, layers);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    INode* RigLayersParent() override { return catParent_; }
    // With layers, the result holds only at t, so validity is narrowed to that instant. Without
    // layers the value is identity and the interval is left as it was.
    Matrix3 LayersAt(TimeValue t, Interval& valid) {
        if (!layers_) return Matrix3();
        valid &= Interval(t, t);
        return cat::RigLayersValue(layers_, t);
    }

private:
    class ControlInterface : public FPMixinInterface {
    public:
        explicit ControlInterface(CATBoneControl* owner) : owner_(owner) {}
        FPInterfaceDesc* GetDesc() override { return ControlDesc(); }
        // Each setter needs exactly one argument of a fitting type, else FPS_FAIL. Unknown IDs
        // give FPS_NO_SUCH_FUNCTION.
        FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
            switch (fid) {
            case CATCONTROL_FN_GET_CATPARENT:
                result = FPValue::Node(owner_->CATParent());
                return FPS_OK;
            case CATCONTROL_FN_GET_NAME:
                result = FPValue::TStr(owner_->Name());
                return FPS_OK;
            case CATCONTROL_FN_SET_CATPARENT:
                if (!p || p->Count() != 1 || (*p)[0].type != TYPE_INODE) return FPS_FAIL;
                owner_->SetCATParent((*p)[0].n);
                return FPS_OK;
            case CATCONTROL_FN_SET_NAME:
                if (!p || p->Count() != 1 || !IsText((*p)[0])) return FPS_FAIL;
                owner_->SetName(TextOf((*p)[0]));
                return FPS_OK;
            default:
                return FPS_NO_SUCH_FUNCTION;
            }
        }

    private:
        // Accepts a plain string with a non-null s, or a by-value or pointer string with a
        // non-null tstr, so TextOf never dereferences null.
        static bool IsText(const FPValue& v) {
            return (v.type == TYPE_STRING && v.s) ||
                   ((v.type == TYPE_TSTR_BV || v.type == TYPE_TSTR) && v.tstr);
        }
        static WStr TextOf(const FPValue& v) { return v.type == TYPE_STRING ? WStr(v.s) : *v.tstr; }
        CATBoneControl* owner_;
    };

    class TransformInterface : public FPMixinInterface {
    public:
        explicit TransformInterface(CATBoneControl* owner) : owner_(owner) {}
        FPInterfaceDesc* GetDesc() override { return TransformDesc(); }
        // IDs other than the two setup functions go to cat::DispatchRigLayerFunction, which serves
        // the layer functions declared in theCATTransformInterface.
        FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
            switch (fid) {
            case CATTM_FN_GET_SETUPTM:
                result = FPValue::Copy(TYPE_MATRIX3_BV, owner_->SetupTM());
                return FPS_OK;
            case CATTM_FN_SET_SETUPTM:
                // Accepts a by-value or a pointer matrix, but never a null one.
                if (!p || p->Count() != 1 ||
                    ((*p)[0].type != TYPE_MATRIX3_BV && (*p)[0].type != TYPE_MATRIX3) || !(*p)[0].m)
                    return FPS_FAIL;
                // Goes through SetSetupTM, so a script change is undoable and notifies dependents.
                owner_->SetSetupTM(*(*p)[0].m);
                return FPS_OK;
            default:
                return cat::DispatchRigLayerFunction(*owner_, fid, result, p);
            }
        }

    private:
        CATBoneControl* owner_;
    };

    Matrix3 local_;
    Matrix3 setup_;
    WStr name_;
    INode* catParent_ = nullptr;
    Control* layers_ = nullptr;
    ControlInterface control_;
    TransformInterface transform_;
};

// Registers the class with a factory that builds a default-constructed controller, with no parent
// node and no layers.
BuiltinClassDesc theCATBoneControlDesc(L"CATBoneControl", SCLASS_CTRL_MATRIX3,
                                       CATBONE_CONTROL_CLASS_ID, MakeFactory<CATBoneControl>(),
                                       L"Controllers", 0);

// The two properties pair each getter with its setter by function ID.
FPInterfaceDesc theCATControlInterface(
    CAT_CONTROL_INTERFACE, L"CATControlFPInterface", 0, &theCATBoneControlDesc, FP_MIXIN,
    {FPFunctionDef(CATCONTROL_FN_GET_CATPARENT, L"getCATParent", TYPE_INODE),
     FPFunctionDef(CATCONTROL_FN_GET_NAME, L"getCATName", TYPE_TSTR_BV),
     FPFunctionDef(CATCONTROL_FN_SET_CATPARENT, L"setCATParent", TYPE_VOID,
                   {{L"node", TYPE_INODE}}),
     FPFunctionDef(CATCONTROL_FN_SET_NAME, L"setCATName", TYPE_VOID, {{L"name", TYPE_TSTR_BV}})},
    {FPPropertyDef{CATCONTROL_FN_GET_CATPARENT, CATCONTROL_FN_SET_CATPARENT, L"CATParent",
                   TYPE_INODE},
     FPPropertyDef{CATCONTROL_FN_GET_NAME, CATCONTROL_FN_SET_NAME, L"CATName", TYPE_TSTR_BV}});

// Its functions map to owner_'s setup matrix and, through the default case, to the rig-layer
// dispatch.
FPInterfaceDesc theCATTransformInterface(
    CAT_CONTROLLER_TM_INTERFACE, L"CATNodeControlFPInterface", 0, &theCATBoneControlDesc, FP_MIXIN,
    {FPFunctionDef(CATTM_FN_GET_SETUPTM, L"getSetupTM", TYPE_MATRIX3_BV),
     FPFunctionDef(CATTM_FN_SET_SETUPTM, L"setSetupTM", TYPE_VOID, {{L"tm", TYPE_MATRIX3_BV}}),
     // The stand-in's own (cat::DispatchRigLayerFunction).
     FPFunctionDef(CATTM_FN_HOST_LAYER_VALUE, L"hostLayerValue", TYPE_MATRIX3_BV,
                   {{L"layer", TYPE_INDEX}}),
     FPFunctionDef(CATTM_FN_HOST_KEY_LAYER, L"hostKeyLayer", TYPE_BOOL,
                   {{L"layer", TYPE_INDEX}, {L"value", TYPE_MATRIX3_BV}})},
    {FPPropertyDef{CATTM_FN_GET_SETUPTM, CATTM_FN_SET_SETUPTM, L"SetupTM", TYPE_MATRIX3_BV}});

FPInterfaceDesc* ControlDesc() {
    return &theCATControlInterface;
}
FPInterfaceDesc* TransformDesc() {
    return &theCATTransformInterface;
}

} // namespace

// The parent is set through ReplaceReference, so the new controller joins that rig's list before
// it is returned. The name is set without undo.
Control* NewCATBoneControl(INode* catParent, const WStr& name) {
    auto* control = new CATBoneControl();
    control->SetCATParent(catParent);
    control->SetName(name);
    return control;
}

} // namespace host
