// The records that hold references of their own: which items they hold, how they tell the
// animatable's own changes from changes that only pass through it, message 643, and the look-at
// controller's record re-pointing a kept controller after a reload.

#include "core/opstate.h"
#include "heldrefs_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/lookat.h"
#include "sdk/reference.h"
#include "sdk/standardclasses.h"
#include "types/RefAnimIndepRefs.h"
#include "types/RefAnimWithRefs.h"
#include "types/RefAnimWithRefsMod.h"

namespace {

using namespace recordstest;
using namespace typestest;

class WithRefsTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        kept_.clear();
        RecordsFixture::TearDown();
    }
    template <class T> T* Keep(T* record) {
        kept_.push_back(record);
        return record;
    }
    // A parameter block of the box's descriptor that only its owner will reference.
    IParamBlock2* NewBlock(ReferenceMaker* owner) {
        auto* cd = static_cast<ClassDesc2*>(host::FindClass(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
        return CreateParameterBlock2(cd->GetParamBlockDesc(0), owner);
    }
    std::vector<ReferenceTarget*> kept_;
};

bool Marked(RefAnim* r) {
    return r->TestOverriddenFlag(REFANIM_MODIFIED) != 0;
}

// ---- Which items RefAnimWithRefs holds ----

TEST_F(WithRefsTest, TheSharedItemsOfTheAnimatableBecomeTheHeldReferences) {
    struct Case {
        const char* what;
        std::function<ReferenceTarget*(Referencer*)> item;
        bool held;
    } cases[] = {
        {"a node", [this](Referencer*) -> ReferenceTarget* { return Dummy(L"n"); }, true},
        {"its own parameter block",
         [this](Referencer* a) -> ReferenceTarget* {
             a->blocks = {0};
             return NewBlock(a);
         },
         true},
        {"its sub-animatable",
         [](Referencer* a) -> ReferenceTarget* {
             a->subs = {0};
             return host::NewDefaultController(SCLASS_CTRL_FLOAT);
         },
         true},
        {"an unlisted container, even as its sub-animatable",
         [](Referencer* a) -> ReferenceTarget* {
             a->subs = {0};
             return NewLoneTarget();
         },
         false},
        {"a listed reference-target container",
         [](Referencer*) -> ReferenceTarget* {
             return static_cast<ReferenceTarget*>(static_cast<Animatable*>(host::CreateInstance(
                 SCLASS_REFTARGET_CONTAINER, Class_ID(0x18f81903, 0x19033fd2))));
         },
         true},
        {"the other listed container",
         [](Referencer*) -> ReferenceTarget* {
             return static_cast<ReferenceTarget*>(static_cast<Animatable*>(host::CreateInstance(
                 SCLASS_REFTARGET_CONTAINER, Class_ID(0x18f81902, 0x19033fd2))));
         },
         true},
        {"an item only it references", [](Referencer*) { return NewLoneTarget(); }, false},
        {"an item another object references too",
         [this](Referencer*) -> ReferenceTarget* {
             ReferenceTarget* item = NewLoneTarget();
             auto* other = new Referencer(1);
             other->ReplaceReference(0, item);
             ip->CreateObjectNode(other, L"other");
             return item;
         },
         true},
    };
    for (const Case& c : cases) {
        auto* a = new Referencer(1);
        ip->CreateObjectNode(a, L"a");
        ReferenceTarget* item = c.item(a);
        a->ReplaceReference(0, item);
        auto* record = Keep(new RefAnimWithRefs());
        record->SetAnim(a);
        EXPECT_EQ(record->GetAnim(), a) << c.what;
        ASSERT_EQ(record->NumHeldRefs(), c.held ? 1 : 0) << c.what;
        EXPECT_EQ(record->NumRefs(), record->NumHeldRefs() + 1) << c.what;
        if (c.held) {
            EXPECT_EQ(record->GetHeldRef(0), item) << c.what;
            EXPECT_EQ(record->GetReference(1), item) << c.what;
        }
        EXPECT_EQ(record->GetReference(2), nullptr) << c.what << ": beyond the table";
    }
}

TEST_F(WithRefsTest, AModifiedRecordOrOneWithNothingToHoldKeepsItsHeldItems) {
    INode* first = Dummy(L"first");
    INode* second = Dummy(L"second");
    auto* a = new Referencer(1);
    ip->CreateObjectNode(a, L"a");
    a->ReplaceReference(0, first);
    auto* record = Keep(new RefAnimWithRefs());
    record->SetAnim(a);
    ASSERT_EQ(record->GetHeldRef(0), first);

    auto* lone = new Referencer(1);
    ip->CreateObjectNode(lone, L"lone");
    lone->ReplaceReference(0, NewLoneTarget());
    record->SetAnim(lone);
    EXPECT_EQ(record->GetAnim(), lone);
    EXPECT_EQ(record->GetHeldRef(0), first) << "nothing kept: the table stays";

    a->ReplaceReference(0, second);
    record->SetOverriddenState(REFANIM_MODIFIED);
    record->SetAnim(a);
    EXPECT_EQ(record->GetHeldRef(0), first) << "a modified record keeps its items";
    record->SetOverriddenState(0);
    record->SetAnim(a);
    EXPECT_EQ(record->GetHeldRef(0), second);
    EXPECT_EQ(record->NumHeldRefs(), 1);
}

// ---- Change marking of RefAnimWithRefs ----

TEST_F(WithRefsTest, ChangeMessagesMarkOnlyTheAnimatablesOwnChanges) {
    struct Case {
        const char* what;
        int state;
        bool undoing;
        bool fromHeld; // a held item's change first
        RefMessage message;
        PartID part;
        int changeFromHeld; // preset
        bool marked;
    } cases[] = {
        {"own change", OpIdle, false, false, REFMSG_CHANGE, PART_ALL, 0, true},
        {"a held item's change passes through", OpIdle, false, true, REFMSG_CHANGE, PART_ALL, 0,
         false},
        {"the second own change after a held one", OpIdle, false, false, REFMSG_CHANGE, PART_ALL, 1,
         false},
        {"selection part", OpIdle, false, false, REFMSG_CHANGE, 0x10, 0, false},
        {"all extended parts", OpIdle, false, false, REFMSG_CHANGE, PART_ALL_EXTENDED, 0, false},
        {"another message", OpIdle, false, false, REFMSG_SUBANIM_STRUCTURE_CHANGED, PART_ALL, 0,
         false},
        {"while loading", OpLoad, false, false, REFMSG_CHANGE, PART_ALL, 0, false},
        {"while saving", OpPreSaveCollect, false, false, REFMSG_CHANGE, PART_ALL, 0, false},
        {"while undoing", OpIdle, true, false, REFMSG_CHANGE, PART_ALL, 0, false},
    };
    for (const Case& c : cases) {
        INode* source = Dummy(L"source");
        auto* a = new Referencer(1);
        ip->CreateObjectNode(a, L"a");
        a->ReplaceReference(0, source);
        auto* record = Keep(new RefAnimWithRefs());
        record->SetAnim(a);
        if (c.changeFromHeld) {
            // The held item's message alone, as when it arrives before the animatable's relay.
            PartID part = PART_ALL;
            record->NotifyRefChanged(FOREVER, source, part, REFMSG_CHANGE, TRUE);
            ASSERT_EQ(record->GetChangeFromHeldRef(), 1) << c.what;
        }
        SetOperationState(c.state);
        auto send = [&] {
            if (c.fromHeld) {
                Matrix3 tm = TransMatrix(Point3(5, 0, 0));
                source->SetNodeTM(0, tm);
            } else {
                a->NotifyDependents(FOREVER, c.part, c.message);
            }
        };
        if (c.undoing)
            CallWhileUndoing(send);
        else
            send();
        SetOperationState(OpIdle);
        EXPECT_EQ(Marked(record), c.marked) << c.what;
        EXPECT_EQ(record->GetChangeFromHeldRef(), 0) << c.what << ": nothing left pending";
        host::test::ResetSceneForTest();
    }
}

TEST_F(WithRefsTest, ChangeTrackingMessagesTurnMarkingOffAndOn) {
    auto* a = new Referencer(1);
    ip->CreateObjectNode(a, L"a");
    a->ReplaceReference(0, Dummy(L"source"));
    auto* record = Keep(new RefAnimWithRefs());
    record->SetAnim(a);
    host::test::SendChangeTracking(a, false);
    EXPECT_EQ(record->GetTrackChanges(), 0);
    a->Touch();
    EXPECT_FALSE(Marked(record)) << "marking is off";
    for (PartID other : {PartID{2}, PartID{0x10}, PART_ALL}) {
        a->NotifyDependents(FOREVER, other, REFMSG_CHANGE_TRACKING);
        EXPECT_EQ(record->GetTrackChanges(), 0) << "part " << other << " changes nothing";
    }
    host::test::SendChangeTracking(a, true);
    EXPECT_EQ(record->GetTrackChanges(), 1);
    a->Touch();
    EXPECT_TRUE(Marked(record));
}

// ---- RefAnimIndepRefs ----

TEST_F(WithRefsTest, IndependentRefsHoldEveryReferenceWithItsFlag) {
    auto* a = new Referencer(4);
    ip->CreateObjectNode(a, L"a");
    a->blocks = {0};
    a->subs = {1};
    a->ReplaceReference(0, NewBlock(a));
    a->ReplaceReference(1, NewLoneTarget());
    a->ReplaceReference(2, Dummy(L"node"));
    // Reference 3 stays empty.
    auto* record = Keep(new RefAnimIndepRefs());
    record->SetAnim(a);
    ASSERT_EQ(record->NumHeldRefs(), 4);
    EXPECT_EQ(record->NumRefs(), 5);
    const int flags[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record->GetHeldRef(i), a->GetReference(i)) << i;
        EXPECT_EQ(record->GetIndependentFlag(i), flags[i]) << i;
    }
}

TEST_F(WithRefsTest, IndependentRefsTellRePointingFromOwnChanges) {
    struct Case {
        const char* what;
        std::function<void(Referencer*, INode*)> change;
        BYTE state;
    } cases[] = {
        {"own data", [](Referencer* a, INode*) { a->Touch(); }, REFANIM_TOGGLED},
        {"a reference re-pointed",
         [this](Referencer* a, INode*) {
             a->ReplaceReference(0, Dummy(L"elsewhere"));
             a->Touch();
         },
         REFANIM_MODIFIED},
        {"an independent item's change passes through",
         [](Referencer*, INode* node) {
             Matrix3 tm = TransMatrix(Point3(3, 0, 0));
             node->SetNodeTM(0, tm);
         },
         0},
        {"a selection change", [](Referencer* a, INode*) { a->Touch(0x20); }, 0},
        {"while undoing", [](Referencer* a, INode*) { CallWhileUndoing([a] { a->Touch(); }); }, 0},
    };
    for (const Case& c : cases) {
        INode* node = Dummy(L"node");
        auto* a = new Referencer(1);
        ip->CreateObjectNode(a, L"a");
        a->ReplaceReference(0, node);
        auto* record = Keep(new RefAnimIndepRefs());
        record->SetAnim(a);
        c.change(a, node);
        EXPECT_EQ(record->GetOverriddenState(), c.state) << c.what;
        host::test::ResetSceneForTest();
    }
}

TEST_F(WithRefsTest, IndependentRefsFindARePointingAtCollect) {
    auto* a = new Referencer(1);
    ip->CreateObjectNode(a, L"a");
    a->ReplaceReference(0, Dummy(L"first"));
    auto* record = Keep(new RefAnimIndepRefs());
    record->SetAnim(a);
    record->Collect(nullptr);
    EXPECT_FALSE(Marked(record));
    SetOperationState(OpUnload);
    a->ReplaceReference(0, Dummy(L"second"));
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_TRUE(Marked(record));
}

TEST_F(WithRefsTest, MarksUndoAndRedo) {
    struct Case {
        const char* what;
        bool indep;
        BYTE state;
    } cases[] = {{"with refs", false, REFANIM_MODIFIED},
                 {"independent refs", true, REFANIM_TOGGLED}};
    for (const Case& c : cases) {
        auto* a = new Referencer(1);
        ip->CreateObjectNode(a, L"a");
        a->ReplaceReference(0, Dummy(L"n"));
        RefAnim* record = c.indep ? static_cast<RefAnim*>(Keep(new RefAnimIndepRefs()))
                                  : static_cast<RefAnim*>(Keep(new RefAnimWithRefs()));
        record->SetAnim(a);
        theHold.Begin();
        a->Touch();
        theHold.Accept(L"edit");
        EXPECT_EQ(record->GetOverriddenState(), c.state) << c.what;
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(record->GetOverriddenState(), 0) << c.what;
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(record->GetOverriddenState(), c.state) << c.what;
    }
}

// ---- The look-at controller's record ----

TEST_F(WithRefsTest, TheLookAtRecordHoldsTheTargetAsAnIndependentItem) {
    INode* target = Dummy(L"target");
    INode* camera = Dummy(L"camera");
    auto* lookAt = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID)));
    camera->SetTMController(lookAt);
    ASSERT_TRUE(GetLookAtInterface(lookAt)->SetTarget(target));
    auto* record = Keep(new RefAnimIndepRefs());
    record->SetAnim(lookAt);
    ASSERT_EQ(record->GetHeldRef(LOOKAT_TARGET_REF), target);
    EXPECT_EQ(record->GetIndependentFlag(LOOKAT_TARGET_REF), 1);

    Matrix3 tm = TransMatrix(Point3(0, 0, 9));
    target->SetNodeTM(0, tm);
    EXPECT_EQ(record->GetOverriddenState(), 0) << "the target moved: no mark";
    GetLookAtInterface(lookAt)->SetAxis(0);
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_TOGGLED) << "own data";
    GetLookAtInterface(lookAt)->SetTarget(Dummy(L"other"));
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_TOGGLED | REFANIM_MODIFIED) << "re-pointed";
}

} // namespace
