// The standard material's map-channel tables: a table of maps (a reference per item), a table
// of switches and an animatable table of amounts (a controller slot per item), with the
// last-notified item, undo of resizes and a scene-file round trip.

#include <gtest/gtest.h>

#include <algorithm>

#include "pbfixture.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "src/files/fileimage.h"

namespace {

template <class T> T* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<T*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

class StdMtlTables : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        mtl = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
        ASSERT_NE(mtl, nullptr);
        pb = mtl->GetParamBlock(0);
        ASSERT_NE(pb, nullptr);
    }
    void TearDown() override {
        host::ClearUndoBuffer();
        mtl->DeleteMe();
        host::ClearUndoBuffer();
    }
    Mtl* mtl = nullptr;
    IParamBlock2* pb = nullptr;
};

TEST_F(StdMtlTables, ChannelsHaveTheirDefaults) {
    for (ParamID id : {STDMTL_MAPS, STDMTL_MAP_ENABLES, STDMTL_MAP_AMOUNTS})
        EXPECT_EQ(pb->Count(id), STDMTL_NUM_MAP_CHANNELS) << id;
    EXPECT_EQ(pb->GetParameterType(STDMTL_MAPS), TYPE_TEXMAP_TAB);
    EXPECT_EQ(pb->GetTexmap(STDMTL_MAPS, 0, 5), nullptr);
    EXPECT_EQ(pb->GetInt(STDMTL_MAP_ENABLES, 0, 11), 1);
    EXPECT_EQ(pb->GetFloat(STDMTL_MAP_AMOUNTS, 0, 0), 100.0f);
    EXPECT_EQ(pb->NumSubs(), 2 + STDMTL_NUM_MAP_CHANNELS) << "diffuse, opacity and the amounts";
}

TEST_F(StdMtlTables, ItemsHoldMapsAndControllersAndAreNamedWhenTheyChange) {
    pbtest::Listener listener(pb);
    auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    ASSERT_TRUE(pb->SetValue(STDMTL_MAPS, 0, map, 3));
    EXPECT_EQ(pb->GetReference(pb->GetRefNum(STDMTL_MAPS, 3)), map);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back().lastID, STDMTL_MAPS);
    EXPECT_EQ(listener.heard.back().lastTab, 3);

    Control* c = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    ASSERT_TRUE(pb->SetController(STDMTL_MAP_AMOUNTS, 7, c));
    EXPECT_EQ(pb->GetFloat(STDMTL_MAP_AMOUNTS, 0, 7), 100.0f);
    float f = 30.0f;
    c->SetValue(0, &f);
    EXPECT_EQ(pb->GetFloat(STDMTL_MAP_AMOUNTS, 0, 7), 30.0f);
    EXPECT_EQ(listener.heard.back().lastID, STDMTL_MAP_AMOUNTS);
    EXPECT_EQ(listener.heard.back().lastTab, 7) << "the controller's message names its item";

    map->SetName(L"renamed");
    EXPECT_EQ(listener.heard.back().lastID, STDMTL_MAPS) << "so does a held map's message";
    EXPECT_EQ(listener.heard.back().lastTab, 3);
    listener.DeleteAllRefs();
}

TEST_F(StdMtlTables, UndoOfAResizeBringsBackItemsAndTheirMaps) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    pb->SetValue(STDMTL_MAPS, 0, map, 11);
    pb->SetValue(STDMTL_MAP_AMOUNTS, 0, 25.0f, 11);
    theHold.Begin();
    pb->SetCount(STDMTL_MAPS, 4);
    pb->SetCount(STDMTL_MAP_AMOUNTS, 4);
    pb->SetCount(STDMTL_MAP_ENABLES, 14);
    theHold.Accept(L"resize");
    EXPECT_EQ(pb->Count(STDMTL_MAPS), 4);
    EXPECT_EQ(pb->Count(STDMTL_MAP_ENABLES), 14);
    pbtest::Listener listener(pb);
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(pb->Count(STDMTL_MAPS), STDMTL_NUM_MAP_CHANNELS);
    EXPECT_EQ(pb->GetTexmap(STDMTL_MAPS, 0, 11), map);
    const bool announced =
        std::any_of(listener.heard.begin(), listener.heard.end(), [](const pbtest::Heard& h) {
            return h.lastID == STDMTL_MAPS && h.lastTab == 11;
        });
    EXPECT_TRUE(announced) << "the restored map's item is announced after it is back";
    listener.DeleteAllRefs();
    EXPECT_EQ(pb->GetFloat(STDMTL_MAP_AMOUNTS, 0, 11), 25.0f);
    EXPECT_EQ(pb->Count(STDMTL_MAP_ENABLES), STDMTL_NUM_MAP_CHANNELS);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(pb->Count(STDMTL_MAP_AMOUNTS), 4);
}

TEST_F(StdMtlTables, TablesComeBackFromASceneFile) {
    auto* map = Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
    map->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0, L"bump.png");
    pb->SetValue(STDMTL_MAPS, 0, map, 8);
    pb->SetValue(STDMTL_MAP_ENABLES, 0, 0, 8);
    pb->SetCount(STDMTL_MAP_AMOUNTS, 9);
    pb->SetController(STDMTL_MAP_AMOUNTS, 8, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    pb->SetValue(STDMTL_MAP_AMOUNTS, 0, 60.0f, 8);

    host::files::FileWriter writer;
    writer.Objects().Id(mtl);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    ASSERT_TRUE(writer.Finish(bytes, error)) << error;
    host::files::FileReader reader;
    auto create = [](SClass_ID sc, Class_ID id) -> ReferenceTarget* {
        ClassDesc* cd = host::FindClass(sc, id);
        return cd ? static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(TRUE)))
                  : nullptr;
    };
    ASSERT_TRUE(reader.Read(bytes.data(), bytes.size(), create, error)) << error;
    reader.Objects().RestoreReferences();
    auto* loaded = static_cast<Mtl*>(reader.Objects().Get(0));
    reader.Objects().Keep({loaded});
    ASSERT_NE(loaded, nullptr);
    IParamBlock2* lpb = loaded->GetParamBlock(0);
    ASSERT_EQ(lpb->Count(STDMTL_MAP_AMOUNTS), 9);
    Texmap* lmap = lpb->GetTexmap(STDMTL_MAPS, 0, 8);
    ASSERT_NE(lmap, nullptr);
    EXPECT_STREQ(lmap->GetParamBlock(0)->GetStr(BITMAPTEX_FILENAME), L"bump.png");
    EXPECT_EQ(lpb->GetInt(STDMTL_MAP_ENABLES, 0, 8), 0);
    ASSERT_NE(lpb->GetController(STDMTL_MAP_AMOUNTS, 8), nullptr);
    EXPECT_EQ(lpb->GetFloat(STDMTL_MAP_AMOUNTS, 0, 8), 60.0f);
    loaded->DeleteMe();
}

} // namespace
