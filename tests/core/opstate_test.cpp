// The process-wide operation state and run-time flags.
#include <gtest/gtest.h>

#include "core/opstate.h"
#include "sdk/fp.h"
#include "sdk/hold.h"

namespace {

// Puts the state back whatever a test leaves behind.
class OperationStateTest : public ::testing::Test {
protected:
    void TearDown() override { SetOperationState(OpIdle); }
};

TEST_F(OperationStateTest, OnlyUnloadPreSaveAndDuplicateAreBusy) {
    const struct {
        int state;
        bool busy;
    } cases[] = {{0, false},  {1, false},  {2, true},   {3, false},  {4, false},  {5, true},
                 {6, false},  {7, true},   {8, true},   {9, false},  {10, false}, {11, false},
                 {12, false}, {13, false}, {14, false}, {-1, false}, {15, false}, {32, false}};
    for (const auto& c : cases) {
        SetOperationState(c.state);
        EXPECT_EQ(GetOperationState(), c.state);
        EXPECT_EQ(IsOperationBusy(), c.busy) << "state " << c.state;
    }
}

TEST_F(OperationStateTest, FlagsStartClearAndKeepWhatIsSet) {
    struct Flag {
        const char* name;
        int (*get)();
        void (*set)(int);
    };
    const Flag flags[] = {
        {"render", IsRenderInProgress, SetRenderInProgress},
        {"changes suspended", GetChangesSuspended, SetChangesSuspended},
        {"bulk removing", IsBulkRemoving, SetBulkRemoving},
        {"save merged", GetSaveTorvanesAsMerged, SetSaveTorvanesAsMerged},
    };
    EXPECT_EQ(IsFileOpenInProgress(), 0);
    for (const Flag& f : flags) {
        EXPECT_EQ(f.get(), 0) << f.name;
        // Stored unchanged, not turned into 0 or 1.
        f.set(7);
        EXPECT_EQ(f.get(), 7) << f.name;
        f.set(0);
        EXPECT_EQ(f.get(), 0) << f.name;
    }
}

TEST_F(OperationStateTest, CounterStartsAtTenAndCountsUp) {
    EXPECT_EQ(GetOperationCounter(), 10);
    IncrementOperationCounter();
    EXPECT_EQ(GetOperationCounter(), 11);
}

TEST_F(OperationStateTest, SavingFileNameIsACopy) {
    EXPECT_EQ(GetSavingFileName(), WStr(L""));
    SetSavingFileName(WStr(L"scene.max"));
    WStr copy = GetSavingFileName();
    copy += L"x";
    EXPECT_EQ(GetSavingFileName(), WStr(L"scene.max"));
}

TEST_F(OperationStateTest, DeferredRecordListIsOneList) {
    Tab<RefAnim*>& list = GetDeferredRecordList();
    EXPECT_EQ(list.Count(), 0);
    RefAnim* none = nullptr;
    list.Append(1, &none);
    EXPECT_EQ(GetDeferredRecordList().Count(), 1);
    list.ZeroCount();
    EXPECT_EQ(&GetDeferredRecordList(), &list);
}

// Records what IsUndoingOrRedoing answers while the host undoes and redoes it.
class ObservingRestore : public RestoreObj {
public:
    explicit ObservingRestore(bool* duringUndo, bool* duringRedo)
        : duringUndo_(duringUndo), duringRedo_(duringRedo) {}
    void Restore(int) override { *duringUndo_ = IsUndoingOrRedoing(); }
    void Redo() override { *duringRedo_ = IsUndoingOrRedoing(); }

private:
    bool* duringUndo_;
    bool* duringRedo_;
};

TEST_F(OperationStateTest, UndoingOrRedoingOnlyWhileTheHostRestores) {
    bool duringUndo = false, duringRedo = false;
    theHold.Begin();
    EXPECT_FALSE(IsUndoingOrRedoing());
    theHold.Put(new ObservingRestore(&duringUndo, &duringRedo));
    theHold.Accept(L"observe");
    ASSERT_TRUE(host::test::Undo());
    EXPECT_TRUE(duringUndo);
    EXPECT_FALSE(IsUndoingOrRedoing());
    ASSERT_TRUE(host::test::Redo());
    EXPECT_TRUE(duringRedo);
    EXPECT_FALSE(IsUndoingOrRedoing());
    host::ClearUndoBuffer();
}

TEST_F(OperationStateTest, MaterialEditorInterfaceIsLookedUpUntilTheHostHasIt) {
    EXPECT_EQ(GetMtlEditorInterface(), nullptr);
    // The host publishes the editor's core interface later.
    static FPInterfaceDesc editor(Interface_ID(0x36a243ee, 0x39b331d6), L"TestMtlEditor", 0,
                                  nullptr, FP_CORE);
    EXPECT_EQ(GetMtlEditorInterface(), &editor);
    EXPECT_EQ(GetMtlEditorInterface(), &editor);
}

} // namespace
