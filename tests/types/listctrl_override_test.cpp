// The list-controller record after a reload: the recorded edits replayed on the reloaded list
// in their order (renames, deletions from the highest position, insertions, the active item),
// the records of one controller sharing them, and cloning. The weights the user gave items
// follow their items.

#include <functional>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "listctrl_fixture.h"
#include "sdk/hold.h"
#include "sdk/reference.h"

namespace listctrltest {
namespace {

using ListOverrideTest = ListRecordTest;

// One replay case: the tracked names, the user's edits on them, the names in the reloaded file,
// and the names expected after the record overrides itself on that file.
struct ReplayCase {
    const char* what;
    std::vector<std::wstring> names;
    std::function<void(ListRecordTest&)> edit;
    std::vector<std::wstring> file; // the reloaded list
    std::vector<std::wstring> after;
};

// Five distinct one-letter names, used both as the tracked list and as an unchanged file.
const std::vector<std::wstring> kABCDE = {L"A", L"B", L"C", L"D", L"E"};

// Each case compares the file's names after replay with the expected list; the second and third
// cases reach one list by edits in opposite orders and must replay to the same result.
TEST_F(ListOverrideTest, TheEditsComeBackOnTheReloadedList) {
    const ReplayCase cases[] = {
        {"the edits of the shot and a new item of the file",
         {L"Base", L"Sway", L"Bob", L"Extra"},
         [](ListRecordTest& t) {
             // Base, Wobble, Bob, Extra after the rename; Base, Wobble, Nudge, Bob, Extra after
             // the insertion; Delete(4) then removes Extra, and the file's new Late stays at its
             // end.
             t.Rename(1, L"Wobble");
             t.InsertBefore(2, L"Nudge");
             t.Delete(4);
         },
         {L"Base", L"Sway", L"Bob", L"Extra", L"Late"},
         {L"Base", L"Wobble", L"Nudge", L"Bob", L"Late"}},
        {"a deletion before an insertion",
         kABCDE,
         [](ListRecordTest& t) {
             // Gives B, C, D, E, then X before D: the insertion is kept on D, not on position 2.
             t.Delete(0);
             t.InsertBefore(2, L"X");
         },
         kABCDE,
         {L"B", L"C", L"X", L"D", L"E"}},
        {"an insertion before a deletion",
         kABCDE,
         [](ListRecordTest& t) {
             // Gives A, B, C, X, D, E, then A is removed, ending at the same list as the case
             // before.
             t.InsertBefore(3, L"X");
             t.Delete(0);
         },
         kABCDE,
         {L"B", L"C", L"X", L"D", L"E"}},
        {"a second insertion between the first and its item",
         {L"P", L"R"},
         [](ListRecordTest& t) {
             // Gives P, X, R, then Z before R and behind X: both insertions go before R in list
             // order.
             t.InsertBefore(1, L"X");
             t.InsertBefore(2, L"Z");
         },
         {L"P", L"R"},
         {L"P", L"X", L"Z", L"R"}},
        {"a second insertion above the first",
         {L"P", L"R"},
         [](ListRecordTest& t) {
             // Y is pasted above X, so both sit before R with Y first.
             t.InsertBefore(1, L"X");
             t.InsertBefore(1, L"Y");
         },
         {L"P", L"R"},
         {L"P", L"Y", L"X", L"R"}},
        {"insertions at the end in their order",
         {L"P"},
         [](ListRecordTest& t) {
             // Appended items keep their order and land after the file's own new last item Q.
             t.Append(L"X");
             t.Append(L"Y");
         },
         {L"P", L"Q"},
         {L"P", L"Q", L"X", L"Y"}},
        // The file renamed the item the user renamed: found at its place, the user's name kept.
        {"a rename of an item the file renamed too is kept",
         kABCDE,
         [](ListRecordTest& t) { t.Rename(1, L"Mine"); },
         {L"A", L"Theirs", L"C", L"D", L"E"},
         {L"A", L"Mine", L"C", L"D", L"E"}},
        {"a deletion of an item the file moved follows it",
         kABCDE,
         [](ListRecordTest& t) { t.Delete(1); },
         {L"A", L"C", L"B", L"D", L"E"},
         {L"A", L"C", L"D", L"E"}},
        {"several deletions, highest first",
         kABCDE,
         [](ListRecordTest& t) {
             // Delete(1) removes B, leaving A, C, D, E; Delete(2) then removes D, not C.
             t.Delete(1);
             t.Delete(2);
         },
         kABCDE,
         {L"A", L"C", L"E"}},
        {"a deletion, an insertion and a second deletion",
         {L"A", L"B", L"C", L"D"},
         [](ListRecordTest& t) {
             // Gives B, C, D; X before C gives B, X, C, D; the second Delete(0) removes B, leaving
             // X, C, D.
             t.Delete(0);
             t.InsertBefore(1, L"X");
             t.Delete(0);
         },
         {L"A", L"B", L"C", L"D"},
         {L"X", L"C", L"D"}},
        {"a rename and a deletion after an item the file inserted at the front",
         {L"A", L"B", L"C"},
         [](ListRecordTest& t) {
             // Bee is B renamed and Delete(2) removes C; both items are found one place further
             // down in the file, behind Z.
             t.Rename(1, L"Bee");
             t.Delete(2);
         },
         {L"Z", L"A", L"B", L"C"},
         {L"Z", L"A", L"Bee"}},
        {"an insertion after an item the file inserted at the front",
         {L"A", L"B", L"C"},
         [](ListRecordTest& t) { t.InsertBefore(1, L"X"); },
         {L"Z", L"A", L"B", L"C"},
         {L"Z", L"A", L"X", L"B", L"C"}},
        {"an insertion before an item the file removed goes before the next one",
         kABCDE,
         [](ListRecordTest& t) { t.InsertBefore(2, L"X"); },
         {L"A", L"B", L"D", L"E"},
         {L"A", L"B", L"X", L"D", L"E"}},
        {"an insertion before an item deleted afterwards, then another before the next one",
         kABCDE,
         [](ListRecordTest& t) {
             // Gives A, B, X, C, D, E; Delete(3) removes C, and Y before the new item 3, which is
             // D, goes after X.
             t.InsertBefore(2, L"X");
             t.Delete(3);
             t.InsertBefore(3, L"Y");
         },
         kABCDE,
         {L"A", L"B", L"X", L"Y", L"D", L"E"}},
        {"items of one name told apart by their order",
         {L"P", L"P", L"P"},
         [](ListRecordTest& t) {
             // Gives P, Mid, P and then P, Mid: the third P is deleted and the second renamed,
             // matched among the file's three P items by their order.
             t.Rename(1, L"Mid");
             t.Delete(2);
         },
         {L"Z", L"P", L"P", L"P"},
         {L"Z", L"P", L"Mid"}},
    };
    // TearDown then SetUp gives each case a fresh scene inside one test; below and belowSerials
    // are cleared because Track only appends to them.
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        below.clear();
        belowSerials.clear();
        Track(c.names);
        c.edit(*this);
        EXPECT_EQ(Reload(c.file), c.after);
        EXPECT_EQ(record->GetAnim(), ListIn(reloaded)) << "the record follows the reloaded list";
        // The monitored table holds one entry per item of the replayed list.
        EXPECT_EQ(record->GetTables().monitored.size(), c.after.size());
        // A second reload of the same file gives the same list.
        EXPECT_EQ(Reload(c.file), c.after);
    }
}

// One weight case: the edits with their weights, the file, the names expected after replay, and
// the weights expected in that order; items never weighed read 100.
struct WeightCase {
    const char* what;
    std::function<void(ListRecordTest&)> edit;
    std::vector<std::wstring> file;
    std::vector<std::wstring> after;
    std::vector<int> weights; // percent, in the order of after
};

const std::vector<std::wstring> kRig = {L"Base", L"Sway", L"Bob", L"Extra"};

TEST_F(ListOverrideTest, AWeightFollowsItsItem) {
    const WeightCase cases[] = {
        {"the file inserts an item before the weighted one",
         [](ListRecordTest& t) { t.Weigh(0, 40); },
         {L"FI", L"Base", L"Sway", L"Bob", L"Extra"},
         {L"FI", L"Base", L"Sway", L"Bob", L"Extra"},
         {100, 40, 100, 100, 100}},
        {"the user inserts an item before the weighted one",
         [](ListRecordTest& t) {
             // Sway is weighed at 60 and then pushed to index 2 by LI, and its weight must stay
             // with it there.
             t.Weigh(1, 60);
             t.InsertBefore(1, L"LI");
         },
         kRig,
         {L"Base", L"LI", L"Sway", L"Bob", L"Extra"},
         {100, 100, 60, 100, 100}},
        {"a weighted item of the user's, behind an item of the file's",
         [](ListRecordTest& t) {
             // The weight goes to the user's own LI; the file's FI at the front moves it to index
             // 2.
             t.InsertBefore(1, L"LI");
             t.Weigh(1, 30);
         },
         {L"FI", L"Base", L"Sway", L"Bob", L"Extra"},
         {L"FI", L"Base", L"LI", L"Sway", L"Bob", L"Extra"},
         {100, 100, 30, 100, 100, 100}},
        {"the file moves and renames the weighted item",
         [](ListRecordTest& t) {
             // Bob gets 70 and Extra 20; the file moves Bob to the front and puts Last where Extra
             // was, and both weights follow their items.
             t.Weigh(2, 70);
             t.Weigh(3, 20);
         },
         {L"Bob", L"Base", L"Sway", L"Last"},
         {L"Bob", L"Base", L"Sway", L"Last"},
         {70, 100, 100, 20}},
        {"the weight of an item the user deleted goes with it",
         [](ListRecordTest& t) {
             t.Weigh(2, 50);
             // A deleted item's weight does not land on the item that takes its place.
             t.Delete(2);
         },
         kRig,
         {L"Base", L"Sway", L"Extra"},
         {100, 100, 100}},
        {"the weight of an item the file removed goes with it",
         [](ListRecordTest& t) { t.Weigh(1, 50); },
         {L"Base", L"Bob", L"Extra"},
         {L"Base", L"Bob", L"Extra"},
         {100, 100, 100}},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        below.clear();
        belowSerials.clear();
        Track(kRig);
        c.edit(*this);
        EXPECT_EQ(Reload(c.file), c.after);
        // The weights are checked only after AfterOverride has run, after each of the two reloads.
        record->AfterOverride();
        EXPECT_EQ(WeightsOf(ListIn(reloaded)), c.weights);
        // A second reload of the same file gives the same weights.
        EXPECT_EQ(Reload(c.file), c.after);
        record->AfterOverride();
        EXPECT_EQ(WeightsOf(ListIn(reloaded)), c.weights);
    }
}

// The weight is set inside one hold, so host::Undo takes it back as one step; the weighted table
// is then empty, and the reload keeps every file weight at 100.
TEST_F(ListOverrideTest, AnUndoneWeightLeavesTheFilesWeight) {
    Track(kRig);
    theHold.Begin();
    Weigh(0, 40);
    theHold.Accept(L"weight");
    ASSERT_EQ(record->GetTables().weighted.size(), 1u);
    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(record->GetTables().weighted.empty()) << "the undo takes the entry back";
    EXPECT_EQ(Reload({L"FI", L"Base", L"Sway", L"Bob", L"Extra"}),
              (std::vector<std::wstring>{L"FI", L"Base", L"Sway", L"Bob", L"Extra"}));
    record->AfterOverride();
    EXPECT_EQ(WeightsOf(ListIn(reloaded)), (std::vector<int>{100, 100, 100, 100, 100}));
}

// After the first reload the list is Base, Sway, Bob, and weighing Bob there is recorded because
// the record now follows the reloaded list. The second file still loses Extra through the replayed
// deletion, and Bob, now at index 3 behind FI, keeps 20.
TEST_F(ListOverrideTest, AWeightGivenInTheReloadedListIsRecorded) {
    Track(kRig);
    Delete(3);
    ASSERT_EQ(Reload(kRig), (std::vector<std::wstring>{L"Base", L"Sway", L"Bob"}));
    record->AfterOverride();
    Weigh(2, 20, ListIn(reloaded));
    ASSERT_EQ(record->GetTables().weighted.size(), 1u) << "the record hears the new weights";
    EXPECT_EQ(record->GetTables().weighted[0].name, WStr(L"Bob"));
    EXPECT_EQ(Reload({L"FI", L"Base", L"Sway", L"Bob", L"Extra"}),
              (std::vector<std::wstring>{L"FI", L"Base", L"Sway", L"Bob"}));
    record->AfterOverride();
    EXPECT_EQ(WeightsOf(ListIn(reloaded)), (std::vector<int>{100, 100, 100, 20}));
}

// One active-item case: the edits, the file, and the name of the item expected to be active after
// each of two reloads.
struct ActiveCase {
    const char* what;
    std::function<void(ListRecordTest&)> edit;
    std::vector<std::wstring> file;
    std::wstring active; // the active item's name after the reload
};

TEST_F(ListOverrideTest, TheActiveItemComesBackWhereverItIs) {
    const ActiveCase cases[] = {
        {"untouched list", [](ListRecordTest& t) { t.Activate(3); }, kABCDE, L"D"},
        {"an item before it deleted",
         [](ListRecordTest& t) {
             // C moves from index 2 to 1 and is still found.
             t.Activate(2);
             t.Delete(0);
         },
         kABCDE, L"C"},
        {"an item inserted before it",
         [](ListRecordTest& t) {
             t.Activate(2);
             t.InsertBefore(0, L"X");
         },
         kABCDE, L"C"},
        {"renamed by the user",
         [](ListRecordTest& t) {
             t.Activate(2);
             t.Rename(2, L"Mine");
         },
         kABCDE, L"Mine"},
        {"renamed by the file",
         [](ListRecordTest& t) { t.Activate(2); },
         {L"A", L"B", L"Q", L"D", L"E"},
         L"Q"},
        {"moved down by the file",
         [](ListRecordTest& t) { t.Activate(2); },
         {L"Z", L"A", L"B", L"C", L"D", L"E"},
         L"C"},
        {"an inserted item",
         [](ListRecordTest& t) {
             // X is activated at index 1 and becomes index 0 once A is gone; it is found again as
             // an added item.
             t.InsertBefore(1, L"X");
             t.Activate(1);
             t.Delete(0);
         },
         kABCDE, L"X"},
        {"removed by the file: the file's own",
         [](ListRecordTest& t) { t.Activate(2); },
         {L"A", L"B", L"D", L"E"},
         L"A"},
    };
    // When the file has dropped C, the reloaded list's own active item, A, is expected.
    for (const ActiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        below.clear();
        belowSerials.clear();
        Track(kABCDE);
        c.edit(*this);
        // The name active in the edited list is compared only when the file is the unchanged ABCDE
        // list, since a changed file can differ from what the user saw.
        const std::wstring before = ListOf(list)->GetName(ListOf(list)->GetActive()).data();
        // Two passes check that a second reload settles on the same item.
        for (int pass = 0; pass < 2; ++pass) {
            Reload(c.file);
            IListControl* l = ListOf(ListIn(reloaded));
            EXPECT_EQ(std::wstring(l->GetName(l->GetActive()).data()), c.active) << pass;
        }
        if (c.file == kABCDE) {
            EXPECT_EQ(before, c.active) << "what the user saw";
        }
    }
}

// After the edits the list is A, Bee, X, D with Bee active. The first file adds Z at the front.
// The second renames B to Bravo, which the user's Bee overrides, and adds Y at the end, while C
// stays deleted and X stays before D.
TEST_F(ListOverrideTest, AReloadOfAnotherChangedFileFindsTheItemsAgain) {
    Track({L"A", L"B", L"C", L"D"});
    Rename(1, L"Bee");
    InsertBefore(3, L"X");
    Delete(2);
    Activate(1);
    EXPECT_EQ(Reload({L"Z", L"A", L"B", L"C", L"D"}),
              (std::vector<std::wstring>{L"Z", L"A", L"Bee", L"X", L"D"}));
    EXPECT_EQ(Reload({L"A", L"Bravo", L"C", L"D", L"Y"}),
              (std::vector<std::wstring>{L"A", L"Bee", L"X", L"D", L"Y"}));
    IListControl* l = ListOf(ListIn(reloaded));
    EXPECT_EQ(std::wstring(l->GetName(l->GetActive()).data()), L"Bee");
}

// The edits give A, X, Bee, D, Y. AdoptWrittenState then treats that list as the file's own, so
// reloading it changes nothing, and the active item is the file's index 0, not X.
TEST_F(ListOverrideTest, AfterAnOverwriteTheWrittenListIsReplayedOnce) {
    Track({L"A", L"B", L"C", L"D"});
    InsertBefore(1, L"X");
    Append(L"Y");
    Rename(2, L"Bee");
    Delete(3);
    Activate(1);
    const std::vector<std::wstring> written = NamesOf(list);
    EXPECT_EQ(written, (std::vector<std::wstring>{L"A", L"X", L"Bee", L"D", L"Y"}));
    record->AdoptWrittenState();
    EXPECT_EQ(Reload(written), written);
    EXPECT_EQ(ListOf(ListIn(reloaded))->GetActive(), 0) << "the written file's own";
    // The file's later changes arrive; nothing of the old edits comes back.
    EXPECT_EQ(Reload({L"A", L"X", L"Bee", L"C", L"D", L"Y"}),
              (std::vector<std::wstring>{L"A", L"X", L"Bee", L"C", L"D", L"Y"}));
    // The reference count is back to the two found in the recording test once every edit there is
    // undone.
    EXPECT_EQ(record->NumRefs(), 2);
}

// With no edits, the override sets no flags and leaves the tables empty, and the monitored table
// is rebuilt from the reloaded names A and B.
TEST_F(ListOverrideTest, AnUntouchedRecordFollowsTheReloadedList) {
    Track(kABCDE);
    EXPECT_EQ(Reload({L"A", L"B"}), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(record->GetOverriddenState(), 0);
    EXPECT_EQ(Describe(record), "R[] D[] A[] M[A,B]");
}

// Overriding on the PRS it already tracks sets REPLACED, and the list keeps the user's deletion of
// A without applying it again.
TEST_F(ListOverrideTest, ItsOwnControllerFoundAgainMakesAModifiedRecordReplaced) {
    Track(kABCDE);
    Delete(0);
    SetOperationState(OpLoad);
    record->Override(prs);
    SetOperationState(OpIdle);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_REPLACED));
    EXPECT_EQ(NamesOf(list), (std::vector<std::wstring>{L"B", L"C", L"D", L"E"}));
}

// The edits give Z, B, N, C, E with B active: Z renames A, N is inserted before C, and Delete(4)
// removes D.
TEST_F(ListOverrideTest, ACloneCarriesTheTablesAndItsOwnAddedControllers) {
    Track(kABCDE);
    Rename(0, L"Z");
    InsertBefore(2, L"N");
    Delete(4);
    Activate(1);
    RemapDir* remap = host::NewRemapDir();
    // The RemapDir is needed only for the clone and is deleted straight after; the copy is freed
    // with DeleteMe at the end.
    auto* copy = static_cast<RefAnimListCtrl*>(remap->CloneRef(record));
    remap->DeleteThis();
    const std::string full = Describe(record);
    // Everything before " M[" must match the original.
    EXPECT_EQ(Describe(copy), full.substr(0, full.find(" M[")) + " M[]")
        << "the monitored table is rebuilt when the copy starts tracking";
    EXPECT_EQ(copy->GetActiveName(), WStr(L"B"));
    EXPECT_EQ(copy->GetActiveChanged(), 1);
    // Reference 2 holds the added controller, as in the recording test, and the copy's must be its
    // own.
    ASSERT_NE(copy->GetReference(2), nullptr);
    EXPECT_NE(copy->GetReference(2), record->GetReference(2)) << "a clone of the controller";
    copy->DeleteMe();
}

// The record's edits give A, N, B, C, D. Override on a second PRS, whose list another record,
// twin, already tracks, replays them once and marks the twin modified.
TEST_F(ListOverrideTest, ARecordOfTheSameControllerTakesTheEditsOnce) {
    Track(kABCDE);
    InsertBefore(1, L"N");
    Delete(5);
    // A second record that tracks the reloaded controller, without edits of its own.
    Control* file = NewPrsWithList(kABCDE);
    auto* twin = new RefAnimListCtrl();
    auto* twinOwner = new TestOwner(file);
    twinOwner->Add(twin);
    twin->SetAnim(ListIn(file));
    auto* keeper = new RefHolder(1);
    keeper->ReplaceReference(0, twinOwner);
    ip->CreateObjectNode(keeper, L"twin");

    SetOperationState(OpLoad);
    record->Override(file);
    SetOperationState(OpIdle);
    EXPECT_EQ(NamesOf(ListIn(file)), (std::vector<std::wstring>{L"A", L"N", L"B", L"C", L"D"}));
    EXPECT_TRUE(twin->TestOverriddenFlag(REFANIM_MODIFIED));
    // The first 20 characters cover the R, D and A sections, here "R[] D[E(4)] A[N(1)] ", so the
    // twin must share those tables.
    EXPECT_EQ(Describe(twin).substr(0, 20), Describe(record).substr(0, 20));
    // A new record of that controller takes the edits from a modified one without replaying.
    auto* late = new RefAnimListCtrl();
    twinOwner->Add(late);
    late->SetAnim(ListIn(file));
    // A record added afterwards is marked modified, and the list still has five items, so nothing
    // was replayed a second time.
    EXPECT_TRUE(late->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(NamesOf(ListIn(file)).size(), 5u);
}

} // namespace
} // namespace listctrltest
