// Reference changes and deletions while theHold is holding: recorded, undoable, and the
// deleted targets parked until the undo buffer lets them go.

#include <gtest/gtest.h>

#include "host/refs/refitems.h"

using namespace reftest;

namespace {

class RefUndoTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndoBuffer(); }
    void TearDown() override { host::ClearUndoBuffer(); }
    Log log;
    Items items{&log};
};

TEST_F(RefUndoTest, UndoRestoresTheOldReferenceAndRedoTheNew) {
    Item* oldT = items.Make("old");
    Item* newT = items.Make("new");
    newT->SetAFlag(A_LOCK_TARGET);
    Item* m = items.Make("m", 1);
    m->ReplaceReference(0, oldT);

    theHold.Begin();
    m->ReplaceReference(0, newT);
    theHold.Accept(L"Swap");
    ASSERT_EQ(host::test::UndoEntryCount(), 1);
    EXPECT_EQ(host::test::UndoLabel(0), L"Swap");
    EXPECT_TRUE(oldT->IsParked()); // auto-deleted while holding
    EXPECT_FALSE(log.Destroyed("old"));

    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(m->refs[0], oldT);
    EXPECT_FALSE(oldT->IsParked());
    EXPECT_EQ(Names(DependentIterator(oldT)), (std::vector<std::string>{"m"}));
    EXPECT_EQ(newT->NumDependents(), 0);

    ASSERT_TRUE(host::test::Redo());
    EXPECT_EQ(m->refs[0], newT);
    EXPECT_EQ(oldT->NumDependents(), 0);
    EXPECT_TRUE(oldT->IsParked());

    host::ClearUndoBuffer();
    EXPECT_TRUE(log.Destroyed("old"));
    EXPECT_FALSE(log.Destroyed("new"));
}

TEST_F(RefUndoTest, DeletionWhileHoldingParksAndUndoRevives) {
    Item* t = items.Make("t", 1);
    Item* below = items.Make("below");
    Item* m = items.Make("m", 1);
    t->ReplaceReference(0, below);
    m->ReplaceReference(0, t);

    theHold.Begin();
    t->DeleteMe();
    theHold.Accept(L"Delete");
    EXPECT_EQ(log.Receivers(REFMSG_TARGET_DELETED), (std::vector<std::string>{"m"}));
    EXPECT_EQ(m->refs[0], nullptr);
    EXPECT_TRUE(t->IsParked());
    EXPECT_TRUE(below->IsParked());
    EXPECT_FALSE(log.Destroyed("t"));

    ASSERT_TRUE(host::test::Undo());
    EXPECT_FALSE(t->IsParked());
    EXPECT_FALSE(below->IsParked());
    EXPECT_EQ(m->refs[0], t);
    EXPECT_EQ(t->refs[0], below);

    ASSERT_TRUE(host::test::Redo());
    EXPECT_TRUE(t->IsParked());
    EXPECT_EQ(m->refs[0], nullptr);

    host::ClearUndoBuffer();
    EXPECT_TRUE(log.Destroyed("t"));
    EXPECT_TRUE(log.Destroyed("below"));
}

TEST_F(RefUndoTest, ParkedTargetOfAnUndoneDeletionStaysWhenTheRedoListGoes) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 1);
    m->ReplaceReference(0, t);
    theHold.Begin();
    t->DeleteMe();
    theHold.Accept(L"Delete");
    ASSERT_TRUE(host::test::Undo());
    host::ClearUndoBuffer();
    EXPECT_FALSE(log.Destroyed("t"));
    EXPECT_EQ(m->refs[0], t);
}

// Deleted, undone, then parked again by a later step: the first deletion's record goes with
// the redo list when the later step closes, and must leave the target to the later step.
TEST_F(RefUndoTest, ATargetParkedAgainAfterAnUndoneDeletionOutlivesTheOldRecord) {
    Item* t = items.Make("t", 1);
    Item* below = items.Make("below");
    Item* m = items.Make("m", 1);
    t->ReplaceReference(0, below);
    m->ReplaceReference(0, t);
    theHold.Begin();
    t->DeleteMe();
    theHold.Accept(L"Delete");
    ASSERT_TRUE(host::test::Undo());

    theHold.Begin();
    m->ReplaceReference(0, nullptr); // t auto-deleted: parked by this step
    theHold.Accept(L"Clear");
    EXPECT_EQ(host::test::RedoEntryCount(), 0);
    EXPECT_TRUE(t->IsParked());
    EXPECT_FALSE(log.Destroyed("t"));

    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(m->refs[0], t);
    EXPECT_FALSE(t->IsParked());
    EXPECT_EQ(t->refs[0], below);
    host::ClearUndoBuffer();
    EXPECT_FALSE(log.Destroyed("t"));
}

TEST_F(RefUndoTest, TargetSetByAnUndoneChangeIsFreedWithTheRedoList) {
    Item* m = items.Make("m", 1);
    Item* fresh = items.Make("fresh");
    theHold.Begin();
    m->ReplaceReference(0, fresh);
    theHold.Accept(L"Assign");
    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(m->refs[0], nullptr);
    EXPECT_FALSE(log.Destroyed("fresh")); // redo may still need it

    Item* other = items.Make("other");
    theHold.Begin();
    m->ReplaceReference(0, other);
    theHold.Accept(L"Assign other");
    EXPECT_EQ(host::test::RedoEntryCount(), 0);
    EXPECT_TRUE(log.Destroyed("fresh"));
}

TEST_F(RefUndoTest, CancelPutsReferencesBackAndFreesWhatOnlyTheStepReferenced) {
    Item* kept = items.Make("kept");
    Item* m = items.Make("m", 1);
    m->ReplaceReference(0, kept);
    Item* fresh = items.Make("fresh");
    theHold.Begin();
    m->ReplaceReference(0, fresh);
    theHold.Cancel();
    EXPECT_EQ(m->refs[0], kept);
    EXPECT_FALSE(kept->IsParked());
    EXPECT_TRUE(log.Destroyed("fresh"));
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
}

TEST_F(RefUndoTest, ReferenceRestoreGoesOnTheStepBeforeLaterObjects) {
    struct Marker : RestoreObj {
        std::vector<std::string>* order;
        ReferenceMaker* maker;
        explicit Marker(std::vector<std::string>* order, ReferenceMaker* maker)
            : order(order), maker(maker) {}
        void Restore(int) override {
            order->push_back(maker->GetReference(0) ? "marker sees new" : "marker sees old");
        }
        void Redo() override {}
    };
    std::vector<std::string> order;
    Item* m = items.Make("m", 1);
    Item* t = items.Make("t");
    theHold.Begin();
    m->ReplaceReference(0, t);
    theHold.Put(new Marker(&order, m));
    theHold.Accept(L"Step");
    EXPECT_EQ(host::test::UndoEntrySize(0), 2);
    ASSERT_TRUE(host::test::Undo());
    // Restored newest first: the plug-in's object runs while the new reference is still set.
    EXPECT_EQ(order, (std::vector<std::string>{"marker sees new"}));
}

TEST_F(RefUndoTest, MessagesSentByRestoresAreDelivered) {
    // A restore that announces its change, as the host's own setters do on undo and redo.
    struct Announce : RestoreObj {
        ReferenceTarget* target;
        explicit Announce(ReferenceTarget* target) : target(target) {}
        void Restore(int) override {
            target->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        }
        void Redo() override { target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }
    };
    Item* t = items.Make("t");
    Item* m = items.Make("m", 1);
    Item* above = items.Make("above", 1);
    m->ReplaceReference(0, t);
    above->ReplaceReference(0, m);
    bool restoringWhenHeard = false;
    m->onMessage = [&](Item&, ReferenceTarget*, PartID&, RefMessage message) {
        if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) restoringWhenHeard = theHold.Restoring();
        return REF_SUCCEED;
    };
    theHold.Begin();
    theHold.Put(new Announce(t));
    theHold.Accept(L"Announce");
    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(log.Receivers(REFMSG_SUBANIM_STRUCTURE_CHANGED),
              (std::vector<std::string>{"m", "above"}));
    EXPECT_TRUE(restoringWhenHeard);
    ASSERT_TRUE(host::test::Redo());
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"m", "above"}));
}

TEST_F(RefUndoTest, NothingIsRecordedWhileSuspended) {
    Item* m = items.Make("m", 1);
    Item* t = items.Make("t");
    theHold.Begin();
    theHold.Suspend();
    m->ReplaceReference(0, t);
    theHold.Resume();
    theHold.Accept(L"Nothing");
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
}

} // namespace
