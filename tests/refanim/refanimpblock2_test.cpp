// The record of a second-generation parameter block: change marking of values, tables and
// references, snapshots with and without a block owner, collect, the write-back after a reload
// (also as one undo step and when a write throws), the LocDep transfer, clone, chunks and dump.

#include <gtest/gtest.h>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "maxscript/maxscript.h"
#include "pblock_fixture.h"
#include "records/RefBase.h"
#include "refanim/factory.h"
#include "sdk/interface.h"
#include "sdk/scenehost.h"

using namespace pbrec;

namespace {

// Each test starts from an empty undo list, the idle operation state and a disarmed Fragile, with
// a fresh Owner whose block is the one most tests record; Track keeps every record it makes so
// that TearDown can delete it.
class Pblock2RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        SetOperationState(OpIdle);
        Fragile().armed = false;
        owner = new Owner;
        block = owner->block;
    }
    // The undo list is cleared before the deletes so that no held step refers to the owner or a
    // record once it is gone, and again after, before the scene reset removes nodes such as the
    // ones HoldLocally makes.
    void TearDown() override {
        Fragile().armed = false;
        SetOperationState(OpIdle);
        host::ClearUndoBuffer();
        // The owner first: a record that keeps it would take it along.
        owner->DeleteMe();
        for (ReferenceTarget* r : records)
            r->DeleteMe();
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
    // A node of the user's own scene holds t.
    static void HoldLocally(ReferenceTarget* t) {
        // The holder has one reference slot; OverrideLocDepKeepsTheNewBlocksOwner later finds this
        // node by the name "local" and deletes it.
        auto* holder = new RefHolder(1);
        holder->ReplaceReference(0, t);
        GetCOREInterface()->CreateObjectNode(holder, L"local");
    }
    // The record takes the block through reference 0. Tests that are done with a record call
    // ReplaceReference(0, nullptr), so that it lets go of a block whose Owner goes out of scope
    // first.
    Pblock2Record* Track(IParamBlock2* pb, BYTE mode = 0, int oneStep = 0) {
        auto* r = new Pblock2Record(mode, oneStep);
        r->ReplaceReference(0, pb);
        records.push_back(r);
        return r;
    }
    // Every described item ends with '|', so an empty string means that the record holds no items.
    static std::wstring Items(RefAnimPblock2* r) { return Describe(r->GetParams()); }
    static std::wstring Tabs(RefAnimPblock2* r) { return Describe(r->GetTabs()); }

    // The block is always owner->block; a test that lets the owner be freed has to put a new Owner
    // here for TearDown.
    Owner* owner = nullptr;
    IParamBlock2* block = nullptr;
    std::vector<ReferenceTarget*> records;
};

// The first change sets the Modified flag and adds one item. The second change to the same item
// adds no item, but the item shows 8, because it reads the block again.
TEST_F(Pblock2RecordTest, ValueChangesAreRecordedOncePerItem) {
    Pblock2Record* r = Track(block);
    block->SetValue(kInt, 0, 7);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(Items(r), L"3:steps:2:0=7|");
    block->SetValue(kInt, 0, 8);
    block->SetValue(kWeights, 0, 2.0f, 1);
    EXPECT_EQ(Items(r), L"3:steps:2:0=8|4:weights:15:1=2|") << "the item re-reads its value";

    // The cases share one record, so after each one the items must still be the two recorded
    // above.
    struct Ignored {
        const char* what;
        std::function<void()> change;
    };
    const Ignored ignored[] = {
        {"controlled item",
         [&] {
             // The controller is set first, so the SetValue that follows goes to an item that has
             // a controller.
             block->SetController(kFloat, 0, host::NewDefaultController(SCLASS_CTRL_FLOAT));
             block->SetValue(kFloat, 0, 5.0f);
         }},
        {"read-only parameter", [&] { block->SetValue(kLocked, 0, 5.0f); }},
        {"unnamed parameter", [&] { block->SetValue(kUnnamed, 0, 5); }},
        {"during a load",
         [&] {
             // The idle state is restored inside the change, so that the check after it and the
             // cases after it run idle.
             SetOperationState(OpLoad);
             block->SetValue(kPoint3, 0, Point3(1, 1, 1));
             SetOperationState(OpIdle);
         }},
    };
    for (const Ignored& c : ignored) {
        c.change();
        EXPECT_EQ(Items(r), L"3:steps:2:0=8|4:weights:15:1=2|") << c.what;
    }
}

TEST_F(Pblock2RecordTest, UndoAndRedoRestoreTheRecordedItems) {
    // Mode 1 is used. states[i] is what the record holds after the first i steps, so undo walks
    // the list from 3 down to 0 and redo walks it back up.
    Pblock2Record* r = Track(block, 1);
    const std::wstring states[] = {
        L"",
        L"3:steps:2:0=7|",
        L"3:steps:2:0=8|",
        L"3:steps:2:0=8|1:offset:5:0=1,2,3|",
    };
    // Each Step is its own undo step: three undos take the items back to the empty state.
    Step(L"a", [&] { block->SetValue(kInt, 0, 7); });
    Step(L"b", [&] { block->SetValue(kInt, 0, 8); });
    Step(L"c", [&] { block->SetValue(kPoint3, 0, Point3(1, 2, 3)); });
    EXPECT_EQ(Items(r), states[3]);
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Items(r), states[i]) << "undo to " << i;
    }
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(Items(r), states[i]) << "redo to " << i;
    }
    // A cancelled step takes its items with it (the sanitizer checks that they are freed).
    theHold.Begin();
    block->SetValue(kAngle, 0, 0.5f);
    block->SetValue(kString, 0, L"x");
    theHold.Cancel();
    EXPECT_EQ(Items(r), states[3]);
}

// Without a block owner there are no reference snapshots, but the table counts are kept.
TEST_F(Pblock2RecordTest, AnOwnerlessBlockRecordsTableItems) {
    // Mode 2 on a block whose GetOwner is null.
    IParamBlock2* loose = NewOwnerlessBlock();
    Pblock2Record* r = Track(loose, 2);
    ASSERT_EQ(loose->GetOwner(), nullptr);
    // The table counts have one entry per parameter and are indexed by parameter index, not by ID.
    // That is why the lookups go through IDtoIndex.
    EXPECT_EQ(r->GetTabCounts().Count(), kParamCount);
    loose->SetValue(kWeights, 0, 4.0f, 2);
    EXPECT_EQ(Items(r), L"4:weights:15:2=4|");
    // A resize updates only that parameter's count. Index 4, which the growth made, can then be
    // recorded like index 2.
    loose->SetCount(kWeights, 5);
    EXPECT_EQ(r->GetTabCounts()[loose->IDtoIndex(kWeights)], 5);
    loose->SetValue(kWeights, 0, 1.0f, 4);
    loose->SetValue(kMaps, 0, NewMap(), 1);
    EXPECT_EQ(Items(r), L"4:weights:15:2=4|4:weights:15:4=1|0:maps:16:1=|");
    // A shrink to zero is kept as a count of 0.
    loose->SetCount(kMaps, 0);
    EXPECT_EQ(r->GetTabCounts()[loose->IDtoIndex(kMaps)], 0);
}

TEST_F(Pblock2RecordTest, TableResizeInEachMode) {
    struct Case {
        BYTE mode;
        int promoted;
        const wchar_t* tabs;
        const wchar_t* items;
    };
    // In mode 0 the resize counts as promoted and records nothing. In mode 1 it adds a table entry
    // for the size 5 and one item holding 0 for each index from 0 to 4, and sets Modified. In mode
    // 2 it records neither. Every mode keeps the count of 5.
    const Case cases[] = {
        {0, 1, L"", L""},
        {1, 0, L"8:weights:15:-1=5x0|",
         L"4:weights:15:0=0|4:weights:15:1=0|4:weights:15:2=0|4:weights:15:3=0|"
         L"4:weights:15:4=0|"},
        {2, 0, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new Owner for each case, so that every mode starts from an unrecorded block. The
        // record lets go of it at the end of the loop body.
        Owner o;
        Pblock2Record* r = Track(o.block, c.mode);
        o.block->SetCount(kWeights, 5);
        EXPECT_EQ(r->promoted, c.promoted);
        EXPECT_EQ(Tabs(r), c.tabs);
        EXPECT_EQ(Items(r), c.items);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.mode == 1);
        EXPECT_EQ(r->GetTabCounts()[o.block->IDtoIndex(kWeights)], 5);
        r->ReplaceReference(0, nullptr);
    }

    // In mode 2 the changed item is then recorded like any value.
    Pblock2Record* r = Track(block, 2);
    // In mode 2 the growth to 4 records nothing, but the value then set at index 3 becomes an
    // ordinary item.
    block->SetCount(kWeights, 4);
    block->SetValue(kWeights, 0, 6.0f, 3);
    EXPECT_EQ(Items(r), L"4:weights:15:3=6|");
    // The system's own resizes only keep the count.
    SetOperationState(OpLoad);
    block->SetCount(kWeights, 1);
    SetOperationState(OpIdle);
    EXPECT_EQ(r->GetTabCounts()[block->IDtoIndex(kWeights)], 1);
    EXPECT_EQ(r->promoted, 0);
}

// A recorded table item that a shrink cut off and a growth brought back holds the block's new
// value in every mode: a reload writes what the user sees, and undo of the growth brings the
// old value back with the old size.
TEST_F(Pblock2RecordTest, ARegrownTableItemHoldsItsNewValue) {
    for (BYTE mode : {BYTE(0), BYTE(1), BYTE(2)}) {
        SCOPED_TRACE(mode);
        Owner o;
        Pblock2Record* r = Track(o.block, mode);
        // Three undo steps: 5 is set at index 2, the shrink to 1 cuts index 2 off, and the growth
        // to 3 brings it back as 0.
        Step(L"set", [&] { o.block->SetValue(kWeights, 0, 5.0f, 2); });
        Step(L"shrink", [&] { o.block->SetCount(kWeights, 1); });
        Step(L"grow", [&] { o.block->SetCount(kWeights, 3); });
        const std::wstring item = L"4:weights:15:2=";
        ASSERT_EQ(o.block->GetFloat(kWeights, 0, 2), 0.0f);
        EXPECT_NE(Items(r).find(item + L"0|"), std::wstring::npos) << Items(r);
        EXPECT_EQ(Items(r).find(item + L"5|"), std::wstring::npos) << Items(r);

        Owner reloaded;
        r->resolveTo = reloaded.block;
        reloaded.block->SetCount(kWeights, 3);
        reloaded.block->SetValue(kWeights, 0, 8.0f, 2);
        r->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
        r->Override(nullptr);
        EXPECT_EQ(reloaded.block->GetFloat(kWeights, 0, 2), 0.0f) << "the reload writes back";
        // The record goes back to the original block so that undo and redo can be checked against
        // its items.
        r->ReplaceReference(0, o.block);

        // The first undo takes back the growth (the count goes back to 1), and the second takes
        // back the shrink, which brings back both the 5 in the block and the 5 in the item. Two
        // redos restore the 0.
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(o.block->Count(kWeights), 1);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(o.block->GetFloat(kWeights, 0, 2), 5.0f);
        EXPECT_NE(Items(r).find(item + L"5|"), std::wstring::npos) << Items(r);
        ASSERT_TRUE(host::Redo());
        ASSERT_TRUE(host::Redo());
        EXPECT_NE(Items(r).find(item + L"0|"), std::wstring::npos) << Items(r);
        // The undo list is cleared before o goes out of scope, because its steps refer to o's
        // block.
        host::ClearUndoBuffer();
        r->ReplaceReference(0, nullptr);
    }
}

TEST_F(Pblock2RecordTest, UndoOfARecordedTableResize) {
    // The block's table starts with 3 entries, as the count check after both undos shows.
    Pblock2Record* r = Track(block, 1);
    Step(L"grow", [&] { block->SetCount(kWeights, 4); });
    const std::wstring afterGrow = Tabs(r) + Items(r);
    Step(L"shrink", [&] { block->SetCount(kWeights, 2); });
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    // Undoing the growth, the first recorded resize, removes the table entry and its items
    // altogether.
    EXPECT_EQ(Tabs(r), L"");
    EXPECT_EQ(Items(r), L"");
    EXPECT_EQ(block->Count(kWeights), 3);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Tabs(r), L"8:weights:15:-1=4x0|");
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Tabs(r), L"8:weights:15:-1=2x0|");
    // Undoing the shrink again gives back exactly the entry and the items that were there after
    // the growth.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Tabs(r) + Items(r), afterGrow);
}

TEST_F(Pblock2RecordTest, ReferenceChangesAreComparedWithTheSnapshot) {
    Pblock2Record* r = Track(block);
    auto* base = new RefBase();
    // With a RefBase as its owner, the record compares reference changes with a snapshot and does
    // not store items for them.
    r->SetOwner(base);
    Texmap* first = NewMap();
    Step(L"map", [&] { block->SetValue(kMap, 0, first); });
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(Items(r), L"") << "a reference gets records of its own, not an item";
    // The state is cleared so that the next line can show that setting the same map again marks
    // nothing.
    r->SetOverriddenState(0);
    block->SetValue(kMap, 0, first);
    EXPECT_EQ(r->GetOverriddenState(), 0) << "the same map again is no change";

    // Undoing a map change keeps the records; the owner re-matches its tree later.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(r->GetOverriddenState(), 0);
    EXPECT_EQ(base->IsResyncPending(), 1);
    // The record drops its owner before the RefBase is deleted.
    r->SetOwner(nullptr);
    base->DeleteMe();
}

TEST_F(Pblock2RecordTest, CollectComparesOwnerHeldReferences) {
    Pblock2Record* r = Track(block);
    // The block has a parameter whose references its owner holds, so the record reports 1 here.
    EXPECT_EQ(r->GetHasOwnerRefs(), 1);
    auto* item = new Item;
    block->SetValue(kOwned, 0, item);
    EXPECT_EQ(r->GetOverriddenState(), 0) << "owner-held references send no message";
    // Because such a change sends the record no message, only Collect, comparing with the
    // snapshot, sets Modified.
    r->Collect(nullptr);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    r->SetOverriddenState(0);
    r->Collect(nullptr);
    EXPECT_EQ(r->GetOverriddenState(), 0) << "the snapshot took the new value";

    EXPECT_EQ(r->GetOwnerRef(), nullptr);
    // Once something of the user's own scene holds the owner, a new pass finds the block
    // locally dependent.
    HoldLocally(owner);
    // Raising the stamp makes the next Collect count as a new pass rather than as a repeat of the
    // last one.
    ++r->stamp;
    r->Collect(nullptr);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_LOCDEP));
    EXPECT_EQ(r->GetOwnerRef(), owner) << "a LocDep record keeps the block's owner";
    EXPECT_TRUE(r->DependsOnAnim(owner));
    EXPECT_FALSE(r->DependsOnAnim(block));
}

TEST_F(Pblock2RecordTest, OverrideResizesTablesFirstThenWritesTheValues) {
    Pblock2Record* r = Track(block, 1);
    // Mode 1, so the growth to 5 is recorded as well as the two values.
    block->SetCount(kWeights, 5);
    block->SetValue(kWeights, 0, 9.0f, 4);
    block->SetValue(kString, 0, L"local");
    Owner reloaded;
    r->resolveTo = reloaded.block;
    // After the write-back, the numeric path is expected to be the one set here, and the record's
    // animatable is expected to be the reloaded block.
    const int number = 2;
    r->numbers.Append(1, &number);
    r->Override(nullptr);
    EXPECT_EQ(reloaded.block->Count(kWeights), 5);
    EXPECT_EQ(reloaded.block->GetFloat(kWeights, 0, 4), 9.0f);
    EXPECT_STREQ(reloaded.block->GetStr(kString), L"local");
    EXPECT_EQ(r->GetAnim(), reloaded.block);
    ASSERT_EQ(r->GetPathByNumber().Count(), 1);
    EXPECT_EQ(r->GetPathByNumber()[0], 2);
    // No undo entry is made, because the record was made without the one-step setting.
    EXPECT_EQ(host::test::UndoEntryCount(), 0) << "not one step unless asked";

    // Without the Modified bit the record only follows; a path to something else changes
    // nothing.
    Owner second;
    // With the state cleared, Override writes nothing: the second block keeps its own string
    // "first", and the record moves to it all the same.
    r->SetOverriddenState(0);
    r->resolveTo = second.block;
    r->Override(nullptr);
    EXPECT_STREQ(second.block->GetStr(kString), L"first");
    EXPECT_EQ(r->GetAnim(), second.block);
    // A map is of another class, so the record stays on the second block.
    r->resolveTo = NewMap();
    r->Override(nullptr);
    EXPECT_EQ(r->GetAnim(), second.block);
    // Nothing references the map, so it can be freed here.
    static_cast<ReferenceTarget*>(r->resolveTo)->MaybeAutoDelete();
    r->ReplaceReference(0, nullptr);
}

// A table size read from a file is a hint: the write-back grows a table only as far as the
// record holds items for it (its own items, or for a table of references the records its
// owner keeps for the items); shrinking is not limited.
TEST_F(Pblock2RecordTest, ATableSizeFromAFileGrowsTheTableOnlyAsFarAsTheRecordHoldsItems) {
    Pblock2Record* r = Track(block, 1);
    block->SetCount(kWeights, 5);
    block->SetValue(kWeights, 0, 9.0f, 4);
    ASSERT_EQ(r->GetTabs().size(), 1u);
    // The recorded size of the weights table is raised to 100000, and a maps entry with the same
    // size is added. The record holds no maps items, and only 5 weights items exist, at indices 0
    // to 4.
    static_cast<TabParam*>(r->EditList(1)[0])->Count = 100000;
    auto* maps = new TabParam;
    Pblock2Param::Init(maps, kMaps, -1, block);
    maps->Count = 100000;
    r->EditList(1).push_back(maps);
    const std::vector<std::uint8_t> bytes = SavedImage(r);

    auto* base = new RefBase();
    // The owner's record has a numeric path made of the maps parameter's index plus one and the
    // table item 3, which is the fourth map, since table indices count from 0.
    RefAnim* mapRecord = CreateRefAnim(0x10001);
    NamePath names;
    for (const WStr& level : {WStr(L"maps"), WStr(LoadResourceString(IDS_PATH_TABITEM))})
        names.Append(1, &level);
    mapRecord->SetPath(names);
    Tab<int> numbers;
    for (int number : {block->IDtoIndex(kMaps) + 1, 3})
        numbers.Append(1, &number);
    mapRecord->SetPathByNumber(numbers, FALSE);
    base->AppendRefAnim(mapRecord);

    struct Case {
        const char* what;
        RefBase* owner;
        int weights;
        int maps;
    };
    const Case cases[] = {
        {"without the owner's records", nullptr, 5, 2},
        {"with a record for the fourth map", base, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loaded records go into records so that TearDown deletes them.
        auto* loaded = new Pblock2Record();
        records.push_back(loaded);
        host::ChunkReader reader(bytes);
        ASSERT_EQ(loaded->Load(&reader), IO_OK);
        loaded->SetOwner(c.owner);
        Owner reloaded;
        loaded->resolveTo = reloaded.block;
        loaded->Override(nullptr);
        EXPECT_EQ(reloaded.block->Count(kWeights), c.weights);
        EXPECT_EQ(reloaded.block->GetFloat(kWeights, 0, 4), 9.0f);
        EXPECT_EQ(reloaded.block->Count(kMaps), c.maps);
        // The record lets go of its owner and the reloaded block before base is deleted and
        // reloaded leaves scope.
        loaded->SetOwner(nullptr);
        loaded->ReplaceReference(0, nullptr);
    }
    base->DeleteMe();

    // A smaller size shrinks the table.
    static_cast<TabParam*>(r->EditList(1)[0])->Count = 2;
    Owner reloaded;
    r->resolveTo = reloaded.block;
    r->Override(nullptr);
    EXPECT_EQ(reloaded.block->Count(kWeights), 2);
    r->ReplaceReference(0, nullptr);
}

TEST_F(Pblock2RecordTest, OverrideAsOneUndoStep) {
    Pblock2Record* r = Track(block, 0, 1);
    // With the one-step setting in mode 0 the type code is 0x30036, the same one the clone test
    // expects for this combination.
    EXPECT_EQ(r->GetTypeCode(), 0x30036);
    block->SetValue(kInt, 0, 7);
    block->SetValue(kColor, 0, Color(0, 1, 0));
    Owner reloaded;
    r->resolveTo = reloaded.block;
    // The write-back is one undo entry labelled "Override", and the hold is closed again
    // afterwards.
    r->Override(nullptr);
    ASSERT_EQ(host::test::UndoEntryCount(), 1);
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Override"));
    EXPECT_FALSE(theHold.Holding());
    r->ReplaceReference(0, nullptr);
    ASSERT_TRUE(host::Undo());
    // 4 and red are the values of a fresh Owner, so one undo takes back both writes.
    EXPECT_EQ(reloaded.block->GetInt(kInt), 4) << "one undo reverts every written value";
    EXPECT_EQ(reloaded.block->GetColor(kColor), Color(1, 0, 0));
}

// A write that throws still closes the step the override began, and the exception goes on.
TEST_F(Pblock2RecordTest, AThrowingWriteLeavesNoStepOpen) {
    Pblock2Record* r = Track(block, 0, 1);
    block->SetValue(kInt, 0, 7);
    block->SetValue(kFragile, 0, 2.0f);
    Owner reloaded;
    r->resolveTo = reloaded.block;
    // Once armed, the write of the kFragile value throws. The step that Override opened is still
    // closed and kept under its label.
    Fragile().armed = true;
    EXPECT_THROW(r->Override(nullptr), MAXException);
    EXPECT_FALSE(theHold.Holding());
    ASSERT_EQ(host::test::UndoEntryCount(), 1);
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Override"));

    // Inside a step of the caller's the record closes nothing of its own.
    Owner again;
    r->resolveTo = again.block;
    // With a hold already open, the exception leaves it open. The caller has to cancel it, as done
    // here.
    theHold.Begin();
    EXPECT_THROW(r->Override(nullptr), MAXException);
    EXPECT_TRUE(theHold.Holding());
    theHold.Cancel();
    EXPECT_FALSE(theHold.Holding());
    // Disarmed here as well as in TearDown, because the remaining lines create no further writes.
    Fragile().armed = false;
}

TEST_F(Pblock2RecordTest, OverrideLocDepMovesOtherHoldersToTheNewBlock) {
    Pblock2Record* r = Track(block);
    Listener outside(block);
    Owner reloaded;
    // Without the LocDep flag, the listener stays on the old block.
    r->OverrideLocDep(reloaded.block);
    EXPECT_EQ(outside.target, block) << "nothing moves without LocDep";

    r->SetOverriddenState(REFANIM_LOCDEP);
    Texmap* other = NewMap();
    r->OverrideLocDep(other);
    EXPECT_EQ(outside.target, block) << "nothing moves to an animatable of another class";
    other->MaybeAutoDelete();
    // Only a block of the same class takes over the other holders. The old block stays with its
    // owner and with the record, and the listener last hears a structure change and then a change.
    r->OverrideLocDep(reloaded.block);
    EXPECT_EQ(outside.target, reloaded.block);
    EXPECT_EQ(owner->block, block) << "the old block's owner keeps it";
    EXPECT_EQ(r->GetAnim(), block) << "the record keeps the old block";
    ASSERT_GE(outside.heard.size(), 2u);
    EXPECT_EQ(outside.heard[outside.heard.size() - 2], REFMSG_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_EQ(outside.heard.back(), REFMSG_CHANGE);
    EXPECT_EQ(r->GetLastOperation(), 118);
    // The transfer flag is back at 0 once the transfer is done.
    EXPECT_EQ(GetLocDepTransferFlag(), 0);
    // The listener drops its reference before the blocks go away.
    outside.DeleteAllRefs();
}

// A reload hands a LocDep record the new block: the record keeps the new block's owner at once,
// and the old owner, which nothing else holds, goes with the load instead of at the next save's
// collect, where freeing it would take along what only the undo list still holds.
TEST_F(Pblock2RecordTest, OverrideLocDepKeepsTheNewBlocksOwner) {
    Pblock2Record* r = Track(block);
    HoldLocally(owner);
    r->Collect(nullptr);
    ASSERT_TRUE(r->TestOverriddenFlag(REFANIM_LOCDEP));
    ASSERT_EQ(r->GetOwnerRef(), owner);
    // Only the record holds the old owner from here on; the scene holds the reloaded one.
    GetCOREInterface()->DeleteNode(GetCOREInterface()->GetINodeByName(L"local"), TRUE, FALSE);
    auto* reloaded = new Owner;
    HoldLocally(reloaded);
    // The serial makes it possible to check that the owner is no longer live without reading its
    // memory.
    const std::uint64_t oldOwner = owner->HostSerial();
    ASSERT_TRUE(host::IsLive(owner, oldOwner));
    r->OverrideLocDep(reloaded->block);
    EXPECT_EQ(r->GetOwnerRef(), reloaded);
    EXPECT_TRUE(r->DependsOnAnim(reloaded));
    // The old owner is freed during OverrideLocDep, because the record let go of it.
    EXPECT_FALSE(host::IsLive(owner, oldOwner)) << "the old owner goes with the reload";
    // A new Owner goes in owner so that TearDown has something to delete.
    owner = new Owner;
    r->SetAnim(reloaded->block);
    ++r->stamp;
    // A pre-save collect on the reloaded block keeps LocDep and the owner it already keeps.
    SetOperationState(OpPreSaveCollect);
    r->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_LOCDEP));
    EXPECT_EQ(r->GetOwnerRef(), reloaded) << "the save's collect finds the owner it keeps";
}

TEST_F(Pblock2RecordTest, ACloneKeepsModesItemsAndPaths) {
    const struct {
        BYTE mode;
        int oneStep;
        int code;
    } cases[] = {{1, 0, 0x230029}, {2, 0, 0x23002a}, {0, 1, 0x30036}, {0, 0, 0x230004}};
    for (const auto& c : cases) {
        Owner o;
        Pblock2Record* r = Track(o.block, c.mode, c.oneStep);
        o.block->SetValue(kInt, 0, 5);
        o.block->SetValue(kMatrix, 0, Matrix3());
        NamePath path;
        const WStr level(L"Parameters");
        path.Append(1, &level);
        r->SetPath(path);
        const int number = 1;
        Tab<int> numbers;
        numbers.Append(1, &number);
        r->SetPathByNumber(numbers, FALSE);
        RemapDir* remap = host::NewRemapDir();
        auto* copy = static_cast<RefAnimPblock2*>(r->Clone(*remap));
        remap->DeleteThis();
        records.push_back(copy);
        EXPECT_EQ(copy->GetTypeCode(), c.code);
        EXPECT_EQ(Items(copy), Items(r));
        // The clone's items are equal to the original's in content, but they are distinct objects.
        EXPECT_NE(copy->GetParams()[0], r->GetParams()[0]);
        ASSERT_EQ(copy->GetPath().Count(), 1);
        EXPECT_EQ(copy->GetPath()[0], WStr(L"Parameters"));
        EXPECT_EQ(copy->GetPathByNumber()[0], 1);
        EXPECT_EQ(copy->GetAnim(), nullptr) << "the block is not copied without LocDep";
        r->ReplaceReference(0, nullptr);
    }

    // With LocDep the clone holds the cloned owner and the owner's cloned block.
    Pblock2Record* r = Track(block);
    HoldLocally(owner);
    r->Collect(nullptr);
    ASSERT_TRUE(r->TestOverriddenFlag(REFANIM_LOCDEP));
    ASSERT_EQ(r->GetOwnerRef(), owner);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimPblock2*>(r->Clone(*remap));
    // The mapping is looked up before the RemapDir is deleted. The cloned owner is expected both
    // as the clone's owner and as the owner of the clone's block.
    auto* ownerCopy = static_cast<Owner*>(remap->FindMapping(owner));
    remap->DeleteThis();
    records.push_back(copy);
    ASSERT_NE(ownerCopy, nullptr);
    EXPECT_EQ(copy->GetOwnerRef(), ownerCopy);
    EXPECT_EQ(copy->GetAnim(), ownerCopy->block);
}

TEST_F(Pblock2RecordTest, ChunksRoundTripAndCorruptListsDropTheItems) {
    // Mode 1 with the one-step setting, so the saved image carries both settings along with the
    // table entry and the items.
    Pblock2Record* r = Track(block, 1, 1);
    block->SetCount(kWeights, 4);
    block->SetValue(kFile, 0, L"a.max");
    block->SetValue(kBitmap, 0, PBBitmap(L"b.png"));
    const std::vector<std::uint8_t> good = SavedImage(r);

    auto* loaded = new RefAnimPblock2();
    {
        host::ChunkReader reader(good);
        ASSERT_EQ(loaded->Load(&reader), IO_OK);
    }
    EXPECT_EQ(Items(loaded), Items(r));
    EXPECT_EQ(Tabs(loaded), Tabs(r));
    EXPECT_EQ(loaded->GetTabResizeOverride(), 1);
    EXPECT_EQ(loaded->GetUndoAsOneStep(), 1);
    EXPECT_EQ(loaded->GetTypeCode(), 0x230029);
    loaded->DeleteThis();

    // The offset of the top-level Tabs chunk, which the first damage case writes into.
    const std::size_t tabs = TopChunk(good, PBLOCK2_TABS_CHUNK);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool tabsKept;
    };
    const Case cases[] = {
        // The count of the Tabs list, after the Params list was read.
        {"negative count", [&](auto& b) { PutU32(b, tabs + 12, 0xfffffff0u); }, false},
        {"mode cut short", [&](auto& b) { b.resize(b.size() - (6 + 4) - 1); }, true},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy of the good image.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        auto* bad = new RefAnimPblock2();
        host::ChunkReader reader(bytes);
        // Both kinds of damage make Load fail and drop the Params list. Only the cut-short image
        // keeps its Tabs list.
        EXPECT_NE(bad->Load(&reader), IO_OK) << c.what;
        EXPECT_TRUE(bad->GetParams().empty()) << c.what;
        EXPECT_EQ(!bad->GetTabs().empty(), c.tabsKept) << c.what;
        bad->DeleteThis();
    }
}

TEST_F(Pblock2RecordTest, AFailedWriteIsASaveError) {
    Pblock2Record* r = Track(block, 1, 1);
    block->SetCount(kWeights, 4);
    block->SetValue(kFile, 0, L"a.max");
    block->SetValue(kBitmap, 0, PBBitmap(L"b.png"));
    block->SetValue(kMatrix, 0, Matrix3());
    ASSERT_FALSE(r->GetParams().empty());
    // The record's own Save has to report an error whichever of its writes fails, and so does each
    // item's Save.
    EXPECT_TRUE(EveryFailedWriteIsAnError([&](ISave* s) { return r->Save(s); }));
    for (const Pblock2Param* item : r->GetParams()) {
        // The trace names the item whenever one of its writes goes unreported.
        SCOPED_TRACE(Describe(item));
        EXPECT_TRUE(EveryFailedWriteIsAnError(
            [&](ISave* s) { return const_cast<Pblock2Param*>(item)->Save(s); }));
    }
}

TEST_F(Pblock2RecordTest, DumpListsItemsAndTablesOnce) {
    Pblock2Record* r = Track(block, 1);
    block->SetValue(kInt, 0, 2);
    block->SetCount(kWeights, 2);
    const std::wstring text = r->GetDataText().str();
    // The dump ends with the mode, one entry for the int value and two for the table items that
    // the resize to 2 recorded, and the one table entry.
    const std::wstring tail = L"\nTabResizeOverride: 1\nOverridden Params: 2-0,15-0,15-1,"
                              L"\nOverridden Tabs: 15--1,";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::wstring printed;
    // PrintData sends its output to the listener. The sink collects it and is then put back, and
    // the printed text is the dump text with a newline in front.
    auto previous = maxscript::SetListenerSink([&](const std::wstring& s) { printed += s; });
    r->PrintData();
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(printed, L"\n" + text);
}

} // namespace
