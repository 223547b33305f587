// The Particle Flow source and action-list helper ("Event"): Particle Flow objects that keep an
// action list, and for the source the set of action lists it feeds, in a parameter block of
// their own (so the block is a dependent of every action node, owned by the object). Each
// insertion or removal of an action sends REFMSG_PF_ACTION_LIST_CHANGED, each activity change
// REFMSG_PF_ACTIVITY_CHANGED, each wired or unwired action list REFMSG_SUBANIM_STRUCTURE_CHANGED,
// one per change. A node deleted from the scene leaves the lists that hold it, each entry with
// REFMSG_PF_LIST_CHANGED. Every change goes on the undo system with the block's values and sends
// its message again once it is undone or redone. An action node sits in one list at a time. The
// source answers the particle-object interface (I_PARTICLEOBJ) with itself, as particle systems
// do.

#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "sdk/trackedclasses.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

enum : ParamID {
    kActions = 0,     // node table: the action list
    kActive = 1,      // int table: each action's activity
    kActionLists = 2, // node table: the source's action lists
    kCollapsed = 3,   // int
};

// The index of the source's lists block among its parameter blocks.
constexpr int kSourceListsBlock = 3;

class PFMarker : public BaseInterface {
public:
    Interface_ID GetID() override { return PFOBJECT_INTERFACE; }
};

// Sends a list change's message to the object's dependents again after its undo (put on the
// hold before the change, so it runs once the block's values are back) or after its redo (put
// after the change).
class ListNotice : public RestoreObj {
public:
    ListNotice(ReferenceTarget* owner, RefMessage message, bool afterUndo)
        : owner_(owner), serial_(owner->HostSerial()), message_(message), afterUndo_(afterUndo) {}
    void Restore(int isUndo) override {
        if (afterUndo_ && isUndo) Notify();
    }
    void Redo() override {
        if (!afterUndo_) Notify();
    }
    WStr Description() override { return WStr(L"Particle Flow list"); }

private:
    void Notify() {
        if (IsLive(owner_, serial_)) owner_->NotifyDependents(FOREVER, PART_ALL, message_);
    }
    ReferenceTarget* owner_;
    std::uint64_t serial_;
    RefMessage message_;
    bool afterUndo_;
};

// Whether node sits in the action list of a Particle Flow list object other than self.
bool InOtherList(INode* node, ReferenceMaker* self) {
    DependentIterator it(node);
    while (ReferenceMaker* maker = it.Next()) {
        auto* pb = dynamic_cast<IParamBlock2*>(maker);
        ReferenceMaker* owner = pb ? pb->GetOwner() : nullptr;
        if (!owner || owner == self) continue;
        if (owner->ClassID() == PF_SOURCE_CLASS_ID || owner->ClassID() == PF_ENGINE_CLASS_ID)
            for (int i = 0; i < pb->Count(kActions); ++i)
                if (pb->GetINode(kActions, 0, i) == node) return true;
    }
    return false;
}

// What the deletion of a node asks of a list object that holds it.
class NodeDropper {
public:
    virtual ~NodeDropper() = default;
    virtual void DropNode(INode* node) = 0;
};

// Notification 68: a node about to be deleted leaves the lists of every list object whose block
// holds it (found among the node's dependents), before its references are nulled.
void LeaveDeletedNode(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!node) return;
    std::vector<std::pair<ReferenceMaker*, std::uint64_t>> owners;
    DependentIterator it(node);
    while (ReferenceMaker* maker = it.Next()) {
        auto* pb = dynamic_cast<IParamBlock2*>(maker);
        ReferenceMaker* owner = pb ? pb->GetOwner() : nullptr;
        if (owner && dynamic_cast<NodeDropper*>(owner))
            owners.emplace_back(owner, owner->HostSerial());
    }
    for (auto [owner, serial] : owners)
        if (IsLive(owner, serial)) dynamic_cast<NodeDropper*>(owner)->DropNode(node);
}

template <class Base>
class PFListObject : public BlockOwner<Base>,
                     public IPFActionList,
                     public IPFActionListSet,
                     public NodeDropper {
public:
    PFListObject(Class_ID id, const wchar_t* name) : id_(id), name_(name) {
        // One registration for every list object of the process.
        static const bool watching =
            RegisterNotification(&LeaveDeletedNode, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE) != 0;
        (void)watching;
    }
    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override { s = name_; }
    BOOL CanCopyAnim() override {
        const TrackedClass* row = FindTrackedClass(this->SuperClassID(), id_);
        return row ? row->canCopyAnim : TRUE;
    }
    using BlockOwner<Base>::GetInterface;
    void* GetInterface(ULONG id) override {
        if (id == I_PARTICLEOBJ && id_ == PF_SOURCE_CLASS_ID) return static_cast<Object*>(this);
        return BlockOwner<Base>::GetInterface(id);
    }
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == PFOBJECT_INTERFACE) return &marker_;
        if (id == PFACTIONLIST_INTERFACE) return static_cast<IPFActionList*>(this);
        if (id == PFACTIONLISTSET_INTERFACE && id_ == PF_SOURCE_CLASS_ID)
            return static_cast<IPFActionListSet*>(this);
        return BlockOwner<Base>::GetInterface(id);
    }
    // The lists are the object's business, not sub-animatables of their own.
    int NumSubs() override { return 0; }
    // The source keeps its lists in its fourth block, after the three blocks of its parameters
    // (which the stand-in leaves out); the action-list helper in its first.
    int NumParamBlocks() override { return id_ == PF_SOURCE_CLASS_ID ? kSourceListsBlock + 1 : 1; }
    IParamBlock2* GetParamBlock(int i) override {
        return i == (id_ == PF_SOURCE_CLASS_ID ? kSourceListsBlock : 0) ? Pb() : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new PFListObject(id_, name_);
        this->CloneBlockInto(copy, remap);
        return copy;
    }

    // ---- IPFActionList
    int NumActions() const override { return Pb() ? Pb()->Count(kActions) : 0; }
    INode* GetAction(int i) const override {
        return i >= 0 && i < NumActions() ? Pb()->GetINode(kActions, 0, i) : nullptr;
    }
    bool IsActionActive(int i) const override {
        return i >= 0 && i < NumActions() && Pb()->GetInt(kActive, 0, i) != 0;
    }
    bool InsertAction(INode* action, int index) override {
        IParamBlock2* pb = Pb();
        const int n = NumActions();
        if (!pb || !action || index < 0 || index > n || InOtherList(action, this)) return false;
        for (int i = 0; i < n; ++i)
            if (GetAction(i) == action) return false;
        Change(REFMSG_PF_ACTION_LIST_CHANGED, [&] {
            pb->SetCount(kActions, n + 1);
            pb->SetCount(kActive, n + 1);
            for (int i = n; i > index; --i) {
                pb->SetValue(kActions, 0, pb->GetINode(kActions, 0, i - 1), i);
                pb->SetValue(kActive, 0, pb->GetInt(kActive, 0, i - 1), i);
            }
            pb->SetValue(kActions, 0, action, index);
            pb->SetValue(kActive, 0, 1, index);
        });
        return true;
    }
    bool AppendAction(INode* action) override { return InsertAction(action, NumActions()); }
    bool RemoveAction(int index) override {
        IParamBlock2* pb = Pb();
        if (!pb || index < 0 || index >= NumActions()) return false;
        DropAction(index, REFMSG_PF_ACTION_LIST_CHANGED);
        return true;
    }
    bool ActivateAction(int index, bool active) override {
        if (index < 0 || index >= NumActions()) return false;
        if (IsActionActive(index) == active) return true;
        Change(REFMSG_PF_ACTIVITY_CHANGED,
               [&] { Pb()->SetValue(kActive, 0, active ? 1 : 0, index); });
        return true;
    }
    bool IsCollapsed() const override { return Pb() && Pb()->GetInt(kCollapsed, 0) != 0; }
    void Collapse() override {
        if (Pb()) Pb()->SetValue(kCollapsed, 0, 1);
    }
    void Expand() override {
        if (Pb()) Pb()->SetValue(kCollapsed, 0, 0);
    }

    // ---- IPFActionListSet (the source)
    int NumActionLists() const override { return Pb() ? Pb()->Count(kActionLists) : 0; }
    INode* GetActionList(int i) const override {
        return i >= 0 && i < NumActionLists() ? Pb()->GetINode(kActionLists, 0, i) : nullptr;
    }
    bool AppendActionList(INode* list) override {
        IParamBlock2* pb = Pb();
        if (!pb || !list) return false;
        const int n = NumActionLists();
        for (int i = 0; i < n; ++i)
            if (GetActionList(i) == list) return false;
        Change(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] {
            pb->SetCount(kActionLists, n + 1);
            pb->SetValue(kActionLists, 0, list, n);
        });
        return true;
    }
    bool RemoveActionList(int index) override {
        IParamBlock2* pb = Pb();
        if (!pb || index < 0 || index >= NumActionLists()) return false;
        Change(REFMSG_SUBANIM_STRUCTURE_CHANGED, [&] { pb->Delete(kActionLists, index, 1); });
        return true;
    }

private:
    // One change of the lists: its message now, and again after its undo and its redo.
    template <class Edit> void Change(RefMessage message, Edit edit) {
        if (theHold.Holding()) theHold.Put(new ListNotice(this, message, true));
        edit();
        if (theHold.Holding()) theHold.Put(new ListNotice(this, message, false));
        this->NotifyDependents(FOREVER, PART_ALL, message);
    }
    void DropAction(int index, RefMessage message) {
        Change(message, [&] {
            Pb()->Delete(kActions, index, 1);
            Pb()->Delete(kActive, index, 1);
        });
    }
    // A node about to be deleted leaves both lists, one message per entry.
    void DropNode(INode* node) override {
        if (!Pb()) return;
        for (int i = NumActions() - 1; i >= 0; --i)
            if (GetAction(i) == node) DropAction(i, REFMSG_PF_LIST_CHANGED);
        for (int i = NumActionLists() - 1; i >= 0; --i)
            if (GetActionList(i) == node)
                Change(REFMSG_PF_LIST_CHANGED, [&] { Pb()->Delete(kActionLists, i, 1); });
    }
    IParamBlock2* Pb() const { return this->Block(); }
    Class_ID id_;
    const wchar_t* name_;
    PFMarker marker_;
};

BuiltinClassDesc thePFSource(
    L"PF_Source", SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* o = new PFListObject<GeomObject>(PF_SOURCE_CLASS_ID, L"PF_Source");
        if (!loading) MakeAutoParamBlocks(&thePFSource, o);
        return static_cast<Animatable*>(static_cast<GeomObject*>(o));
    },
    L"Particle Systems");
BuiltinClassDesc thePFEngine(
    L"PF_Engine", SCLASS_HELPER, PF_ENGINE_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* o = new PFListObject<HelperObject>(PF_ENGINE_CLASS_ID, L"PF_Engine");
        if (!loading) MakeAutoParamBlocks(&thePFEngine, o);
        return static_cast<Animatable*>(static_cast<HelperObject*>(o));
    },
    L"Particle Systems");

ParamBlockDesc2
    thePFSourceParams(0, L"lists", 0, &thePFSource, P_AUTO_CONSTRUCT, 0,
                      {
                          ParamDef(kActions, L"actions", TYPE_INODE | TYPE_TAB),
                          ParamDef(kActive, L"activity", TYPE_INT | TYPE_TAB),
                          ParamDef(kActionLists, L"initialEvents", TYPE_INODE | TYPE_TAB),
                          ParamDef(kCollapsed, L"collapsed", TYPE_INT).Default(0),
                      });
ParamBlockDesc2 thePFEngineParams(0, L"lists", 0, &thePFEngine, P_AUTO_CONSTRUCT, 0,
                                  {
                                      ParamDef(kActions, L"actions", TYPE_INODE | TYPE_TAB),
                                      ParamDef(kActive, L"activity", TYPE_INT | TYPE_TAB),
                                      ParamDef(kCollapsed, L"collapsed", TYPE_INT).Default(0),
                                  });

} // namespace
} // namespace host
