// The Particle Flow test action ("PF_Test_Action"): a helper object that is a Particle Flow
// object, an action and a test, and refuses animation copies. Its output is wired to the node of
// an action-list helper ("Event"), kept as its one reference (saved with the scene). The wire is
// the test's own business, not a sub-animatable, so paths never run through it. A rewiring or
// an unwiring goes on the undo system as the reference change and sends
// REFMSG_PF_TEST_REWIRED to the test node's dependents, again when it is undone or redone (once
// the wire is back as it was).

#include <cstdint>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "sdk/trackedclasses.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class AnsweredId : public BaseInterface {
public:
    explicit AnsweredId(Interface_ID id) : id_(id) {}
    Interface_ID GetID() override { return id_; }

private:
    Interface_ID id_;
};

Object* BaseObjectOf(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj ? obj->FindBaseObject() : nullptr;
}

bool IsActionListHelperNode(INode* node) {
    Object* obj = BaseObjectOf(node);
    return obj && obj->SuperClassID() == SCLASS_HELPER && obj->ClassID() == PF_ENGINE_CLASS_ID;
}

// The node whose base object is test: a dependent of test, or of an object above it (a derived
// object). Null when there is none.
INode* NodeOfTest(ReferenceTarget* from, Object* test) {
    DependentIterator it(from);
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->SuperClassID() == SCLASS_NODE) {
            auto* node = static_cast<INode*>(maker);
            if (BaseObjectOf(node) == test) return node;
        } else if (auto* above = dynamic_cast<Object*>(maker)) {
            if (INode* node = NodeOfTest(above, test)) return node;
        }
    }
    return nullptr;
}

// Announces the test's wire to its node's dependents after an undo (put on the hold before the
// reference change, so it runs after the change is undone) or after a redo (put after it).
class RewireNotice : public RestoreObj {
public:
    RewireNotice(Object* test, bool afterUndo)
        : test_(test), serial_(test->HostSerial()), afterUndo_(afterUndo) {}
    void Restore(int isUndo) override {
        if (afterUndo_ && isUndo) Notify();
    }
    void Redo() override {
        if (!afterUndo_) Notify();
    }
    WStr Description() override { return WStr(L"Particle Flow wire"); }

private:
    void Notify() {
        if (!IsLive(test_, serial_)) return;
        if (INode* node = NodeOfTest(test_, test_))
            node->NotifyDependents(FOREVER, PART_ALL, REFMSG_PF_TEST_REWIRED);
    }
    Object* test_;
    std::uint64_t serial_;
    bool afterUndo_;
};

class PFTestAction : public HelperObject, public IPFTest {
public:
    Class_ID ClassID() override { return PF_TEST_ACTION_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"PF_Test_Action"; }
    BOOL CanCopyAnim() override {
        const TrackedClass* row = FindTrackedClass(SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID);
        return row ? row->canCopyAnim : FALSE;
    }

    using HelperObject::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == PFOBJECT_INTERFACE) return &pfObject_;
        if (id == PFACTION_INTERFACE) return &pfAction_;
        if (id == PFTEST_INTERFACE) return static_cast<IPFTest*>(this);
        return HelperObject::GetInterface(id);
    }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? next_ : nullptr; }
    // Changes of the wired list are no changes of the test.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }
    // A copy is wired to the copy of the list when that list is copied too, else to the list.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new PFTestAction;
        BaseClone(this, copy, remap);
        if (next_) {
            ReferenceTarget* mapped = remap.FindMapping(next_);
            copy->ReplaceReference(0, mapped ? mapped : next_);
        }
        return copy;
    }

    // ---- IPFTest
    INode* GetNextActionList(INode* test, bool* linkActive) override {
        INode* next = IsOwnNode(test) ? static_cast<INode*>(next_) : nullptr;
        if (linkActive) *linkActive = next != nullptr;
        return next;
    }
    bool SetNextActionList(INode* nextList, INode* test) override {
        if (!IsOwnNode(test) || !IsActionListHelperNode(nextList)) return false;
        if (next_ == nextList) return true;
        Rewire(nextList, test);
        return true;
    }
    bool ClearNextActionList(INode* test) override {
        if (!IsOwnNode(test)) return false;
        if (next_) Rewire(nullptr, test);
        return true;
    }
    Object* GetNextActionListObject() override {
        return GetPFObject(BaseObjectOf(static_cast<INode*>(next_)));
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) next_ = target;
    }

private:
    bool IsOwnNode(INode* node) { return node && BaseObjectOf(node) == this; }
    void Rewire(INode* nextList, INode* test) {
        if (theHold.Holding()) theHold.Put(new RewireNotice(this, true));
        ReplaceReference(0, nextList);
        if (theHold.Holding()) theHold.Put(new RewireNotice(this, false));
        test->NotifyDependents(FOREVER, PART_ALL, REFMSG_PF_TEST_REWIRED);
    }

    ReferenceTarget* next_ = nullptr;
    AnsweredId pfObject_{PFOBJECT_INTERFACE};
    AnsweredId pfAction_{PFACTION_INTERFACE};
};

BuiltinClassDesc thePFTestAction(
    L"PF_Test_Action", SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID,
    [](BOOL) -> void* {
        return static_cast<Animatable*>(static_cast<HelperObject*>(new PFTestAction));
    },
    L"Particle Flow");

} // namespace
} // namespace host
