// The Multi/Sub-Object material record: slot changes recorded from the block's messages, the
// slot count, the write-back after a reload (entries beyond the count skipped), undo, the
// clone, and its chunks (bad counts and read errors drop every list).

#include "chunk_ids.h"
#include "core/opstate.h"
#include "placed_record.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "types/RefAnimMultiSubMtl.h"

namespace {

using namespace recordstest;
using R = RefAnimMultiSubMtl;

class PlacedMultiRecord : public RefAnimMultiSubMtl {
public:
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

class MultiSubRecordTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        multi = NewMulti();
        record = new PlacedMultiRecord;
        record->SetAnim(multi);
    }
    void TearDown() override {
        record->DeleteMe();
        RecordsFixture::TearDown();
    }
    Mtl* NewMulti() {
        return static_cast<Mtl*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, Class_ID(0x200, 0))));
    }
    IParamBlock2* Block(Mtl* m) { return m->GetParamBlock(0); }

    Mtl* multi = nullptr;
    PlacedMultiRecord* record = nullptr;
};

TEST_F(MultiSubRecordTest, FollowsTheBlockAndItsSlots) {
    EXPECT_EQ(record->GetBlock(), Block(multi));
    EXPECT_EQ(record->GetSlotCount(), 10);
    EXPECT_EQ(record->GetNumMtls(), -1);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

// One row per table: what the user sets in slot 2, twice, and the entry that remains.
struct SlotCase {
    const char* what;
    std::function<void(IParamBlock2*, int round)> set;
    std::function<int(R*)> entries;
    std::function<int(R*)> value; // of the one entry
};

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

TEST_P(MultiSubSlot, KeepsOneEntryWithTheLatestValue) {
    const SlotCase& c = GetParam();
    c.set(Block(multi), 0);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    c.set(Block(multi), 1);
    ASSERT_EQ(c.entries(record), 1);
    EXPECT_EQ(c.value(record) % 100, 2);
    EXPECT_EQ(c.value(record) / 100, std::string(c.what) == "id" ? 41 : 1);
}

TEST_P(MultiSubSlot, NothingIsRecordedWhileAnOperationRuns) {
    StateScope load(OpLoad);
    GetParam().set(Block(multi), 1);
    EXPECT_EQ(GetParam().entries(record), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

INSTANTIATE_TEST_SUITE_P(Tables, MultiSubSlot, ::testing::ValuesIn(kSlotCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MultiSubRecordTest, ASubMaterialIsHeldAndTheCountRecorded) {
    Mtl* red = NewMaterial(L"Red");
    Block(multi)->SetValue(R::kMaterials, 0, red, 1);
    ASSERT_EQ(record->GetChangedMtls().size(), 1u);
    EXPECT_EQ(record->GetChangedMtls()[0].mtl, red);
    EXPECT_EQ(record->GetReference(2), red);
    EXPECT_EQ(record->NumRefs(), 3);
    // Back to another material: the same entry.
    Mtl* blue = NewMaterial(L"Blue");
    Block(multi)->SetValue(R::kMaterials, 0, blue, 1);
    ASSERT_EQ(record->GetChangedMtls().size(), 1u);
    EXPECT_EQ(record->GetReference(2), blue);

    // Fewer slots: the count is seen with the next change of a sub-material.
    Block(multi)->SetCount(R::kMaterials, 4);
    EXPECT_EQ(Block(multi)->Count(R::kIds), 4) << "the host resizes the tables together";
    Block(multi)->SetValue(R::kMaterials, 0, NewMaterial(L"Green"), 0);
    EXPECT_EQ(record->GetNumMtls(), 4);
    EXPECT_EQ(record->GetSlotCount(), 4);
}

TEST_F(MultiSubRecordTest, OverrideSetsTheCountFirstAndSkipsSlotsBeyondIt) {
    Mtl* red = NewMaterial(L"Red");
    Block(multi)->SetValue(R::kIds, 0, 77, 8);   // slot 8, beyond the count below
    Block(multi)->SetValue(R::kStates, 0, 0, 2); // slot 2 switched off
    Block(multi)->SetValue(R::kNames, 0, L"Glass", 2);
    Block(multi)->SetCount(R::kMaterials, 3);
    Block(multi)->SetValue(R::kMaterials, 0, red, 1);
    ASSERT_EQ(record->GetNumMtls(), 3);

    Mtl* reloaded = NewMulti();
    Block(reloaded)->SetCount(R::kMaterials, 4);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    IParamBlock2* b = Block(reloaded);
    EXPECT_EQ(b->Count(R::kMaterials), 3);
    EXPECT_EQ(b->Count(R::kIds), 3);
    EXPECT_EQ(b->GetMtl(R::kMaterials, 0, 1), red);
    EXPECT_EQ(b->GetInt(R::kStates, 0, 2), 0);
    EXPECT_EQ(WStr(b->GetStr(R::kNames, 0, 2)), WStr(L"Glass"));
    EXPECT_EQ(record->GetAnim(), reloaded);
    EXPECT_EQ(record->GetBlock(), b);
    EXPECT_EQ(record->GetSlotCount(), 3);
}

TEST_F(MultiSubRecordTest, WithoutModifiedTheReloadedMaterialIsOnlyAdopted) {
    Mtl* reloaded = NewMulti();
    Block(reloaded)->SetCount(R::kMaterials, 2);
    record->next = reloaded;
    StateScope load(OpLoad);
    record->Override(nullptr);
    EXPECT_EQ(Block(reloaded)->Count(R::kMaterials), 2);
    EXPECT_EQ(record->GetAnim(), reloaded);
}

TEST_F(MultiSubRecordTest, UndoTakesModifiedAwayButKeepsTheLists) {
    theHold.Begin();
    Block(multi)->SetValue(R::kIds, 0, 12, 0);
    theHold.Accept(L"Id");
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetChangedIDs().size(), 1u);
}

TEST_F(MultiSubRecordTest, CloneCopiesTheListsAndHoldsTheSameMaterials) {
    Mtl* red = NewMaterial(L"Red");
    Block(multi)->SetValue(R::kMaterials, 0, red, 4);
    Block(multi)->SetValue(R::kNames, 0, L"Glass", 2);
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

// ---- Chunks ----

TEST_F(MultiSubRecordTest, EmptyListsWriteOnlyTheBaseChunks) {
    const auto chunks = ChunkList(SaveBytes(record));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].first, 0x29);
}

TEST_F(MultiSubRecordTest, EveryListRoundTrips) {
    Block(multi)->SetValue(R::kIds, 0, 12, 0);
    Block(multi)->SetValue(R::kStates, 0, 0, 3);
    Block(multi)->SetValue(R::kNames, 0, L"Glass", 2);
    Block(multi)->SetCount(R::kMaterials, 5);
    Block(multi)->SetValue(R::kMaterials, 0, NewMaterial(L"Red"), 1);
    const auto bytes = SaveBytes(record);
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31, 0x32}));
    auto* loaded = new R;
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetNumMtls(), 5);
    ASSERT_EQ(loaded->GetChangedMtls().size(), 1u);
    EXPECT_EQ(loaded->GetChangedMtls()[0].slot, 1);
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

// Corrupt data: a load error that drops every list and the count.
struct BadChunkCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
};

class MultiSubBadChunks : public MultiSubRecordTest,
                          public ::testing::WithParamInterface<BadChunkCase> {};

TEST_P(MultiSubBadChunks, DropEveryListAndTheCount) {
    auto* loaded = new R;
    EXPECT_NE(LoadBytes(loaded, GetParam().bytes), IO_OK);
    EXPECT_EQ(loaded->GetNumMtls(), -1);
    EXPECT_TRUE(loaded->GetChangedIDs().empty());
    EXPECT_TRUE(loaded->GetChangedStates().empty());
    EXPECT_TRUE(loaded->GetChangedNames().empty());
    EXPECT_TRUE(loaded->GetChangedMtls().empty());
    EXPECT_EQ(loaded->NumRefs(), 2);
    loaded->DeleteMe();
}

INSTANTIATE_TEST_SUITE_P(
    Corrupt, MultiSubBadChunks,
    ::testing::Values(
        BadChunkCase{
            "negative_count",
            Bytes({{0x2a, Int32(3)}, {0x2e, Join({Int32(5), Int32(1)})}, {0x2d, Int32(-1)}})},
        BadChunkCase{
            "short_entry",
            Bytes({{0x2a, Int32(3)}, {0x2e, Join({Int32(5), Int32(1)})}, {0x32, Int32(1)}})},
        BadChunkCase{"short_name", Bytes({{0x2a, Int32(3)}, {0x2c, Int32(1)}, {0x30, {}}})}),
    [](const auto& info) { return std::string(info.param.what); });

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
