#include "src/cat/cat_common.h"

#include <set>

#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/files/matrix_chunk.h"

namespace host::cat {
namespace {

const FPValue* Arg(FPParams* p, int i) {
    return p && i >= 0 && i < p->Count() ? &(*p)[i] : nullptr;
}

void CollectLimbs(ReferenceTarget* hub, std::vector<Control*>& limbs, std::set<Animatable*>& seen,
                  int depth) {
    if (!hub || depth > 32 || !seen.insert(hub).second) return;
    IParamBlock2* pb = hub->GetParamBlock(0);
    if (!pb) return;
    for (int i = 0; i < pb->Count(CATHUB_PARAM_LIMBS); ++i)
        if (auto* limb = dynamic_cast<Control*>(pb->GetReferenceTarget(CATHUB_PARAM_LIMBS, 0, i)))
            limbs.push_back(limb);
    for (int i = 0; i < pb->Count(CATHUB_PARAM_CHILDREN); ++i) {
        ReferenceTarget* link = pb->GetReferenceTarget(CATHUB_PARAM_CHILDREN, 0, i);
        IParamBlock2* lb = link ? link->GetParamBlock(0) : nullptr;
        if (lb) CollectLimbs(lb->GetReferenceTarget(CATHUBLINK_PARAM_HUB), limbs, seen, depth + 1);
    }
}

void AddTree(INode* node, std::vector<INode*>& nodes) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        if (!child) continue;
        nodes.push_back(child);
        AddTree(child, nodes);
    }
}

} // namespace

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
    if (!a || FPBaseType(a->type) != TYPE_INODE || FPIsTable(a->type)) return false;
    v = a->n;
    return true;
}

bool ColorArg(FPParams* p, int i, Color& v) {
    const FPValue* a = Arg(p, i);
    if (!a || FPBaseType(a->type) != TYPE_COLOR || !a->clr) return false;
    v = *a->clr;
    return true;
}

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
    std::set<ReferenceTarget*> seen{part};
    for (int depth = 0; depth < 32 && !level.empty(); ++depth) {
        std::vector<ReferenceTarget*> next;
        for (ReferenceTarget* t : level) {
            if (t->ClassID() == CATPARENTTRANS_CLASS_ID && t->SuperClassID() == SCLASS_CTRL_MATRIX3)
                return static_cast<Control*>(t);
            if (t->SuperClassID() == SCLASS_NODE) continue; // nodes lead out of the rig
            DependentIterator it(t);
            while (ReferenceMaker* maker = it.Next()) {
                auto* target = dynamic_cast<ReferenceTarget*>(maker);
                if (target && seen.insert(target).second) next.push_back(target);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

INode* CATParentNodeOf(ReferenceTarget* part) {
    return NodeOfController(RigAbove(part));
}

std::vector<INode*> SceneNodes() {
    std::vector<INode*> nodes;
    if (INode* root = GetCOREInterface()->GetRootNode()) AddTree(root, nodes);
    return nodes;
}

std::vector<Control*> RigLimbs(Control* rig) {
    std::vector<Control*> limbs;
    std::set<Animatable*> seen;
    if (rig && rig->NumRefs() > 0) CollectLimbs(rig->GetReference(0), limbs, seen, 0);
    return limbs;
}

INode* NewHelperNode(const WStr& name, Control* control) {
    Interface* ip = GetCOREInterface();
    auto* obj = static_cast<Object*>(ip->CreateInstance(SCLASS_HELPER, DUMMY_CLASS_ID));
    if (!obj) return nullptr;
    INode* node = ip->CreateObjectNode(obj, name.data());
    if (node && control) node->SetTMController(control);
    return node;
}

IOResult SaveText(ISave* isave, USHORT id, const WStr& text) {
    isave->BeginChunk(id);
    const IOResult res = isave->WriteWString(text.data());
    isave->EndChunk();
    return res;
}

IOResult LoadText(ILoad* iload, WStr& text) {
    wchar_t* read = nullptr;
    const IOResult res = iload->ReadWStringChunk(read);
    if (res == IO_OK) text = WStr(read ? read : L"");
    return res;
}

// ---- PartControl

namespace {
constexpr USHORT kLocalChunk = 0x0100;
}

void PartControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
    auto* m = static_cast<Matrix3*>(val);
    *m = method == CTRL_RELATIVE ? local_ * *m : local_;
}

void PartControl::SetValue(TimeValue, void* val, int, GetSetMethod method) {
    const Matrix3& v = *static_cast<const Matrix3*>(val);
    local_ = method == CTRL_RELATIVE ? v * local_ : v;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

IOResult PartControl::Save(ISave* isave) {
    const IOResult res = SaveMatrixChunk(isave, kLocalChunk, local_);
    return res == IO_OK ? SaveMore(isave) : res;
}

IOResult PartControl::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        const USHORT id = iload->CurChunkID();
        const IOResult part =
            id == kLocalChunk ? LoadMatrixChunk(iload, local_) : LoadChunk(iload, id);
        if (part != IO_OK || iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

// ---- CATControlMixin

FPStatus CATControlMixin::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
    switch (fid) {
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
