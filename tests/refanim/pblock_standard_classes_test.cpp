// The parameter-block records on the stand-in's standard classes, found by their paths: the
// sphere's first-generation block and the standard material's block with its map table.

#include <gtest/gtest.h>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "pblock_fixture.h"
#include "records/RefBase.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"

using namespace pbrec;

namespace {

ReferenceTarget* NewOf(SClass_ID sc, Class_ID id) {
    return static_cast<ReferenceTarget*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

void SetPaths(RefAnim* r, const wchar_t* name, int number) {
    NamePath names;
    const WStr level(name);
    names.Append(1, &level);
    r->SetPath(names);
    Tab<int> numbers;
    numbers.Append(1, &number);
    r->SetPathByNumber(numbers, FALSE);
}

class PblockOnStandardClasses : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        SetOperationState(OpIdle);
    }
    void TearDown() override { host::ClearUndoBuffer(); }
};

TEST_F(PblockOnStandardClasses, SphereValuesComeBackOnTheReloadedSphere) {
    ReferenceTarget* first = NewOf(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID);
    auto* record = new RefAnimPblock();
    SetPaths(record, L"Parameters", 1);
    record->SetAnim(first->GetReference(0));
    auto* pb = static_cast<IParamBlock*>(first->GetReference(0));
    pb->SetValue(SPHERE_RADIUS, 0, 40.0f);
    pb->SetValue(SPHERE_SMOOTH, 0, 0);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));

    ReferenceTarget* reloaded = NewOf(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID);
    SetOperationState(OpLoad);
    record->Override(reloaded);
    SetOperationState(OpIdle);
    auto* rpb = static_cast<IParamBlock*>(reloaded->GetReference(0));
    EXPECT_EQ(record->GetAnim(), rpb);
    EXPECT_EQ(rpb->GetFloat(SPHERE_RADIUS), 40.0f);
    EXPECT_EQ(rpb->GetInt(SPHERE_SMOOTH), 0);
    record->DeleteMe();
    first->DeleteMe();
    reloaded->DeleteMe();
}

TEST_F(PblockOnStandardClasses, MaterialValuesAndTableComeBackOnTheReloadedMaterial) {
    auto* first = static_cast<Mtl*>(
        static_cast<Animatable*>(NewOf(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    auto* record = new RefAnimPblock2(1, 0);
    SetPaths(record, L"shaderParameters", 2);
    record->SetAnim(first->GetParamBlock(0));
    IParamBlock2* pb = first->GetParamBlock(0);
    pb->SetValue(STDMTL_DIFFUSE, 0, Color(0, 0, 1));
    pb->SetCount(STDMTL_MAP_AMOUNTS, 3);
    pb->SetValue(STDMTL_MAP_AMOUNTS, 0, 20.0f, 2);

    auto* reloaded = static_cast<Mtl*>(
        static_cast<Animatable*>(NewOf(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    SetOperationState(OpLoad);
    record->Override(reloaded);
    SetOperationState(OpIdle);
    IParamBlock2* rpb = reloaded->GetParamBlock(0);
    EXPECT_EQ(record->GetAnim(), rpb);
    EXPECT_EQ(rpb->GetColor(STDMTL_DIFFUSE), Color(0, 0, 1));
    EXPECT_EQ(rpb->Count(STDMTL_MAP_AMOUNTS), 3);
    EXPECT_EQ(rpb->GetFloat(STDMTL_MAP_AMOUNTS, 0, 2), 20.0f);
    record->DeleteMe();
    first->DeleteMe();
    reloaded->DeleteMe();
}

// A map put into the material's map table gets records of its own under the path extended by
// the table's name and item.
TEST_F(PblockOnStandardClasses, AChangedMapGetsRecordsUnderTheTableItem) {
    auto* mtl = static_cast<Mtl*>(
        static_cast<Animatable*>(NewOf(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    auto* base = new RefBase();
    base->ReplaceReference(0, mtl);
    auto* record = new RefAnimPblock2(0, 0);
    SetPaths(record, L"shaderParameters", 2);
    record->SetAnim(mtl->GetParamBlock(0));
    base->AppendRefAnim(record);
    ASSERT_EQ(record->GetOwner(), base);

    Texmap* map = NewMap();
    mtl->GetParamBlock(0)->SetValue(STDMTL_MAPS, 0, map, 1);
    RefAnim* found = nullptr;
    Tab<RefAnim*> records = base->GetRefAnims();
    for (int i = 0; i < records.Count(); ++i)
        if (records[i] && records[i] != record && records[i]->GetAnim() == map) found = records[i];
    ASSERT_NE(found, nullptr);
    const NamePath names = found->GetPath();
    Tab<int> numbers = found->GetPathByNumber();
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names[1], WStr(L"maps"));
    EXPECT_EQ(names[2], WStr(LoadResourceString(IDS_PATH_TABITEM))) << "\"TabItem\"";
    EXPECT_EQ(numbers[1], mtl->GetParamBlock(0)->IDtoIndex(STDMTL_MAPS) + 1);
    EXPECT_EQ(numbers[2], 1);
    // The material goes with its record, which alone held it.
    base->DeleteMe();
}

} // namespace
