/*
 * Gives the CAT rig classes their shared pieces: typed reading of published-function arguments,
 * walks that find a part's rig controller and list the rig's hubs and limbs, and the PartControl
 * transform controller with its interface mixins. RigAbove climbs dependents breadth first to the
 * rig controller, and RigHubs and RigLimbs then walk down from the rig's reference 0. A
 * PartControl's value is the rig layers' value times local_ times setup_. SetValue sends a move
 * into exactly one of these three factors, chosen by whether the controller is a rig node's and by
 * the rig's mode, with undo records for rig nodes. local_ and setup_ are saved as chunks ahead of
 * any subclass chunks.
 */
#include "src/cat/cat_common.h"

#include <set>

#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/files/matrix_chunk.h"
#include "src/scene/lambdarestore.h"

namespace host::cat {
namespace {

// Parameter i, or null when there are no parameters or i is outside 0..Count()-1; every *Arg
// reader relies on this for bounds.
const FPValue* Arg(FPParams* p, int i) {
    return p && i >= 0 && i < p->Count() ? &(*p)[i] : nullptr;
}

// Walks the hubs depth first: each hub, then its limbs (into limbs, when given), then its child
// hubs.
void WalkHubs(ReferenceTarget* hub, std::vector<Control*>* hubs, std::vector<Control*>* limbs,
              std::set<Animatable*>& seen, int depth) {
    // Stops on null, past 32 levels, or on a hub already visited, so a cycle or a hub linked twice
    // is listed once.
    if (!hub || depth > 32 || !seen.insert(hub).second) return;
    IParamBlock2* pb = hub->GetParamBlock(0);
    if (!pb) return;
    // The hub is pushed before its limbs and its children, which gives a pre-order list with the
    // root hub first.
    if (hubs)
        if (auto* c = dynamic_cast<Control*>(hub)) hubs->push_back(c);
    // Limbs are read only when a limb list is given, but the child loop below always runs, since
    // reaching the deeper hubs needs it either way.
    for (int i = 0; limbs && i < pb->Count(CATHUB_PARAM_LIMBS); ++i)
        if (auto* limb = dynamic_cast<Control*>(pb->GetReferenceTarget(CATHUB_PARAM_LIMBS, 0, i)))
            limbs->push_back(limb);
    for (int i = 0; i < pb->Count(CATHUB_PARAM_CHILDREN); ++i) {
        // Each child entry is a link whose block 0 names the child hub; a link without a block is
        // skipped along with everything below it.
        ReferenceTarget* link = pb->GetReferenceTarget(CATHUB_PARAM_CHILDREN, 0, i);
        IParamBlock2* lb = link ? link->GetParamBlock(0) : nullptr;
        if (lb)
            WalkHubs(lb->GetReferenceTarget(CATHUBLINK_PARAM_HUB), hubs, limbs, seen, depth + 1);
    }
}

} // namespace

// Int, index and bool are taken only by value. A float is truncated toward zero, so 2.9 gives 2
// and -2.9 gives -2.
bool IntArg(FPParams* p, int i, int& v) {
    const FPValue* a = Arg(p, i);
    if (!a) return false;
    switch (FPBaseType(a->type)) {
    case TYPE_INT:
    case TYPE_INDEX:
    case TYPE_BOOL:
        if (FPIsByRef(a->type)) return false;
        v = a->i;
        return true;
    case TYPE_FLOAT:
        v = static_cast<int>(a->f);
        return true;
    default:
        return false;
    }
}

// By-reference values of every kind fail here; an int or index is widened to float.
bool FloatArg(FPParams* p, int i, float& v) {
    const FPValue* a = Arg(p, i);
    if (!a || FPIsByRef(a->type)) return false;
    switch (FPBaseType(a->type)) {
    case TYPE_FLOAT:
        v = a->f;
        return true;
    case TYPE_INT:
    case TYPE_INDEX:
        v = static_cast<float>(a->i);
        return true;
    default:
        return false;
    }
}

// A null string pointer fails rather than reading as empty text.
bool TextArg(FPParams* p, int i, WStr& v) {
    const FPValue* a = Arg(p, i);
    if (!a) return false;
    switch (FPBaseType(a->type)) {
    case TYPE_STRING:
    case TYPE_NAME:
        if (!a->s) return false;
        v = WStr(a->s);
        return true;
    case TYPE_TSTR:
        if (!a->tstr) return false;
        v = *a->tstr;
        return true;
    default:
        return false;
    }
}

bool NodeArg(FPParams* p, int i, INode*& v) {
    const FPValue* a = Arg(p, i);
    // Node tables are rejected. A single node value that is null still returns true, with v set to
    // null.
    if (!a || FPBaseType(a->type) != TYPE_INODE || FPIsTable(a->type)) return false;
    v = a->n;
    return true;
}

bool ColorArg(FPParams* p, int i, Color& v) {
    const FPValue* a = Arg(p, i);
    // The colour is read through a pointer, so a null pointer fails.
    if (!a || FPBaseType(a->type) != TYPE_COLOR || !a->clr) return false;
    v = *a->clr;
    return true;
}

// Scans c's dependents for a node whose transform controller is c itself; a node that refers to c
// some other way does not count. The first match wins.
INode* NodeOfController(ReferenceTarget* c) {
    if (!c) return nullptr;
    DependentIterator it(c);
    while (ReferenceMaker* maker = it.Next())
        if (maker->SuperClassID() == SCLASS_NODE &&
            static_cast<INode*>(maker)->GetTMController() == c)
            return static_cast<INode*>(maker);
    return nullptr;
}

Control* RigAbove(ReferenceTarget* part) {
    // Breadth first over the dependents: the rig controller is a few levels up from any part
    // (hub, limb through its hub's block, layer through the layer root, ...).
    std::vector<ReferenceTarget*> level{part};
    // The seen set keeps a dependent reached along two paths from being queued twice.
    std::set<ReferenceTarget*> seen{part};
    for (int depth = 0; depth < 32 && !level.empty(); ++depth) {
        std::vector<ReferenceTarget*> next;
        for (ReferenceTarget* t : level) {
            // The part itself is tested at depth 0, so a rig controller passed in is returned as
            // is.
            if (t->ClassID() == CATPARENTTRANS_CLASS_ID && t->SuperClassID() == SCLASS_CTRL_MATRIX3)
                return static_cast<Control*>(t);
            if (t->SuperClassID() == SCLASS_NODE) continue; // nodes lead out of the rig
            DependentIterator it(t);
            while (ReferenceMaker* maker = it.Next()) {
                // Dependents that are not reference targets cannot be walked further and are
                // dropped.
                auto* target = dynamic_cast<ReferenceTarget*>(maker);
                if (target && seen.insert(target).second) next.push_back(target);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

INode* CATParentNodeOf(ReferenceTarget* part) {
    // Null when the part is in no rig, because the controller lookup gets null.
    return NodeOfController(RigAbove(part));
}

std::vector<Control*> RigHubs(Control* rig) {
    std::vector<Control*> hubs;
    std::set<Animatable*> seen;
    // The walk starts at the rig's reference 0, the root hub; a rig without references yields an
    // empty list. Each call uses a fresh seen set.
    if (rig && rig->NumRefs() > 0) WalkHubs(rig->GetReference(0), &hubs, nullptr, seen, 0);
    return hubs;
}

std::vector<Control*> RigLimbs(Control* rig) {
    std::vector<Control*> limbs;
    std::set<Animatable*> seen;
    if (rig && rig->NumRefs() > 0) WalkHubs(rig->GetReference(0), nullptr, &limbs, seen, 0);
    return limbs;
}

bool InSetupMode(INode* catParent) {
    Control* rig = GetCATRigControl(catParent);
    IParamBlock2* settings = rig ? rig->GetParamBlock(0) : nullptr;
    // A missing rig or settings block counts as Setup mode, as does CAT mode 0; any other mode
    // value means Animation mode.
    return !settings || settings->GetInt(CATRIG_PARAM_CATMODE) == 0;
}

INode* NewHelperNode(const WStr& name, Control* control) {
    Interface* ip = GetCOREInterface();
    // A dummy helper object is made first; if that fails no node is made and null is returned.
    auto* obj = static_cast<Object*>(ip->CreateInstance(SCLASS_HELPER, DUMMY_CLASS_ID));
    if (!obj) return nullptr;
    INode* node = ip->CreateObjectNode(obj, name.data());
    if (node && control) node->SetTMController(control);
    return node;
}

// The chunk is always closed, even when the write fails, and the write's result is what the caller
// gets.
IOResult SaveText(ISave* isave, USHORT id, const WStr& text) {
    isave->BeginChunk(id);
    const IOResult res = isave->WriteWString(text.data());
    isave->EndChunk();
    return res;
}

IOResult LoadText(ILoad* iload, WStr& text) {
    wchar_t* read = nullptr;
    const IOResult res = iload->ReadWStringChunk(read);
    // A null string that was read becomes empty text; on a failed read the text is left unchanged.
    if (res == IO_OK) text = WStr(read ? read : L"");
    return res;
}

// ---- PartControl

namespace {
// Load routes these two ids itself and hands every other id to LoadChunk, so a subclass's chunk
// ids must differ from them.
constexpr USHORT kLocalChunk = 0x0100;
constexpr USHORT kSetupChunk = 0x0110;
} // namespace

BaseInterface* PartControl::GetInterface(Interface_ID id) {
    // The setup interface is given out only for a rig node's controller; other controllers fall
    // back to the base answers.
    if (id == CAT_CONTROLLER_TM_INTERFACE && IsRigNode()) return &setupMixin_;
    return TweakableAnswers<Control>::GetInterface(id);
}

Matrix3 PartControl::LayersAt(TimeValue t, Interval& valid) {
    // Without rig layers the result is the identity and the validity is left untouched.
    Control* layers = IsRigNode() ? RigLayers(false) : nullptr;
    if (!layers) return Matrix3();
    // The layered value is computed for t alone, so validity shrinks to that instant.
    valid &= Interval(t, t);
    return RigLayersValue(layers, t);
}

void PartControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
    auto* m = static_cast<Matrix3*>(val);
    // The order is layers, then local_, then setup_. A relative get multiplies the result with the
    // incoming matrix instead of replacing it.
    const Matrix3 value = LayersAt(t, valid) * local_ * setup_;
    *m = method == CTRL_RELATIVE ? value * *m : value;
}

void PartControl::SetValue(TimeValue t, void* val, int, GetSetMethod method) {
    const Matrix3& v = *static_cast<const Matrix3*>(val);
    Interval valid = FOREVER;
    const Matrix3 layers = LayersAt(t, valid);
    // A relative set is first made absolute against the current full transform, so the routes
    // below all work on the final wanted value.
    const Matrix3 value = method == CTRL_RELATIVE ? v * (layers * local_ * setup_) : v;
    // Off a rig node the whole value goes into local_ with no undo record; setup_ is not touched.
    if (!IsRigNode()) {
        local_ = value;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return;
    }
    if (InSetupMode(RigParentNode())) {
        // Solves for setup_ so that layers times local_ times setup_ equals value; the layers and
        // local_ stay as they are.
        SetSetupTM(Inverse(layers * local_) * value);
        return;
    }
    // In Animation mode the wanted layer value is value times the inverse of local_ times setup_.
    // For example, with local_ and setup_ both the identity, the key is value itself.
    if (KeyRigLayer(t, value * Inverse(local_ * setup_))) return;
    // When nothing was keyed the move goes into local_ instead, so that local_ times setup_ equals
    // value.
    const Matrix3 local = value * Inverse(setup_);
    // The undo record captures local_ before PutLocal changes it; undo restores that matrix and
    // redo reapplies the new one.
    PutRestore(
        this, [this, before = local_] { PutLocal(before); }, [this, local] { PutLocal(local); },
        L"Move");
    PutLocal(local);
}

void PartControl::SetSetupTM(const Matrix3& m) {
    // Same undo pattern as a move. SetupMixin's setter also comes through here, so scripted
    // changes are undoable too.
    PutRestore(
        this, [this, before = setup_] { PutSetup(before); }, [this, m] { PutSetup(m); }, L"Setup");
    PutSetup(m);
}

void PartControl::PutLocal(const Matrix3& m) {
    local_ = m;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void PartControl::PutSetup(const Matrix3& m) {
    setup_ = m;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

IOResult PartControl::Save(ISave* isave) {
    IOResult res = SaveMatrixChunk(isave, kLocalChunk, local_);
    // setup_ is written only for rig nodes. Subclass chunks follow only if every earlier write
    // succeeded.
    if (res == IO_OK && IsRigNode()) res = SaveMatrixChunk(isave, kSetupChunk, setup_);
    return res == IO_OK ? SaveMore(isave) : res;
}

IOResult PartControl::Load(ILoad* iload) {
    IOResult res;
    // Reads chunks until OpenChunk stops returning IO_OK; IO_END then marks a clean end, and
    // anything else is an error.
    while ((res = iload->OpenChunk()) == IO_OK) {
        const USHORT id = iload->CurChunkID();
        // A setup chunk is read into setup_ whenever present, rig node or not. Unknown ids go to
        // LoadChunk, which by default ignores them.
        const IOResult part = id == kLocalChunk   ? LoadMatrixChunk(iload, local_)
                              : id == kSetupChunk ? LoadMatrixChunk(iload, setup_)
                                                  : LoadChunk(iload, id);
        // A chunk that fails to load or close aborts the whole load with IO_ERROR.
        if (part != IO_OK || iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

// ---- SetupMixin

FPInterfaceDesc* SetupMixin::GetDesc() {
    // The owner's SetupDesc is null unless a rig node class overrides it.
    return owner_->SetupDesc();
}

FPStatus SetupMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    switch (fid) {
    case CATTM_FN_GET_SETUPTM:
        // The setup matrix is returned by value.
        result = FPValue::Copy(TYPE_MATRIX3_BV, owner_->SetupTM());
        return FPS_OK;
    case CATTM_FN_SET_SETUPTM: {
        // Exactly one argument is accepted, a matrix by value or by reference; a null matrix
        // pointer fails.
        const FPValue* a = p && p->Count() == 1 ? &(*p)[0] : nullptr;
        if (!a || (a->type != TYPE_MATRIX3_BV && a->type != TYPE_MATRIX3) || !a->m) return FPS_FAIL;
        owner_->SetSetupTM(*a->m);
        return FPS_OK;
    }
    default:
        // Every other id is offered to the rig layer functions.
        return DispatchRigLayerFunction(*owner_, fid, result, p);
    }
}

void DescribeSetup(FPInterfaceDesc& d) {
    d.AppendFunction(FPFunctionDef(CATTM_FN_GET_SETUPTM, L"getSetupTM", TYPE_MATRIX3_BV));
    d.AppendFunction(
        FPFunctionDef(CATTM_FN_SET_SETUPTM, L"setSetupTM", TYPE_VOID, {{L"tm", TYPE_MATRIX3_BV}}));
    // The property pairs the getter and setter ids above; the rig layer functions are appended
    // after it.
    d.AppendProperty({CATTM_FN_GET_SETUPTM, CATTM_FN_SET_SETUPTM, L"SetupTM", TYPE_MATRIX3_BV});
    DescribeRigLayerFunctions(d);
}

// ---- CATControlMixin

FPStatus CATControlMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
    switch (fid) {
    // Time and parameters are ignored; both functions just return what the subclass supplies.
    case CATCONTROL_FN_GET_CATPARENT:
        result = FPValue::Node(ParentNode());
        return FPS_OK;
    case CATCONTROL_FN_GET_NAME:
        result = FPValue::TStr(PartName());
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

} // namespace host::cat
