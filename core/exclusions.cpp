#include "core/exclusions.h"

#include "core/fpnodelists.h"
#include "core/holdsuspended.h"
#include "core/modstack.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/object.h"

#include <memory>

namespace {

constexpr Class_ID kSceneNodeHolderClass(0x2a930130, 0x168b3dd9);

ExclusionRecorder* theRecorder = nullptr;

ReferenceTarget* FindSceneNodeHolder() {
    Interface* ip = GetCOREInterface();
    // The temporary node's coming and going is no change of the scene and must not land in an
    // undo step the caller has open.
    HoldSuspended suspended;
    INode* probe = ip->CreateObjectNode(nullptr);
    if (!probe) return nullptr;
    ReferenceTarget* holder = nullptr;
    DependentIterator it(probe);
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->ClassID() == kSceneNodeHolderClass && maker->IsRefTarget()) {
            holder = static_cast<ReferenceTarget*>(maker);
            break;
        }
    }
    ip->DeleteNode(probe, TRUE, FALSE);
    return holder;
}

} // namespace

void SetExclusionRecorder(ExclusionRecorder* recorder) {
    theRecorder = recorder;
}

ReferenceTarget* GetLightSceneObject() {
    // The host keeps the holder for the whole process, so it is looked up once; a failed
    // look-up is tried again next time.
    static ReferenceTarget* holder = nullptr;
    if (!holder) holder = FindSceneNodeHolder();
    return holder;
}

void RecordLightExclusions(TorvanesHelper* helper) {
    ReferenceTarget* holder = GetLightSceneObject();
    if (!holder) return;
    for (int i = 0; i < holder->NumRefs(); ++i) {
        ReferenceTarget* ref = holder->GetReference(i);
        if (!ref || ref->SuperClassID() != SCLASS_NODE) continue;
        Object* obj = GetNodeBaseObject(static_cast<INode*>(ref));
        if (!obj || obj->SuperClassID() != SCLASS_LIGHT) continue;
        auto* light = static_cast<LightObject*>(obj);
        ExclList* list = light->GetExclList();
        if (!list) continue;
        for (int j = list->Count() - 1; j >= 0; --j) {
            INode* node = (*list)[j];
            if (!node) {
                list->RemoveNode(j);
                continue;
            }
            if (theRecorder) theRecorder->NoteExcludingLight(node, helper, light);
        }
    }
}

void RecordLightNodeListsMisc(TorvanesHelper* helper) {
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->NumEffects(); ++i) {
        ReferenceTarget* effect = ip->GetEffect(i);
        const int lists = NumFPNodeLists(effect);
        for (int n = 0; n < lists; ++n) {
            std::unique_ptr<Tab<INode*>> nodes(GetFPNodeList(effect, n));
            if (!nodes) continue;
            for (int j = 0; j < nodes->Count(); ++j) {
                INode* node = (*nodes)[j];
                if (!node) continue;
                if (theRecorder) theRecorder->NoteExcludingEffect(node, helper, effect, n);
            }
        }
    }
}
