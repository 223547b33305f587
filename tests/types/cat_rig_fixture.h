#pragma once
// A small CAT rig for the rig record's tests: a rig controller on a node, its layer root with
// layers (plain and CATMotion, with sub-layers and a branch tree), hubs with limbs, IK targets
// with footprints, all answering the CAT interfaces through function tables that log their
// calls. The tests drive the rig through its state and its messages.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/records_fixture.h"
#include "sdk/color.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/fpvalue.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "types/CATInterfaces.h"

namespace cattest {

// One interface of the CAT plug-in as a table of functions; every call is logged.
class FakeInterface : public FPInterface {
public:
    using Fn = std::function<FPValue(FPParams*)>;
    FPInterfaceDesc* GetDesc() override { return nullptr; }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override;
    int CallsOf(FunctionID fid) const;
    std::map<FunctionID, Fn> fns;
    std::vector<FunctionID> calls;
};

// A rig part: named sub-animatables held as references (reference i is sub-animatable i), an
// optional parameter block 0 and the interfaces it is given.
class Part : public ReferenceTarget {
public:
    static constexpr int kBlockRef = 64;
    explicit Part(ParamBlockDesc2* desc = nullptr, Class_ID id = Class_ID(0x7e57ca70, 1));
    ~Part() override;
    using ReferenceTarget::GetInterface;
    Class_ID ClassID() override { return id_; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    int NumRefs() override { return kBlockRef + 1; }
    RefTargetHandle GetReference(int i) override;
    int NumSubs() override { return static_cast<int>(subs_.size()); }
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool = true) override;
    int NumParamBlocks() override { return block ? 1 : 0; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    BaseInterface* GetInterface(Interface_ID id) override;
    // A part passes no message on (hubs and limbs hold each other).
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

    void AddSub(const wchar_t* name, ReferenceTarget* target);
    void RemoveSub(int i);
    // Moves the last sub-animatable to place i (0 to the count less one).
    void MoveLastSubTo(int i);
    // The interface of that id, made on first use.
    FakeInterface& Fns(Interface_ID id);

    IParamBlock2* block = nullptr;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    Class_ID id_;
    std::vector<ReferenceTarget*> subs_;
    std::vector<std::wstring> names_;
    std::vector<std::pair<Interface_ID, std::unique_ptr<FakeInterface>>> interfaces_;
};

// The rig controller: sub-animatable 2 is the layer root; it answers the rig interface itself
// and the layer-root interface of its layer root.
class RigControl : public Control {
public:
    RigControl();
    ~RigControl() override;
    using Control::GetInterface;
    Class_ID ClassID() override { return cat::kRigControllerClass; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    BOOL IsLeaf() override { return FALSE; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? layerRoot : i == 1 ? hub : nullptr;
    }
    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override { return i == 2 ? layerRoot : nullptr; }
    WStr SubAnimName(int i, bool = true) override;
    BaseInterface* GetInterface(Interface_ID id) override;
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override;
    void SetValue(TimeValue, void*, int, GetSetMethod) override {}

    FakeInterface rig;
    Part* layerRoot = nullptr;
    Part* hub = nullptr;
    bool hasLayerRootInterface = true;

protected:
    void SetReference(int i, RefTargetHandle target) override;
};

// A layer's state as the CAT control and CATMotion layer interfaces answer it.
struct LayerState {
    Part* part = nullptr;
    WStr name;
    WStr method;
    Color color;
    bool enabled = true;
    bool transformNodeOn = false;
    bool removeDisp = false;
    bool stepMasks = false;
    Part* motion = nullptr;    // CATMotion layers: sub-animatable 4
    Part* subLayers = nullptr; // its sub-animatable 0's sub-animatable 0
    int subLayerAdds = 0;
    // What the layer read from each branch file handed to it, and the paths.
    std::vector<std::vector<std::uint8_t>> branchFiles;
    std::vector<std::wstring> branchPaths;
};

struct LimbState {
    Part* part = nullptr;
    WStr name;
    bool arm = false;
    bool footprints = false;
    INode* ikTarget = nullptr;
    INode* upNode = nullptr;
    std::vector<INode*> footprintNodes;
};

// A limb tells of a change of its IK target or up node as the host's limb does: through its
// limb functions that create them, and when the node is deleted (the limb lets it go, undoably).
class FakeRig {
public:
    // A node of that name holding a new rig controller; an empty root hub "Hub".
    FakeRig(Interface* ip, const wchar_t* name);
    ~FakeRig();
    FakeRig(const FakeRig&) = delete;
    FakeRig& operator=(const FakeRig&) = delete;
    // A layer appended to the layer root; "CATMotion" layers get motion data with two sub-layers
    // and a branch tree whose not-welded leaves are "Limbs/LegA/Toe" and "Limbs/LegA/Knee/Ankle".
    LayerState& AddLayer(const wchar_t* name, const wchar_t* method);
    LimbState& AddLimb(Part* hub, const wchar_t* name, bool arm);
    // A child hub under parent through a hub item.
    Part* AddChildHub(Part* parent, const wchar_t* name);
    // Sends a message from the rig controller.
    void Send(RefMessage message);
    void SendFromLimb(LimbState& limb, RefMessage message);
    // The motion data's branch leaf at the path below sub-animatable 3 ("Limbs"); its int
    // parameter 9 is 0 when not welded.
    Part* BranchLeaf(LayerState& layer, const std::vector<std::wstring>& path);
    // Creates an IK target node for the limb (what limb function 0 does, without its message).
    INode* CreateIKTarget(LimbState& limb);

    Interface* ip;
    INode* node = nullptr;
    RigControl* control = nullptr;
    Part* rootHub = nullptr;
    BYTE catMode = 0;
    BYTE coloring = 0;
    float units = 1.0f;
    WStr axis = WStr(L"X");
    int indexA = 0;
    int indexB = 0;
    int trackDisplay = 0;
    INode* aux = nullptr;
    int auxCreated = 0;
    Tab<INode*> rigNodes;
    std::vector<std::unique_ptr<LayerState>> layers;
    std::vector<std::unique_ptr<LimbState>> limbs;
    // Every set call with its value as text, in order.
    std::vector<std::wstring> sets;

private:
    static void OnNodeDeleting(void* param, NotifyInfo* info);
    void Wire();
    void WireLayer(LayerState& layer);
    void WireLimb(LimbState& limb);
    void NameHub(Part* hub, const wchar_t* name);
};

// Parameter block descriptors of the rig parts.
ParamBlockDesc2& HubDesc();     // 11 limbs (reference table), 9 hub items (reference table)
ParamBlockDesc2& HubItemDesc(); // 2 the child hub
ParamBlockDesc2& LimbDesc();    // 1 the hub
ParamBlockDesc2& MotionDesc();  // 8 path node, 24 walk mode
ParamBlockDesc2& LeafDesc();    // 9 welded (default 1), 11 one entry
ParamBlockDesc2& GroupDesc();   // 11 no entry
ParamBlockDesc2& FootDesc();    // 12 footprint nodes

} // namespace cattest
