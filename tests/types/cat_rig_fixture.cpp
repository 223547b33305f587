/*
 * Builds a fake CAT rig in a test scene: a RigControl on a dummy node, a layer-root Part holding
 * one Part per layer, hub Parts that list limbs and child hubs in parameter-block tables, and IK
 * target nodes with footprint data. Each CAT interface is a FakeInterface, which maps function ids
 * to lambdas and logs each call it finds a function for. Setter lambdas also append "name=value"
 * to FakeRig::sets. Parts keep sub-animatable i as reference i and their block at reference 64, so
 * all reordering goes through ReplaceReference. The FakeRig constructor wires the rig and
 * layer-root tables; AddLayer and AddLimb wire each new layer or limb; a scene notification clears
 * limb nodes that are about to be deleted.
 */
#include "cat_rig_fixture.h"

#include <algorithm>

#include <cstdio>

#include "sdk/crt.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"

namespace cattest {

// An unknown id returns FPS_NO_SUCH_FUNCTION, is not logged and leaves result untouched. A known
// id is logged before its lambda runs, so calls made from inside that lambda appear after it in
// calls.
FPStatus FakeInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    const auto it = fns.find(fid);
    if (it == fns.end()) return FPS_NO_SUCH_FUNCTION;
    calls.push_back(fid);
    result = it->second(p);
    return FPS_OK;
}

int FakeInterface::CallsOf(FunctionID fid) const {
    int n = 0;
    for (FunctionID c : calls)
        n += c == fid ? 1 : 0;
    return n;
}

// ---- Parts -----------------------------------------------------------------------------------

Part::Part(ParamBlockDesc2* desc, Class_ID id) : id_(id) {
    // Creating the block through reference kBlockRef makes SetReference store it in block. Without
    // a descriptor, block stays null and NumParamBlocks reports 0.
    if (desc) ReplaceReference(kBlockRef, CreateParameterBlock2(desc, this));
}

Part::~Part() {
    // Drops every held reference, the subs and the block alike.
    DeleteAllRefs();
}

// Reference 64 is the block and 0 to NumSubs()-1 are the subs. Any other index, including those
// between the sub count and 64, yields null.
RefTargetHandle Part::GetReference(int i) {
    if (i == kBlockRef) return block;
    return i >= 0 && i < NumSubs() ? subs_[static_cast<std::size_t>(i)] : nullptr;
}

// The dynamic_cast leaves block null if a non-block target is set at 64. Out-of-range indices are
// ignored, so a slot must exist in subs_ before a reference is set there, as AddSub ensures.
void Part::SetReference(int i, RefTargetHandle target) {
    if (i == kBlockRef) {
        block = dynamic_cast<IParamBlock2*>(target);
        return;
    }
    if (i >= 0 && i < NumSubs()) subs_[static_cast<std::size_t>(i)] = target;
}

Animatable* Part::SubAnim(int i) {
    return i >= 0 && i < NumSubs() ? subs_[static_cast<std::size_t>(i)] : nullptr;
}

// names_ runs parallel to subs_. An out-of-range index gives an empty name.
WStr Part::SubAnimName(int i, bool) {
    return i >= 0 && i < NumSubs() ? WStr(names_[static_cast<std::size_t>(i)].c_str()) : WStr();
}

// Only interfaces made through Fns are found. Any other id returns null without asking the base
// class.
BaseInterface* Part::GetInterface(Interface_ID id) {
    for (auto& [iid, fpi] : interfaces_)
        if (iid == id) return fpi.get();
    return nullptr;
}

// The unique_ptr keeps each FakeInterface at a fixed address, so references returned here and
// pointers from GetInterface stay valid as interfaces_ grows.
FakeInterface& Part::Fns(Interface_ID id) {
    for (auto& [iid, fpi] : interfaces_)
        if (iid == id) return *fpi;
    interfaces_.emplace_back(id, std::make_unique<FakeInterface>());
    return *interfaces_.back().second;
}

void Part::AddSub(const wchar_t* name, ReferenceTarget* target) {
    // The empty slot is pushed first so that index NumSubs()-1 is in range when SetReference runs.
    subs_.push_back(nullptr);
    names_.emplace_back(name);
    ReplaceReference(NumSubs() - 1, target);
}

// Example with subs [A,B,C,D] and i=1: after=[C,D]; slots 3, 2, 1 are cleared, with the old target
// released only at k==i (B); the vector shrinks to [A]; then C and D are re-added, giving [A,C,D]
// with their names shifted to match.
void Part::RemoveSub(int i) {
    if (i < 0 || i >= NumSubs()) return;
    // Copied before clearing, because clearing nulls these entries.
    std::vector<ReferenceTarget*> after(subs_.begin() + i + 1, subs_.end());
    for (int k = NumSubs() - 1; k >= i; --k)
        ReplaceReference(k, nullptr, k == i);
    subs_.resize(static_cast<std::size_t>(i));
    names_.erase(names_.begin() + i);
    for (ReferenceTarget* t : after) {
        subs_.push_back(nullptr);
        ReplaceReference(NumSubs() - 1, t);
    }
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// i must lie below the last index, so i==last or an empty part does nothing. Example: [A,B,C,D]
// with i=1 rotates to [A,D,B,C], and the names rotate the same way.
void Part::MoveLastSubTo(int i) {
    const int last = NumSubs() - 1;
    if (i < 0 || i >= last) return;
    std::vector<ReferenceTarget*> order(subs_.begin(), subs_.end());
    std::vector<std::wstring> names(names_.begin(), names_.end());
    std::rotate(order.begin() + i, order.end() - 1, order.end());
    std::rotate(names.begin() + i, names.end() - 1, names.end());
    // The slots from i are emptied without freeing what they held, then filled again.
    for (int k = last; k >= i; --k)
        ReplaceReference(k, nullptr, FALSE);
    // Refilled in the rotated order, so reference k again equals sub-animatable k.
    for (int k = i; k <= last; ++k)
        ReplaceReference(k, order[static_cast<std::size_t>(k)]);
    names_ = std::move(names);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// ---- The rig controller ----------------------------------------------------------------------

RigControl::RigControl() {
    // Reference 0, the layer root, is made here. Reference 1, the hub, is set later by FakeRig.
    ReplaceReference(0, new Part());
}

RigControl::~RigControl() {
    DeleteAllRefs();
}

void RigControl::SetReference(int i, RefTargetHandle target) {
    // Either index may be set to null. Other indices are ignored.
    if (i == 0) layerRoot = static_cast<Part*>(target);
    if (i == 1) hub = static_cast<Part*>(target);
}

WStr RigControl::SubAnimName(int i, bool) {
    // Only index 2 is named "Layers". Every other index, in range or not, is "Slot".
    return i == 2 ? WStr(L"Layers") : WStr(L"Slot");
}

// The rig interface is the member table. The layer-root interface is forwarded to the layer root's
// own table, and only while hasLayerRootInterface is set. It is still null if that table was never
// made.
BaseInterface* RigControl::GetInterface(Interface_ID id) {
    if (id == cat::kRigInterface) return &rig;
    if (id == cat::kLayerRootInterface && hasLayerRootInterface && layerRoot)
        return layerRoot->GetInterface(id);
    return nullptr;
}

void RigControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod) {
    *static_cast<Matrix3*>(val) = Matrix3();
}

namespace {

// The text a layer shows for the blend method a script names ("RelativeLocal" shows as
// "Relative Local"); no name, no text.
std::wstring LayerMethodText(const wchar_t* method) {
    // A null method becomes an empty name, which falls through unchanged to the empty text.
    const std::wstring name = method ? method : L"";
    return name == L"RelativeLocal"   ? L"Relative Local"
           : name == L"RelativeWorld" ? L"Relative World"
                                      : name;
}

// An IK target's transform controller: sub-animatable 0 holds the footprint parts.
class IKTargetControl : public Control {
public:
    // Reference 0 is a Part with no block. CreateIKTarget hangs the footprint part under it as
    // "Prints".
    IKTargetControl() { ReplaceReference(0, new Part()); }
    ~IKTargetControl() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return Class_ID(0x7e57ca70, 2); }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? feet : nullptr; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? feet : nullptr; }
    // Returns whatever SetValue last stored, so a script's set and get round-trip.
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override {
        *static_cast<Matrix3*>(val) = tm;
    }
    void SetValue(TimeValue, void* val, int, GetSetMethod) override {
        tm = *static_cast<Matrix3*>(val);
    }
    Part* feet = nullptr;
    Matrix3 tm;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) feet = static_cast<Part*>(target);
    }
};

FPValue Text(const WStr& text) {
    return FPValue::TStr(text);
}

// Renders the first parameter for the setter log. A float uses %.7g, so 2.5 gives "2.5". Ints,
// indices and bools print v.i, so TRUE gives "1". Null strings give empty text. A color prints as
// "(1,0,0.5)". Other types print "?".
std::wstring ValueText(const FPValue& v) {
    switch (v.type) {
    case TYPE_FLOAT: {
        wchar_t b[64];
        std::swprintf(b, 64, L"%.7g", static_cast<double>(v.f));
        return b;
    }
    case TYPE_INT:
    case TYPE_INDEX:
    case TYPE_BOOL:
        return std::to_wstring(v.i);
    case TYPE_TSTR:
    case TYPE_TSTR_BV:
        return v.tstr ? v.tstr->data() : L"";
    case TYPE_NAME:
        return v.s ? v.s : L"";
    case TYPE_COLOR_BV: {
        wchar_t b[96];
        std::swprintf(b, 96, L"(%g,%g,%g)", static_cast<double>(v.clr->r),
                      static_cast<double>(v.clr->g), static_cast<double>(v.clr->b));
        return b;
    }
    default:
        return L"?";
    }
}

// A limb's letting go of its deleted target node: undo gives the node back, and the limb tells
// of each change.
class TargetRestore : public RestoreObj {
public:
    // slot_ points at a field of *limb_, so the rig and limb must outlive the record.
    TargetRestore(FakeRig* rig, LimbState* limb, INode** slot, INode* node)
        : rig_(rig), limb_(limb), slot_(slot), node_(node) {}
    // Restore puts the node back and Redo clears it again. Each sends REFMSG_CHANGE from the limb,
    // as the deletion itself did.
    void Restore(int) override {
        *slot_ = node_;
        rig_->SendFromLimb(*limb_, REFMSG_CHANGE);
    }
    void Redo() override {
        *slot_ = nullptr;
        rig_->SendFromLimb(*limb_, REFMSG_CHANGE);
    }

private:
    FakeRig* rig_;
    LimbState* limb_;
    INode** slot_;
    INode* node_;
};

// A file that cannot be opened gives an empty vector, the same as an empty file. _SH_DENYNO leaves
// other handles free to open the file meanwhile.
std::vector<std::uint8_t> ReadFile(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return bytes;
}

} // namespace

// ---- Descriptors -----------------------------------------------------------------------------

ParamBlockDesc2& HubDesc() {
    // Each descriptor is made on first call and kept for the process, so all Parts built from it
    // share one. Passing Part::kBlockRef matches the reference at which Part keeps its block.
    static auto* d = new ParamBlockDesc2(
        0, L"catHub", 0, nullptr, 0, Part::kBlockRef,
        {ParamDef(11, L"limbs", TYPE_REFTARG_TAB), ParamDef(9, L"hubItems", TYPE_REFTARG_TAB)});
    return *d;
}

ParamBlockDesc2& HubItemDesc() {
    static auto* d = new ParamBlockDesc2(0, L"catHubItem", 0, nullptr, 0, Part::kBlockRef,
                                         {ParamDef(2, L"hub", TYPE_REFTARG)});
    return *d;
}

ParamBlockDesc2& LimbDesc() {
    static auto* d = new ParamBlockDesc2(0, L"catLimb", 0, nullptr, 0, Part::kBlockRef,
                                         {ParamDef(1, L"hub", TYPE_REFTARG)});
    return *d;
}

ParamBlockDesc2& MotionDesc() {
    static auto* d = new ParamBlockDesc2(
        0, L"catMotion", 0, nullptr, 0, Part::kBlockRef,
        {ParamDef(8, L"pathNode", TYPE_INODE), ParamDef(24, L"walkMode", TYPE_INT)});
    return *d;
}

ParamBlockDesc2& LeafDesc() {
    static auto* d = new ParamBlockDesc2(0, L"catLeaf", 0, nullptr, 0, Part::kBlockRef,
                                         {ParamDef(9, L"welded", TYPE_INT).Default(1),
                                          ParamDef(11, L"items", TYPE_REFTARG_TAB).TableSize(1)});
    return *d;
}

ParamBlockDesc2& GroupDesc() {
    static auto* d = new ParamBlockDesc2(0, L"catGroup", 0, nullptr, 0, Part::kBlockRef,
                                         {ParamDef(11, L"items", TYPE_REFTARG_TAB)});
    return *d;
}

ParamBlockDesc2& FootDesc() {
    static auto* d = new ParamBlockDesc2(0, L"catFeet", 0, nullptr, 0, Part::kBlockRef,
                                         {ParamDef(12, L"footprints", TYPE_INODE_TAB)});
    return *d;
}

// ---- The rig ---------------------------------------------------------------------------------

FakeRig::FakeRig(Interface* ipIn, const wchar_t* name) : ip(ipIn) {
    // The order matters. The controller must exist before the root hub becomes its reference 1,
    // and Wire needs control->layerRoot, which the RigControl constructor made. The notification
    // is registered last and removed in the destructor.
    node = ip->CreateObjectNode(host::NewDummyObject(), name);
    control = new RigControl();
    node->SetTMController(control);
    rootHub = new Part(&HubDesc());
    // rootHub is read when the function is called, not when it is wired.
    control->rig.fns[cat::kGetRootHub] = [this](FPParams*) { return FPValue::RefTarg(rootHub); };
    NameHub(rootHub, L"Hub");
    control->ReplaceReference(1, rootHub);
    Wire();
    RegisterNotification(&FakeRig::OnNodeDeleting, this, NOTIFY_SCENE_PRE_DELETED_NODE);
}

FakeRig::~FakeRig() {
    UnRegisterNotification(&FakeRig::OnNodeDeleting, this, NOTIFY_SCENE_PRE_DELETED_NODE);
}

// callParam carries the node about to be deleted. Each limb's IK target and up node are checked
// separately, so a node held in both slots yields two clears, two undo records and two messages.
void FakeRig::OnNodeDeleting(void* param, NotifyInfo* info) {
    auto* self = static_cast<FakeRig*>(param);
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!node) return;
    for (auto& limb : self->limbs)
        for (INode** slot : {&limb->ikTarget, &limb->upNode}) {
            if (*slot != node) continue;
            *slot = nullptr;
            // An undo record is made only inside an open hold. Outside one, the clear cannot be
            // undone.
            if (theHold.Holding()) theHold.Put(new TargetRestore(self, limb.get(), slot, node));
            self->SendFromLimb(*limb, REFMSG_CHANGE);
        }
}

void FakeRig::NameHub(Part* hub, const wchar_t* name) {
    WStr text(name);
    // The name is copied into the lambda. A later call for the same hub replaces the entry.
    hub->Fns(cat::kControlInterface).fns[cat::kGetControlName] = [text](FPParams*) {
        return FPValue::TStr(text);
    };
}

void FakeRig::Wire() {
    auto& r = control->rig.fns;
    // Logs "what=value". Setting units to 2.5 logs "CATUnits=2.5", and a call with no parameters
    // logs "CATUnits=". The setters below still read (*p)[0], so callers must pass one value.
    auto note = [this](const wchar_t* what, FPParams* p) {
        sets.push_back(std::wstring(what) + L"=" + (p && p->Count() ? ValueText((*p)[0]) : L""));
    };
    r[cat::kGetCATMode] = [this](FPParams*) { return FPValue::Int(catMode); };
    r[cat::kSetCATMode] = [this, note](FPParams* p) {
        note(L"CATMode", p);
        // Only the low byte is kept, so 257 becomes 1.
        catMode = static_cast<BYTE>((*p)[0].i);
        return FPValue();
    };
    r[cat::kGetCATUnits] = [this](FPParams*) { return FPValue::Float(units); };
    r[cat::kSetCATUnits] = [this, note](FPParams* p) {
        note(L"CATUnits", p);
        units = (*p)[0].f;
        return FPValue();
    };
    r[cat::kGetColoringMode] = [this](FPParams*) { return FPValue::Int(coloring); };
    r[cat::kSetColoringMode] = [this, note](FPParams* p) {
        note(L"ColourMode", p);
        coloring = static_cast<BYTE>((*p)[0].i);
        return FPValue();
    };
    r[cat::kGetLengthAxis] = [this](FPParams*) { return Text(axis); };
    r[cat::kSetLengthAxis] = [this, note](FPParams* p) {
        note(L"LengthAxis", p);
        axis = *(*p)[0].tstr;
        return FPValue();
    };
    r[cat::kGetRigNodes] = [this](FPParams*) {
        return FPValue::NodeTab(rigNodes, TYPE_INODE_TAB_BV);
    };
    r[cat::kGetAuxNode] = [this](FPParams*) { return FPValue::Node(aux); };
    // Each call makes a new node and overwrites aux. auxCreated counts the calls.
    r[cat::kCreateAuxNode] = [this](FPParams*) {
        ++auxCreated;
        aux = ip->CreateObjectNode(host::NewDummyObject(), L"Aux");
        return FPValue();
    };
    // These live in the layer root's table, which RigControl::GetInterface forwards to.
    auto& l = control->layerRoot->Fns(cat::kLayerRootInterface).fns;
    l[cat::kGetLayerIndexA] = [this](FPParams*) { return FPValue::Int(indexA); };
    l[cat::kSetLayerIndexA] = [this, note](FPParams* p) {
        note(L"SelectedLayer", p);
        indexA = (*p)[0].i;
        return FPValue();
    };
    l[cat::kGetLayerIndexB] = [this](FPParams*) { return FPValue::Int(indexB); };
    l[cat::kSetLayerIndexB] = [this, note](FPParams* p) {
        note(L"SoloLayer", p);
        indexB = (*p)[0].i;
        return FPValue();
    };
    l[cat::kGetTrackDisplay] = [this](FPParams*) { return FPValue::Int(trackDisplay); };
    l[cat::kSetTrackDisplay] = [this, note](FPParams* p) {
        note(L"TrackDisplay", p);
        trackDisplay = (*p)[0].i;
        return FPValue();
    };
    l[cat::kAddLayer] = [this, note](FPParams* p) {
        note(L"AppendLayer", p);
        // Parameter 0 is the name and parameter 1 the blend-method name. This call always reports
        // TRUE.
        const std::wstring text = LayerMethodText((*p)[1].s);
        AddLayer((*p)[0].tstr->data(), text.c_str());
        return FPValue::Bool(TRUE);
    };
    // at may run from 0 to the layer count. Example: layers [L0,L1] with at=0 appends L2, then
    // moves it to the front, giving [L2,L0,L1], and rotates the layer root's subs alike so the two
    // lists stay parallel. at equal to the count leaves the new layer last.
    l[cat::kInsertLayer] = [this, note](FPParams* p) {
        note(L"InsertLayer", p);
        const std::wstring text = LayerMethodText((*p)[2].s);
        const int at = (*p)[1].i;
        // An out-of-range place returns FALSE and adds nothing, though the call is already logged.
        if (at < 0 || at > static_cast<int>(layers.size())) return FPValue::Bool(FALSE);
        AddLayer((*p)[0].tstr->data(), text.c_str());
        auto moved = std::move(layers.back());
        layers.pop_back();
        layers.insert(layers.begin() + at, std::move(moved));
        control->layerRoot->MoveLastSubTo(at);
        return FPValue::Bool(TRUE);
    };
    l[cat::kRemoveLayer] = [this, note](FPParams* p) {
        note(L"RemoveLayer", p);
        const int i = (*p)[0].i;
        // layers and the layer root's subs are erased at the same index to stay parallel. A bad
        // index changes nothing.
        if (i >= 0 && i < static_cast<int>(layers.size())) {
            layers.erase(layers.begin() + i);
            control->layerRoot->RemoveSub(i);
        }
        return FPValue();
    };
}

LayerState& FakeRig::AddLayer(const wchar_t* name, const wchar_t* method) {
    auto state = std::make_unique<LayerState>();
    LayerState& layer = *state;
    layer.name = WStr(name);
    layer.method = WStr(method);
    layer.part = new Part();
    // These four fill subs 0 to 3. A CATMotion layer then gets its motion data as sub 4.
    for (const wchar_t* sub : {L"Weights", L"Offset", L"Blend", L"TransformNode"})
        layer.part->AddSub(sub, new Part());
    // The test is exact. Scripts reach it unchanged, because LayerMethodText passes "CATMotion"
    // through.
    if (std::wstring(method) == L"CATMotion") {
        layer.motion = new Part(&MotionDesc());
        auto* data = new Part();
        layer.subLayers = new Part();
        layer.subLayers->AddSub(L"Sub1", new Part());
        layer.subLayers->AddSub(L"Sub2", new Part());
        data->AddSub(L"SubLayers", layer.subLayers);
        // The motion data's subs are Globals 0, Hub 1, Path 2 and Limbs 3. The sub-layers sit at
        // Globals/SubLayers, sub 0 of sub 0.
        layer.motion->AddSub(L"Globals", data);
        layer.motion->AddSub(L"Hub", new Part());
        layer.motion->AddSub(L"Path", new Part());
        // Limbs: A with at least two subs; LegA: B; Toe a leaf; Knee a group with Ankle.
        auto* limbs = new Part();
        limbs->AddSub(L"First", new Part());
        auto* leg = new Part();
        auto* toe = new Part(&LeafDesc());
        // Sets parameter 9 (welded) to 0 at time 0.
        toe->block->SetValue(9, 0, 0);
        leg->AddSub(L"Toe", toe);
        leg->AddSub(L"Heel", new Part(&LeafDesc()));
        auto* knee = new Part(&GroupDesc());
        auto* ankle = new Part(&LeafDesc());
        ankle->block->SetValue(9, 0, 0);
        knee->AddSub(L"Ankle", ankle);
        knee->AddSub(L"Shin", new Part(&LeafDesc()));
        leg->AddSub(L"Knee", knee);
        limbs->AddSub(L"LegA", leg);
        layer.motion->AddSub(L"Limbs", limbs);
        layer.part->AddSub(L"CATMotion", layer.motion);
    }
    // The new layer becomes the layer root's last sub. Its index equals its place in layers until
    // an insert moves both.
    control->layerRoot->AddSub(name, layer.part);
    layers.push_back(std::move(state));
    // Wired after the push, so the lambdas capture the LayerState at its fixed heap address.
    WireLayer(layer);
    return layer;
}

void FakeRig::WireLayer(LayerState& layerRef) {
    // The lambdas capture this raw pointer, which the unique_ptr in layers keeps valid while the
    // layer exists.
    LayerState* layer = &layerRef;
    auto note = [this](const wchar_t* what, FPParams* p) {
        sets.push_back(std::wstring(what) + L"=" + (p && p->Count() ? ValueText((*p)[0]) : L""));
    };
    auto& c = layer->part->Fns(cat::kControlInterface).fns;
    c[cat::kGetLayerName] = [layer](FPParams*) { return FPValue::TStr(layer->name); };
    c[cat::kSetLayerName] = [layer, note](FPParams* p) {
        note(L"LayerName", p);
        layer->name = *(*p)[0].tstr;
        return FPValue();
    };
    c[cat::kGetLayerColor] = [layer](FPParams*) {
        return FPValue::Copy(TYPE_COLOR_BV, layer->color);
    };
    c[cat::kSetLayerColor] = [layer, note](FPParams* p) {
        note(L"LayerColour", p);
        layer->color = *(*p)[0].clr;
        return FPValue();
    };
    c[cat::kGetLayerMethod] = [layer](FPParams*) { return FPValue::TStr(layer->method); };
    c[cat::kGetLayerEnabled] = [layer](FPParams*) { return FPValue::Bool(layer->enabled); };
    c[cat::kSetLayerEnabled] = [layer, note](FPParams* p) {
        note(L"LayerEnabled", p);
        layer->enabled = (*p)[0].i != 0;
        return FPValue();
    };
    c[cat::kGetTransformNodeOn] = [layer](FPParams*) {
        return FPValue::Bool(layer->transformNodeOn);
    };
    c[cat::kSetTransformNodeOn] = [layer, note](FPParams* p) {
        note(L"TransformNodeOn", p);
        layer->transformNodeOn = (*p)[0].i != 0;
        return FPValue();
    };
    c[cat::kGetRemoveDisp] = [layer](FPParams*) { return FPValue::Bool(layer->removeDisp); };
    c[cat::kSetRemoveDisp] = [layer, note](FPParams* p) {
        note(L"RemoveDisplacement", p);
        layer->removeDisp = (*p)[0].i != 0;
        return FPValue();
    };
    // Only CATMotion layers get the motion-layer interface.
    if (!layer->motion) return;
    auto& m = layer->part->Fns(cat::kMotionLayerInterface).fns;
    // Records the path and its bytes even when the file cannot be read, and still reports TRUE. It
    // is not logged in sets.
    m[cat::kLoadBranchFile] = [layer](FPParams* p) {
        const std::wstring path = (*p)[0].tstr->data();
        layer->branchPaths.push_back(path);
        layer->branchFiles.push_back(ReadFile(path));
        return FPValue::Bool(TRUE);
    };
    m[cat::kAddSubLayer] = [layer](FPParams*) {
        ++layer->subLayerAdds;
        // Each call appends another "Added" sub-layer after Sub1 and Sub2.
        layer->subLayers->AddSub(L"Added", new Part());
        return FPValue();
    };
    m[cat::kGetStepMasks] = [layer](FPParams*) { return FPValue::Bool(layer->stepMasks); };
    m[cat::kSetStepMasks] = [layer, note](FPParams* p) {
        note(L"FootStepMasks", p);
        layer->stepMasks = (*p)[0].i != 0;
        return FPValue();
    };
}

// parent must have a hub block. Example: with 2 hub items, table 9 grows to 3 and the new item
// lands at index 2.
Part* FakeRig::AddChildHub(Part* parent, const wchar_t* name) {
    auto* hub = new Part(&HubDesc());
    NameHub(hub, name);
    auto* item = new Part(&HubItemDesc());
    item->block->SetValue(2, 0, static_cast<ReferenceTarget*>(hub));
    IParamBlock2* b = parent->block;
    const int n = b->Count(9);
    b->SetCount(9, n + 1);
    b->SetValue(9, 0, static_cast<ReferenceTarget*>(item), n);
    return hub;
}

// The limb's parameter 1 points back at the hub, and the hub's table 11 gains the limb at its new
// last index.
LimbState& FakeRig::AddLimb(Part* hub, const wchar_t* name, bool arm) {
    auto state = std::make_unique<LimbState>();
    LimbState& limb = *state;
    limb.name = WStr(name);
    limb.arm = arm;
    limb.part = new Part(&LimbDesc());
    limb.part->block->SetValue(1, 0, static_cast<ReferenceTarget*>(hub));
    IParamBlock2* b = hub->block;
    const int n = b->Count(11);
    b->SetCount(11, n + 1);
    b->SetValue(11, 0, static_cast<ReferenceTarget*>(limb.part), n);
    limbs.push_back(std::move(state));
    WireLimb(limb);
    return limb;
}

// Each call makes a new node and overwrites ikTarget. Footprint data is built only if footprints
// is set, and from footprintNodes as they stand at this call.
INode* FakeRig::CreateIKTarget(LimbState& limb) {
    limb.ikTarget = ip->CreateObjectNode(host::NewDummyObject(), L"IKTarget");
    auto* tm = new IKTargetControl();
    limb.ikTarget->SetTMController(tm);
    if (limb.footprints) {
        auto* feet = new Part(&FootDesc());
        // Table 12 is sized first, then filled in order, so entry i is footprintNodes[i].
        feet->block->SetCount(12, static_cast<int>(limb.footprintNodes.size()));
        for (std::size_t i = 0; i < limb.footprintNodes.size(); ++i)
            feet->block->SetValue(12, 0, limb.footprintNodes[i], static_cast<int>(i));
        tm->feet->AddSub(L"Prints", feet);
    }
    return limb.ikTarget;
}

void FakeRig::WireLimb(LimbState& limbRef) {
    LimbState* limb = &limbRef;
    auto& c = limb->part->Fns(cat::kControlInterface).fns;
    // Reads limb->name on each call, so renaming the LimbState changes the answer, unlike NameHub.
    c[cat::kGetControlName] = [limb](FPParams*) { return FPValue::TStr(limb->name); };
    auto& f = limb->part->Fns(cat::kLimbInterface).fns;
    // Unlike CreateIKTarget called directly, the interface call also tells dependents of the
    // change.
    f[cat::kCreateIKTarget] = [this, limb](FPParams*) {
        INode* made = CreateIKTarget(*limb);
        SendFromLimb(*limb, REFMSG_CHANGE);
        return FPValue::Node(made);
    };
    f[cat::kCreateUpNode] = [this, limb](FPParams*) {
        limb->upNode = ip->CreateObjectNode(host::NewDummyObject(), L"UpNode");
        SendFromLimb(*limb, REFMSG_CHANGE);
        return FPValue::Node(limb->upNode);
    };
    f[cat::kGetIKTarget] = [limb](FPParams*) { return FPValue::Node(limb->ikTarget); };
    f[cat::kGetUpNode] = [limb](FPParams*) { return FPValue::Node(limb->upNode); };
    f[cat::kHasFootprints] = [limb](FPParams*) { return FPValue::Bool(limb->footprints); };
    f[cat::kIsArm] = [limb](FPParams*) { return FPValue::Bool(limb->arm); };
}

void FakeRig::Send(RefMessage message) {
    control->NotifyDependents(FOREVER, PART_ALL, message);
}

void FakeRig::SendFromLimb(LimbState& limb, RefMessage message) {
    limb.part->NotifyDependents(FOREVER, PART_ALL, message);
}

// The walk starts at the motion data's sub 3 ("Limbs"). A plain layer gives null. An empty path
// returns Limbs itself.
Part* FakeRig::BranchLeaf(LayerState& layer, const std::vector<std::wstring>& path) {
    Animatable* at = layer.motion ? layer.motion->SubAnim(3) : nullptr;
    for (const std::wstring& name : path) {
        Animatable* next = nullptr;
        // The first sub whose name matches is taken. A missing name leaves at null for the rest of
        // the path. Example: {"LegA","Knee","Ankle"} goes Limbs sub 1, then LegA sub 2, then Knee
        // sub 0.
        for (int i = 0; at && !next && i < at->NumSubs(); ++i)
            if (std::wstring(at->SubAnimName(i).data()) == name) next = at->SubAnim(i);
        at = next;
    }
    return static_cast<Part*>(at);
}

} // namespace cattest
