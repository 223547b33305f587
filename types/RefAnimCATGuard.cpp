// The CAT rig records' watch over the scene's nodes, one for all records: it refuses local changes
// of a rig's bone structure, gives nodes that CAT creates for a rig their node record under their
// final name, and keeps the rig's footprint nodes in place through unloads and overrides.

#include <memory>
#include <vector>

#include "core/EmptyController.h"
#include "core/errors.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "records/RefNode.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/ui.h"
#include "types/CATFootPrintsRestore.h"
#include "types/CATInterfaces.h"
#include "types/CATNodeEvents.h"
#include "types/CATRigQueries.h"
#include "types/RefAnimCAT.h"

namespace {

// Index of the footprint list in the first parameter block of a layer or limb item.
constexpr ParamID kFootprintsParam = 12;
// Index of the control reference in the first block of the object of a node that CAT creates.
constexpr ParamID kNewNodeControlParam = 0;

// Whether any selected node is a CAT bone or bone segment.
bool BoneSelected() {
    INodeTab selected;
    // Returns at the first bone found; an empty selection gives false.
    GetCOREInterface9()->GetSelNodeTab(selected);
    for (int i = 0; i < selected.Count(); ++i)
        if (IsCATBoneObject(selected[i])) return true;
    return false;
}

// The watch every CAT record shares: its callback, its key while registered, the hold's state
// at the last node event as the records were told it, and the walks over the record list that
// run now (innermost last), kept in step when a record goes during one.
struct CATSceneWatch {
    CATNodeCallback callback;
    CallbackKey key = 0;
    bool registered = false;
    int lastRestoring = 0;
    // One walk over the record list: next is the index to visit next, end is the exclusive bound
    // taken at the start, and current is the index being visited.
    struct Walk {
        int next = 0;
        int end = 0;
        int current = -1; // -1 once the current record has gone
    };
    std::vector<Walk*> walks;
};

CATSceneWatch& CATWatch() {
    static auto* watch = new CATSceneWatch();
    return *watch;
}

} // namespace

// ---- Registration ----------------------------------------------------------------------------

void CATNodeCallback::RecordAdded() {
    CATSceneWatch& watch = CATWatch();
    // Registers only once, however many records are added; RecordRemoved clears the flag when the
    // list empties.
    if (watch.registered) return;
    watch.registered = true;
    watch.lastRestoring = 0;
    RegisterNotification(&RefAnimCAT::WatchNewBoneNode, nullptr, NOTIFY_NODE_CREATED);
    RegisterNotification(&RefAnimCAT::NoteHoldRestoring, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
    if (ISceneEventManager* manager = GetISceneEventManager())
        watch.key = manager->RegisterCallback(&watch.callback, FALSE, 0, TRUE);
}

void CATNodeCallback::RecordRemoved(int index) {
    CATSceneWatch& watch = CATWatch();
    // Shifts every running walk past the removed index. With next 3, end 5 and current 2, removing
    // index 2 gives current -1, next 2 and end 4; removing index 4 lowers only end.
    for (CATSceneWatch::Walk* walk : watch.walks) {
        if (index < walk->end) --walk->end;
        if (index < walk->next) --walk->next;
        if (index == walk->current)
            walk->current = -1;
        else if (index < walk->current)
            --walk->current;
    }
    // Unregisters only while registered and once no record remains.
    if (!watch.registered || CATRecordList().Count() > 0) return;
    watch.registered = false;
    UnRegisterNotification(&RefAnimCAT::WatchNewBoneNode, nullptr, NOTIFY_NODE_CREATED);
    UnRegisterNotification(&RefAnimCAT::NoteHoldRestoring, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
    if (watch.key)
        if (ISceneEventManager* manager = GetISceneEventManager())
            manager->UnRegisterCallback(watch.key);
    watch.key = 0;
}

void RefAnimCAT::UnregisterNodeEvents() {
    // Each watch was registered with its own pointer as the parameter, so each one is unregistered
    // before clear destroys it.
    for (auto& watch : renameWatches)
        UnRegisterNotification(&CATRenameWatch::OnRename, watch.get(), NOTIFY_NODE_RENAMED);
    renameWatches.clear();
}

// ---- The bone-structure guard ----------------------------------------------------------------

namespace {
constexpr int kAddedEvents = 1;
constexpr int kDeletedEvents = 2;
} // namespace

void CATNodeCallback::CallbackBegin() {
    kinds_ = 0;
}

void CATNodeCallback::Added(NodeKeyTab&) {
    kinds_ |= kAddedEvents;
}

void CATNodeCallback::Deleted(NodeKeyTab&) {
    kinds_ |= kDeletedEvents;
}

void CATNodeCallback::CallbackEnd() {
    // One run per kind of event seen, so a batch that both adds and deletes nodes gives 2, and
    // each record checks twice.
    const int runs = (kinds_ & kAddedEvents ? 1 : 0) + (kinds_ & kDeletedEvents ? 1 : 0);
    kinds_ = 0;
    // The system's own loads, unloads and the like change rigs as they must.
    if (runs == 0 || GetOperationState() != OpIdle) return;
    const Tab<RefAnimCAT*>& records = CATRecordList();
    // The end is fixed now, so records appended during the walk are not visited.
    CATSceneWatch::Walk walk{0, records.Count()};
    struct Listed {
        CATSceneWatch::Walk& walk;
        // Lists the walk while it runs so that RecordRemoved can shift its indices; the destructor
        // delists it on every exit.
        explicit Listed(CATSceneWatch::Walk& w) : walk(w) { CATWatch().walks.push_back(&walk); }
        ~Listed() { std::erase(CATWatch().walks, &walk); }
    } listed(walk);
    while (walk.next < walk.end) {
        walk.current = walk.next++;
        RefAnimCAT* record = records[walk.current];
        // Stops early when the record was removed during its own check, which sets current to -1.
        for (int run = 0; run < runs && walk.current >= 0; ++run)
            if (record->GetAnim()) record->RefuseBoneChange();
    }
}

void RefAnimCAT::RefuseBoneChange() {
    // The system's own loads, unloads and the like change rigs as they must.
    if (GetOperationState() != OpIdle) return;
    FPInterface* rig = Rig();
    if (!rig) return;
    Tab<INode*> nodes;
    GetRigNodes(rig, nodes);
    if (nodes.Count() == rigNodeCount) return;
    const int bones = CountCATBones(nodes);
    bool refuse = false;
    // While a hold restores, any change is accepted. Otherwise more bones are refused, an equal
    // bone count returns without storing the new counts, and fewer bones are refused only when a
    // bone is selected. With boneCount 20, 22 bones are refused; 18 with no bone selected are
    // accepted.
    if (holdRestoring) {
        refuse = false;
    } else if (bones > boneCount) {
        refuse = true;
    } else if (bones == boneCount) {
        return;
    } else {
        refuse = BoneSelected();
    }
    if (!refuse) {
        // Accepted changes become the baseline for the next comparison.
        rigNodeCount = nodes.Count();
        boneCount = bones;
        return;
    }
    // The message box is skipped when the host is quiet, but the action still runs.
    if (IsHostNotQuiet())
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(),
                    L"The bone structure of a referenced CAT rig can't be modified.", L"Error",
                    0x30);
    RunMAXScript(L"actionMan.executeAction 0 \"40015\"", 0, nullptr, 1);
}

// ---- Node events -----------------------------------------------------------------------------

void RefAnimCAT::NoteHoldRestoring(void*, NotifyInfo*) {
    // Runs after each node deletion and passes on the hold's current state.
    NoteHoldState(theHold.Restoring() ? 1 : 0);
}

void RefAnimCAT::NoteHoldState(int restoring) {
    // Every record holds the state of the last node event it heard; a record made since then
    // holds 0, as one that has heard none.
    CATSceneWatch& watch = CATWatch();
    // A restoring state is always written to every record, and a 0 only when it follows a 1. After
    // 1 then 0 every record gets 0; after 0 then 0 the list is not walked.
    if (restoring || restoring != watch.lastRestoring) {
        const Tab<RefAnimCAT*>& records = CATRecordList();
        for (int i = 0; i < records.Count(); ++i)
            records[i]->holdRestoring = restoring;
    }
    watch.lastRestoring = restoring;
}

void RefAnimCAT::WatchNewBoneNode(void*, NotifyInfo* info) {
    const int restoring = theHold.Restoring() ? 1 : 0;
    NoteHoldState(restoring);
    // Nodes that appear during a restore, undo or redo are not watched.
    if (restoring || IsUndoingOrRedoing() || !info) return;
    auto* node = static_cast<INode*>(info->callParam);
    Object* object = node ? node->GetObjectRef() : nullptr;
    // Only nodes whose object is CAT's new-node class and whose control is a CAT node control go
    // on.
    if (!object || object->ClassID() != cat::kNewNodeObjectClass || object->NumParamBlocks() < 1)
        return;
    IParamBlock2* block = object->GetParamBlock(0);
    ReferenceTarget* control =
        block ? block->GetReferenceTarget(kNewNodeControlParam, 0, 0) : nullptr;
    if (!control || control->ClassID() != cat::kNodeControlClass) return;
    FPInterface* catControl = cat::InterfaceOf(control, cat::kControlInterface);
    // The parent's TM controller is what gets matched against each record's Anim.
    INode* parent = cat::GetNode(catControl, cat::kGetRigParentNode);
    Control* rigControl = parent ? parent->GetTMController() : nullptr;
    if (!rigControl) return;
    // Every record of the rig watches the node.
    const Tab<RefAnimCAT*>& records = CATRecordList();
    for (int i = 0; i < records.Count(); ++i) {
        RefAnimCAT* record = records[i];
        if (record->Anim != rigControl) continue;
        // The record owns the watch through renameWatches, while the notification holds only the
        // raw pointer.
        auto watch = std::make_unique<CATRenameWatch>();
        watch->node = node;
        // The serial lets OnRename check that the node is still the live one.
        watch->nodeSerial = node->HostSerial();
        watch->record = record;
        RegisterNotification(&CATRenameWatch::OnRename, watch.get(), NOTIFY_NODE_RENAMED);
        record->renameWatches.push_back(std::move(watch));
    }
}

void CATRenameWatch::OnRename(void* param, NotifyInfo* info) {
    auto* watch = static_cast<CATRenameWatch*>(param);
    auto* rename = info ? static_cast<NotifyNodeRename*>(info->callParam) : nullptr;
    // Renames of other nodes, or of a node no longer live under the stored serial, are ignored.
    if (!rename || !rename->node || rename->node != watch->node ||
        !host::IsLive(rename->node, watch->nodeSerial))
        return;
    // Each watch fires once, because it unregisters itself before anything else.
    UnRegisterNotification(&CATRenameWatch::OnRename, watch, NOTIFY_NODE_RENAMED);
    // The record is kept in a local because erasing the entry below destroys the watch.
    RefAnimCAT* record = watch->record;
    // The node record is made under the new name, and only when the node has none yet.
    if (!GetRefNodeOf(watch->node)) record->AddRefNodeForNode(watch->node, rename->newName);
    auto& watches = record->renameWatches;
    for (auto it = watches.begin(); it != watches.end(); ++it)
        if (it->get() == watch) {
            // After this erase the watch is gone, so the loop breaks at once.
            watches.erase(it);
            break;
        }
}

// ---- Footprints ------------------------------------------------------------------------------

bool ListsFootprints(ReferenceTarget* layer) {
    // True when the first block's footprint list has at least one entry; a null layer or one
    // without blocks gives false.
    IParamBlock2* block = layer && layer->NumParamBlocks() > 0 ? layer->GetParamBlock(0) : nullptr;
    return block && block->Count(kFootprintsParam) > 0;
}

void CollectTargetFootprints(INode* target, Tab<INode*>& out) {
    Control* tm = target ? target->GetTMController() : nullptr;
    // The footprint lists are read from the references of the TM controller's first sub-anim.
    Animatable* s = tm && tm->NumSubs() > 0 ? tm->SubAnim(0) : nullptr;
    auto* maker = dynamic_cast<ReferenceMaker*>(s);
    if (!maker) return;
    // Walks up to the smaller of the sub-anim count and the reference count.
    for (int r = 0; r < s->NumSubs() && r < maker->NumRefs(); ++r) {
        ReferenceTarget* item = maker->GetReference(r);
        IParamBlock2* block = item && item->NumParamBlocks() > 0 ? item->GetParamBlock(0) : nullptr;
        if (!block) continue;
        for (int t = 0; t < block->Count(kFootprintsParam); ++t) {
            INode* node = block->GetINode(kFootprintsParam, 0, t);
            bool known = false;
            // Skips null nodes and nodes already in out, including those from earlier targets, so
            // a node listed twice is appended once.
            for (int k = 0; node && !known && k < out.Count(); ++k)
                known = out[k] == node;
            if (node && !known) out.Append(1, &node);
        }
    }
}

void CollectFootprintNodes(FPInterface* rig, Tab<INode*>& out) {
    Tab<ReferenceTarget*> limbs;
    if (ReferenceTarget* hub = cat::GetTarget(rig, cat::kGetRootHub))
        CollectLimbControls(hub, limbs);
    // All limbs share out, so the duplicate check spans the whole rig; limbs without the
    // footprints flag are skipped.
    for (int j = 0; j < limbs.Count(); ++j) {
        FPInterface* limb = cat::InterfaceOf(limbs[j], cat::kLimbInterface);
        if (!limb || !cat::GetByte(limb, cat::kHasFootprints)) continue;
        CollectTargetFootprints(cat::GetNode(limb, cat::kGetIKTarget), out);
    }
}

void RefAnimCAT::SetFootprintPlaceholders() {
    // Acts only during an unload, when each footprint collected from the rig gets a fresh
    // EmptyController in place of its TM controller.
    if (GetOperationState() != OpUnload) return;
    FPInterface* rig = Rig();
    if (!rig) return;
    Tab<INode*> footprints;
    CollectFootprintNodes(rig, footprints);
    for (int i = 0; i < footprints.Count(); ++i)
        footprints[i]->SetTMController(new EmptyController());
}

// Takes each non-null node together with its serial and its node transform at time 0.
CATFootPrintsRestore::CATFootPrintsRestore(const Tab<INode*>& nodes) {
    for (int i = 0; i < nodes.Count(); ++i)
        if (INode* node = nodes[i])
            footprints_.push_back({node, node->HostSerial(), node->GetNodeTM(0)});
}

void CATFootPrintsRestore::EndHold() {
    // The restore runs with animating switched on, and animating is switched back off only if it
    // was off before.
    const bool wasAnimating = host::IsAnimating();
    if (!wasAnimating) host::SetAnimating(true);
    for (Footprint& f : footprints_)
        if (host::IsLive(f.node, f.serial)) f.node->SetNodeTM(0, f.tm);
    if (!wasAnimating) host::SetAnimating(false);
}
