// The saved data of the three record classes: round trips of every chunk (the optional ones
// all present), the widths of the fixed chunks, the older-stamp rule for selection sets, and
// corrupt data, which is a load error that leaves nothing half-applied.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "node_record_fill.h"
#include "records/RefBase.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/iparamb2.h"

namespace {

using namespace recordstest;

class RecordChunks : public RecordsFixture {
protected:
    template <class T> T* Keep(T* record) {
        kept_.push_back(record);
        return record;
    }
    void TearDown() override {
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        RecordsFixture::TearDown();
    }
    std::vector<ReferenceTarget*> kept_;
};

std::vector<int> Ints(const Tab<int>& tab) {
    std::vector<int> out;
    for (int i = 0; i < tab.Count(); ++i)
        out.push_back(tab[i]);
    return out;
}

// ---- RefBase ----

TEST_F(RecordChunks, RefBaseSavesTheStampAndTheCountAndLoadsNullEntries) {
    auto* record = Keep(new RefBase(FALSE));
    record->AppendRefAnim(nullptr);
    record->AppendRefAnim(nullptr);
    record->AppendRefAnim(nullptr);
    const auto bytes = SaveBytes(record);
    EXPECT_EQ(ChunkList(bytes), (std::vector<std::pair<USHORT, ULONG>>{{0x0000, 4}, {0x0022, 4}}));
    EXPECT_EQ(bytes, Bytes({{0x0000, Float(10701.0f)}, {0x0022, Int32(3)}}));

    auto* loaded = Keep(new RefBase(TRUE));
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->NumRefAnims(), 3);
    EXPECT_EQ(loaded->NumRefs(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->GetRefAnim(i), nullptr);

    // Without records: count 0, and back with an empty list.
    auto* empty = Keep(new RefBase(TRUE));
    ASSERT_EQ(LoadBytes(empty, SaveBytes(Keep(new RefBase(FALSE)))), IO_OK);
    EXPECT_EQ(empty->NumRefAnims(), 0);
}

TEST_F(RecordChunks, RefBaseTakesChunksInAnyOrderAndSkipsUnknownOnes) {
    auto* loaded = Keep(new RefBase(TRUE));
    ASSERT_EQ(
        LoadBytes(loaded, Bytes({{0x0022, Int32(2)}, {0x0777, Int32(9)}, {0x0000, Float(1)}})),
        IO_OK);
    EXPECT_EQ(loaded->NumRefAnims(), 2);
}

struct CorruptCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
};

TEST_F(RecordChunks, CorruptRefBaseCountsAreLoadErrorsThatLeaveTheListEmpty) {
    const CorruptCase cases[] = {
        {"negative count", Bytes({{0x0022, Int32(-1)}})},
        {"count beyond any file", Bytes({{0x0022, Int32(0x7fffffff)}})},
        {"count cut short", Bytes({{0x0022, {1, 0}}})},
        {"good count, then a bad one", Bytes({{0x0022, Int32(4)}, {0x0022, Int32(-5)}})},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* loaded = Keep(new RefBase(TRUE));
        EXPECT_EQ(LoadBytes(loaded, c.bytes), IO_ERROR);
        EXPECT_EQ(loaded->NumRefAnims(), 0);
    }
}

// ---- RefMaterial ----

TEST_F(RecordChunks, RefMaterialRoundTripWritesTheLocalNameOnlyWhenRenamed) {
    Mtl* wood = NewMaterial(L"Wood");
    auto* record = Keep(new RefMaterial(wood, nullptr));
    EXPECT_EQ(record->GetMaterialName(), WStr(L"Wood"));
    auto ids = [](const std::vector<std::uint8_t>& bytes) {
        std::vector<USHORT> out;
        for (const auto& [id, length] : ChunkList(bytes))
            out.push_back(id);
        return out;
    };
    EXPECT_EQ(ids(SaveBytes(record)), (std::vector<USHORT>{0x0000, 0x0009, 0x000A, 0x0022}));

    record->SetOverrideWordFlags(OvrMtlName | OvrMtlLocDep, TRUE, FALSE);
    wood->SetName(L"Oak");
    const auto bytes = SaveBytes(record);
    EXPECT_EQ(ids(bytes), (std::vector<USHORT>{0x0000, 0x0009, 0x000A, 0x000B, 0x0022}));

    auto* loaded = Keep(new RefMaterial(TRUE));
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetMaterialName(), WStr(L"Wood"));
    EXPECT_EQ(loaded->GetLocalName(), WStr(L"Oak"));
    EXPECT_EQ(loaded->GetOverrideWord(), OvrMtlName | OvrMtlLocDep);
    EXPECT_EQ(loaded->NumRefAnims(), record->NumRefAnims());
}

TEST_F(RecordChunks, ACorruptRefMaterialLoadsNothing) {
    auto* loaded = Keep(new RefMaterial(TRUE));
    const auto good = Bytes({{0x0009, {}}, {0x000A, {6, 0}}, {0x0022, Int32(2)}});
    ASSERT_EQ(LoadBytes(loaded, good), IO_OK);
    EXPECT_EQ(loaded->GetOverrideWord(), 6);

    auto* broken = Keep(new RefMaterial(TRUE));
    const auto bad = Bytes({{0x000A, {6, 0}}, {0x0022, Int32(2)}, {0x000B, {0x41, 0, 0x42}}});
    EXPECT_EQ(LoadBytes(broken, bad), IO_ERROR);
    EXPECT_EQ(broken->GetOverrideWord(), 0);
    EXPECT_EQ(broken->NumRefAnims(), 0);
    EXPECT_EQ(broken->GetLocalName(), WStr());
}

// ---- RefNode ----

TEST_F(RecordChunks, RefNodeWritesEveryChunkInOrderWithItsWidths) {
    auto* record = Keep(new RefNode(FALSE));
    FillNode(record);
    const std::vector<std::pair<USHORT, ULONG>> expected = {
        {0x0000, 4},  {0x0007, 4},  {0x0008, 14}, {0x000A, 4}, {0x000B, 12}, {0x000C, 4},
        {0x000D, 1},  {0x000E, 56}, {0x000F, 60}, {0x0010, 4}, {0x0011, 4},  {0x0012, 60},
        {0x0013, 30}, {0x0014, 3},  {0x0028, 2},  {0x0015, 4}, {0x0017, 0},  {0x0016, 4},
        {0x0018, 0},  {0x0018, 0},  {0x001A, 0},  {0x0018, 0}, {0x001C, 4},  {0x001D, 0},
        {0x001E, 4},  {0x001F, 0},  {0x0020, 4},  {0x0021, 0}, {0x0029, 4},  {0x0022, 4},
        {0x002A, 4},  {0x002B, 16}, {0x002C, 12},
    };
    const auto saved = ChunkList(SaveBytes(record));
    ASSERT_EQ(saved.size(), expected.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        EXPECT_EQ(saved[i].first, expected[i].first);
        // Entry chunks hold sub-chunks; their lengths are not fixed here.
        if (expected[i].second != 0) {
            EXPECT_EQ(saved[i].second, expected[i].second);
        }
    }
    // The indices of the effects were padded to their count.
    EXPECT_EQ(Ints(record->ExclEffectIndices), (std::vector<int>{3, 0}));
}

TEST_F(RecordChunks, RefNodeRoundTripWithEveryOptionalChunk) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
    auto* record = Keep(new RefNode(FALSE));
    record->SetHelper(helper);
    FillNode(record);
    record->OSRefMods[1]->State = RefModTracked;

    auto* loaded = Keep(new RefNode(TRUE));
    ASSERT_EQ(LoadBytes(loaded, SaveBytes(record)), IO_OK);
    EXPECT_EQ(loaded->NodeLoaded, 1);
    EXPECT_EQ(loaded->NodeName, WStr(L"Box001"));
    EXPECT_EQ(loaded->OverriddenFlags, 0x1ffffffu);
    EXPECT_EQ(loaded->LocalName, WStr(L"MyBox"));
    EXPECT_EQ(loaded->Children.Count(), 2);
    EXPECT_EQ(loaded->GroupFlags, 0xb);
    EXPECT_EQ(loaded->ObjOffsetPos, Point3(1, 2, 3));
    EXPECT_EQ(loaded->ObjOffsetRot, Quat(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(loaded->ObjOffsetScale, ScaleValue(Point3(4, 5, 6), Quat(0, 0, 1, 0)));
    EXPECT_EQ(loaded->SkinPosePos, Point3(7, 8, 9));
    EXPECT_EQ(std::memcmp(&loaded->SkinPoseRot, &record->SkinPoseRot, sizeof(SkinPoseRotation)), 0);
    EXPECT_EQ(loaded->SkinPoseScale, ScaleValue(Point3(2, 2, 2)));
    EXPECT_EQ(loaded->WireColor, 0x00ff8040u);
    EXPECT_EQ(loaded->DisplayFlags, 0x3ffd);
    EXPECT_EQ(loaded->DisplayByte1, 2);
    EXPECT_EQ(loaded->DisplayByte2, 7);
    EXPECT_EQ(loaded->RenderFlags, 0xe007ffffu);
    EXPECT_EQ(std::memcmp(loaded->RenderValues, record->RenderValues, 20), 0);
    EXPECT_EQ(std::memcmp(loaded->RenderFloats, record->RenderFloats, 36), 0);
    EXPECT_EQ(loaded->UserProps, WStr(L"a = 1\r\nb = two"));
    EXPECT_EQ(loaded->BoneFlags, 0x17);
    EXPECT_EQ(loaded->BoneByte1, 1);
    EXPECT_EQ(loaded->BoneByte2, 2);
    EXPECT_EQ(loaded->TMLockFlags, 0x1a5);
    EXPECT_EQ(loaded->WSModCount, 1);
    EXPECT_EQ(loaded->OSModCount, 3);
    EXPECT_EQ(loaded->ObjectCategory, -253);
    // Written with the current stamp: a repeated set stays.
    EXPECT_EQ(Ints(loaded->SelectionSets), (std::vector<int>{4, 1, 4}));
    EXPECT_EQ(loaded->ExclLights.Count(), 3);
    EXPECT_EQ(loaded->ExclEffects.Count(), 2);
    EXPECT_EQ(Ints(loaded->ExclEffectIndices), (std::vector<int>{3, 0}));

    ASSERT_EQ(loaded->WSRefMods.Count(), 1);
    const RefModifier* ws = loaded->WSRefMods[0];
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->State, RefModAdded);
    EXPECT_EQ(ws->Name, WStr(L"Displace"));
    ASSERT_TRUE(ws->Context && ws->Context->tm && ws->Context->box);
    EXPECT_EQ(ws->Context->tm->GetTrans(), Point3(1, 0, 0));
    EXPECT_EQ(ws->Context->box->pmax, Point3(1, 1, 1));
    ASSERT_EQ(loaded->OSRefMods.Count(), 4);
    EXPECT_FALSE(loaded->OSRefMods[0]->Context);
    // With the reference persisting, a tracked entry is written in full.
    ASSERT_NE(loaded->OSRefMods[1], nullptr);
    EXPECT_EQ(loaded->OSRefMods[1]->Name, WStr(L"***"));
    EXPECT_EQ(loaded->OSRefMods[2], nullptr);
    EXPECT_EQ(loaded->OSRefMods[3]->State, RefModWholeStack);

    // A null change record writes nothing.
    ASSERT_EQ(loaded->DeletedMods.Count(), 1);
    EXPECT_EQ(loaded->DeletedMods[0]->Name, WStr(L"Taper"));
    EXPECT_EQ(loaded->DeletedMods[0]->Index, 2);
    ASSERT_EQ(loaded->RenamedMods.Count(), 1);
    EXPECT_EQ(loaded->RenamedMods[0]->NewName, WStr(L"Bent"));
    EXPECT_EQ(loaded->RenamedMods[0]->Index, 1);
    ASSERT_EQ(loaded->ToggledMods.Count(), 1);
    EXPECT_EQ(loaded->ToggledMods[0]->Index, -3);
    EXPECT_EQ(loaded->ToggledMods[0]->Toggles, 0x5);

    // The reference layout follows the loaded counts.
    EXPECT_EQ(loaded->NumRefs(), loaded->FirstOwnRef() + 4 + 2 + 1 + 4 + 3 + 2);
}

// A merged modifier's entry keeps its name in the file also when the reference does not
// persist (the next load pairs it with the file's modifier of that name); only a null entry is
// written empty.
TEST_F(RecordChunks, ATrackedModifierKeepsItsNameAndANullEntryIsWrittenEmpty) {
    auto* record = Keep(new RefNode(FALSE));
    auto* tracked = new RefModifier;
    tracked->Name = L"Bend";
    auto* added = new RefModifier;
    added->State = RefModAdded;
    added->Name = L"Twist";
    RefModifier* ws[] = {tracked, nullptr, added};
    record->WSRefMods.Append(3, ws);
    const auto saved = ChunkList(SaveBytes(record));
    std::vector<USHORT> ids;
    for (const auto& [id, length] : saved)
        ids.push_back(id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x0017), 2);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x0019), 1);
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 0x0024), ids.end()) << "no counts without persist";

    auto* loaded = Keep(new RefNode(TRUE));
    ASSERT_EQ(LoadBytes(loaded, SaveBytes(record)), IO_OK);
    ASSERT_EQ(loaded->WSRefMods.Count(), 3);
    ASSERT_NE(loaded->WSRefMods[0], nullptr);
    EXPECT_EQ(loaded->WSRefMods[0]->Name, WStr(L"Bend"));
    EXPECT_EQ(loaded->WSRefMods[0]->State, RefModTracked);
    EXPECT_EQ(loaded->WSRefMods[0]->Mod, nullptr);
    EXPECT_EQ(loaded->WSRefMods[1], nullptr);
    ASSERT_NE(loaded->WSRefMods[2], nullptr);
    EXPECT_EQ(loaded->WSRefMods[2]->Name, WStr(L"Twist"));
}

// The node's order among the merged nodes of its name is kept in a chunk of its own, written
// last and only while it is known; a file without it, or with a negative one, leaves it unknown.
TEST_F(RecordChunks, TheNodeOrdinalIsKeptWhileKnown) {
    auto* known = Keep(new RefNode(FALSE));
    known->SetNodeOrdinal(2);
    const auto saved = ChunkList(SaveBytes(known));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().first, 0x0030);
    EXPECT_EQ(saved.back().second, 4u);
    auto* unknown = Keep(new RefNode(FALSE));
    for (const auto& [id, length] : ChunkList(SaveBytes(unknown)))
        EXPECT_NE(id, 0x0030);

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int expected;
    } cases[] = {
        {"written", SaveBytes(known), 2},
        {"not known", SaveBytes(unknown), -1},
        {"older file", Bytes({{0x0008, {0x41, 0, 0, 0}}}), -1},
        {"negative", Bytes({{0x0030, Int32(-5)}}), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* loaded = Keep(new RefNode(TRUE));
        ASSERT_EQ(LoadBytes(loaded, c.bytes), IO_OK);
        EXPECT_EQ(loaded->GetNodeOrdinal(), c.expected);
    }
    auto* cutShort = Keep(new RefNode(TRUE));
    EXPECT_EQ(LoadBytes(cutShort, Bytes({{0x0030, {1, 0}}})), IO_ERROR);
    EXPECT_EQ(cutShort->GetNodeOrdinal(), -1);
}

// What waits at the root at its world place is kept in a chunk written only while something
// waits; files without it (older ones among them) wait with places relative to the parent.
TEST_F(RecordChunks, WhatWaitsAtItsWorldPlaceIsKeptWhileItWaits) {
    auto* held = Keep(new RefNode(FALSE));
    held->HeldAtWorldPlace = RefNode::kHeldNode | RefNode::kHeldChildren;
    const auto saved = ChunkList(SaveBytes(held));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().first, 0x0031);
    EXPECT_EQ(saved.back().second, 1u);
    auto* none = Keep(new RefNode(FALSE));
    for (const auto& [id, length] : ChunkList(SaveBytes(none)))
        EXPECT_NE(id, 0x0031);

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int expected;
    } cases[] = {
        {"written", SaveBytes(held), RefNode::kHeldNode | RefNode::kHeldChildren},
        {"nothing waits", SaveBytes(none), 0},
        {"older file", Bytes({{0x0008, {0x41, 0, 0, 0}}}), 0},
        {"unknown bits", Bytes({{0x0031, {0xF2}}}), RefNode::kHeldChildren},
        {"the place last seen", Bytes({{0x0031, {0x04}}}), RefNode::kPlaceAtLastSeen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* loaded = Keep(new RefNode(TRUE));
        ASSERT_EQ(LoadBytes(loaded, c.bytes), IO_OK);
        EXPECT_EQ(loaded->HeldAtWorldPlace, c.expected);
    }
    auto* cutShort = Keep(new RefNode(TRUE));
    EXPECT_EQ(LoadBytes(cutShort, Bytes({{0x0031, {}}})), IO_ERROR);
    EXPECT_EQ(cutShort->HeldAtWorldPlace, 0);
}

TEST_F(RecordChunks, OlderFilesLoseRepeatedSelectionSets) {
    const auto sets = Join({Int32(3), Int32(3), Int32(5), Int32(3)});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<int> expected;
    } cases[] = {
        {"older stamp", Bytes({{0x0000, Float(10317.0f)}, {0x002B, sets}}), {3, 5}},
        {"current stamp", Bytes({{0x0000, Float(10701.0f)}, {0x002B, sets}}), {3, 5, 3}},
        {"no stamp", Bytes({{0x002B, sets}}), {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* loaded = Keep(new RefNode(TRUE));
        ASSERT_EQ(LoadBytes(loaded, c.bytes), IO_OK);
        EXPECT_EQ(Ints(loaded->SelectionSets), c.expected);
    }
}

TEST_F(RecordChunks, CorruptRefNodeDataIsALoadErrorThatLeavesTheRecordEmpty) {
    const auto mod = Bytes({{0x0000, {1}}, {0x0001, {0x42, 0}}});
    Matrix3 placed;
    placed.SetTrans(Point3(20.0f, 0.0f, 0.0f));
    std::vector<std::uint8_t> place(sizeof(Matrix3));
    std::memcpy(place.data(), &placed, sizeof(Matrix3));
    const CorruptCase cases[] = {
        {"negative children", Bytes({{0x000C, Int32(-1)}})},
        {"negative lights", Bytes({{0x0029, Int32(-7)}})},
        {"negative refanims", Bytes({{0x0022, Int32(-2)}})},
        {"negative modifier count", Bytes({{0x0015, Int32(-1)}})},
        {"negative deleted count", Bytes({{0x001C, Int32(-1)}})},
        {"more sets than bytes", Bytes({{0x002B, Join({Int32(1000), Int32(1), Int32(2)})}})},
        {"negative sets", Bytes({{0x002B, Int32(-1)}})},
        {"more effects than bytes", Bytes({{0x002C, Join({Int32(0x10000000), Int32(1)})}})},
        {"render chunk cut short", Bytes({{0x0012, Join({Int32(1), Int32(2)})}})},
        {"display chunk cut short", Bytes({{0x0011, {1, 2, 3}}})},
        {"bone chunk cut short", Bytes({{0x0014, {1, 2}}})},
        {"modifier context cut short", Bytes({{0x0017, Join({mod, Bytes({{0x0002, Int32(1)}})})}})},
        {"deleted entry without its index", Bytes({{0x001D, Bytes({{0x0000, {0x41, 0}}})}})},
        {"odd name", Bytes({{0x0008, {0x41, 0, 0x42}}})},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Good data first, so that a failed load has something it must not leave behind.
        const auto bytes = Join({Bytes({{0x0008, {0x41, 0, 0, 0}},
                                        {0x000A, Int32(0x2)},
                                        {0x000C, Int32(2)},
                                        {0x0022, Int32(3)},
                                        {0x0017, mod},
                                        {0x002B, Join({Int32(1), Int32(9)})},
                                        {0x0031, {RefNode::kHeldNode}},
                                        {0x0032, place},
                                        {0x0033, Join({Int32(1), place})}}),
                                 c.bytes});
        auto* loaded = Keep(new RefNode(TRUE));
        EXPECT_EQ(LoadBytes(loaded, bytes), IO_ERROR);
        EXPECT_EQ(loaded->NodeName, WStr());
        EXPECT_EQ(loaded->OverriddenFlags, 0u);
        EXPECT_EQ(loaded->Children.Count(), 0);
        EXPECT_EQ(loaded->NumRefAnims(), 0);
        EXPECT_EQ(loaded->WSRefMods.Count(), 0);
        EXPECT_EQ(loaded->SelectionSets.Count(), 0);
        EXPECT_EQ(loaded->HeldAtWorldPlace, 0);
        EXPECT_FALSE(loaded->HasWorldAtCollect);
        EXPECT_EQ(loaded->WorldAtCollect.GetTrans(), Point3(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(loaded->ChildWorldsAtCollect.empty());
        EXPECT_EQ(loaded->NumRefs(), loaded->FirstOwnRef() + 4);
    }
}

TEST_F(RecordChunks, AReadFailureInTheMiddleLeavesTheRecordEmpty) {
    auto* record = Keep(new RefNode(FALSE));
    FillNode(record);
    const auto bytes = SaveBytes(record);
    for (int nth : {3, 10, 25}) {
        SCOPED_TRACE(nth);
        host::test::InjectLoadFault(nth, IO_ERROR);
        auto* loaded = Keep(new RefNode(TRUE));
        EXPECT_EQ(LoadBytes(loaded, bytes), IO_ERROR);
        host::test::ClearLoadFaults();
        EXPECT_EQ(loaded->NodeName, WStr());
        EXPECT_EQ(loaded->OSRefMods.Count(), 0);
        EXPECT_EQ(loaded->DeletedMods.Count(), 0);
        EXPECT_EQ(loaded->NumRefs(), loaded->FirstOwnRef() + 4);
    }
}

TEST_F(RecordChunks, ARecordWithoutItsNodeComesBackTheSameWay) {
    auto* record = Keep(new RefNode(nullptr, nullptr));
    record->NodeName = L"Gone";
    record->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    EXPECT_EQ(record->NodeLoaded, 0);
    auto* loaded = Keep(new RefNode(TRUE));
    ASSERT_EQ(LoadBytes(loaded, SaveBytes(record)), IO_OK);
    EXPECT_EQ(loaded->NodeLoaded, 0);
    EXPECT_EQ(loaded->NodeName, WStr(L"Gone"));
    EXPECT_EQ(loaded->OverriddenFlags, OvrWireColor);
}

} // namespace
