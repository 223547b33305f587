#include "helper/TorvanesHelper.h"

#include <algorithm>

#include "core/codes.h"
#include "core/dependents.h"
#include "core/opstate.h"
#include "core/stringtabrestore.h"
#include "core/torvanesclassdesc.h"
#include "core/transfer.h"
#include "core/windowutil.h"
#include "helper/helperaccessor.h"
#include "helper/loadreference.h"
#include "helper/referencefile.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "resources/resource.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/refmessages.h"

// ---- Sub-animatables and references ------------------------------------------------------------

BaseInterface* TorvanesHelper::GetInterface(Interface_ID id) {
    if (id == TorvanesHelperInterface::kID) return static_cast<TorvanesHelperInterface*>(this);
    return HelperObject::GetInterface(id);
}

Animatable* TorvanesHelper::SubAnim(int) {
    return ParamBlock;
}

IParamBlock2* TorvanesHelper::GetParamBlockByID(BlockID id) {
    return ParamBlock && ParamBlock->ID() == id ? ParamBlock : nullptr;
}

int TorvanesHelper::NumRefs() {
    return 2 + RefNodes.Count() + RefMaterials.Count() + RefLayers.Count();
}

RefTargetHandle TorvanesHelper::GetReference(int i) {
    if (i == 0) return ParamBlock;
    if (i == 1) return SceneMaterials;
    if (i < FirstNodeRef()) return nullptr;
    if (i < FirstMaterialRef()) return RefNodes[i - FirstNodeRef()];
    if (i < FirstLayerRef()) return RefMaterials[i - FirstMaterialRef()];
    const int layer = i - FirstLayerRef();
    if (layer < RefLayers.Count()) return RefLayers[layer] ? RefLayers[layer]->Layer : nullptr;
    return nullptr;
}

void TorvanesHelper::TakeRecord(RefBase* old, RefBase* record) {
    if (old && old->GetHelper() == this) old->SetHelper(nullptr);
    if (record) record->SetHelper(this);
}

void TorvanesHelper::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        // A file that names something else here gives the helper no block.
        ParamBlock = dynamic_cast<IParamBlock2*>(target);
        if (ParamBlock) {
            PrefixApplied = ParamBlock->GetInt(kHelperUseNamePrefix, 0);
            AlignPersistReloadType();
        }
        return;
    }
    if (i == 1) {
        SceneMaterials = target;
        // A hold that ends takes its kept count along: the next hold sets its own.
        if (!target) HeldLibraryKept = 0;
        return;
    }
    if (i < FirstNodeRef()) return;
    if (i < FirstMaterialRef()) {
        RefNode*& slot = RefNodes[i - FirstNodeRef()];
        RefNode* record = dynamic_cast<RefNode*>(target);
        TakeRecord(slot, record);
        slot = record;
        return;
    }
    if (i < FirstLayerRef()) {
        RefMaterial*& slot = RefMaterials[i - FirstMaterialRef()];
        RefMaterial* record = dynamic_cast<RefMaterial*>(target);
        TakeRecord(slot, record);
        slot = record;
        return;
    }
    const int layer = i - FirstLayerRef();
    if (layer < RefLayers.Count() && RefLayers[layer]) RefLayers[layer]->Layer = target;
}

void TorvanesHelper::AlignPersistReloadType() {
    const int stored = ParamBlock->GetInt(kHelperPersistReloadType, 0);
    // A value outside the three policies (a damaged scene) is the nearest one; "reload
    // manually" stays, the other two follow ReloadIfChanged.
    const int type = std::clamp(stored, kPersistReloadTypeMin, kPersistReloadTypeMax);
    const int onlyIfChanged = ParamBlock->GetInt(kHelperReloadIfChanged, 0) ? 1 : 0;
    const int wanted = type == kPersistReloadTypeMax ? type : onlyIfChanged;
    if (wanted == stored) return;
    AccessorEnabled = 0;
    ParamBlock->SetValue(kHelperPersistReloadType, 0, wanted);
    AccessorEnabled = 1;
}

RefResult TorvanesHelper::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                           RefMessage message, BOOL) {
    if (hTarget && hTarget == ParamBlock) {
        // The accessor's own mirror writes and reloads refresh nothing.
        if (ParamBlock->LastNotifyParamID() >= 0 && AccessorEnabled == 1) RefreshManager();
    } else if (hTarget && hTarget == SceneMaterials &&
               message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        // While a merge runs, materials the merge adds to the library leave it again: the
        // entries after the kept ones.
        if (auto* library = dynamic_cast<MtlBaseLib*>(SceneMaterials)) {
            if (HeldLibraryKept <= 0) {
                library->RemoveAll();
            } else {
                while (library->Count() > HeldLibraryKept) {
                    MtlBase* last = (*library)[library->Count() - 1];
                    if (!last || !library->Remove(last)) break;
                }
            }
        }
    }
    return REF_STOP;
}

BOOL TorvanesHelper::IsRealDependency(ReferenceTarget* target) {
    if (GetIntParam(kHelperPersistRef) || !IsOperationBusy() || !target) return TRUE;
    if (target->SuperClassID() == REFBASE_SUPERCLASS_ID)
        return static_cast<RefBase*>(target)->HasOverrides();
    return TRUE;
}

// ---- Records -----------------------------------------------------------------------------------

RefNode* TorvanesHelper::AddRefNode(INode* node) {
    auto* record = new RefNode(node, this);
    RefNode* empty = nullptr;
    RefNodes.Append(1, &empty);
    ReplaceReferenceQuietly(this, FirstMaterialRef() - 1, record);
    return record;
}

void TorvanesHelper::AddRefMaterial(Mtl* material) {
    auto* record = new RefMaterial(material, this);
    RefMaterial* empty = nullptr;
    RefMaterials.Append(1, &empty);
    ReplaceReferenceQuietly(this, FirstLayerRef() - 1, record);
}

RefNode* TorvanesHelper::AddRefNodeForNode(INode* node, const wchar_t* name) {
    if (!node || GetRefNodeOf(node)) return nullptr;
    // A helper is never a node of a reference: the reference's unload would delete it, and
    // deleting a helper dismisses its reference (its own: the unload again, without end).
    if (GetTorvanesHelperOf(node)) {
        the_listener->edit_stream->printf(
            L"Torvanes: the reference helper %s is not made a node of the reference %s\n",
            node->GetName(), GetNodeName().data());
        the_listener->edit_stream->flush();
        return nullptr;
    }
    RefNode* record = AddRefNode(node);
    WStr recordName;
    if (name) {
        record->SetOverrideFlags(OvrName, TRUE, TRUE);
        record->SetName(name);
        // Without the local name a reload would rename the node to "".
        record->SetLocalName(WStr(name));
        recordName = WStr(name);
    } else {
        recordName = WStr(node->GetName());
    }
    RemoveNodeToDelete(recordName);
    node->NotifyDependents(FOREVER, 0, RefMsgRefNodeAdded, NOTIFY_ALL_SCLASSES, TRUE);
    return record;
}

RefNode* TorvanesHelper::GetRefNode(int i) const {
    return i >= 0 && i < RefNodes.Count() ? RefNodes[i] : nullptr;
}

RefMaterial* TorvanesHelper::GetRefMaterial(int i) const {
    return i >= 0 && i < RefMaterials.Count() ? RefMaterials[i] : nullptr;
}

ReferenceTarget* TorvanesHelper::GetRefNodeForScript(int index) {
    return GetRefNode(index);
}

ReferenceTarget* TorvanesHelper::GetRefMaterialForScript(int index) {
    return GetRefMaterial(index);
}

void TorvanesHelper::ClearRecordLists() {
    RefNodes.ZeroCount();
    RefMaterials.ZeroCount();
}

void TorvanesHelper::AppendRefAnim(RefAnim* record) {
    RefAnims.Append(1, &record);
}

void TorvanesHelper::MarkRefNodeDeleted(RefNode* record) {
    for (int i = 0; i < RefNodes.Count(); ++i) {
        if (!record || RefNodes[i] != record) continue;
        if (theHold.Holding()) theHold.Put(new StringTabRestore(&NodesToDelete));
        auto* name = new WStr(record->GetNodeName());
        NodesToDelete.Append(1, &name);
        DeleteReference(FirstNodeRef() + i);
        return;
    }
}

void TorvanesHelper::RemoveNodeToDelete(const WStr& name) {
    if (theHold.Holding()) theHold.Put(new StringTabRestore(&NodesToDelete));
    RemoveStringFromTab(NodesToDelete, name);
}

// ---- Scene answers -----------------------------------------------------------------------------

WStr TorvanesHelper::GetNodeName() {
    INode* node = FindNodeOfObject(this);
    return node ? WStr(node->GetName()) : WStr();
}

WStr TorvanesHelper::GetNamePrefix() {
    return GetIntParam(kHelperUseNamePrefix) ? GetNodeName() : WStr();
}

INode* TorvanesHelper::GetSceneRoot() {
    DependentIterator it(this);
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->SuperClassID() != SCLASS_NODE) continue;
        auto* node = static_cast<INode*>(maker);
        if (node->GetObjectRef() != this) continue;
        while (!node->IsRootNode() && node->GetParentNode())
            node = node->GetParentNode();
        return node;
    }
    return nullptr;
}

BOOL TorvanesHelper::IsNested() {
    // While a referenced file is merged every helper it brings counts as nested, wherever the
    // merge puts its node.
    if (LoadingFilesStack().Count() > 0) return TRUE;
    return GetSceneRoot() != GetCOREInterface()->GetRootNode();
}

int TorvanesHelper::GetIntParam(ParamID id) {
    return ParamBlock ? ParamBlock->GetInt(id, 0) : 0;
}

WStr TorvanesHelper::GetActiveFilePath() {
    if (!ParamBlock) return WStr();
    const ParamID file =
        GetIntParam(kHelperUseProxyInViewport) ? kHelperProxyFileName : kHelperFileName;
    return ResolveReferencedFile(ParamBlock->GetAssetUser(file));
}

int TorvanesHelper::GetSelectedInManager() {
    return GetIntParam(kHelperSelectedInManager);
}

BOOL TorvanesHelper::NeedsProxySwap() {
    if (!ParamBlock) return FALSE;
    if (Loaded == 1 && NestedProxySwap == 1) return TRUE;
    const bool viewport = GetIntParam(kHelperUseProxyInViewport) != 0;
    const bool render = GetIntParam(kHelperUseProxyInRender) != 0;
    return viewport != render ? TRUE : FALSE;
}

// ---- Class descriptor --------------------------------------------------------------------------

namespace {

class TorvanesHelperClassDesc : public TorvanesClassDesc {
public:
    TorvanesHelperClassDesc()
        : TorvanesClassDesc(L"TorvanesHelper", IDS_CLASS_TORVANESHELPER, SCLASS_HELPER,
                            TORVANESHELPER_CLASS_ID) {}
    void* Create(BOOL loading) override {
        auto* helper = new TorvanesHelper(loading);
        if (!loading) MakeAutoParamBlocks(helper);
        return helper;
    }
};

} // namespace

ClassDesc2* GetTorvanesHelperDesc() {
    static TorvanesHelperClassDesc theDesc;
    return &theDesc;
}
