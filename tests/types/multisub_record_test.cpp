// The Multi/Sub-Object material record: slot changes recorded from the block's messages (only
// values that differ from the last seen), the slot count, the write-back after a reload
// (entries beyond the count skipped, shared sub-materials taken from the reloaded file), undo
// of every list change, the clone, and its chunks (damaged counts and slots skipped with a
// listener line, structural read errors drop every list).

#include "chunk_ids.h"
#include "core/opstate.h"
#include "maxscript/maxscript.h"
#include "placed_record.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "types/RefAnimMultiSubMtl.h"

namespace {

using namespace recordstest;
using R = RefAnimMultiSubMtl;

// A record whose path lookup hands back whatever `next` holds, so a test decides which material
// `Override` finds as the reloaded one. It ignores the first argument, reports no parent, index 1
// and tab index -1, empties `numbers`, and fails when `next` is null.
class PlacedMultiRecord : public RefAnimMultiSubMtl {
public:
    // Set by a test just before `Override`; while it is null the lookup above returns false.
    Animatable* next = nullptr;
    BOOL GetAnimByPath(Animatable*, Animatable** anim, Animatable** parent, int* index,
                       int* tabIndex, Tab<int>* numbers) override {
        *anim = next;
        *parent = nullptr;
        *index = 1;
        *tabIndex = -1;
        numbers->SetCount(0);
        return next != nullptr;
    }
};

using typestest::ChunkIds;
using typestest::StateScope;

// Each test gets a fresh material from `NewMulti` with a `PlacedMultiRecord` attached to it, and
// the record is deleted before the base fixture tears down.
class MultiSubRecordTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // The material must exist before `SetAnim`, which ties the record to it and, as the first
        // test shows, to its block 0.
        multi = NewMulti();
        record = new PlacedMultiRecord;
        record->SetAnim(multi);
    }
    void TearDown() override {
        // `DeleteMe` runs before the base `TearDown`, while the fixture's host still exists.
        record->DeleteMe();
        RecordsFixture::TearDown();
    }
    Mtl* NewMulti() {
        // The instance is cast through `Animatable` before it is cast down to `Mtl`.
        return static_cast<Mtl*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, Class_ID(0x200, 0))));
    }
    // Every table the tests touch lives in block 0.
    IParamBlock2* Block(Mtl* m) { return m->GetParamBlock(0); }

    Mtl* multi = nullptr;
    PlacedMultiRecord* record = nullptr;
};

// A newly attached record follows the material's block and its 10 slots. `GetNumMtls` is -1
// because no count change is recorded yet, and nothing is modified.
TEST_F(MultiSubRecordTest, FollowsTheBlockAndItsSlots) {
    EXPECT_EQ(record->GetBlock(), Block(multi));
    EXPECT_EQ(record->GetSlotCount(), 10);
    EXPECT_EQ(record->GetNumMtls(), -1);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

// One row per table: what the user sets in slot 2, twice, and the entry that remains.
struct SlotCase {
    // Names the instantiated test and picks the expected value in
    // `KeepsOneEntryWithTheLatestValue`.
    const char* what;
    // Writes the value for `round` (0, then 1) into slot 2 of the row's table.
    std::function<void(IParamBlock2*, int round)> set;
    std::function<int(R*)> entries;
    // Packs the entry as value * 100 + slot, so one integer checks both. For example, id 41 in
    // slot 2 gives 4102.
    std::function<int(R*)> value; // of the one entry
};

// Round 0 writes state 0, id 40 or name "A"; round 1 writes state 1, id 41 or name "B". The name
// row encodes "B" as 1, so after round 1 the state and name rows give 102 and the id row gives
// 4102.
const SlotCase kSlotCases[] = {
    {"state", [](IParamBlock2* b, int r) { b->SetValue(R::kStates, 0, r, 2); },
     [](R* r) { return int(r->GetChangedStates().size()); },
     [](R* r) { return r->GetChangedStates()[0].state * 100 + r->GetChangedStates()[0].slot; }},
    {"id", [](IParamBlock2* b, int r) { b->SetValue(R::kIds, 0, 40 + r, 2); },
     [](R* r) { return int(r->GetChangedIDs().size()); },
     [](R* r) { return r->GetChangedIDs()[0].id * 100 + r->GetChangedIDs()[0].slot; }},
    {"name", [](IParamBlock2* b, int r) { b->SetValue(R::kNames, 0, r ? L"B" : L"A", 2); },
     [](R* r) { return int(r->GetChangedNames().size()); },
     [](R* r) {
         return (r->GetChangedNames()[0]->name == WStr(L"B") ? 1 : 0) * 100 +
                r->GetChangedNames()[0]->slot;
     }},
};

class MultiSubSlot : public MultiSubRecordTest, public ::testing::WithParamInterface<SlotCase> {};

// Two writes to the same slot must leave a single entry that holds the second value, not one entry
// per write.
TEST_P(MultiSubSlot, KeepsOneEntryWithTheLatestValue) {
    const SlotCase& c = GetParam();
    c.set(Block(multi), 0);
    // The first write alone is enough to mark the record modified.
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    c.set(Block(multi), 1);
    ASSERT_EQ(c.entries(record), 1);
    EXPECT_EQ(c.value(record) % 100, 2);
    // Traced for the id row: 4102 % 100 is 2 (the slot) and 4102 / 100 is 41 (round 1's value).
    // The other rows give 1.
    EXPECT_EQ(c.value(record) / 100, std::string(c.what) == "id" ? 41 : 1);
}

// A block message that arrives while the scope's `OpLoad` state holds is not recorded, and it does
// not set the modified flag.
TEST_P(MultiSubSlot, NothingIsRecordedWhileAnOperationRuns) {
    StateScope load(OpLoad);
    GetParam().set(Block(multi), 1);
    EXPECT_EQ(GetParam().entries(record), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

// Each instantiation is named after its row's `what`.
INSTANTIATE_TEST_SUITE_P(Tables, MultiSubSlot, ::testing::ValuesIn(kSlotCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A sub-material entry also holds the material as reference 2, which raises `NumRefs` from 2 to 3.
TEST_F(MultiSubRecordTest, ASubMaterialIsHeldAndTheCountRecorded) {
    Mtl* red = NewMaterial(L"Red");
    Block(multi)->SetValue(R::kMaterials, 0, red, 1);
    ASSERT_EQ(record->GetChangedMtls().size(), 1u);
    EXPECT_EQ(record->GetChangedMtls()[0].mtl, red);
    EXPECT_EQ(record->GetReference(2), red);
    EXPECT_EQ(record->NumRefs(), 3);
    // Back to another material: the same entry.
    Mtl* blue = NewMaterial(L"Blue");
    // A second material for slot 1 replaces the material in the existing entry and in reference 2;
    // it does not add a second entry.
    Block(multi)->SetValue(R::kMaterials, 0, blue, 1);
    ASSERT_EQ(record->GetChangedMtls().size(), 1u);
    EXPECT_EQ(record->GetReference(2), blue);

    // Fewer slots: the count is recorded as it changes, without any other change.
    Block(multi)->SetCount(R::kMaterials, 4);
    // Resizing the materials table to 4 also resizes the id table. The record takes 4 as both its
    // recorded count and its slot count, and the entry for slot 1 survives because 1 < 4.
    EXPECT_EQ(Block(multi)->Count(R::kIds), 4) << "the host resizes the tables together";
    EXPECT_EQ(record->GetNumMtls(), 4);
    EXPECT_EQ(record->GetSlotCount(), 4);
    ASSERT_EQ(record->GetChangedMtls().size(), 1u);
}

// A recorded count of 3 is written back over the reloaded material's 4, even though no slot
// entries exist.
TEST_F(MultiSubRecordTest, AChangedCountAloneIsWrittenIntoTheReloadedMaterial) {
    Block(multi)->SetCount(R::kMaterials, 3);
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    // The id, state and name tables shrink with the count, yet none of them gains an entry.
    EXPECT_TRUE(record->GetChangedIDs().empty()) << "the tables that follow the count are no edit";
    EXPECT_TRUE(record->GetChangedStates().empty());
    EXPECT_TRUE(record->GetChangedNames().empty());
    Mtl* reloaded = NewMulti();
    Block(reloaded)->SetCount(R::kMaterials, 4);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        // The write-back runs only under `OpLoad`, and `next` supplies the reloaded material.
        record->Override(nullptr);
    }
    EXPECT_EQ(Block(reloaded)->Count(R::kMaterials), 3);
}

// A table written back whole (a script writes its changed copy): the items whose value is the
// one last seen record nothing, so the file's later changes of them still arrive.
TEST_F(MultiSubRecordTest, AnItemWrittenWithTheValueLastSeenIsNoChange) {
    // Every table is written back whole, and only the id of slot 1 gets a new value (7).
    IParamBlock2* b = Block(multi);
    for (int i = 0; i < b->Count(R::kIds); ++i)
        b->SetValue(R::kIds, 0, i == 1 ? 7 : b->GetInt(R::kIds, 0, i), i);
    for (int i = 0; i < b->Count(R::kNames); ++i)
        b->SetValue(R::kNames, 0, b->GetStr(R::kNames, 0, i), i);
    for (int i = 0; i < b->Count(R::kStates); ++i)
        b->SetValue(R::kStates, 0, b->GetInt(R::kStates, 0, i), i);
    for (int i = 0; i < b->Count(R::kMaterials); ++i)
        b->SetValue(R::kMaterials, 0, b->GetMtl(R::kMaterials, 0, i), i);
    // Only the one id whose value differs from the last seen one is recorded; the same-value
    // writes in the other tables leave their lists empty.
    ASSERT_EQ(record->GetChangedIDs().size(), 1u);
    EXPECT_EQ(record->GetChangedIDs()[0].slot, 1);
    EXPECT_TRUE(record->GetChangedNames().empty());
    EXPECT_TRUE(record->GetChangedStates().empty());
    EXPECT_TRUE(record->GetChangedMtls().empty());

    // The file changes slot 2's id: it arrives.
    Mtl* reloaded = NewMulti();
    // The reloaded file's own change to slot 2 (id 33) must survive the write-back.
    Block(reloaded)->SetValue(R::kIds, 0, 33, 2);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    // Slot 1 takes the recorded 7, and slot 2 keeps the file's 33 because no entry covers it.
    EXPECT_EQ(Block(reloaded)->GetInt(R::kIds, 0, 1), 7);
    EXPECT_EQ(Block(reloaded)->GetInt(R::kIds, 0, 2), 33);
}

// A slot given the sub-material of another slot shares the file's material: after a reload it
// holds the reloaded file's material of that slot, not the old one.
TEST_F(MultiSubRecordTest, ASharedSubMaterialIsTheReloadedOne) {
    // Slot 0 receives slot 1's own sub-material, so its entry refers to another slot rather than
    // to a material of its own.
    IParamBlock2* b = Block(multi);
    b->SetValue(R::kMaterials, 0, b->GetMtl(R::kMaterials, 0, 1), 0);
    Mtl* local = NewMaterial(L"Local");
    b->SetValue(R::kMaterials, 0, local, 3);
    // Two entries: slot 0 sharing slot 1's material, and slot 3 holding `local`.
    ASSERT_EQ(record->GetChangedMtls().size(), 2u);

    Mtl* reloaded = NewMulti();
    // After the reload, slot 1's material of the reloaded file is the one that slot 0 should
    // share.
    Mtl* fileTwo = Block(reloaded)->GetMtl(R::kMaterials, 0, 1);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    // The shared slot takes the reloaded file's material, not the old one it was given, and
    // reference 2 (slot 0's entry) follows it.
    EXPECT_EQ(Block(reloaded)->GetMtl(R::kMaterials, 0, 0), fileTwo);
    EXPECT_EQ(Block(reloaded)->GetMtl(R::kMaterials, 0, 1), fileTwo);
    EXPECT_EQ(Block(reloaded)->GetMtl(R::kMaterials, 0, 3), local) << "a local material stays";
    EXPECT_EQ(record->GetReference(2), fileTwo);
}

// Slot 8's id is recorded while there are still 10 slots; then the count drops to 3. The
// write-back sets the count first, so slot 8 no longer exists and its entry is skipped.
TEST_F(MultiSubRecordTest, OverrideSetsTheCountFirstAndSkipsSlotsBeyondIt) {
    Mtl* red = NewMaterial(L"Red");
    Block(multi)->SetValue(R::kIds, 0, 77, 8);   // slot 8, beyond the count below
    Block(multi)->SetValue(R::kStates, 0, 0, 2); // slot 2 switched off
    Block(multi)->SetValue(R::kNames, 0, L"Glass", 2);
    Block(multi)->SetCount(R::kMaterials, 3);
    Block(multi)->SetValue(R::kMaterials, 0, red, 1);
    // The material for slot 1 is set after the resize, so it falls within the count of 3.
    ASSERT_EQ(record->GetNumMtls(), 3);

    Mtl* reloaded = NewMulti();
    Block(reloaded)->SetCount(R::kMaterials, 4);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    IParamBlock2* b = Block(reloaded);
    // The ids table follows the materials count to 3 in the reloaded block.
    EXPECT_EQ(b->Count(R::kMaterials), 3);
    EXPECT_EQ(b->Count(R::kIds), 3);
    EXPECT_EQ(b->GetMtl(R::kMaterials, 0, 1), red);
    EXPECT_EQ(b->GetInt(R::kStates, 0, 2), 0);
    EXPECT_EQ(WStr(b->GetStr(R::kNames, 0, 2)), WStr(L"Glass"));
    // After the write-back the record tracks the reloaded material, its block and its slot count
    // of 3.
    EXPECT_EQ(record->GetAnim(), reloaded);
    EXPECT_EQ(record->GetBlock(), b);
    EXPECT_EQ(record->GetSlotCount(), 3);
}

// With the modified flag clear, `Override` writes nothing (the count of 2 stays) but still
// switches the record to the reloaded material.
TEST_F(MultiSubRecordTest, WithoutModifiedTheReloadedMaterialIsOnlyAdopted) {
    Mtl* reloaded = NewMulti();
    Block(reloaded)->SetCount(R::kMaterials, 2);
    record->next = reloaded;
    // This scope lasts to the end of the test, so the assertions also run under `OpLoad`.
    StateScope load(OpLoad);
    record->Override(nullptr);
    EXPECT_EQ(Block(reloaded)->Count(R::kMaterials), 2);
    EXPECT_EQ(record->GetAnim(), reloaded);
}

// Undo takes an edit's entry away with Modified, redo brings both back: an undone edit is
// neither written back at a reload nor holds back the file's change of its slot.
struct UndoCase {
    const char* what;
    // Applies one edit to slot 1, or to the count. The `Mtl*` argument is used only by the
    // material row.
    std::function<void(IParamBlock2*, Mtl*)> edit;
    // For the count row, this is 1 once `GetNumMtls` holds a recorded count (>= 0), and 0
    // otherwise.
    std::function<int(R*)> entries;
};

const UndoCase kUndoCases[] = {
    {"id", [](IParamBlock2* b, Mtl*) { b->SetValue(R::kIds, 0, 9, 1); },
     [](R* r) { return int(r->GetChangedIDs().size()); }},
    {"name", [](IParamBlock2* b, Mtl*) { b->SetValue(R::kNames, 0, L"Glass", 1); },
     [](R* r) { return int(r->GetChangedNames().size()); }},
    {"state", [](IParamBlock2* b, Mtl*) { b->SetValue(R::kStates, 0, 0, 1); },
     [](R* r) { return int(r->GetChangedStates().size()); }},
    {"material", [](IParamBlock2* b, Mtl* m) { b->SetValue(R::kMaterials, 0, m, 1); },
     [](R* r) { return int(r->GetChangedMtls().size()); }},
    {"count", [](IParamBlock2* b, Mtl*) { b->SetCount(R::kMaterials, 3); },
     [](R* r) { return r->GetNumMtls() >= 0 ? 1 : 0; }},
};

class MultiSubUndo : public MultiSubRecordTest, public ::testing::WithParamInterface<UndoCase> {};

// The edit runs inside `theHold.Begin`/`Accept`, so `host::Undo` and `host::Redo` can replay it
// against the record's lists.
TEST_P(MultiSubUndo, TakesTheEntryAwayAndRedoBringsItBack) {
    Mtl* red = NewMaterial(L"Red");
    theHold.Begin();
    GetParam().edit(Block(multi), red);
    theHold.Accept(L"Edit");
    ASSERT_EQ(GetParam().entries(record), 1);
    ASSERT_TRUE(host::Undo());
    // Undo clears the modified flag together with the entry. It also drops reference 2 (`NumRefs`
    // back to 2) and, for the count row, puts the slot count back to 10.
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(GetParam().entries(record), 0);
    EXPECT_EQ(record->NumRefs(), 2);
    EXPECT_EQ(record->GetSlotCount(), 10);
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(GetParam().entries(record), 1);
    if (std::string(GetParam().what) == "material") {
        EXPECT_EQ(record->GetReference(2), red);
    }
    // The edit is undone again before the reload checks below.
    ASSERT_TRUE(host::Undo());

    // Another slot edited later: the file's value of the undone slot arrives.
    Block(multi)->SetValue(R::kNames, 0, L"X", 0);
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    Mtl* reloaded = NewMulti();
    Block(reloaded)->SetValue(R::kIds, 0, 22, 1);
    Block(reloaded)->SetValue(R::kNames, 0, L"FileName", 1);
    Block(reloaded)->SetValue(R::kStates, 0, 1, 1);
    Mtl* fileMtl = Block(reloaded)->GetMtl(R::kMaterials, 0, 1);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    IParamBlock2* b = Block(reloaded);
    // Nothing of the undone edit reaches the reloaded block: the count stays 10, and slot 1's id,
    // name, state and material all remain the file's values.
    EXPECT_EQ(b->Count(R::kMaterials), 10);
    EXPECT_EQ(b->GetInt(R::kIds, 0, 1), 22);
    EXPECT_EQ(WStr(b->GetStr(R::kNames, 0, 1)), WStr(L"FileName"));
    EXPECT_EQ(b->GetInt(R::kStates, 0, 1), 1);
    EXPECT_EQ(b->GetMtl(R::kMaterials, 0, 1), fileMtl);
    EXPECT_EQ(WStr(b->GetStr(R::kNames, 0, 0)), WStr(L"X"));
}

INSTANTIATE_TEST_SUITE_P(Edits, MultiSubUndo, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A clone copies each list. The name entries are new objects (their pointers differ), while the
// sub-material is the same material at reference 2. The copy has no block.
TEST_F(MultiSubRecordTest, CloneCopiesTheListsAndHoldsTheSameMaterials) {
    Mtl* red = NewMaterial(L"Red");
    Block(multi)->SetValue(R::kMaterials, 0, red, 4);
    Block(multi)->SetValue(R::kNames, 0, L"Glass", 2);
    // The remap directory is deleted right after the clone, before the copy is checked.
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<R*>(remap->CloneRef(record));
    remap->DeleteThis();
    ASSERT_EQ(copy->GetChangedMtls().size(), 1u);
    EXPECT_EQ(copy->GetReference(2), red);
    ASSERT_EQ(copy->GetChangedNames().size(), 1u);
    EXPECT_NE(copy->GetChangedNames()[0].get(), record->GetChangedNames()[0].get());
    EXPECT_EQ(copy->GetChangedNames()[0]->name, WStr(L"Glass"));
    EXPECT_EQ(copy->GetBlock(), nullptr);
    copy->DeleteMe();
}

TEST_F(MultiSubRecordTest, ASharedSlotIsSavedClonedAndLoaded) {
    IParamBlock2* b = Block(multi);
    // Giving slot 0 slot 2's material records `sourceSlot` 2 in its entry.
    b->SetValue(R::kMaterials, 0, b->GetMtl(R::kMaterials, 0, 2), 0);
    ASSERT_EQ(record->GetChangedMtls().size(), 1u);
    EXPECT_EQ(record->GetChangedMtls()[0].sourceSlot, 2);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<R*>(remap->CloneRef(record));
    remap->DeleteThis();
    ASSERT_EQ(copy->GetChangedMtls().size(), 1u);
    EXPECT_EQ(copy->GetChangedMtls()[0].sourceSlot, 2);
    copy->DeleteMe();

    const auto bytes = SaveBytes(record);
    // Expected chunk order for one shared-slot entry and no other list.
    EXPECT_EQ(ChunkIds(bytes), (std::vector<USHORT>{0x29, 0x2b, 0x2c, 0x33}));
    auto* loaded = new R;
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    ASSERT_EQ(loaded->GetChangedMtls().size(), 1u);
    EXPECT_EQ(loaded->GetChangedMtls()[0].slot, 0);
    EXPECT_EQ(loaded->GetChangedMtls()[0].sourceSlot, 2);
    loaded->DeleteMe();

    // Another material in the slot shares nothing any more.
    b->SetValue(R::kMaterials, 0, NewMaterial(L"Own"), 0);
    // A material that comes from no slot resets `sourceSlot` to -1 in the existing entry.
    EXPECT_EQ(record->GetChangedMtls()[0].sourceSlot, -1);
}

// Another referenced material in a slot follows that material's record to the reloaded one,
// whether this record wrote its slots already or not.
TEST_F(MultiSubRecordTest, AMovedReferencedMaterialIsTakenInEntryAndSlot) {
    Mtl* ball = NewMaterial(L"Rubber");
    Block(multi)->SetValue(R::kMaterials, 0, ball, 2);
    Mtl* reloadedBall = NewMaterial(L"Rubber");
    {
        StateScope load(OpLoad);
        record->MoveSharedMaterial(ball, reloadedBall);
    }
    EXPECT_EQ(record->GetReference(2), reloadedBall);
    EXPECT_EQ(Block(multi)->GetMtl(R::kMaterials, 0, 2), reloadedBall);
    EXPECT_EQ(record->GetChangedMtls().size(), 1u);
    EXPECT_EQ(record->GetChangedMtls()[0].slot, 2);
}

// ---- Chunks ----

TEST_F(MultiSubRecordTest, EmptyListsWriteOnlyTheBaseChunks) {
    // A record without entries or count saves a single chunk, 0x29.
    const auto chunks = ChunkList(SaveBytes(record));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].first, 0x29);
}

TEST_F(MultiSubRecordTest, EveryListRoundTrips) {
    Block(multi)->SetValue(R::kIds, 0, 12, 0);
    Block(multi)->SetValue(R::kStates, 0, 0, 3);
    Block(multi)->SetValue(R::kNames, 0, L"Glass", 2);
    // The count of 5 is recorded before the material for slot 1, so that entry lies within it.
    Block(multi)->SetCount(R::kMaterials, 5);
    Block(multi)->SetValue(R::kMaterials, 0, NewMaterial(L"Red"), 1);
    const auto bytes = SaveBytes(record);
    // One change in each table, plus the count, gives this chunk sequence.
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31, 0x32}));
    auto* loaded = new R;
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetNumMtls(), 5);
    ASSERT_EQ(loaded->GetChangedMtls().size(), 1u);
    EXPECT_EQ(loaded->GetChangedMtls()[0].slot, 1);
    // The loaded sub-material entry brings back its reference, so `NumRefs` is 3 as before the
    // save.
    EXPECT_EQ(loaded->NumRefs(), 3);
    ASSERT_EQ(loaded->GetChangedIDs().size(), 1u);
    EXPECT_EQ(loaded->GetChangedIDs()[0].id, 12);
    ASSERT_EQ(loaded->GetChangedNames().size(), 1u);
    EXPECT_EQ(loaded->GetChangedNames()[0]->name, WStr(L"Glass"));
    EXPECT_EQ(loaded->GetChangedNames()[0]->slot, 2);
    ASSERT_EQ(loaded->GetChangedStates().size(), 1u);
    EXPECT_EQ(loaded->GetChangedStates()[0].slot, 3);
    loaded->DeleteMe();
}

// Damaged values: a count or slot beyond what a Multi/Sub-Object material holds is skipped
// with a listener line, and the rest of the record loads.
struct DamagedCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // -1 when no count survives the load.
    int numMtls;              // after the load
    // Slots of the id entries the load keeps, in order.
    std::vector<int> idSlots; // of the ChangedIDs kept
    // Checked after the write-back below, not right after the load.
    int mtlEntries;           // sub-material entries kept
};

// In each row, a damaged value is dropped while the other values load. For example,
// "ten_million_slots" keeps no count (-1) but keeps the id entry for slot 1, and "a_slot_twice"
// keeps only one id entry for slot 1.
const DamagedCase kDamagedCases[] = {
    {"ten_million_slots",
     Bytes({{0x2a, Int32(10000000)}, {0x2d, Int32(1)}, {0x2e, Join({Int32(5), Int32(1)})}}),
     -1,
     {1},
     0},
    {"negative_slot_count",
     Bytes({{0x2a, Int32(-7)}, {0x2e, Join({Int32(5), Int32(1)})}}),
     -1,
     {1},
     0},
    {"negative_entry_count",
     Bytes({{0x2a, Int32(3)}, {0x2e, Join({Int32(5), Int32(1)})}, {0x2d, Int32(-1)}}),
     3,
     {1},
     0},
    {"huge_entry_count",
     Bytes({{0x2a, Int32(3)}, {0x2d, Int32(0x7fffffff)}, {0x2e, Join({Int32(5), Int32(2)})}}),
     3,
     {2},
     0},
    {"negative_slot",
     Bytes({{0x2e, Join({Int32(5), Int32(-4)})}, {0x2e, Join({Int32(6), Int32(0)})}}),
     -1,
     {0},
     0},
    {"slot_past_every_material", Bytes({{0x2e, Join({Int32(5), Int32(5000)})}}), -1, {}, 0},
    {"a_slot_twice",
     Bytes({{0x2e, Join({Int32(5), Int32(1)})}, {0x2e, Join({Int32(6), Int32(1)})}}),
     -1,
     {1},
     0},
    {"short_entry",
     Bytes({{0x2a, Int32(3)}, {0x2e, Join({Int32(5), Int32(1)})}, {0x32, Int32(1)}}),
     3,
     {1},
     0},
    {"short_name", Bytes({{0x2a, Int32(3)}, {0x2c, Int32(1)}, {0x30, {}}}), 3, {}, 1},
    {"damaged_material_slot", Bytes({{0x2c, Int32(-2)}, {0x2c, Int32(4)}}), -1, {}, 1},
};

class MultiSubDamaged : public MultiSubRecordTest,
                        public ::testing::WithParamInterface<DamagedCase> {};

// The listener sink is swapped in only around the load and the previous one is put back before the
// assertions, so a failing check cannot leave this capture installed.
TEST_P(MultiSubDamaged, SkipsTheDamagedValueWithAListenerLineAndLoadsTheRest) {
    std::wstring printed;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { printed += t; });
    auto* loaded = new PlacedMultiRecord;
    const IOResult res = LoadBytes(loaded, GetParam().bytes);
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(res, IO_OK);
    // Each damaged value leaves at least one listener line naming the record type.
    EXPECT_NE(printed.find(L"RefAnimMultiSubMtl"), std::wstring::npos) << "a listener line";
    EXPECT_EQ(loaded->GetNumMtls(), GetParam().numMtls);
    std::vector<int> slots;
    for (const auto& e : loaded->GetChangedIDs())
        slots.push_back(e.slot);
    EXPECT_EQ(slots, GetParam().idSlots);

    // Whatever was kept is used: nothing beyond the kept values reaches the reloaded material.
    loaded->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    Mtl* reloaded = NewMulti();
    loaded->next = reloaded;
    {
        StateScope load(OpLoad);
        loaded->Override(nullptr);
    }
    EXPECT_EQ(Block(reloaded)->Count(R::kMaterials),
              GetParam().numMtls >= 0 ? GetParam().numMtls : 10);
    EXPECT_EQ(static_cast<int>(loaded->GetChangedMtls().size()), GetParam().mtlEntries);
    loaded->DeleteMe();
}

INSTANTIATE_TEST_SUITE_P(Damaged, MultiSubDamaged, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A chunk that cannot be opened or closed is no value to skip: the load ends with the error
// and drops every list.
TEST_F(MultiSubRecordTest, AnUnreadableChunkDropsEveryListAndTheCount) {
    // Unlike a damaged value, a broken chunk makes the whole load fail. The count stays -1, no id
    // entry remains, and only the two base references are left.
    auto* loaded = new R;
    auto bytes = Bytes({{0x2a, Int32(3)}, {0x2e, Join({Int32(5), Int32(1)})}});
    // The last chunk claims more content than the data holds.
    bytes.insert(bytes.end(), {0x2d, 0x00, 0x40, 0x00, 0x00, 0x00});
    EXPECT_NE(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetNumMtls(), -1);
    EXPECT_TRUE(loaded->GetChangedIDs().empty());
    EXPECT_EQ(loaded->NumRefs(), 2);
    loaded->DeleteMe();
}

// After loading a count of 2 and id entries for slots -4, 1 and 9, the write-back sets only slot 1
// (51). The reloaded material keeps its own id 1 in slot 0 and its count follows the loaded 2.
TEST_F(MultiSubRecordTest, EntriesForSlotsOutOfRangeAreNeverWritten) {
    auto* loaded = new PlacedMultiRecord;
    const auto bytes = Bytes({{0x2a, Int32(2)},
                              {0x2d, Int32(3)},
                              {0x2e, Join({Int32(50), Int32(-4)})},
                              {0x2e, Join({Int32(51), Int32(1)})},
                              {0x2e, Join({Int32(52), Int32(9)})},
                              {0x27, Int32(2)}});
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    loaded->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    Mtl* reloaded = NewMulti();
    loaded->next = reloaded;
    {
        StateScope load(OpLoad);
        loaded->Override(nullptr);
    }
    IParamBlock2* b = Block(reloaded);
    EXPECT_EQ(b->Count(R::kIds), 2);
    EXPECT_EQ(b->GetInt(R::kIds, 0, 0), 1);
    EXPECT_EQ(b->GetInt(R::kIds, 0, 1), 51);
    loaded->DeleteMe();
}

} // namespace
