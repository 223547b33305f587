// How the list-controller record follows the user's edits of a referenced list: the four item
// tables after each sequence of edits, and the records below the items renumbered, renamed or
// dropped with them.

#include <functional>

#include "core/opstate.h"
#include "listctrl_fixture.h"
#include "sdk/hold.h"
#include "sdk/reference.h"

namespace listctrltest {
namespace {

struct RecordingCase {
    const char* what;
    std::vector<std::wstring> names; // the referenced list
    std::function<void(ListRecordTest&)> edit;
    std::string tables;
    std::vector<std::string> below; // records below items A.. in order: number and name
    BYTE state;
};

using ListRecordingTest = ListRecordTest;

const std::vector<std::wstring> kABCD = {L"A", L"B", L"C", L"D"};

TEST_F(ListRecordingTest, EachEditLeavesItsTablesAndPaths) {
    const RecordingCase cases[] = {
        {"an exchanged controller is a rename under the same name",
         kABCD,
         [](ListRecordTest& t) { t.Exchange(1); },
         "R[B(1)->B] D[] A[] M[A,B:-/0,C,D]",
         {"1A", "x", "3C", "4D"},
         REFANIM_MODIFIED},
        {"inserted at the end",
         kABCD,
         [](ListRecordTest& t) { t.Append(L"N"); },
         "R[] D[] A[N(-1)] M[A,B,C,D,N:0/-]",
         {"1A", "2B", "3C", "4D"},
         REFANIM_MODIFIED},
        {"inserted before a referenced item",
         kABCD,
         [](ListRecordTest& t) { t.InsertBefore(2, L"N"); },
         "R[] D[] A[N(2)] M[A,B,N:0/-,C,D]",
         {"1A", "2B", "4C", "5D"},
         REFANIM_MODIFIED},
        {"inserted before an added item",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.InsertBefore(2, L"N");
             u.InsertBefore(2, L"M");
         },
         "R[] D[] A[N(2),M(2)] M[A,B,M:1/-,N:0/-,C,D]",
         {"1A", "2B", "5C", "6D"},
         REFANIM_MODIFIED},
        {"two insertions before one referenced item keep their order",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.InsertBefore(2, L"X");
             u.InsertBefore(3, L"Z");
         },
         "R[] D[] A[Z(2),X(2)] M[A,B,X:1/-,Z:0/-,C,D]",
         {"1A", "2B", "5C", "6D"},
         REFANIM_MODIFIED},
        {"a referenced item deleted",
         kABCD,
         [](ListRecordTest& t) { t.Delete(1); },
         "R[] D[B(1)] A[] M[A,C,D]",
         {"1A", "x", "2C", "3D"},
         REFANIM_MODIFIED},
        {"the last item deleted",
         kABCD,
         [](ListRecordTest& t) { t.Delete(3); },
         "R[] D[D(3)] A[] M[A,B,C]",
         {"1A", "2B", "3C", "x"},
         REFANIM_MODIFIED},
        {"an added item deleted again",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.InsertBefore(1, L"N");
             u.Delete(1);
         },
         "R[] D[] A[] M[A,B,C,D]",
         {"1A", "2B", "3C", "4D"},
         REFANIM_MODIFIED},
        {"a renamed item deleted under its referenced name",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.Rename(1, L"X");
             u.Delete(1);
         },
         "R[] D[B(1)] A[] M[A,C,D]",
         {"1A", "x", "2C", "3D"},
         REFANIM_MODIFIED},
        {"a deletion lowers the added items behind it",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.InsertBefore(3, L"N");
             u.Delete(0);
         },
         "R[] D[A(0)] A[N(2)] M[B,C,N:0/-,D]",
         {"x", "1B", "2C", "4D"},
         REFANIM_MODIFIED},
        {"renamed twice",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.Rename(1, L"X");
             u.Rename(1, L"Y");
         },
         "R[B(1)->Y] D[] A[] M[A,Y:-/0,C,D]",
         {"1A", "2Y", "3C", "4D"},
         REFANIM_MODIFIED},
        {"an inserted item renamed",
         kABCD,
         [](ListRecordTest& t) {
             auto& u = t;
             u.Append(L"N");
             u.Rename(4, L"Q");
         },
         "R[] D[] A[Q(-1)] M[A,B,C,D,Q:0/-]",
         {"1A", "2B", "3C", "4D"},
         REFANIM_MODIFIED},
        {"several items at once",
         kABCD,
         [](ListRecordTest& t) {
             DisableRefMsgs();
             ListOf(t.list)->DeleteItem(0);
             ListOf(t.list)->DeleteItem(0);
             EnableRefMsgs();
             t.list->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
             t.Rename(0, L"Z");
         },
         "R[] D[] A[] M[A,B,C,D]",
         {"1A", "2B", "3C", "4D"},
         REFANIM_REPLACED},
        // Records under two items of one name move once each when an item above them goes.
        {"a deletion moves each record once",
         {L"A", L"B", L"B", L"C"},
         [](ListRecordTest& t) { t.Delete(0); },
         "R[] D[A(0)] A[] M[B,B,C]",
         {"x", "1B", "2B", "3C"},
         REFANIM_MODIFIED},
    };
    for (const RecordingCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        below.clear();
        belowSerials.clear();
        Track(c.names);
        c.edit(*this);
        EXPECT_EQ(Describe(record), c.tables);
        EXPECT_EQ(Below(), c.below);
        EXPECT_EQ(record->GetOverriddenState() & (REFANIM_REPLACED | REFANIM_MODIFIED), c.state);
    }
}

TEST_F(ListRecordingTest, AnotherActiveItemIsKeptByName) {
    Track(kABCD);
    EXPECT_EQ(record->GetActiveChanged(), 0);
    Activate(2);
    EXPECT_EQ(record->GetActiveIndex(), 2);
    EXPECT_EQ(record->GetActiveName(), WStr(L"C"));
    EXPECT_EQ(record->GetActiveChanged(), 1);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

TEST_F(ListRecordingTest, AWeightChangeMarksOnlyAnUntouchedRecord) {
    Track(kABCD);
    auto* weights = static_cast<ReferenceTarget*>(list->SubAnim(list->NumSubs() - 1));
    EXPECT_EQ(record->GetReference(1), weights);
    weights->NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
}

TEST_F(ListRecordingTest, NothingIsRecordedDuringTheSystemsOperations) {
    Track(kABCD);
    SetOperationState(OpLoad);
    Delete(0);
    SetOperationState(OpIdle);
    EXPECT_EQ(Describe(record), "R[] D[] A[] M[A,B,C,D]");
    EXPECT_EQ(record->GetOverriddenState(), 0);
}

TEST_F(ListRecordingTest, InsertionsAndDeletionsAreUndoneWithTheirTablesAndPaths) {
    Track(kABCD);
    const std::string start = Describe(record);
    theHold.Begin();
    InsertBefore(2, L"N");
    theHold.Accept(L"insert");
    const std::string inserted = Describe(record);
    theHold.Begin();
    Delete(0);
    theHold.Accept(L"delete");
    const std::string deleted = Describe(record);
    EXPECT_EQ(deleted, "R[] D[A(0)] A[N(1)] M[B,N:0/-,C,D]");
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "1B", "3C", "4D"}))
        << "the dropped record is kept while undo can bring it back";

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Describe(record), inserted);
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2B", "4C", "5D"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Describe(record), start);
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2B", "3C", "4D"}));
    EXPECT_EQ(record->NumRefs(), 2);

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Describe(record), inserted);
    EXPECT_EQ(record->GetReference(2), ListOf(list)->GetSubCtrl(2)) << "the added controller";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Describe(record), deleted);
    EXPECT_EQ(Below(), (std::vector<std::string>{"x", "1B", "3C", "4D"}));
}

TEST_F(ListRecordingTest, ARenameHasNoUndoRecordOfItsOwn) {
    Track(kABCD);
    theHold.Begin();
    Rename(1, L"X");
    theHold.Accept(L"rename");
    EXPECT_EQ(Describe(record), "R[B(1)->X] D[] A[] M[A,X:-/0,C,D]");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(NamesOf(list)[1], L"B");
    EXPECT_EQ(Describe(record), "R[B(1)->X] D[] A[] M[A,X:-/0,C,D]")
        << "the name message of the undo is not taken";
}

} // namespace
} // namespace listctrltest
