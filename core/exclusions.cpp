#include "core/exclusions.h"

#include "core/fpnodelists.h"
#include "core/holdsuspended.h"
#include "core/modstack.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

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

INode* NodeAt(ReferenceTarget* holder, int slot) {
    ReferenceTarget* ref = holder->GetReference(slot);
    return ref && ref->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(ref) : nullptr;
}

bool IsLightNode(INode* node) {
    Object* obj = GetNodeBaseObject(node);
    return obj && obj->SuperClassID() == SCLASS_LIGHT;
}

// The node's light (when its base object is one) notes each node its exclusion list names;
// empty entries leave the list.
void RecordLight(INode* lightNode, TorvanesHelper* helper) {
    if (!IsLightNode(lightNode)) return;
    auto* light = static_cast<LightObject*>(GetNodeBaseObject(lightNode));
    ExclList* list = light->GetExclList();
    if (!list) return;
    for (int j = list->Count() - 1; j >= 0; --j) {
        INode* node = (*list)[j];
        if (!node) {
            list->RemoveNode(j);
            continue;
        }
        if (theRecorder) theRecorder->NoteExcludingLight(node, helper, light);
    }
}

// A light node at its slot of the scene node holder, with its serial: a node deleted since
// may have left its address to a new one.
struct LightSlot {
    int slot;
    INode* node;
    std::uint64_t serial;
};

// The scene's light nodes in the holder's order, found once by walking the holder and kept up
// to date from the nodes created since: the holder's slots of existing nodes never move while
// the scene is not cleared, and new nodes take new slots, which are searched from the end.
// Lights whose node left its slot are passed over by the caller; a holder that shrank (the
// scene was cleared) is walked again.
class GatheredLights {
public:
    bool Active() const { return active_; }

    void Begin() {
        End();
        active_ = true;
    }

    void End() {
        if (watching_) UnRegisterNotification(&NoteCreated, this, NOTIFY_NODE_CREATED);
        watching_ = false;
        active_ = false;
        gatheredCount_ = 0;
        lights_.clear();
        created_.clear();
    }

    const std::vector<LightSlot>& Lights(ReferenceTarget* holder) {
        if (!watching_ || holder->NumRefs() < gatheredCount_) {
            Gather(holder);
        } else if (!created_.empty()) {
            TakeCreated(holder);
        }
        return lights_;
    }

private:
    void Gather(ReferenceTarget* holder) {
        lights_.clear();
        created_.clear();
        for (int i = 0; i < holder->NumRefs(); ++i)
            if (INode* node = NodeAt(holder, i); node && IsLightNode(node))
                lights_.push_back({i, node, node->HostSerial()});
        gatheredCount_ = holder->NumRefs();
        if (!watching_) RegisterNotification(&NoteCreated, this, NOTIFY_NODE_CREATED);
        watching_ = true;
    }

    // The created nodes that are lights now join the list at their slots.
    void TakeCreated(ReferenceTarget* holder) {
        std::unordered_set<INode*> wanted;
        for (auto [node, serial] : created_)
            if (host::IsLive(node, serial) && IsLightNode(node)) wanted.insert(node);
        created_.clear();
        for (const LightSlot& entry : lights_)
            if (host::IsLive(entry.node, entry.serial)) wanted.erase(entry.node);
        std::size_t found = 0;
        const std::size_t before = lights_.size();
        for (int i = holder->NumRefs() - 1; i >= 0 && found < wanted.size(); --i) {
            INode* node = NodeAt(holder, i);
            if (!node || !wanted.contains(node)) continue;
            lights_.push_back({i, node, node->HostSerial()});
            ++found;
        }
        std::sort(lights_.begin() + static_cast<std::ptrdiff_t>(before), lights_.end(),
                  [](const LightSlot& a, const LightSlot& b) { return a.slot < b.slot; });
        std::inplace_merge(lights_.begin(), lights_.begin() + static_cast<std::ptrdiff_t>(before),
                           lights_.end(),
                           [](const LightSlot& a, const LightSlot& b) { return a.slot < b.slot; });
        gatheredCount_ = holder->NumRefs();
    }

    static void NoteCreated(void* param, NotifyInfo* info) {
        auto* self = static_cast<GatheredLights*>(param);
        auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
        if (self && node) self->created_.emplace_back(node, node->HostSerial());
    }

    bool active_ = false;
    bool watching_ = false;
    int gatheredCount_ = 0;
    std::vector<LightSlot> lights_;
    std::vector<std::pair<INode*, std::uint64_t>> created_;
};

// Kept for the whole process: a notification registered while gathering must never reach a
// destroyed list.
GatheredLights& Gathered() {
    static auto* gathered = new GatheredLights();
    return *gathered;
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
    if (Gathered().Active()) {
        for (const LightSlot& entry : Gathered().Lights(holder))
            if (host::IsLive(entry.node, entry.serial) &&
                holder->GetReference(entry.slot) == entry.node)
                RecordLight(entry.node, helper);
        return;
    }
    for (int i = 0; i < holder->NumRefs(); ++i)
        if (INode* node = NodeAt(holder, i)) RecordLight(node, helper);
}

void BeginGatheringLightsOnce() {
    Gathered().Begin();
}

void EndGatheringLightsOnce() {
    Gathered().End();
}

bool IsGatheringLightsOnce() {
    return Gathered().Active();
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
