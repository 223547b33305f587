// The undo holder: steps, nesting, cancel, suspend, undo and redo, and the buffer's lifetime.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sdk/hold.h"

namespace {

// Writes what happens to it into a shared journal as "<event> <name>".
class Journaled : public RestoreObj {
public:
    Journaled(std::string name, std::vector<std::string>* journal)
        : name_(std::move(name)), journal_(journal) {}
    ~Journaled() override { journal_->push_back("delete " + name_); }
    void Restore(int isUndo) override {
        std::string how = isUndo ? "undo " : "cancel ";
        if (!theHold.Restoring()) how = "NOT RESTORING " + how;
        journal_->push_back(how + name_);
    }
    void Redo() override {
        journal_->push_back(std::string(theHold.Redoing() ? "redo " : "NOT REDOING ") + name_);
    }
    void EndHold() override { journal_->push_back("endhold " + name_); }

private:
    std::string name_;
    std::vector<std::string>* journal_;
};

class HoldTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndoBuffer(); }
    void TearDown() override {
        host::ClearUndoBuffer();
        EXPECT_FALSE(theHold.Holding());
    }
    void Put(const std::string& name) { theHold.Put(new Journaled(name, &journal)); }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    using Lines = std::vector<std::string>;

    std::vector<std::string> journal;
};

TEST_F(HoldTest, UndoRestoresInReverseAndRedoReplaysInOrder) {
    theHold.Begin();
    EXPECT_TRUE(theHold.Holding());
    Put("a");
    Put("b");
    Put("c");
    theHold.Accept(L"Step");
    EXPECT_FALSE(theHold.Holding());
    EXPECT_EQ(Take(), (Lines{"endhold a", "endhold b", "endhold c"}));

    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(Take(), (Lines{"undo c", "undo b", "undo a"}));
    EXPECT_FALSE(theHold.Restoring());
    EXPECT_EQ(host::test::RedoEntryCount(), 1);
    EXPECT_EQ(host::test::RedoLabel(0), L"Step");

    ASSERT_TRUE(host::test::Redo());
    EXPECT_EQ(Take(), (Lines{"redo a", "redo b", "redo c"}));
    EXPECT_FALSE(theHold.Redoing());
    EXPECT_FALSE(host::test::Redo());
}

TEST_F(HoldTest, EntriesAreUndoneNewestFirstWithTheirLabels) {
    for (const wchar_t* label : {L"one", L"two", L"three"}) {
        theHold.Begin();
        Put("x");
        theHold.Accept(label);
    }
    EXPECT_EQ(host::test::UndoEntryCount(), 3);
    EXPECT_EQ(host::test::UndoLabel(0), L"three");
    EXPECT_EQ(host::test::UndoLabel(2), L"one");
    EXPECT_THROW(host::test::UndoLabel(3), host::OutOfRangeException);
    host::test::Undo();
    EXPECT_EQ(host::test::UndoLabel(0), L"two");
    EXPECT_EQ(host::test::RedoLabel(0), L"three");
}

// The "Undo levels" preference (20 by default): the undo list keeps exactly that many entries;
// each step beyond it drops the oldest, whose restore objects are deleted then. Lowering the
// preference drops the oldest at once.
TEST_F(HoldTest, UndoKeepsTheLevelsOfThePreferenceAndDropsTheOldestFirst) {
    ASSERT_EQ(host::GetUndoLevels(), host::kDefaultUndoLevels);
    ASSERT_EQ(host::kDefaultUndoLevels, 20);
    const auto step = [this](int i) {
        theHold.Begin();
        Put("s" + std::to_string(i));
        theHold.Accept((L"step " + std::to_wstring(i)).c_str());
    };
    for (int i = 1; i <= 20; ++i)
        step(i);
    EXPECT_EQ(host::test::UndoEntryCount(), 20);
    Take();
    step(21);
    EXPECT_EQ(Take(), (Lines{"endhold s21", "delete s1"})) << "the oldest goes first";
    for (int i = 22; i <= 25; ++i)
        step(i);
    EXPECT_EQ(host::test::UndoEntryCount(), 20);
    EXPECT_EQ(host::test::UndoLabel(0), L"step 25");
    EXPECT_EQ(host::test::UndoLabel(19), L"step 6");

    host::SetUndoLevels(3);
    EXPECT_EQ(host::test::UndoEntryCount(), 3);
    EXPECT_EQ(host::test::UndoLabel(2), L"step 23");
    Take();
    // Undone entries wait for redo; a new step still keeps three.
    ASSERT_TRUE(host::test::Undo());
    step(26);
    EXPECT_EQ(host::test::UndoEntryCount(), 3);
    EXPECT_EQ(host::test::UndoLabel(2), L"step 23");
    EXPECT_EQ(host::test::RedoEntryCount(), 0);
    step(27);
    EXPECT_EQ(host::test::UndoLabel(2), L"step 24");

    host::SetUndoLevels(0);
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    step(28);
    EXPECT_EQ(host::test::UndoEntryCount(), 0) << "no levels: nothing to undo";
    host::SetUndoLevels(-5);
    EXPECT_EQ(host::GetUndoLevels(), 0);
    host::SetUndoLevels(host::kDefaultUndoLevels);
}

TEST_F(HoldTest, InnerAcceptMergesIntoTheOuterStep) {
    theHold.Begin();
    Put("outer");
    theHold.Begin();
    Put("inner");
    theHold.Accept(L"Inner");
    EXPECT_TRUE(theHold.Holding());
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    Put("after");
    theHold.Accept(L"Outer");
    ASSERT_EQ(host::test::UndoEntryCount(), 1);
    EXPECT_EQ(host::test::UndoLabel(0), L"Outer");
    EXPECT_EQ(host::test::UndoEntrySize(0), 3);
}

TEST_F(HoldTest, SplittingAStepWithAcceptAndBegin) {
    theHold.Begin();
    Put("first");
    theHold.Accept(L"First");
    theHold.Begin();
    Put("second");
    theHold.Accept(L"Second");
    EXPECT_EQ(host::test::UndoEntryCount(), 2);
}

TEST_F(HoldTest, CancelRestoresAndDiscardsTheStep) {
    theHold.Begin();
    Put("a");
    Put("b");
    theHold.Cancel();
    EXPECT_EQ(Take(), (Lines{"cancel b", "cancel a", "delete b", "delete a"}));
    EXPECT_FALSE(theHold.Holding());
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
}

TEST_F(HoldTest, InnerCancelUndoesOnlyTheInnerLevel) {
    theHold.Begin();
    Put("outer");
    theHold.Begin();
    Put("inner");
    theHold.Cancel();
    EXPECT_EQ(Take(), (Lines{"cancel inner", "delete inner"}));
    EXPECT_TRUE(theHold.Holding());
    theHold.Accept(L"Outer");
    EXPECT_EQ(host::test::UndoEntrySize(0), 1);
}

// Puts a restore object named `name` and runs `inside` when it is restored or redone.
class Reentrant : public RestoreObj {
public:
    explicit Reentrant(std::function<void()> inside) : inside_(std::move(inside)) {}
    void Restore(int) override { inside_(); }
    void Redo() override { inside_(); }

private:
    std::function<void()> inside_;
};

TEST_F(HoldTest, WhatARestorePutsIsDeletedAtOnce) {
    // An inner Cancel restores while the outer step is open: nothing it puts joins that step.
    theHold.Begin();
    Put("outer");
    theHold.Begin();
    theHold.Put(new Reentrant([this] {
        EXPECT_FALSE(theHold.Holding());
        Put("during cancel");
    }));
    theHold.Cancel();
    EXPECT_TRUE(theHold.Holding());
    theHold.Accept(L"Outer");
    EXPECT_EQ(Take(), (Lines{"delete during cancel", "endhold outer"}));
    EXPECT_EQ(host::test::UndoEntrySize(0), 1);

    // The same during an undo and a redo.
    theHold.Begin();
    theHold.Put(new Reentrant([this] { Put("during replay"); }));
    theHold.Accept(L"Replayed");
    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(Take(), (Lines{"delete during replay"}));
    ASSERT_TRUE(host::test::Redo());
    EXPECT_EQ(Take(), (Lines{"delete during replay"}));
}

TEST_F(HoldTest, AStepBegunInsideARestoreMakesNoEntry) {
    theHold.Begin();
    Put("first");
    theHold.Accept(L"First");
    theHold.Begin();
    theHold.Put(new Reentrant([this] {
        theHold.Begin();
        Put("nested");
        theHold.Accept(L"Nested");
    }));
    theHold.Accept(L"Second");
    Take();

    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(Take(), (Lines{"delete nested"}));
    EXPECT_EQ(host::test::UndoEntryCount(), 1);
    EXPECT_EQ(host::test::UndoLabel(0), L"First");
    // The redo list is intact: the undone step can come back.
    ASSERT_EQ(host::test::RedoEntryCount(), 1);
    ASSERT_TRUE(host::test::Redo());
    EXPECT_EQ(host::test::UndoLabel(0), L"Second");
    EXPECT_EQ(host::test::UndoEntryCount(), 2);
}

TEST_F(HoldTest, SuspendAndResumeNest) {
    theHold.Begin();
    theHold.Suspend();
    theHold.Suspend();
    EXPECT_FALSE(theHold.Holding());
    EXPECT_TRUE(theHold.IsSuspended());
    Put("while suspended");
    EXPECT_EQ(Take(), (Lines{"delete while suspended"}));
    theHold.Resume();
    EXPECT_FALSE(theHold.Holding());
    theHold.Resume();
    EXPECT_TRUE(theHold.Holding());
    EXPECT_FALSE(theHold.IsSuspended());
    theHold.Accept(L"Empty");
}

TEST_F(HoldTest, PutWhileNotHoldingDeletesAtOnce) {
    Put("loose");
    EXPECT_EQ(Take(), (Lines{"delete loose"}));
}

TEST_F(HoldTest, AcceptWithNothingHeldMakesNoEntryAndKeepsRedo) {
    theHold.Begin();
    Put("a");
    theHold.Accept(L"Real");
    host::test::Undo();
    theHold.Begin();
    theHold.Accept(L"Selection change");
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    EXPECT_EQ(host::test::RedoEntryCount(), 1);
}

TEST_F(HoldTest, NewStepAfterUndoDropsTheRedoList) {
    theHold.Begin();
    Put("a");
    theHold.Accept(L"A");
    host::test::Undo();
    Take();
    theHold.Begin();
    Put("b");
    theHold.Accept(L"B");
    EXPECT_EQ(Take(), (Lines{"endhold b", "delete a"}));
    EXPECT_EQ(host::test::RedoEntryCount(), 0);
    EXPECT_EQ(host::test::UndoEntryCount(), 1);
}

TEST_F(HoldTest, ClearingTheBufferRunsDestructors) {
    for (int clearBy = 0; clearBy < 2; ++clearBy) {
        theHold.Begin();
        Put("a");
        Put("b");
        theHold.Accept(L"A");
        theHold.Begin();
        Put("c");
        theHold.Accept(L"C");
        host::test::Undo();
        Take();
        if (clearBy == 0)
            host::ClearUndoBuffer();
        else
            EXPECT_TRUE(SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO));
        EXPECT_EQ(Take(), (Lines{"delete c", "delete b", "delete a"})) << clearBy;
        EXPECT_EQ(host::test::UndoEntryCount(), 0);
        EXPECT_EQ(host::test::RedoEntryCount(), 0);
    }
    EXPECT_FALSE(SetSystemSetting(99));
}

TEST_F(HoldTest, ClearingInsideAStepDiscardsWhatItHeldWhenItCloses) {
    theHold.Begin();
    Put("before clear");
    theHold.Begin();
    host::ClearUndoBuffer();
    EXPECT_TRUE(Take().empty()); // still in use by the open operation
    Put("after clear");
    theHold.Accept(L"Inner");
    theHold.Accept(L"Outer");
    EXPECT_EQ(Take(), (Lines{"endhold after clear", "delete before clear"}));
    EXPECT_EQ(host::test::UndoEntryCount(), 1);
    EXPECT_EQ(host::test::UndoEntrySize(0), 1);
}

TEST_F(HoldTest, NoUndoOrRedoWhileAStepIsOpen) {
    theHold.Begin();
    Put("a");
    theHold.Accept(L"A");
    theHold.Begin();
    EXPECT_FALSE(host::test::Undo());
    theHold.Accept(L"Nothing");
    EXPECT_TRUE(host::test::Undo());
}

TEST_F(HoldTest, ClearingDuringAnUndoDropsTheEntryBeingUndone) {
    struct Clearing : RestoreObj {
        void Restore(int) override { host::ClearUndoBuffer(); }
        void Redo() override {}
    };
    theHold.Begin();
    Put("a");
    theHold.Put(new Clearing);
    theHold.Accept(L"A");
    Take();
    ASSERT_TRUE(host::test::Undo());
    EXPECT_EQ(Take(), (Lines{"undo a", "delete a"}));
    EXPECT_EQ(host::test::RedoEntryCount(), 0);
}

} // namespace
