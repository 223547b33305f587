// The real-world map size record (a shape's switch and the interface of objects and modifiers)
// and the texture map record (rename, id, the two map classes' private edits): marks, undo,
// override, clone and chunks.

#include "placed_record.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/realworldmapsize.h"
#include "sdk/textobject.h"
#include "types/RefAnimRWMS.h"
#include "types/RefAnimTexmap.h"

namespace {

using namespace recordstest;
using typestest::Placed;
using typestest::StateScope;

// Creates host objects by class and deletes the records a test kept when the test ends.
class TypeRecordTest : public RecordsFixture {
protected:
    template <class T> T* Make(SClass_ID sc, Class_ID id) {
        // Creates the object through the interface and casts it down; the result is null when the
        // new object is not a T.
        return dynamic_cast<T*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
    }
    template <class R> R* Keep(R* record) {
        kept_.push_back(record);
        return record;
    }
    // Kept records are deleted before the base teardown runs.
    void TearDown() override {
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        RecordsFixture::TearDown();
    }
    std::vector<ReferenceTarget*> kept_;
};

// ---- Real-world map size ----

struct RWMSCase {
    const char* what;
    SClass_ID sclass;
    Class_ID id;
    int isShape;
};

// One row per kind of item; only the shape row expects GetIsShape to be 1.
const RWMSCase kRWMSCases[] = {
    {"shape", SCLASS_SHAPE, Class_ID(0x0a, 0), 1},
    {"geometry", SCLASS_GEOMOBJECT, RWMS_GEOMETRY_CLASS_ID, 0},
    {"modifier", SCLASS_OSMODIFIER, RWMS_MODIFIER_CLASS_ID, 0},
};

class RWMSRow : public TypeRecordTest, public ::testing::WithParamInterface<RWMSCase> {
protected:
    // Makes a fresh item of the row's class each time, so the reload step gets a second, separate
    // item.
    ReferenceTarget* New() { return Make<ReferenceTarget>(GetParam().sclass, GetParam().id); }
};

TEST_P(RWMSRow, ASwitchChangeIsModifiedAndWrittenBack) {
    ReferenceTarget* item = New();
    auto* record = Keep(new Placed<RefAnimRWMS>);
    record->SetAnim(item);
    EXPECT_EQ(record->GetIsShape(), GetParam().isShape);
    EXPECT_EQ(record->GetUseRWMS(), 0);

    // Written inside a hold, the switch change marks Modified and can be undone; undo clears the
    // mark again.
    theHold.Begin();
    RefAnimRWMS::WriteSwitch(item, 1);
    theHold.Accept(L"Switch");
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetUseRWMS(), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    // Switched on and off again outside undo: the record follows the switch to off.
    RefAnimRWMS::WriteSwitch(item, 1);
    RefAnimRWMS::WriteSwitch(item, 0);
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetUseRWMS(), 0);

    // The reloaded item has its switch on. Under load, Override writes the record's 0 into it and
    // moves the record onto it through next.
    ReferenceTarget* reloaded = New();
    RefAnimRWMS::WriteSwitch(reloaded, 1);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    int value = -1;
    ASSERT_TRUE(RefAnimRWMS::ReadSwitch(reloaded, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(record->GetAnim(), reloaded);

    // Three chunks are saved, the last two of four bytes each.
    const auto chunks = ChunkList(SaveBytes(record));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 4}));
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 4}));
    auto* loaded = Keep(new RefAnimRWMS);
    // Switching the reloaded item on again, outside load, makes the Modified record follow to 1
    // before it is saved, so the loaded record reads 1.
    RefAnimRWMS::WriteSwitch(reloaded, 1);
    EXPECT_EQ(record->GetUseRWMS(), 1) << "a Modified record follows the switch";
    ASSERT_EQ(LoadBytes(loaded, SaveBytes(record)), IO_OK);
    EXPECT_EQ(loaded->GetUseRWMS(), 1);
    EXPECT_EQ(loaded->GetIsShape(), GetParam().isShape);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RWMSRow, ::testing::ValuesIn(kRWMSCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TypeRecordTest, RWMSWithoutModifiedOnlyFollowsAndCloneKeepsTheSwitch) {
    auto* item = Make<ReferenceTarget>(SCLASS_GEOMOBJECT, RWMS_GEOMETRY_CLASS_ID);
    auto* record = Keep(new Placed<RefAnimRWMS>);
    record->SetAnim(item);
    {
        // Written under the load state, the switch sets no mark. The override therefore takes the
        // reloaded item's 1 instead of writing its own value, and a clone keeps that 1 along with
        // the geometry's isShape of 0.
        StateScope load(OpLoad);
        RefAnimRWMS::WriteSwitch(item, 1);
    }
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    auto* reloaded = Make<ReferenceTarget>(SCLASS_GEOMOBJECT, RWMS_GEOMETRY_CLASS_ID);
    RefAnimRWMS::WriteSwitch(reloaded, 1);
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    EXPECT_EQ(record->GetUseRWMS(), 1);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = Keep(static_cast<RefAnimRWMS*>(remap->CloneRef(record)));
    remap->DeleteThis();
    EXPECT_EQ(copy->GetUseRWMS(), 1);
    EXPECT_EQ(copy->GetIsShape(), 0);
}

// ---- Texture maps ----

TEST_F(TypeRecordTest, TexmapRenameAndIdAreWrittenIntoTheReloadedMap) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    map->SetName(L"Dots");
    auto* record = Keep(new Placed<RefAnimTexmap>);
    record->SetAnim(map);
    // The new name differs from the name captured at SetAnim, which marks Renamed.
    map->SetName(L"LocalDots");
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_RENAMED));
    // Bits above the low byte are no change.
    map->gbufID = 0x100;
    // Collect compares only the low byte: 0x100 gives 0, which is no change, while 0x105 gives 5,
    // which marks Toggled with effects id 5.
    record->Collect(nullptr);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    map->gbufID = 0x105;
    record->Collect(nullptr);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    EXPECT_EQ(record->GetEffectsId(), 5);

    RemapDir* remap = host::NewRemapDir();
    auto* copy = Keep(static_cast<RefAnimTexmap*>(remap->CloneRef(record)));
    remap->DeleteThis();
    EXPECT_EQ(copy->GetEffectsId(), 5) << "a duplicate keeps the local id";

    // The reloaded map carries the file's name and id 9; the override writes LocalDots and 5 into
    // it.
    auto* reloaded = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    reloaded->SetName(L"Dots");
    reloaded->gbufID = 9;
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    EXPECT_EQ(reloaded->GetName(), WStr(L"LocalDots"));
    EXPECT_EQ(reloaded->gbufID, 5u);

    // The id is saved as a one-byte chunk in third place.
    const auto bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 1}));
    auto* loaded = Keep(new RefAnimTexmap);
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetName(), WStr(L"LocalDots"));
    EXPECT_EQ(loaded->GetEffectsId(), 5);
}

TEST_F(TypeRecordTest, TexmapRenameByUndoIsNoRename) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    map->SetName(L"Dots");
    auto* record = Keep(new Placed<RefAnimTexmap>);
    record->SetAnim(map);
    // Renaming and then undoing brings the name back, so the record clears Renamed and keeps Dots.
    theHold.Begin();
    map->SetName(L"Other");
    theHold.Accept(L"Rename");
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_RENAMED));
    EXPECT_EQ(record->GetName(), WStr(L"Dots"));
}

// The two map classes whose private edits make the whole map an override.
struct PrivateEditCase {
    const char* what;
    Class_ID id;
    std::function<void(Texmap*)> edit;
    bool marks;
};

// The first class marks on its message. The second class marks on parameter 2 only, not on
// parameter 1 and not on the first class's message.
const PrivateEditCase kPrivateEdits[] = {
    {"private_message", Class_ID(0x7f9a7b9d, 0x6fcdf00d),
     [](Texmap* m) { m->NotifyDependents(FOREVER, PART_ALL, 0x13664851); }, true},
    {"watched_parameter", Class_ID(0x8884ff06, 0x9ff5b675),
     [](Texmap* m) { m->GetParamBlock(0)->SetValue(2, 0, 3); }, true},
    {"other_parameter", Class_ID(0x8884ff06, 0x9ff5b675),
     [](Texmap* m) { m->GetParamBlock(0)->SetValue(1, 0, 3.0f); }, false},
    {"message_of_another_class", Class_ID(0x8884ff06, 0x9ff5b675),
     [](Texmap* m) { m->NotifyDependents(FOREVER, PART_ALL, 0x13664851); }, false},
};

class TexmapPrivateEdit : public TypeRecordTest,
                          public ::testing::WithParamInterface<PrivateEditCase> {};

TEST_P(TexmapPrivateEdit, MarksTheWholeMap) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, GetParam().id);
    ASSERT_NE(map, nullptr);
    auto* record = Keep(new RefAnimTexmap);
    record->SetAnim(map);
    GetParam().edit(map);
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(Edits, TexmapPrivateEdit, ::testing::ValuesIn(kPrivateEdits),
                         [](const auto& info) { return std::string(info.param.what); });

// An undone edit leaves no mark: the map follows the file's later changes.
TEST_P(TexmapPrivateEdit, AnUndoneEditLeavesNoMark) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, GetParam().id);
    ASSERT_NE(map, nullptr);
    auto* record = Keep(new RefAnimTexmap);
    record->SetAnim(map);
    theHold.Begin();
    GetParam().edit(map);
    theHold.Accept(L"Edit");
    // An edit that put nothing on the undo system has nothing to undo.
    const bool undone = host::Undo();
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    // Redo runs only when undo did; it brings the edit's own mark back for the rows that mark.
    if (undone) {
        ASSERT_TRUE(host::Redo());
    }
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, GetParam().marks)
        << "redo brings the edit's own mark back";
}

// An id changed, collected (a save), changed back (an undo) and collected again is no
// override: the file's later id arrives.
TEST_F(TypeRecordTest, TexmapIdBackAtTheFileIsNoOverride) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    auto* record = Keep(new Placed<RefAnimTexmap>);
    record->SetAnim(map);
    map->gbufID = 5;
    // Each collect compares the id with the captured value: 5 marks Toggled, and 0 again clears
    // it, so the override leaves the reloaded map's 6 in place.
    record->Collect(nullptr);
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    map->gbufID = 0;
    record->Collect(nullptr);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_TOGGLED));
    auto* reloaded = Make<Texmap>(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID);
    reloaded->gbufID = 6;
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    EXPECT_EQ(reloaded->gbufID, 6u);
}

} // namespace
