// Materials and maps: names, the active map, the standard material's block and map slot, the
// material library's structure messages, saving.

#include <gtest/gtest.h>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "support/message_listener.h"

namespace {

template <class T> T* Make(SClass_ID sc, Class_ID id, BOOL loading = FALSE) {
    auto* cd = host::FindClass(sc, id);
    return cd ? dynamic_cast<T*>(static_cast<Animatable*>(cd->Create(loading))) : nullptr;
}
Mtl* NewStdMtl() {
    return Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID);
}
Texmap* NewBitmap() {
    return Make<Texmap>(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID);
}

using Watcher = testsupport::MessageListener;

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        host::GetSceneMtls()->RemoveAll();
        host::ClearUndoBuffer();
    }
    void TearDown() override {
        host::ClearUndoBuffer();
        host::GetSceneMtls()->RemoveAll();
        host::ClearUndoBuffer();
    }
};

TEST_F(MaterialTest, RenameSendsNameChangeAndIsUndoable) {
    Mtl* m = NewStdMtl();
    Watcher w(m);
    theHold.Begin();
    m->SetName(L"Brick");
    theHold.Accept(L"rename");
    EXPECT_EQ(m->GetName(), WStr(L"Brick"));
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_EQ(w.Messages()[0], REFMSG_NODE_NAMECHANGE);
    const WStr before = m->GetName();
    ASSERT_TRUE(host::Undo());
    EXPECT_NE(m->GetName(), before);
    EXPECT_EQ(w.Messages().size(), 2u) << "the undone rename is announced too";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(m->GetName(), WStr(L"Brick"));
}

TEST_F(MaterialTest, NewMaterialsAndMapsHaveNamesAndTheirBlocks) {
    Mtl* m = NewStdMtl();
    Texmap* t = NewBitmap();
    EXPECT_EQ(m->SuperClassID(), SCLASS_MATERIAL);
    EXPECT_EQ(t->SuperClassID(), SCLASS_TEXMAP);
    EXPECT_FALSE(m->GetName().isNull());
    EXPECT_FALSE(t->GetName().isNull());
    IParamBlock2* pb = m->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetOwner(), m);
    EXPECT_EQ(m->GetReference(0), pb);
    EXPECT_EQ(pb->GetFloat(STDMTL_OPACITY), 100.0f);
    pb->SetValue(STDMTL_DIFFUSE, 0, Color(1, 0, 0));
    EXPECT_EQ(m->GetDiffuse(), Color(1, 0, 0));
    ASSERT_NE(t->GetParamBlock(0), nullptr);
    EXPECT_STREQ(t->GetParamBlock(0)->GetStr(BITMAPTEX_FILENAME), L"");
    m->DeleteMe();
    t->DeleteMe();
}

TEST_F(MaterialTest, TheMapSlotIsAReferenceOfTheBlock) {
    Mtl* m = NewStdMtl();
    Texmap* t = NewBitmap();
    Watcher w(m);
    m->SetSubTexmap(ID_DI, t);
    EXPECT_EQ(m->GetSubTexmap(ID_DI), t);
    IParamBlock2* pb = m->GetParamBlock(0);
    EXPECT_EQ(pb->GetReference(pb->GetRefNum(STDMTL_DIFFUSE_MAP)), t);
    // The new map in a slot, then the block's change, reach the material's dependents.
    EXPECT_EQ(w.Messages(),
              (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
    t->GetParamBlock(0)->SetValue(BITMAPTEX_FILENAME, 0, L"x.png");
    EXPECT_EQ(w.Messages().size(), 3u) << "a change inside the map travels up too";
    EXPECT_EQ(w.Messages().back(), REFMSG_CHANGE);
}

TEST_F(MaterialTest, TheStandardMaterialHasTheMapSlotsOfItsMapsRollout) {
    Mtl* m = NewStdMtl();
    ASSERT_EQ(m->NumSubTexmaps(), STDMTL_NUM_MAP_CHANNELS);
    EXPECT_EQ(m->GetSubTexmapSlotName(ID_AM), WStr(L"Ambient Color"));
    EXPECT_EQ(m->GetSubTexmapSlotName(ID_DI), WStr(L"Diffuse Color"));
    EXPECT_EQ(m->GetSubTexmapSlotName(8), WStr(L"Bump"));
    EXPECT_EQ(m->GetSubTexmapSlotName(STDMTL_NUM_MAP_CHANNELS), WStr());
    IParamBlock2* pb = m->GetParamBlock(0);
    // Every slot but the diffuse one is the maps table's item of its number.
    for (int slot : {ID_AM, 2, 8, STDMTL_NUM_MAP_CHANNELS - 1}) {
        Texmap* t = NewBitmap();
        m->SetSubTexmap(slot, t);
        EXPECT_EQ(m->GetSubTexmap(slot), t) << slot;
        EXPECT_EQ(pb->GetTexmap(STDMTL_MAPS, 0, slot), t) << slot;
    }
    Texmap* diffuse = NewBitmap();
    m->SetSubTexmap(ID_DI, diffuse);
    EXPECT_EQ(pb->GetTexmap(STDMTL_DIFFUSE_MAP), diffuse);
    EXPECT_EQ(pb->GetTexmap(STDMTL_MAPS, 0, ID_DI), nullptr);
    EXPECT_EQ(m->GetSubTexmap(-1), nullptr);
    EXPECT_EQ(m->GetSubTexmap(STDMTL_NUM_MAP_CHANNELS), nullptr);
    m->DeleteMe();
}

TEST_F(MaterialTest, ACopyShowsItsOwnMapOfTheShownSlot) {
    Mtl* m = NewStdMtl();
    Texmap* bump = NewBitmap();
    m->SetSubTexmap(8, bump);
    m->SetActiveTexmap(bump);
    EXPECT_EQ(m->ActiveTexmapSlot(), 8);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<Mtl*>(remap->CloneRef(m));
    remap->DeleteThis();
    ASSERT_NE(copy->GetSubTexmap(8), nullptr);
    EXPECT_NE(copy->GetSubTexmap(8), bump);
    EXPECT_EQ(copy->GetActiveTexmap(), copy->GetSubTexmap(8));
    EXPECT_EQ(m->GetActiveTexmap(), bump);
    // A shown map that leaves its slot and goes is shown no more.
    m->SetSubTexmap(8, nullptr);
    EXPECT_EQ(m->GetActiveTexmap(), nullptr);
    EXPECT_EQ(m->ActiveTexmapSlot(), -1);
    m->DeleteMe();
    copy->DeleteMe();
}

TEST_F(MaterialTest, ActiveMapChangeSendsPart64) {
    Mtl* m = NewStdMtl();
    Texmap* t = NewBitmap();
    Watcher w(m);
    m->SetActiveTexmap(t);
    EXPECT_EQ(m->GetActiveTexmap(), t);
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_EQ(w.Messages()[0], REFMSG_CHANGE);
    EXPECT_EQ(w.Parts()[0], PART_MTL_ACTIVE_TEXMAP);
    t->DeleteMe();
}

TEST_F(MaterialTest, CloneCopiesNameValuesAndMaps) {
    Mtl* m = NewStdMtl();
    m->SetName(L"Original");
    m->GetParamBlock(0)->SetValue(STDMTL_OPACITY, 0, 50.0f);
    m->SetSubTexmap(ID_DI, NewBitmap());
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<Mtl*>(remap->CloneRef(m));
    remap->DeleteThis();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), WStr(L"Original"));
    EXPECT_NE(copy->GetParamBlock(0), m->GetParamBlock(0));
    EXPECT_EQ(copy->GetParamBlock(0)->GetFloat(STDMTL_OPACITY), 50.0f);
    EXPECT_EQ(copy->GetParamBlock(0)->GetOwner(), copy);
    ASSERT_NE(copy->GetSubTexmap(ID_DI), nullptr);
    EXPECT_NE(copy->GetSubTexmap(ID_DI), m->GetSubTexmap(ID_DI));
    m->DeleteMe();
    copy->DeleteMe();
}

TEST_F(MaterialTest, SaveAndLoadKeepNameFlagsAndValues) {
    Mtl* m = NewStdMtl();
    m->SetName(L"Saved");
    m->gbufID = 7;
    m->SetMtlFlag(MTL_HW_MAT_ENABLED);
    IParamBlock2* pb = m->GetParamBlock(0);
    pb->SetValue(STDMTL_DIFFUSE, 0, Color(0, 0, 1));
    host::ChunkWriter mw, bw;
    ASSERT_EQ(m->Save(&mw), IO_OK);
    ASSERT_EQ(pb->Save(&bw), IO_OK);

    Mtl* loaded = Make<Mtl>(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID, TRUE);
    EXPECT_EQ(loaded->GetParamBlock(0), nullptr)
        << "a loaded material gets its block from the file";
    host::ChunkReader mr(mw.Bytes());
    ASSERT_EQ(loaded->Load(&mr), IO_OK);
    auto* block = static_cast<IParamBlock2*>(static_cast<Animatable*>(
        host::FindClass(SCLASS_PARAMBLOCK2, Class_ID(0x82, 0))->Create(TRUE)));
    host::ChunkReader br(bw.Bytes());
    ASSERT_EQ(block->Load(&br), IO_OK);
    host::RestoreReference(loaded, 0, block);
    EXPECT_EQ(loaded->GetName(), WStr(L"Saved"));
    EXPECT_EQ(loaded->gbufID, 7u);
    EXPECT_TRUE(loaded->TestMtlFlag(MTL_HW_MAT_ENABLED));
    EXPECT_EQ(loaded->GetDiffuse(), Color(0, 0, 1));
    EXPECT_EQ(block->GetOwner(), loaded) << "a loaded block finds its owner";
    EXPECT_EQ(block->GetDesc(), pb->GetDesc());
    m->DeleteMe();
    loaded->DeleteMe();
}

// ---- Library ---------------------------------------------------------------------------------

TEST_F(MaterialTest, EveryLibraryEditSendsStructureChanged) {
    MtlBaseLib* lib = host::GetSceneMtls();
    Watcher w(lib);
    Mtl* a = NewStdMtl();
    Mtl* b = NewStdMtl();
    Watcher keepA(a), keepB(b);
    a->SetName(L"A");
    b->SetName(L"B");
    const std::function<void()> edits[] = {
        [&] { lib->Add(a); },
        [&] { lib->Add(b); },
        [&] { lib->Remove(a); },
        [&] { lib->RemoveAll(); },
    };
    for (const auto& edit : edits) {
        w.Clear();
        edit();
        ASSERT_FALSE(w.Messages().empty());
        EXPECT_EQ(w.Messages().back(), REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    EXPECT_EQ(lib->Count(), 0);
}

TEST_F(MaterialTest, LibraryListsFindsAndChecksItsRange) {
    MtlBaseLib* lib = host::GetSceneMtls();
    Mtl* a = NewStdMtl();
    Texmap* t = NewBitmap();
    a->SetName(L"A");
    t->SetName(L"T");
    EXPECT_EQ(lib->Add(a), 0);
    EXPECT_EQ(lib->Add(t), 1);
    EXPECT_EQ(lib->Add(a), 0) << "an item is listed once";
    EXPECT_EQ(lib->Add(nullptr), -1);
    EXPECT_EQ(lib->Count(), 2);
    EXPECT_EQ((*lib)[1], t);
    EXPECT_EQ(lib->FindMtl(t), 1);
    EXPECT_EQ(lib->FindMtlByName(L"A"), 0);
    EXPECT_EQ(lib->FindMtlByName(L"none"), -1);
    EXPECT_THROW((*lib)[2], host::OutOfRangeException);
    Texmap* stranger = NewBitmap();
    EXPECT_FALSE(lib->Remove(stranger));
    stranger->DeleteMe();
}

TEST_F(MaterialTest, LibraryEditsUndoWithTheirMessages) {
    MtlBaseLib* lib = host::GetSceneMtls();
    Mtl* a = NewStdMtl();
    Watcher keep(a);
    lib->Add(a);
    Watcher w(lib);
    theHold.Begin();
    lib->Remove(a);
    theHold.Accept(L"remove");
    EXPECT_EQ(lib->Count(), 0);
    w.Clear();
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(lib->Count(), 1);
    EXPECT_EQ((*lib)[0], a);
    ASSERT_FALSE(w.Messages().empty());
    EXPECT_EQ(w.Messages().back(), REFMSG_SUBANIM_STRUCTURE_CHANGED);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(lib->Count(), 0);
}

TEST_F(MaterialTest, AnItemOnlyTheLibraryHeldIsDeletedWithItsEntry) {
    MtlBaseLib* lib = host::GetSceneMtls();
    Mtl* a = NewStdMtl();
    const std::uint64_t serial = a->HostSerial();
    lib->Add(a);
    lib->Remove(a);
    EXPECT_FALSE(host::IsLive(a, serial));
}

} // namespace
