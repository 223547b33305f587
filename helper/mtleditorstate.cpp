#include "helper/mtleditorstate.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/RefHolder.h"
#include "core/classtests.h"
#include "core/opstate.h"
#include "core/placeholders.h"
#include "helper/smecalls.h"
#include "refanim/RefAnim.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/refmessages.h"
#include "sdk/superclasses.h"

namespace {

// A local item that refers to a referenced item shown in the editor: its reference refIndex.
// swapped: the reference points to the record's default controller during the operation.
struct SMEDep {
    ReferenceTarget* dependent = nullptr;
    int refIndex = 0;
    int swapped = 0;
};

// An editor node of a referenced item: where it stood and who used the item.
struct SMENodeInfo {
    int view = 0;
    float x = 0.0f;
    float y = 0.0f;
    ReferenceTarget* item = nullptr;
    // Stands in for a referenced controller in local items during the operation. Locked while
    // the record lives, so that it outlasts the local items that refer to it.
    Control* defaultController = nullptr;
    std::vector<SMEDep> deps;
};

struct SMENodePos {
    FPInterface* node = nullptr;
    float x = 0.0f;
    float y = 0.0f;
};

struct EditorState {
    std::vector<SMENodeInfo> records;
    // The holder node by handle: it may be deleted while the operation runs.
    ULONG holderHandle = 0;
};

EditorState& Captured() {
    static EditorState state;
    return state;
}

// Nodes placed beyond this distance are out of the user's sight.
constexpr float kFarAway = 1000000.0f;
constexpr float kTidyStep = 100.0f;

void FreeRecords() {
    for (SMENodeInfo& info : Captured().records) {
        if (Control* c = info.defaultController) {
            c->ClearAFlag(A_LOCK_TARGET);
            c->MaybeAutoDelete();
        }
    }
    Captured().records.clear();
}

INode* HolderNode() {
    const ULONG handle = Captured().holderHandle;
    return handle ? GetCOREInterface()->GetINodeByHandle(handle) : nullptr;
}

void NotifyStructureAndChange(ReferenceTarget* target) {
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED,
                             NOTIFY_ALL_SCLASSES, TRUE);
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL_SCLASSES, TRUE);
}

// The local items that refer to item, each reference that may move counted once.
void CollectUsers(SMENodeInfo& info) {
    ReferenceTarget* item = info.item;
    const bool controller = HasInterface1010(item);
    DependentIterator it(item);
    while (ReferenceMaker* maker = it.Next()) {
        if (!maker->IsRefTarget() || !IsInMaterialTree(maker)) continue;
        auto* dependent = static_cast<ReferenceTarget*>(maker);
        for (int k = 0; k < dependent->NumRefs(); ++k) {
            if (dependent->GetReference(k) != item || !dependent->MayTransferReference(k)) continue;
            int swapped = 0;
            if (controller && !HasRefAnims(dependent)) {
                swapped = 1;
                if (!info.defaultController) {
                    info.defaultController =
                        CreateDefaultController(item->SuperClassID(), item->ClassID());
                    if (info.defaultController)
                        info.defaultController->SetAFlag(A_LOCK_TARGET);
                    else
                        swapped = 0;
                }
            }
            info.deps.push_back({dependent, k, swapped});
        }
    }
}

// A holder node keeps every item and its users alive in containers; the reload's reference
// transfer re-points the containers to the successors.
void ParkOnHolder() {
    Interface* ip = GetCOREInterface();
    std::vector<SMENodeInfo>& records = Captured().records;
    auto* holder = new RefHolder(static_cast<int>(records.size()));
    INode* node = ip->CreateObjectNode(holder);
    Captured().holderHandle = node->GetHandle();
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto* container = static_cast<IRefTargContainer*>(static_cast<Animatable*>(
            ip->CreateInstance(SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID)));
        container->AppendItem(records[i].item);
        for (const SMEDep& dep : records[i].deps)
            container->AppendItem(dep.dependent);
        holder->ReplaceReference(static_cast<int>(i), container);
    }
    for (SMENodeInfo& info : records) {
        if (!info.defaultController) continue;
        for (const SMEDep& dep : info.deps) {
            if (dep.swapped)
                dep.dependent->ReplaceReference(dep.refIndex, info.defaultController, FALSE);
        }
        NotifyStructureAndChange(info.defaultController);
    }
}

// Items and users as the holder's containers hold them after the operation.
void TakeItemsFromHolder(RefHolder* holder) {
    std::vector<SMENodeInfo>& records = Captured().records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SMENodeInfo& info = records[i];
        auto* container =
            i < static_cast<std::size_t>(holder->NumRefs())
                ? dynamic_cast<IRefTargContainer*>(holder->GetReference(static_cast<int>(i)))
                : nullptr;
        const int count = container ? container->GetNumItems() : 0;
        info.item = count > 0 ? container->GetItem(0) : nullptr;
        for (std::size_t j = 0; j < info.deps.size(); ++j) {
            const int entry = static_cast<int>(j) + 1;
            info.deps[j].dependent = entry < count ? container->GetItem(entry) : nullptr;
        }
    }
}

void PutBack(SMENodeInfo& info, FPInterface* view, std::vector<SMENodePos>& positions) {
    FPInterface* node = SmeViewFindNode(view, info.item);
    if (!node) node = SmeViewCreateNode(view, info.item, Point2(0.0f, 0.0f));
    if (node) positions.push_back({node, info.x, info.y});
    for (const SMEDep& dep : info.deps) {
        if (!dep.dependent || dep.refIndex >= dep.dependent->NumRefs()) continue;
        dep.dependent->ReplaceReference(dep.refIndex, info.item);
        NotifyStructureAndChange(info.item);
    }
    if (info.defaultController) {
        if (FPInterface* stand = SmeViewFindNode(view, info.defaultController)) {
            SmeViewClearSelection(view);
            SmeSelectNode(stand);
            SmeViewDeleteSelection(view);
        }
    }
}

// Nodes the editor placed far out of sight come back in a diagonal row from the origin.
void TidyFarNodes(FPInterface* editor) {
    float p = 0.0f;
    const int views = SmeNumViews(editor);
    for (int i = 0; i < views; ++i) {
        FPInterface* view = SmeGetView(editor, i);
        if (!view) continue;
        const int nodes = SmeViewNumNodes(view);
        for (int j = 0; j < nodes; ++j) {
            FPInterface* node = SmeViewGetNode(view, j);
            ReferenceTarget* item = SmeNodeGetItem(node);
            Point2 pos;
            if (!item || !HasRefAnims(item) || !SmeGetNodePosition(node, pos)) continue;
            if (std::fabs(pos.x) <= kFarAway && std::fabs(pos.y) <= kFarAway) continue;
            SmeSetNodePosition(node, p, p);
            p += kTidyStep;
        }
    }
}

bool InMaterialTree(Animatable* anim, std::unordered_set<Animatable*>& visited) {
    if (!anim || !visited.insert(anim).second) return false;
    const SClass_ID sclass = anim->SuperClassID();
    if (sclass == SCLASS_MATERIAL || sclass == SCLASS_TEXMAP || HasInterface1010(anim)) return true;
    if (sclass == SCLASS_PARAMBLOCK2) {
        ReferenceMaker* owner = static_cast<IParamBlock2*>(anim)->GetOwner();
        return owner && owner->IsRefTarget() && InMaterialTree(owner, visited);
    }
    if (!anim->IsRefTarget()) return false;
    DependentIterator it(static_cast<ReferenceTarget*>(anim));
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->IsRefTarget() && InMaterialTree(maker, visited)) return true;
    }
    return false;
}

} // namespace

int IsInMaterialTree(Animatable* anim) {
    std::unordered_set<Animatable*> visited;
    return InMaterialTree(anim, visited) ? 1 : 0;
}

void CaptureMaterialEditorState() {
    FPInterface* editor = GetMtlEditorInterface();
    if (!editor) return;
    Captured().holderHandle = 0;
    FreeRecords();

    std::vector<FPInterface*> views;
    const int numViews = SmeNumViews(editor);
    for (int i = 0; i < numViews; ++i) {
        FPInterface* view = SmeGetView(editor, i);
        if (!view) continue;
        views.push_back(view);
        SmeViewClearSelection(view);
        const int numNodes = SmeViewNumNodes(view);
        for (int j = 0; j < numNodes; ++j) {
            FPInterface* node = SmeViewGetNode(view, j);
            ReferenceTarget* item = SmeNodeGetItem(node);
            if (!item || !HasRefAnims(item)) continue;
            SmeSelectNode(node);
            SMENodeInfo info;
            info.view = i;
            info.item = item;
            Point2 pos;
            if (SmeGetNodePosition(node, pos)) {
                info.x = pos.x;
                info.y = pos.y;
            }
            Captured().records.push_back(std::move(info));
            CollectUsers(Captured().records.back());
        }
    }
    if (!Captured().records.empty()) ParkOnHolder();
    for (FPInterface* view : views)
        SmeViewDeleteSelection(view);
}

void RestoreMaterialEditorState() {
    INode* holderNode = HolderNode();
    FPInterface* editor = GetMtlEditorInterface();
    if (!holderNode || !editor) return;
    Object* obj = holderNode->GetObjectRef();
    if (!obj || obj->ClassID() != RefHolder::kClassID) return;
    TakeItemsFromHolder(static_cast<RefHolder*>(obj));

    std::vector<SMENodePos> positions;
    for (SMENodeInfo& info : Captured().records) {
        if (!info.item) continue;
        if (FPInterface* view = SmeGetView(editor, info.view)) PutBack(info, view, positions);
    }
    for (const SMENodePos& p : positions)
        SmeSetNodePosition(p.node, p.x, p.y);

    GetCOREInterface()->DeleteNode(holderNode, TRUE, FALSE);
    Captured().holderHandle = 0;
    FreeRecords();
    TidyFarNodes(editor);
}
