#include "records/RefNode.h"

#include "core/flagrestore.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "helper/TorvanesHelper.h"
#include "records/OperationStateScope.h"
#include "records/noderecordwatch.h"
#include "refanim/RefAnim.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/object.h"

namespace {

FPInterfaceDesc& RefNodeInterfaceDesc() {
    static FPInterfaceDesc desc(
        RefNodeInterface::kID, L"RefNode", 0, GetRefNodeDesc(), FP_MIXIN,
        {
            {RefNodeInterface::kNumRefAnims, L"NumRefAnims", TYPE_INT},
            {RefNodeInterface::kGetRefAnim, L"GetRefAnim", TYPE_REFTARG, {{L"Index", TYPE_INDEX}}},
            {RefNodeInterface::kGetName, L"GetName", TYPE_TSTR_BV},
            {RefNodeInterface::kSetName, L"SetName", TYPE_VOID, {{L"Name", TYPE_STRING}}},
        });
    return desc;
}
// Published with the class, before any script asks for it.
[[maybe_unused]] FPInterfaceDesc& theRefNodeInterfaceDesc = RefNodeInterfaceDesc();

template <class T> void ClearOwned(Tab<T*>& list) {
    for (int i = 0; i < list.Count(); ++i)
        delete list[i];
    list.ZeroCount();
}

} // namespace

RefModifier::RefModifier(const RefModifier& other)
    : Mod(other.Mod), State(other.State), Name(other.Name), Index(other.Index),
      Toggles(other.Toggles), TogglesFromModifier(other.TogglesFromModifier),
      Context(other.Context ? std::make_unique<ModContext>(*other.Context) : nullptr) {}

// ---- Construction ------------------------------------------------------------------------------

RefNode::RefNode(BOOL loading) : RefBase(loading) {
    RegisterSceneNotifications();
}

RefNode::RefNode(INode* node, TorvanesHelper* helper) : RefBase(FALSE) {
    NodeLoaded = 1;
    SetHelper(helper);
    RegisterSceneNotifications();
    try {
        Create(node);
    } catch (...) {
        // The destructor does not run for a record that was never made.
        UnregisterSceneNotifications();
        DeleteAllRefs();
        FreeModifierLists();
        throw;
    }
}

void RefNode::Create(INode* node) {
    try {
        ReplaceReference(0, node);
        if (node) {
            NodeName = WStr(node->GetName());
            MonitorModifiers();
            BuildSubAnimTree();
        } else {
            NodeLoaded = 0;
        }
    } catch (const MAXException& e) {
        ReportError(node, L"Error Creating RefNode", -1, &e);
    } catch (...) {
        ReportError(node, L"Unknown Error Creating RefNode", -1, nullptr);
    }
}

RefNode::~RefNode() {
    UnregisterSceneNotifications();
    CancelExclusions();
    DeleteAllRefs();
    FreeModifierLists();
}

void RefNode::RegisterSceneNotifications() {
    NodeRecordWatch::Join(this);
}

void RefNode::UnregisterSceneNotifications() {
    NodeRecordWatch::Leave(this);
}

void RefNode::FreeModifierLists() {
    ClearOwned(WSRefMods);
    ClearOwned(OSRefMods);
    ClearOwned(DeletedMods);
    ClearOwned(RenamedMods);
    ClearOwned(ToggledMods);
}

// ---- References --------------------------------------------------------------------------------

INode* RefNode::GetNode() const {
    return Target && Target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(Target) : nullptr;
}

int RefNode::NumRefs() {
    return RefBase::NumRefs() + 4 + Children.Count() + WSRefMods.Count() + OSRefMods.Count() +
           ExclLights.Count() + ExclEffects.Count();
}

RefTargetHandle RefNode::GetReference(int i) {
    const int base = RefBase::NumRefs();
    if (i < base) return RefBase::GetReference(i);
    int k = i - base;
    if (k == 0) return (OverriddenFlags & OvrMaterial) ? OverriddenMaterial : nullptr;
    if (k == 1) return Parent;
    k -= 2;
    if (k < Children.Count()) return Children[k];
    k -= Children.Count();
    if (k == 0) return Layer;
    k -= 1;
    if (k < WSRefMods.Count()) return WSRefMods[k] ? WSRefMods[k]->Mod : nullptr;
    k -= WSRefMods.Count();
    if (k < OSRefMods.Count()) return OSRefMods[k] ? OSRefMods[k]->Mod : nullptr;
    k -= OSRefMods.Count();
    if (k < ExclLights.Count()) return ExclLights[k];
    k -= ExclLights.Count();
    if (k == 0) return LocDepObject;
    k -= 1;
    if (k < ExclEffects.Count()) return ExclEffects[k];
    return nullptr;
}

namespace {

// An entry's modifier; one read from a scene file takes its switches from the modifier, since
// the saved entry does not hold them: else the first change of the modifier after the open
// would read as the user's switch and hold the modifier as it is at later reloads.
void BindRefModifier(RefModifier& e, RefTargetHandle target) {
    e.Mod = target;
    // An added modifier's entry records no switches of the file's.
    if (!e.TogglesFromModifier || !target || e.State != RefModTracked) return;
    Animatable* stands = target;
    if (IDerivedObject* d = AsDerivedObject(target); d && d->NumModifiers() > 0)
        stands = d->GetModifier(0);
    if (Modifier* mod = AsModifier(stands))
        e.Toggles =
            static_cast<BYTE>((mod->IsEnabled() ? 0x1 : 0) | (mod->IsEnabledInViews() ? 0x2 : 0) |
                              (mod->IsEnabledInRender() ? 0x4 : 0));
    e.TogglesFromModifier = false;
}

} // namespace

void RefNode::SetReference(int i, RefTargetHandle target) {
    const int base = RefBase::NumRefs();
    if (i < base) {
        RefBase::SetReference(i, target);
        if (i == 0 && target) {
            StoreCurrentValues();
            // Only a load binds the record to a node of the referenced file; the other moves
            // of the node reference (placeholders, a duplicate's swap, undo) keep the values.
            if (GetOperationState() == OpLoad) TakeBoundValues();
        }
        return;
    }
    int k = i - base;
    if (k == 0) {
        if (!(OverriddenFlags & OvrMaterial)) return;
        OverriddenMaterial = dynamic_cast<Mtl*>(target);
        OverriddenMaterialHandle = OverriddenMaterial ? OverriddenMaterial->HostSerial() : 0;
        return;
    }
    if (k == 1) {
        Parent = target;
        return;
    }
    k -= 2;
    if (k < Children.Count()) {
        Children[k] = dynamic_cast<INode*>(target);
        return;
    }
    k -= Children.Count();
    if (k == 0) {
        Layer = target;
        return;
    }
    k -= 1;
    if (k < WSRefMods.Count()) {
        if (WSRefMods[k]) BindRefModifier(*WSRefMods[k], target);
        return;
    }
    k -= WSRefMods.Count();
    if (k < OSRefMods.Count()) {
        if (OSRefMods[k]) BindRefModifier(*OSRefMods[k], target);
        return;
    }
    k -= OSRefMods.Count();
    if (k < ExclLights.Count()) {
        ExclLights[k] = dynamic_cast<LightObject*>(target);
        return;
    }
    k -= ExclLights.Count();
    if (k == 0) {
        LocDepObject = target;
        return;
    }
    k -= 1;
    if (k < ExclEffects.Count()) ExclEffects[k] = target;
}

BOOL RefNode::MayTransferReference(int i) {
    if (i < RefBase::NumRefs()) return FALSE;
    return GetOperationState() == OpLoad;
}

// ---- The script mixin --------------------------------------------------------------------------

BaseInterface* RefNode::GetInterface(Interface_ID id) {
    if (id == RefNodeInterface::kID) return static_cast<RefNodeInterface*>(this);
    return RefBase::GetInterface(id);
}

FPInterfaceDesc* RefNode::GetDesc() {
    return &RefNodeInterfaceDesc();
}

FPStatus RefNode::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    FPParams none;
    FPParams& params = p ? *p : none;
    switch (fid) {
    case RefNodeInterface::kNumRefAnims:
        result = FPValue::Int(NumRefAnims());
        return FPS_OK;
    case RefNodeInterface::kGetRefAnim:
        result = FPValue::RefTarg(GetRefAnim(params[0].i));
        return FPS_OK;
    case RefNodeInterface::kGetName:
        result = FPValue::TStr(GetName());
        return FPS_OK;
    case RefNodeInterface::kSetName:
        SetName(params[0].s ? params[0].s : L"");
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

void RefNode::SetName(const wchar_t* name) {
    NodeName = WStr(name);
    INode* node = GetNode();
    if (!node || (OverriddenFlags & OvrName) || !Helper) return;
    // The system's own rename: the record's handlers must not take it for a local one.
    OperationStateScope state(OpRenameAndLayers);
    const WStr prefix = Helper->GetNamePrefix();
    node->SetName((prefix.isNull() ? NodeName : prefix + L"_" + NodeName).data());
}

// ---- Flags and values --------------------------------------------------------------------------

void RefNode::SetOverrideFlags(DWORD mask, BOOL on, BOOL undoable) {
    SetFlagUndoable(&OverriddenFlags, mask, on, undoable);
}

bool RefNode::IsOverriddenMaterial(Mtl* material) const {
    if (OverriddenFlags & OvrMaterial) return material == OverriddenMaterial;
    if (!material) return OverriddenMaterialHandle == 0;
    return OverriddenMaterialHandle != 0 && material->HostSerial() == OverriddenMaterialHandle;
}

void RefNode::SetOverriddenMaterialValue(Mtl* material) {
    if (OverriddenFlags & OvrMaterial) return;
    OverriddenMaterial = material;
    OverriddenMaterialHandle = material ? material->HostSerial() : 0;
}

void RefNode::AddExcludingLight(LightObject* light) {
    if (light) FoundExclLightsTab.Append(1, &light);
}

void RefNode::AddExcludingEffect(ReferenceTarget* effect, int n) {
    if (!effect) return;
    FoundExclEffectsTab.Append(1, &effect);
    FoundExclEffectIndicesTab.Append(1, &n);
}

// ---- Record operations -------------------------------------------------------------------------

void RefNode::SetName(const WStr& prefix) {
    INode* node = GetNode();
    if (!node || (OverriddenFlags & OvrNameNoPrefix)) return;
    const WStr& base = (OverriddenFlags & OvrName) ? LocalName : NodeName;
    node->SetName((prefix.isNull() ? base : prefix + L"_" + base).data());
}

BOOL RefNode::HasOverrides() {
    return RefBase::HasOverrides() || OverriddenFlags != 0;
}

WStr RefNode::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFNODE));
}

RefNode* GetRefNodeOf(Animatable* anim) {
    RefBase* record = GetRefBaseOf(anim);
    return record && record->ClassID() == REFNODE_CLASS_ID ? static_cast<RefNode*>(record)
                                                           : nullptr;
}

namespace {

class RefNodeClassDesc : public TorvanesClassDesc {
public:
    RefNodeClassDesc()
        : TorvanesClassDesc(L"RefNode", IDS_CLASS_REFNODE, REFBASE_SUPERCLASS_ID,
                            REFNODE_CLASS_ID) {}
    void* Create(BOOL loading) override { return new RefNode(loading); }
};

} // namespace

ClassDesc2* GetRefNodeDesc() {
    static RefNodeClassDesc theDesc;
    return &theDesc;
}
