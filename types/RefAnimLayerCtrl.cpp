#include "types/RefAnimLayerCtrl.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/layercontrol.h"
#include "sdk/mxs.h"
#include "sdk/refslots.h"

namespace {

ILayerControl* LayerControlOf(Animatable* a) {
    return a ? dynamic_cast<ILayerControl*>(a->GetInterface(LAYER_CONTROL_INTERFACE)) : nullptr;
}

} // namespace

void RefAnimLayerCtrl::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i == 0 && target) TakeLayerSnapshot();
}

void RefAnimLayerCtrl::TakeLayerSnapshot() {
    ILayerControl* layers = LayerControlOf(Anim);
    if (!layers) return;
    LayerCount = layers->GetLayerCount();
    const auto count = static_cast<std::size_t>(LayerCount > 0 ? LayerCount : 0);
    LayerNames.assign(count, WStr());
    LayerStatesA.assign(count, 0);
    LayerStatesB.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const int layer = static_cast<int>(i);
        LayerNames[i] = layers->GetLayerName(layer);
        LayerStatesA[i] = layers->GetLayerMute(layer) ? 1 : 0;
        LayerStatesB[i] = layers->GetLayerLocked(layer) ? 1 : 0;
    }
}

void RefAnimLayerCtrl::MarkModifiedOnce() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

bool RefAnimLayerCtrl::CheckLayerCount() {
    ILayerControl* layers = LayerControlOf(Anim);
    if (!layers || layers->GetLayerCount() == LayerCount) return false;
    MarkModifiedOnce();
    return true;
}

RefResult RefAnimLayerCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                             RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || TestOverriddenFlag(REFANIM_REPLACED | REFANIM_MODIFIED) ||
        hTarget != Anim || !Anim || IsUndoingOrRedoing())
        return REF_STOP;
    ILayerControl* layers = LayerControlOf(Anim);
    if (message == REFMSG_CHANGE) {
        if (CheckLayerCount() || !layers) return REF_STOP;
        for (int i = 0; i < LayerCount; ++i) {
            if ((layers->GetLayerMute(i) ? 1 : 0) != LayerStatesA[static_cast<std::size_t>(i)]) {
                MarkModifiedOnce();
                break;
            }
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        if (CheckLayerCount() || !layers) return REF_STOP;
        for (int i = 0; i < LayerCount; ++i) {
            if (!(layers->GetLayerName(i) == LayerNames[static_cast<std::size_t>(i)])) {
                MarkModifiedOnce();
                return REF_STOP;
            }
        }
        for (int i = 0; i < LayerCount; ++i) {
            if ((layers->GetLayerLocked(i) ? 1 : 0) != LayerStatesB[static_cast<std::size_t>(i)]) {
                MarkModifiedOnce();
                break;
            }
        }
    }
    return REF_STOP;
}

RefTargetHandle RefAnimLayerCtrl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimLayerCtrl();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimLayerCtrl::Override(Animatable* root) {
    if (!Anim) {
        RefAnim::Override(root);
        return;
    }
    ReferenceTarget* tracked = Anim;
    ReferenceTarget* copy = CloneRefHierarchy(tracked);
    if (!copy) {
        RefAnim::Override(root);
        return;
    }
    // The copy shares the tracked controller's targets from reference 2 on.
    const int shared = std::min(copy->NumRefs(), tracked->NumRefs());
    for (int i = 2; i < shared; ++i)
        copy->ReplaceReference(i, tracked->GetReference(i));

    std::vector<std::pair<ReferenceMaker*, std::uint64_t>> dependents;
    {
        DependentIterator it(tracked);
        while (ReferenceMaker* maker = it.Next())
            dependents.emplace_back(maker, maker->HostSerial());
    }
    const std::uint64_t copySerial = copy->HostSerial();
    for (const auto& [maker, serial] : dependents) {
        if (!host::IsLive(maker, serial) || maker->SuperClassID() == SCLASS_CTRL_MORPH) continue;
        for (int k : host::ReferenceSlotsOf(maker, tracked)) {
            if (!host::IsLive(maker, serial) || !host::IsLive(copy, copySerial)) break;
            if (k < maker->NumRefs() && maker->GetReference(k) == tracked &&
                maker->MayTransferReference(k))
                maker->ReplaceReference(k, copy, TRUE);
        }
    }
    if (host::IsLive(copy, copySerial)) ReplaceReference(0, copy, TRUE);
    RefAnim::Override(root);
}

void RefAnimLayerCtrl::PrintData() {
    RefAnim::PrintData();
    the_listener->edit_stream->puts(L"\n");
    the_listener->edit_stream->flush();
}

WStr RefAnimLayerCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLAYERCTRL));
}

namespace {

class RefAnimLayerCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimLayerCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimLayerCtrl", IDS_CLASS_REFANIMLAYERCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimLayerCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLayerCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimLayerCtrlDesc() {
    static RefAnimLayerCtrlClassDesc theDesc;
    return &theDesc;
}
