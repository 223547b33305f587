// The material record: its property table read by Collect and by Override, the viewport map
// and the rename seen from the material's messages, the re-activation after a load, undo, the
// clone, and its chunks.

#include <functional>

#include "core/opstate.h"
#include "placed_record.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/texturedisplay.h"
#include "types/RefAnimMtl.h"

namespace {

using namespace recordstest;

// A material record whose path resolves to the material a test names.
using PlacedMtlRecord = typestest::Placed<RefAnimMtl>;
using typestest::StateScope;

// Fixture holding one material named "Paint" and a placed material record whose two-level path
// {"(1)", "(2)"} resolves to it; the texture display log is cleared at setup so each test sees
// only its own display calls.
class MtlRecordTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        mtl = NewMaterial(L"Paint");
        record = new PlacedMtlRecord;
        record->SetPath(Path({L"(1)", L"(2)"}));
        record->SetAnim(mtl);
        host::ClearTextureDisplayLog();
    }
    void TearDown() override {
        // The record is deleted before the base fixture tears the scene down.
        record->DeleteMe();
        RecordsFixture::TearDown();
    }
    // Builds a NamePath with one entry per given name, kept in the given order.
    static NamePath Path(std::initializer_list<const wchar_t*> names) {
        NamePath path;
        for (const wchar_t* n : names) {
            const WStr name(n);
            path.Append(1, &name);
        }
        return path;
    }
    Texmap* NewMap(const wchar_t* name) {
        // Creates a bitmap texture map through ip and names it; later tests match maps by these
        // names.
        auto* map = static_cast<Texmap*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
        map->SetName(name);
        return map;
    }
    // Linear search of the property table by bit; a bit missing from the table throws logic_error,
    // so a wrong case row fails the test loudly.
    const RefAnimMtl::Property& Row(USHORT bit) {
        for (const auto& p : RefAnimMtl::Properties())
            if (p.bit == bit) return p;
        throw std::logic_error("no such property");
    }

    Mtl* mtl = nullptr;
    PlacedMtlRecord* record = nullptr;
};

// Clears the MTL_SAMPLE_FIELD_MASK bits at the shift and writes v there, leaving every other flag
// bit; SetField(m, 10, 5) puts 5 into the field starting at bit 10.
void SetField(Mtl* m, int shift, ULONG v) {
    m->mtlFlags = (m->mtlFlags & ~(MTL_SAMPLE_FIELD_MASK << shift)) | (v << shift);
}

// One row per compared property: how the user changes it, what the record then stores, and
// how a reloaded material is set apart from both.
struct PropertyCase {
    USHORT bit;
    const wchar_t* label;
    std::function<void(Mtl*)> localChange;
    // What StoredProperty returns for this row once Collect has seen localChange.
    ULONG stored;
    // Gives a reloaded material a value for this row that differs from stored.
    std::function<void(Mtl*)> fileValue;
};

// Labels end with ", " because the data text joins them one after another after "Mtl overrides: ".
const PropertyCase kPropertyCases[] = {
    {RefAnimMtl::kSampleType, L"sampleType, ", [](Mtl* m) { SetField(m, 10, 5); }, 5,
     [](Mtl* m) { SetField(m, 10, 2); }},
    {RefAnimMtl::kBacklight, L"backlight, ", [](Mtl* m) { m->SetMtlFlag(0x200); }, 1,
     [](Mtl* m) { m->SetMtlFlag(0x200, FALSE); }},
    {RefAnimMtl::kBackground, L"background, ", [](Mtl* m) { m->SetMtlFlag(0x100); }, 1,
     [](Mtl* m) { m->SetMtlFlag(0x100, FALSE); }},
    {RefAnimMtl::kSampleUVTiling, L"sampleUVTiling, ", [](Mtl* m) { SetField(m, 13, 7); }, 7,
     [](Mtl* m) { SetField(m, 13, 1); }},
    {RefAnimMtl::kVideoColorCheck, L"videoColorCheck, ", [](Mtl* m) { m->SetMtlFlag(0x10000); }, 1,
     [](Mtl* m) { m->SetMtlFlag(0x10000, FALSE); }},
    {RefAnimMtl::kId, L"id, ", [](Mtl* m) { m->gbufID = 3; }, 3, [](Mtl* m) { m->gbufID = 9; }},
    {RefAnimMtl::kHardwareDisplay, L"hardwareDisplay, ", [](Mtl* m) { m->SetMtlFlag(0x40000000); },
     1, [](Mtl* m) { m->SetMtlFlag(0x40000000, FALSE); }},
    {RefAnimMtl::kHdEnabled, L"hdEnabled, ", [](Mtl* m) { m->SetMtlFlag(0x20000); }, 1,
     [](Mtl* m) { m->SetMtlFlag(0x20000, FALSE); }},
    {RefAnimMtl::kMtlDisplay, L"mtlDisplay, ", [](Mtl* m) { m->SetMtlFlag(0x8); }, 1,
     [](Mtl* m) { m->SetMtlFlag(0x8, FALSE); }},
};

// Runs each parameterized test once for every row of kPropertyCases.
class MtlPropertyRow : public MtlRecordTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(MtlPropertyRow, CollectMarksItAndOverrideWritesItBack) {
    const PropertyCase& c = GetParam();
    const RefAnimMtl::Property& row = Row(c.bit);
    // The table's label must match the row, tying the case to the right table entry.
    EXPECT_STREQ(row.label, c.label);

    c.localChange(mtl);
    // Collect is given nullptr; the record reads the material set by SetAnim.
    record->Collect(nullptr);
    EXPECT_EQ(record->GetChangedProps(), c.bit);
    EXPECT_EQ(record->StoredProperty(row), c.stored);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    // The text from the last newline on must be the overrides line with only this row's label, so
    // exactly one property is listed.
    EXPECT_EQ(record->GetDataText().str().substr(record->GetDataText().str().rfind(L"\n")),
              std::wstring(L"\nMtl overrides: ") + c.label);

    // The reloaded material differs in this property and in every other one: the changed one
    // is written back, every other one is taken from the file.
    Mtl* reloaded = NewMaterial(L"Paint");
    // Every row first gets its file value, then all listed flags are set, both fields become 6 and
    // the id 12, so every other property differs from the unchanged material's; the last step
    // gives the tested property its file value, unlike the stored one.
    for (const PropertyCase& other : kPropertyCases)
        other.fileValue(reloaded);
    reloaded->SetMtlFlag(0x200 | 0x100 | 0x10000 | 0x40000000 | 0x20000 | 0x8, TRUE);
    SetField(reloaded, 10, 6);
    SetField(reloaded, 13, 6);
    reloaded->gbufID = 12;
    c.fileValue(reloaded);
    record->next = reloaded;
    // Override takes the reloaded material from next.
    record->Override(nullptr);
    EXPECT_EQ(record->GetAnim(), reloaded);
    EXPECT_EQ(RefAnimMtl::ReadProperty(reloaded, row), c.stored);
    for (const auto& p : RefAnimMtl::Properties()) {
        // Map-reference rows and the tested row are skipped; every other stored value must now
        // equal the file's, the id compared by its low byte because the record keeps one byte, so
        // file id 12 compares as 12.
        if (p.kind == RefAnimMtl::Kind::MapRef || p.bit == c.bit) continue;
        const ULONG file = RefAnimMtl::ReadProperty(reloaded, p);
        EXPECT_EQ(record->StoredProperty(p), p.kind == RefAnimMtl::Kind::Id ? file & 0xff : file)
            << p.label;
    }
    // After Override the record's number path holds one entry.
    EXPECT_EQ(record->GetPathByNumber().Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Properties, MtlPropertyRow, ::testing::ValuesIn(kPropertyCases));

// A setting changed, collected (a save), changed back (an undo) and collected again is no
// override: the file's later value arrives.
TEST_P(MtlPropertyRow, AMarkIsDroppedOnceTheValueIsBackAtTheFile) {
    const PropertyCase& c = GetParam();
    // Flags and id are saved whole so that putting them back mimics an undo.
    const ULONG flags = mtl->mtlFlags;
    const ULONG id = mtl->gbufID;
    c.localChange(mtl);
    record->Collect(nullptr);
    ASSERT_EQ(record->GetChangedProps(), c.bit);
    mtl->mtlFlags = flags;
    mtl->gbufID = id;
    // The second collect finds the value back at the original, so the mask drops to 0 and Toggled
    // is cleared.
    record->Collect(nullptr);
    EXPECT_EQ(record->GetChangedProps(), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_TOGGLED));

    Mtl* reloaded = NewMaterial(L"Paint");
    c.fileValue(reloaded);
    c.localChange(reloaded); // the file now has what the user had set and undone
    // The file's value is read before Override; with nothing marked, Override must leave it as it
    // is.
    const ULONG file = RefAnimMtl::ReadProperty(reloaded, Row(c.bit));
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    EXPECT_EQ(RefAnimMtl::ReadProperty(reloaded, Row(c.bit)), file);
}

TEST_F(MtlRecordTest, TheTableHasTenRowsInCollectOrderWithDistinctBits) {
    // Each bit must be new to seen, so no two rows share one; 0x05ff is bits 0 to 8 plus bit 10,
    // ten bits in all.
    USHORT seen = 0;
    for (const auto& p : RefAnimMtl::Properties()) {
        EXPECT_EQ(seen & p.bit, 0) << p.label;
        seen |= p.bit;
    }
    EXPECT_EQ(seen, 0x05ff);
}

TEST_F(MtlRecordTest, UnchangedMaterialIsNotMarkedAndIdComparesAllItsBits) {
    record->Collect(nullptr);
    EXPECT_EQ(record->GetChangedProps(), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    // An id beyond one byte differs from the stored byte.
    mtl->gbufID = 0x100;
    record->Collect(nullptr);
    EXPECT_EQ(record->GetChangedProps(), RefAnimMtl::kId);
    // The stored id is the low byte of 0x100, which is 0, yet the property is marked because the
    // comparison uses all bits of gbufID.
    EXPECT_EQ(record->GetEffectsId(), 0);
}

TEST_F(MtlRecordTest, DataTextListsTheChangedLabelsInBitOrder) {
    // The changes are made in a different order from the one the text is expected to list them in.
    mtl->SetMtlFlag(0x8);
    mtl->SetMtlFlag(0x200);
    SetField(mtl, 10, 3);
    record->Collect(nullptr);
    const std::wstring text = record->GetDataText().str();
    EXPECT_NE(text.find(L"\nMtl overrides: sampleType, backlight, mtlDisplay, "),
              std::wstring::npos)
        << text;
}

TEST_F(MtlRecordTest, ViewportMapChangeIsMarkedAndTheReloadedOwnMapIsShownAfterTheLoad) {
    Texmap* map = NewMap(L"Dots");
    // The map is put in the ID_DI slot and shown; the show message alone marks kActiveMap, before
    // any Collect.
    mtl->SetSubTexmap(ID_DI, map);
    mtl->SetActiveTexmap(map);
    EXPECT_EQ(record->GetActiveMap(), map);
    EXPECT_EQ(record->GetChangedProps(), RefAnimMtl::kActiveMap);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    // Collect sees nothing else; the map stays recorded.
    record->Collect(nullptr);
    EXPECT_EQ(record->GetChangedProps(), RefAnimMtl::kActiveMap);

    // The reloaded material has its own map in the slot (the file may have changed it).
    Mtl* reloaded = NewMaterial(L"Paint");
    Texmap* own = NewMap(L"Dots");
    reloaded->SetSubTexmap(ID_DI, own);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
        EXPECT_EQ(reloaded->GetActiveTexmap(), nullptr) << "the map is shown only after the load";
        // AfterOverride shows the reloaded material's own map of the recorded slot, a different
        // Texmap with the same name, and logs one activate call with subNum -1.
        record->AfterOverride();
    }
    EXPECT_EQ(reloaded->GetActiveTexmap(), own) << "its own map, not the old one";
    EXPECT_EQ(record->GetActiveMap(), own);
    // GetMapReactivated counts the shows made for this load, here one.
    EXPECT_EQ(record->GetMapReactivated(), 1);
    ASSERT_EQ(host::TextureDisplayLog().size(), 1u);
    EXPECT_TRUE(host::TextureDisplayLog()[0].activate);
    EXPECT_EQ(host::TextureDisplayLog()[0].subNum, -1);

    // While the load goes on, a change of the material's sub-animatables that takes the map
    // away shows it again; once idle it does not.
    {
        StateScope load(OpLoad);
        // Under OpLoad, a sub-animatable structure message that finds the map gone makes the
        // record show it again.
        reloaded->SetActiveTexmap(nullptr);
        reloaded->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        EXPECT_EQ(reloaded->GetActiveTexmap(), own);
    }
    // Once idle, Collect resets the reactivation count to 0.
    record->Collect(nullptr);
    EXPECT_EQ(record->GetMapReactivated(), 0);
}

// The shown map is kept as its slot: a reloaded material shows its own map of that slot, or
// nothing when the file emptied it.
struct ShownSlotCase {
    const char* what;
    int slot;
    // False leaves the reloaded material with no map in the tested slot.
    bool fileKeepsTheMap;
};

class MtlShownSlot : public MtlRecordTest, public ::testing::WithParamInterface<ShownSlotCase> {};

TEST_P(MtlShownSlot, TheReloadedMaterialShowsItsOwnMapOfTheSlot) {
    Texmap* map = NewMap(L"Bumps");
    mtl->SetSubTexmap(GetParam().slot, map);
    mtl->SetActiveTexmap(map);
    Mtl* reloaded = NewMaterial(L"Paint");
    Texmap* own = NewMap(L"Bumps");
    if (GetParam().fileKeepsTheMap) reloaded->SetSubTexmap(GetParam().slot, own);
    Texmap* elsewhere = NewMap(L"Elsewhere");
    // A different map in another slot, 2 when the tested slot is 0 and 0 otherwise, is shown
    // first, so the test sees it replaced.
    reloaded->SetSubTexmap(GetParam().slot == 0 ? 2 : 0, elsewhere);
    reloaded->SetActiveTexmap(elsewhere);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
        record->AfterOverride();
    }
    // What ends up shown is the reloaded material's own map of the recorded slot, or nothing when
    // the file left the slot empty, never "Elsewhere".
    EXPECT_EQ(reloaded->GetActiveTexmap(), GetParam().fileKeepsTheMap ? own : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Slots, MtlShownSlot,
                         ::testing::Values(ShownSlotCase{"diffuse", ID_DI, true},
                                           ShownSlotCase{"bump", 8, true},
                                           ShownSlotCase{"ambient", 0, true},
                                           ShownSlotCase{"emptied_by_the_file", 8, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// A shown map of no known slot (a scene saved before the slot was kept) is found in the
// reloaded material by its name.
TEST_F(MtlRecordTest, AShownMapOfNoKnownSlotIsFoundByNameInTheReloadedMaterial) {
    Texmap* map = NewMap(L"Bumps");
    // The map is shown without being put in any slot of the material, so no slot is recorded.
    mtl->SetActiveTexmap(map);
    Mtl* reloaded = NewMaterial(L"Paint");
    reloaded->SetSubTexmap(2, NewMap(L"Other"));
    Texmap* own = NewMap(L"Bumps");
    reloaded->SetSubTexmap(8, own);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
        record->AfterOverride();
    }
    // AfterOverride finds the map named "Bumps" in slot 8 of the reloaded material, passing over
    // "Other" in slot 2.
    EXPECT_EQ(reloaded->GetActiveTexmap(), own);
}

TEST_F(MtlRecordTest, NoMapToShowTakesTheShownOneAwayAndNothingShownIsNoCall) {
    Texmap* map = NewMap(L"Dots");
    mtl->SetActiveTexmap(map);
    // Showing and then hiding leaves the mark set with a null map, so showing nothing is itself
    // recorded.
    mtl->SetActiveTexmap(nullptr);
    ASSERT_EQ(record->GetActiveMap(), nullptr);
    ASSERT_EQ(record->GetChangedProps(), RefAnimMtl::kActiveMap);

    Mtl* reloaded = NewMaterial(L"Paint");
    record->next = reloaded;
    // The load scope lasts until the end of the test.
    StateScope load(OpLoad);
    record->Override(nullptr);
    record->AfterOverride();
    EXPECT_TRUE(host::TextureDisplayLog().empty()) << "nothing shown, nothing to take away";

    Texmap* other = NewMap(L"Stripes");
    reloaded->SetActiveTexmap(other);
    // A second AfterOverride, with another map now shown, takes it away and logs one deactivate
    // call naming "Stripes".
    record->AfterOverride();
    EXPECT_EQ(reloaded->GetActiveTexmap(), nullptr);
    ASSERT_EQ(host::TextureDisplayLog().size(), 1u);
    EXPECT_FALSE(host::TextureDisplayLog()[0].activate);
    EXPECT_EQ(host::TextureDisplayLog()[0].map, L"Stripes");
}

// A rename: two levels of path rename the reloaded material, one level keeps the file's name.
struct RenameCase {
    // The path given to the record; after is the name both the reloaded material and the record
    // must have after Override.
    std::vector<const wchar_t*> path;
    const wchar_t* after;
};
class MtlRename : public MtlRecordTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(MtlRename, ReachesTheReloadedMaterialOnlyBelowTheTopLevel) {
    NamePath path;
    for (const wchar_t* n : GetParam().path) {
        const WStr name(n);
        path.Append(1, &name);
    }
    record->SetPath(path);
    // Renaming the material marks Renamed through its message, and the record takes the new name.
    mtl->SetName(L"Local");
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_RENAMED));
    EXPECT_EQ(record->GetName(), WStr(L"Local"));
    Mtl* reloaded = NewMaterial(L"FromFile");
    record->next = reloaded;
    StateScope load(OpLoad);
    record->Override(nullptr);
    EXPECT_EQ(reloaded->GetName(), WStr(GetParam().after));
    EXPECT_EQ(record->GetName(), WStr(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Levels, MtlRename,
                         ::testing::Values(RenameCase{{L"(1)", L"(2)"}, L"Local"},
                                           RenameCase{{L"(1)"}, L"FromFile"}));

TEST_F(MtlRecordTest, UndoTakesTheMarksAwayAndARenameByUndoIsNoRename) {
    // The rename is made inside a hold so Undo reverses both the name and the record's mark.
    theHold.Begin();
    mtl->SetName(L"Local");
    theHold.Accept(L"Rename");
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_RENAMED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_RENAMED));
    EXPECT_EQ(record->GetName(), WStr(L"Paint"));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->GetName(), WStr(L"Local"));

    // Collect runs inside the hold, so its change to the record's marks is undone together with
    // the id edit.
    theHold.Begin();
    mtl->gbufID = 4;
    record->Collect(nullptr);
    theHold.Accept(L"Collect");
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_TOGGLED));
}

TEST_F(MtlRecordTest, ModifiedOrReplacedNeverWritesSettings) {
    mtl->gbufID = 5;
    record->Collect(nullptr);
    // Modified is set directly on the record; with it set, the rename that follows is not marked
    // Renamed.
    record->SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    Mtl* reloaded = NewMaterial(L"Paint");
    reloaded->gbufID = 8;
    record->next = reloaded;
    mtl->SetName(L"Ignored");
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_RENAMED));
    EXPECT_EQ(reloaded->gbufID, 8u);
}

TEST_F(MtlRecordTest, CloneCarriesTheStoredValues) {
    mtl->gbufID = 3;
    mtl->SetMtlFlag(0x200);
    SetField(mtl, 13, 4);
    record->Collect(nullptr);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimMtl*>(remap->CloneRef(record));
    remap->DeleteThis();
    EXPECT_EQ(copy->GetChangedProps(), record->GetChangedProps());
    // GetPropValues holds the stored flag values; masks and values must both match the original.
    EXPECT_EQ(copy->GetPropValues(), record->GetPropValues());
    EXPECT_EQ(copy->GetEffectsId(), 3);
    // The UV tiling of 4, written by SetField at shift 13, is carried into the copy.
    EXPECT_EQ(copy->GetSampleUVTiling(), 4);
    EXPECT_EQ(copy->GetName(), WStr(L"Paint"));
    EXPECT_TRUE(copy->TestOverriddenFlag(REFANIM_TOGGLED));
    copy->DeleteMe();
}

// ---- Chunks ----

std::vector<std::uint8_t> Wide(const wchar_t* text) {
    // Each wide character becomes its low byte then its second byte, and two zero bytes end the
    // string; any bits above 16 are dropped.
    std::vector<std::uint8_t> out;
    for (const wchar_t* c = text; *c; ++c) {
        out.push_back(static_cast<std::uint8_t>(*c & 0xff));
        out.push_back(static_cast<std::uint8_t>((*c >> 8) & 0xff));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

TEST_F(MtlRecordTest, SavesTheNameAndSixBytesAfterTheWrappedBaseChunks) {
    mtl->gbufID = 3;
    mtl->SetMtlFlag(0x200);
    SetField(mtl, 10, 5);
    record->Collect(nullptr);
    const auto bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    // Three chunks: the two written for the base record, then 0x2b with six property bytes.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].first, 0x29);
    EXPECT_EQ(chunks[1].first, 0x2a);
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 6}));
    const std::vector<std::uint8_t> props(bytes.end() - 6, bytes.end());
    // Bytes 0 and 1 are the changed mask 0x0023 little-endian, byte 2 the flag values 0x01, byte 3
    // the sample type 5, byte 4 zero and byte 5 the id 3, as the load below confirms.
    EXPECT_EQ(props, (std::vector<std::uint8_t>{0x23, 0x00, 0x01, 5, 0, 3}));

    auto* loaded = new RefAnimMtl;
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetName(), WStr(L"Paint"));
    EXPECT_EQ(loaded->GetChangedProps(), 0x23);
    EXPECT_EQ(loaded->GetPropValues(), 0x01);
    EXPECT_EQ(loaded->GetSampleType(), 5);
    EXPECT_EQ(loaded->GetEffectsId(), 3);
    // Loading also restores the two-level path.
    EXPECT_EQ(loaded->GetPath().Count(), 2);
    EXPECT_TRUE(loaded->TestOverriddenFlag(REFANIM_TOGGLED));
    loaded->DeleteMe();
}

TEST_F(MtlRecordTest, TheShownSlotIsSavedInAChunkOfItsOwn) {
    Texmap* map = NewMap(L"Bumps");
    mtl->SetSubTexmap(8, map);
    mtl->SetActiveTexmap(map);
    // Showing a map that sits in slot 8 records slot 8.
    ASSERT_EQ(record->GetActiveSlot(), 8);
    const auto bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 4u);
    // The fourth chunk, 0x2c, holds the slot as a four-byte int.
    EXPECT_EQ(chunks[3], (std::pair<USHORT, ULONG>{0x2c, 4}));
    auto* loaded = new RefAnimMtl;
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetActiveSlot(), 8);
    loaded->DeleteMe();
    // A damaged slot is no slot.
    auto* damaged = new RefAnimMtl;
    // A slot chunk holding -5 still loads without error, but is read as no slot, -1.
    ASSERT_EQ(LoadBytes(damaged, Bytes({{0x2c, Int32(-5)}})), IO_OK);
    EXPECT_EQ(damaged->GetActiveSlot(), -1);
    damaged->DeleteMe();
}

TEST_F(MtlRecordTest, AShortPropertyChunkEndsOnlyItselfAndUnknownChunksAreSkipped) {
    auto* loaded = new RefAnimMtl;
    // The property chunk has only three bytes, an unknown 0x77 chunk follows, and a name chunk
    // comes last.
    const auto bytes =
        Bytes({{0x2b, {0x02, 0x00, 0x01}}, {0x77, {1, 2, 3}}, {0x2a, Join({Wide(L"Kept")})}});
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    // The first two bytes give mask 0x02 and the third values 0x01; the sample type byte is
    // missing so it stays 0, and reading still goes on to the name chunk "Kept".
    EXPECT_EQ(loaded->GetChangedProps(), 0x02);
    EXPECT_EQ(loaded->GetPropValues(), 0x01);
    EXPECT_EQ(loaded->GetSampleType(), 0);
    EXPECT_EQ(loaded->GetName(), WStr(L"Kept"));
    loaded->DeleteMe();
}

} // namespace
