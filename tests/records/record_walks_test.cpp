// The walks of a record over its item's tree on merged content: a rebuild finds the records it
// already has, a record that may not be overridden below stops the walk at its children, and a
// reset drops or renews the twin records that other owners keep for a shared animatable.

#include <algorithm>
#include <vector>

#include "core/opstate.h"
#include "merged_scene.h"
#include "sdk/hold.h"
#include "sdk/standardclasses.h"
#include "support/record_paths.h"

namespace recordstest {
namespace {

using testsupport::Names;
using testsupport::Numbers;

std::vector<RefAnim*> Slots(RefBase* owner) {
    std::vector<RefAnim*> out;
    for (int i = 0; i < owner->NumRefAnims(); ++i)
        out.push_back(static_cast<RefAnim*>(owner->GetRefAnim(i)));
    return out;
}

// The owner's records that track anim.
std::vector<RefAnim*> Tracking(RefBase* owner, Animatable* anim) {
    std::vector<RefAnim*> out;
    for (RefAnim* r : Slots(owner))
        if (r && r->GetAnim() == anim) out.push_back(r);
    return out;
}

// The slot index of the owner's record r, -1 when it holds none.
int SlotOf(RefBase* owner, RefAnim* r) {
    const std::vector<RefAnim*> slots = Slots(owner);
    auto it = std::find(slots.begin(), slots.end(), r);
    return it == slots.end() ? -1 : static_cast<int>(it - slots.begin());
}

class RecordWalks : public MergedSceneTest {
protected:
    void SetUp() override {
        MergedSceneTest::SetUp();
        SetOperationState(OpIdle);
        copy = Merge();
        helper = Reference(copy);
        ball = helper->GetRefNode(0);
        twin = helper->GetRefNode(1);
    }
    void TearDown() override {
        host::ClearUndoBuffer();
        SetOperationState(OpIdle);
        MergedSceneTest::TearDown();
    }

    RefAnim* One(RefBase* owner, Animatable* anim) {
        const std::vector<RefAnim*> found = Tracking(owner, anim);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }

    MergedCopy copy;
    TorvanesHelper* helper = nullptr;
    RefNode* ball = nullptr;
    RefNode* twin = nullptr;
};

TEST_F(RecordWalks, ARebuildFindsTheRecordsItHas) {
    copy.SphereBlock()->SetValue(SPHERE_RADIUS, 0, 40.0f);
    const std::vector<RefAnim*> before = Slots(ball);
    ball->BuildSubAnimTree();
    EXPECT_EQ(Slots(ball), before);

    // Records dropped meanwhile are made anew, at the end, and only those.
    RefAnim* prs = One(ball, copy.PRS());
    std::vector<bool> below;
    for (RefAnim* r : before)
        below.push_back(r && r != prs && r->GetPath()[0] == WStr(L"TM"));
    ball->RemoveRefAnimsUnder(Names({L"TM"}), Numbers({3}), prs);
    ball->BuildSubAnimTree();
    const std::vector<RefAnim*> after = Slots(ball);
    // Position, the Euler rotation with its three angles, scale: in walk order.
    const std::vector<Animatable*> made = {copy.PRSPart(0),
                                           copy.PRSPart(1),
                                           copy.PRSPart(1)->SubAnim(0),
                                           copy.PRSPart(1)->SubAnim(1),
                                           copy.PRSPart(1)->SubAnim(2),
                                           copy.PRSPart(2)};
    ASSERT_EQ(after.size(), before.size() + made.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], below[i] ? nullptr : before[i]) << i;
    for (std::size_t k = 0; k < made.size(); ++k) {
        RefAnim* fresh = after[before.size() + k];
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetAnim(), made[k]) << k;
        EXPECT_EQ(fresh->GetOverriddenState(), 0);
    }
}

// A replaced sphere record answers that nothing below it may be overridden: the walk keeps the
// sphere's children in the snapshot as leaves and makes no records for them.
TEST_F(RecordWalks, ARecordThatMayNotBeOverriddenBelowStopsTheWalk) {
    RefAnim* sphere = One(ball, copy.Sphere());
    sphere->SetOverriddenState(REFANIM_REPLACED);
    EXPECT_FALSE(sphere->CanOverride(0));
    ball->RemoveRefAnimsUnder(Names({L"BO", L"Parameters"}), Numbers({4, 1}));
    twin->RemoveRefAnimsUnder(Names({L"BO", L"Parameters"}), Numbers({4, 1}));
    ball->BuildSubAnimTree();
    twin->BuildSubAnimTree();

    EXPECT_TRUE(Tracking(ball, copy.SphereBlock()).empty());
    EXPECT_EQ(Tracking(twin, copy.SphereBlock()).size(), 1u) << "the twin's record may";

    // "BO" is number 4 of the node; the block is the sphere's number 1.
    for (RefNode* owner : {ball, twin}) {
        const SubAnimSnapshot::Node node = owner->GetSubAnimTree().Child(4);
        ASSERT_TRUE(node);
        ASSERT_EQ(node.Anim(), copy.Sphere());
        ASSERT_GE(node.NumChildren(), 2);
        const SubAnimSnapshot::Node block = node.Child(1);
        ASSERT_TRUE(block);
        EXPECT_EQ(block.Anim(), copy.SphereBlock());
        EXPECT_EQ(block.NumChildren() == 0, owner == ball) << "a leaf below the replaced";
    }
}

// Without anything outside the reference that holds the shared sphere, a reset of one node's
// records drops the twin record that the other node keeps for it.
TEST_F(RecordWalks, AResetDropsTheTwinRecordsOfOtherOwners) {
    RefAnim* mine = One(ball, copy.Sphere());
    RefAnim* theirs = One(twin, copy.Sphere());
    const int theirSlot = SlotOf(twin, theirs);
    const int mySlot = SlotOf(ball, mine);
    IncrementOperationCounter();
    ball->Reset(0xffffffff);
    EXPECT_EQ(twin->GetRefAnim(theirSlot), nullptr);
    EXPECT_EQ(ball->GetRefAnim(mySlot), nullptr);
    EXPECT_TRUE(Tracking(twin, copy.Sphere()).empty());
}

// With something outside that holds the shared sphere (here a local node, and the twin record
// itself while it keeps a modified sphere), the reset renews the twin records instead: each
// owner gets a fresh record in the same slot, stamped with the operation, and the renewal is
// one undoable step.
TEST_F(RecordWalks, AResetRenewsTheTwinRecordsOfALocallyDependentAnimatable) {
    ip->CreateObjectNode(copy.Sphere(), L"Local");
    RefAnim* mine = One(ball, copy.Sphere());
    RefAnim* theirs = One(twin, copy.Sphere());
    theirs->SetOverriddenState(REFANIM_MODIFIED);
    const int theirSlot = SlotOf(twin, theirs);
    const int mySlot = SlotOf(ball, mine);

    const std::uint64_t theirSerial = theirs->HostSerial();
    const std::uint64_t mySerial = mine->HostSerial();
    IncrementOperationCounter();
    theHold.Begin();
    ball->Reset(0xffffffff);
    theHold.Accept(L"Reset");
    for (auto [owner, slot, old] : {std::tuple{static_cast<RefBase*>(twin), theirSlot, theirSerial},
                                    std::tuple{static_cast<RefBase*>(ball), mySlot, mySerial}}) {
        auto* fresh = static_cast<RefAnim*>(owner->GetRefAnim(slot));
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh->HostSerial(), old);
        EXPECT_EQ(fresh->GetOwner(), owner);
        EXPECT_EQ(fresh->GetAnim(), copy.Sphere());
        EXPECT_EQ(fresh->GetTypeCode(), 0x30009);
        EXPECT_EQ(fresh->GetOverriddenState(), 0);
        EXPECT_EQ(fresh->GetUnsavedInt(), GetOperationCounter());
    }
    // The same operation again leaves the fresh records alone.
    RefAnim* freshTheirs = static_cast<RefAnim*>(twin->GetRefAnim(theirSlot));
    ball->Reset(0xffffffff);
    EXPECT_EQ(twin->GetRefAnim(theirSlot), freshTheirs);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(twin->GetRefAnim(theirSlot), theirs);
    EXPECT_EQ(theirs->GetOverriddenState(), REFANIM_MODIFIED);
    EXPECT_EQ(theirs->GetOwner(), twin);
    EXPECT_EQ(ball->GetRefAnim(mySlot), mine);
}

} // namespace
} // namespace recordstest
