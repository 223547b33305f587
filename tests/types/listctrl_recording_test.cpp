// How the list-controller record follows the user's edits of a referenced list: the four item
// tables after each sequence of edits (inserted items in the order of the list, each on the
// referenced item it goes before), the records below the items renumbered, renamed or dropped
// with them, and every edit undone and redone with its record.

#include <functional>
#include <sstream>

#include "core/opstate.h"
#include "listctrl_fixture.h"
#include "sdk/hold.h"
#include "sdk/reference.h"

namespace listctrltest {
namespace {

// One recording case: the tracked names, the edits, the expected Describe line, the expected Below
// entries, and the expected REPLACED and MODIFIED bits.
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
             // Gives A, B, N, C, D, then M pasted above N. The added table is in list order with
             // both entries on C at index 2, and each monitored entry's added link is its position
             // in that table: M is 0 and N is 1. The records below C and D become 5 and 6.
             auto& u = t;
             u.InsertBefore(2, L"N");
             u.InsertBefore(2, L"M");
         },
         "R[] D[] A[M(2),N(2)] M[A,B,M:0/-,N:1/-,C,D]",
         {"1A", "2B", "5C", "6D"},
         REFANIM_MODIFIED},
        {"two insertions before one referenced item keep their order",
         kABCD,
         [](ListRecordTest& t) {
             // X goes before C, then Z goes before C again at index 3, behind X: both stay on C in
             // list order.
             auto& u = t;
             u.InsertBefore(2, L"X");
             u.InsertBefore(3, L"Z");
         },
         "R[] D[] A[X(2),Z(2)] M[A,B,X:0/-,Z:1/-,C,D]",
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
             // An item inserted and then deleted again leaves no entry, and no record below it
             // moves.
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
             // B renamed to X and then deleted is recorded under B, its referenced name, and the
             // rename entry is gone.
             auto& u = t;
             u.Rename(1, L"X");
             u.Delete(1);
         },
         "R[] D[B(1)] A[] M[A,C,D]",
         {"1A", "x", "2C", "3D"},
         REFANIM_MODIFIED},
        {"a deletion leaves the inserted items on the item they go before",
         kABCD,
         [](ListRecordTest& t) {
             // Gives A, B, C, N, D, then A is deleted: N stays on D at the referenced index 3, the
             // records below B and C move up to 1 and 2, and D's stays at 4.
             auto& u = t;
             u.InsertBefore(3, L"N");
             u.Delete(0);
         },
         "R[] D[A(0)] A[N(3)] M[B,C,N:0/-,D]",
         {"x", "1B", "2C", "4D"},
         REFANIM_MODIFIED},
        {"renamed twice",
         kABCD,
         [](ListRecordTest& t) {
             // Two renames leave one entry, from B to the last name, Y.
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
             // Renaming an added item changes its added entry's name to Q instead of adding a
             // rename entry; -1 marks an item added at the end.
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
             // With reference messages off, the record gets a single structure-changed message for
             // both deletions. The expected result is REPLACED with empty R, D and A tables, and
             // the records below keep their numbers, even through the rename that follows.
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
    // Each case runs on a fresh scene; the state is masked to REPLACED and MODIFIED so that other
    // bits do not affect the check.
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

// Counts by Length() rather than stopping at a null; the fixture's Narrow lives in that file's
// anonymous namespace, so this one is a separate function.
std::string Narrow(const WStr& w) {
    std::string out;
    for (int i = 0; i < w.Length(); ++i)
        out += static_cast<char>(w.data()[i]);
    return out;
}

// The record's active item: "index name changed identity".
std::string ActiveOf(RefAnimListCtrl* r) {
    const ListActiveItem& a = r->GetTables().active;
    std::ostringstream s;
    // After index, name and the changed flag comes either "added" with the position in the added
    // table, or the referenced fileName@fileIndex.
    s << a.index << ' ' << Narrow(a.name) << ' ' << a.changed << ' ';
    if (a.added >= 0)
        s << "added " << a.added;
    else
        s << Narrow(a.fileName) << '@' << a.fileIndex;
    return s.str();
}

// C stays C@2 while its index moves 2, 1, 2 and its name becomes Mine; activating the inserted X
// switches the identity to added entry 0.
TEST_F(ListRecordingTest, AnotherActiveItemIsKeptByItsIdentity) {
    Track(kABCD);
    EXPECT_EQ(ActiveOf(record), "0 A 0 A@0");
    Activate(2);
    EXPECT_EQ(ActiveOf(record), "2 C 1 C@2");
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    Delete(0);
    EXPECT_EQ(ActiveOf(record), "1 C 1 C@2") << "the list moved it";
    InsertBefore(0, L"X");
    EXPECT_EQ(ActiveOf(record), "2 C 1 C@2");
    Rename(2, L"Mine");
    EXPECT_EQ(ActiveOf(record), "2 Mine 1 C@2") << "by the referenced name";
    Activate(0);
    EXPECT_EQ(ActiveOf(record), "0 X 1 added 0");
}

TEST_F(ListRecordingTest, AWeightChangeMarksOnlyAnUntouchedRecord) {
    Track(kABCD);
    // The weights sub-anim, the list's last, is the record's reference 1; one change message from
    // it marks an untouched record MODIFIED.
    auto* weights = static_cast<ReferenceTarget*>(list->SubAnim(list->NumSubs() - 1));
    EXPECT_EQ(record->GetReference(1), weights);
    weights->NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
}

// A deletion made under OpLoad leaves the tables unchanged and sets no flag.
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
    // Each edit gets its own hold, so the two undo steps come off separately.
    theHold.Begin();
    InsertBefore(2, L"N");
    theHold.Accept(L"insert");
    const std::string inserted = Describe(record);
    theHold.Begin();
    Delete(0);
    theHold.Accept(L"delete");
    const std::string deleted = Describe(record);
    EXPECT_EQ(deleted, "R[] D[A(0)] A[N(2)] M[B,N:0/-,C,D]");
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "1B", "3C", "4D"}))
        << "the dropped record is kept while undo can bring it back";
    // Checks whether the owner still lists the record below A; it must not while A is deleted,
    // even though that record stays live.
    auto ownsBelowA = [&] {
        const Tab<RefAnim*> records = owner->GetRefAnims();
        for (int i = 0; i < records.Count(); ++i)
            if (records[i] == below[0]) return true;
        return false;
    };
    EXPECT_FALSE(ownsBelowA());

    // Each undo restores the tables and record numbers of the step before; after both, only two
    // references remain.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Describe(record), inserted);
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2B", "4C", "5D"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Describe(record), start);
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2B", "3C", "4D"}));
    EXPECT_EQ(record->NumRefs(), 2);

    // Redo brings back N's controller as reference 2 and the owner's record below A, and the
    // second redo drops that record again.
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Describe(record), inserted);
    EXPECT_EQ(record->GetReference(2), ListOf(list)->GetSubCtrl(2)) << "the added controller";
    EXPECT_TRUE(ownsBelowA());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Describe(record), deleted);
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "1B", "3C", "4D"}));
    EXPECT_FALSE(ownsBelowA()) << "dropped again, kept while undo can bring it back";
}

// N and O go in one hold, so O lands before C, behind N; deleting N then leaves O on C.
TEST_F(ListRecordingTest, ARedoneDeletionOfAnInsertedItemKeepsTheNextOnesController) {
    Track(kABCD);
    theHold.Begin();
    InsertBefore(2, L"N");
    InsertBefore(3, L"O");
    theHold.Accept(L"insert");
    theHold.Begin();
    Delete(2);
    theHold.Accept(L"delete");
    const std::string deleted = Describe(record);
    EXPECT_EQ(deleted, "R[] D[] A[O(2)] M[A,B,O:0/-,C,D]");
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Describe(record), deleted);
    // After undo and redo, reference 2 must be O's controller, and the reload places O before C.
    EXPECT_EQ(record->GetReference(2), ListOf(list)->GetSubCtrl(2)) << "O's controller";
    EXPECT_EQ(Reload(kABCD), (std::vector<std::wstring>{L"A", L"B", L"O", L"C", L"D"}));
}

// The undo restores the list's name, the tables and the record below; the reload then replays
// nothing.
TEST_F(ListRecordingTest, ARenameIsUndoneAndRedoneWithItsRecord) {
    Track(kABCD);
    const std::string start = Describe(record);
    theHold.Begin();
    Rename(1, L"X");
    theHold.Accept(L"rename");
    const std::string renamed = Describe(record);
    EXPECT_EQ(renamed, "R[B(1)->X] D[] A[] M[A,X:-/0,C,D]");
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2X", "3C", "4D"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(NamesOf(list)[1], L"B");
    EXPECT_EQ(Describe(record), start);
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2B", "3C", "4D"}));
    EXPECT_EQ(Reload(kABCD), kABCD) << "an undone rename is not replayed";
}

// Redone after its undo, the rename is back in the tables and is replayed on reload.
TEST_F(ListRecordingTest, ARedoneRenameIsRecordedAgain) {
    Track(kABCD);
    theHold.Begin();
    Rename(1, L"X");
    theHold.Accept(L"rename");
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Describe(record), "R[B(1)->X] D[] A[] M[A,X:-/0,C,D]");
    EXPECT_EQ(Below(), (std::vector<std::string>{"1A", "2X", "3C", "4D"}));
    EXPECT_EQ(Reload(kABCD), (std::vector<std::wstring>{L"A", L"X", L"C", L"D"}));
}

// Once undone, the activation clears the changed flag and the reload keeps index 0; in a fresh
// scene, the same activation undone and then redone sets the flag again and is replayed to index
// 2.
TEST_F(ListRecordingTest, AnUndoneActiveItemIsNotKept) {
    Track(kABCD);
    theHold.Begin();
    Activate(2);
    theHold.Accept(L"active");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ListOf(list)->GetActive(), 0);
    EXPECT_EQ(record->GetActiveChanged(), 0);
    Reload(kABCD);
    EXPECT_EQ(ListOf(ListIn(reloaded))->GetActive(), 0) << "an undone choice is not replayed";

    // TearDown then SetUp starts the second half from a fresh scene, as the table tests do.
    TearDown();
    SetUp();
    below.clear();
    belowSerials.clear();
    Track(kABCD);
    theHold.Begin();
    Activate(2);
    theHold.Accept(L"active");
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->GetActiveChanged(), 1);
    Reload(kABCD);
    EXPECT_EQ(ListOf(ListIn(reloaded))->GetActive(), 2) << "a redone one is";
}

} // namespace
} // namespace listctrltest
