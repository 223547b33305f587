// The helper in scene files and copies: every chunk in its order and back, layer entries
// without a layer, corrupt data, a whole scene written and read, and copies made by the user
// and by a duplicate.

#include "core/opstate.h"
#include "core/stringtab.h"
#include "helper/helperlists.h"
#include "helper_fixture.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/filetime.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/reference.h"
#include "sdk/scenehost.h"

#include <filesystem>

namespace {

using helpertest::HelperFixture;
using helpertest::LoadBytes;
using helpertest::SaveBytes;

using ChunkList = std::vector<std::pair<USHORT, ULONG>>;

ChunkList TopChunks(const std::vector<std::uint8_t>& bytes) {
    host::ChunkReader in(bytes);
    ChunkList out;
    while (in.OpenChunk() == IO_OK) {
        out.emplace_back(in.CurChunkID(), in.CurChunkLength());
        in.CloseChunk();
    }
    return out;
}

// Bytes of chunks written the way the helper writes them.
class Chunks {
public:
    Chunks& Int(USHORT id, std::int32_t v) { return Raw(id, &v, sizeof(v)); }
    Chunks& Float(USHORT id, float v) { return Raw(id, &v, sizeof(v)); }
    Chunks& Raw(USHORT id, const void* data, ULONG size) {
        out_.BeginChunk(id);
        out_.Write(data, size, nullptr);
        out_.EndChunk();
        return *this;
    }
    Chunks& Text(USHORT id, const wchar_t* text) {
        out_.BeginChunk(id);
        out_.WriteWString(text);
        out_.EndChunk();
        return *this;
    }
    Chunks& Begin(USHORT id) {
        out_.BeginChunk(id);
        return *this;
    }
    Chunks& End() {
        out_.EndChunk();
        return *this;
    }
    std::vector<std::uint8_t> Take() { return out_.TakeBytes(); }

private:
    host::ChunkWriter out_;
};

std::vector<std::wstring> Names(const WStrTab& tab) {
    std::vector<std::wstring> out;
    for (int i = 0; i < tab.Count(); ++i)
        out.push_back(tab[i]->str());
    return out;
}

std::vector<std::wstring> LayerNames(TorvanesHelper* helper) {
    std::vector<std::wstring> out;
    for (int k = 0; k < helper->EditRefLayers().Count(); ++k)
        out.push_back(helper->EditRefLayers()[k]->Name.str());
    return out;
}

class HelperIOTest : public HelperFixture {
protected:
    void TearDown() override {
        for (TorvanesHelper* h : loose_)
            h->DeleteMe();
        loose_.clear();
        HelperFixture::TearDown();
    }
    // A helper as the scene reader makes it, before its references are restored.
    TorvanesHelper* Loading() {
        auto* h = static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(GetTorvanesHelperDesc()->Create(TRUE)));
        loose_.push_back(h);
        return h;
    }
    void AddLayer(TorvanesHelper* helper, const wchar_t* name, ReferenceTarget* layer) {
        auto* entry = new RefLayer{nullptr, WStr(name)};
        helper->EditRefLayers().Append(1, &entry);
        if (layer)
            helper->ReplaceReference(helper->LayerRefIndex(helper->EditRefLayers().Count() - 1),
                                     layer);
    }
    void AddRenamed(TorvanesHelper* helper, const wchar_t* from, const wchar_t* to, int full) {
        auto* entry = new RenamedLayer{WStr(from), WStr(to), full};
        helper->EditRenamedLayers().Append(1, &entry);
    }
    void AddToDelete(TorvanesHelper* helper, const wchar_t* name) {
        auto* entry = new WStr(name);
        helper->EditNodesToDelete().Append(1, &entry);
    }
    ILayer* Layer(const wchar_t* name) { return ip->GetLayerManager()->CreateLayer(WStr(name)); }

    std::vector<TorvanesHelper*> loose_;
};

TEST_F(HelperIOTest, EveryChunkInItsOrderAndBack) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->AddRefNode(Dummy(L"a"));
    RefNode* gone = helper->AddRefNode(Dummy(L"gone"));
    helper->AddRefNode(Dummy(L"b"));
    helper->MarkRefNodeDeleted(gone);
    helper->AddRefMaterial(NewMaterial(L"wood"));
    AddToDelete(helper, L"old");
    AddRenamed(helper, L"Walls", L"Walls_local", 0);
    AddRenamed(helper, L"Roof", L"Top", 1);
    AddLayer(helper, L"Walls", Layer(L"Ref_Walls"));
    AddLayer(helper, L"Lost", nullptr);
    AddLayer(helper, L"Roof", Layer(L"Top"));
    helper->SetFileTime(host::FileTimeOf(0x1122334455667788ull));
    ASSERT_EQ(helper->NumRefs(), 2 + 3 + 1 + 3);

    const auto bytes = SaveBytes(helper);
    // The layer entry without a layer went before the references are written.
    EXPECT_EQ(LayerNames(helper), (std::vector<std::wstring>{L"Walls", L"Roof"}));
    EXPECT_EQ(helper->NumRefs(), 2 + 3 + 1 + 2);
    const auto text = [](const wchar_t* s) { return static_cast<ULONG>(2 * (wcslen(s) + 1)); };
    const ULONG renamed1 = 6 + text(L"Walls") + 6 + text(L"Walls_local") + 6 + 4;
    const ULONG renamed2 = 6 + text(L"Roof") + 6 + text(L"Top") + 6 + 4;
    EXPECT_EQ(TopChunks(bytes), (ChunkList{{0x0000, 4},
                                           {0x0027, 8},
                                           {0x0001, 4},
                                           {0x0002, 4},
                                           {0x0003, 4},
                                           {0x0004, text(L"gone")},
                                           {0x0004, text(L"old")},
                                           {0x0005, 4},
                                           {0x0006, renamed1},
                                           {0x0006, renamed2},
                                           {0x0025, 4},
                                           {0x0026, text(L"Walls")},
                                           {0x0026, text(L"Roof")},
                                           {0x0029, 4},
                                           {0x002A, 4}}));
    // The first chunk holds the stamp, and a renamed layer its three parts in order.
    host::ChunkReader in(bytes);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    float stamp = 0;
    in.Read(&stamp, sizeof(stamp), nullptr);
    EXPECT_EQ(stamp, 10701.0f);

    TorvanesHelper* loaded = Loading();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->NumRefNodes(), 3);
    EXPECT_EQ(loaded->NumRefMaterials(), 1);
    // The helper was never loaded, so the scene holds none of its content.
    EXPECT_TRUE(loaded->WasSavedUnloaded());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->GetRefNode(i), nullptr);
    EXPECT_EQ(Names(loaded->GetNodesToDelete()), (std::vector<std::wstring>{L"gone", L"old"}));
    ASSERT_EQ(loaded->EditRenamedLayers().Count(), 2);
    const RenamedLayer& roof = *loaded->EditRenamedLayers()[1];
    EXPECT_EQ(roof.OldName, WStr(L"Roof"));
    EXPECT_EQ(roof.NewName, WStr(L"Top"));
    EXPECT_EQ(roof.NoPrefix, 1);
    EXPECT_EQ(loaded->EditRenamedLayers()[0]->NoPrefix, 0);
    EXPECT_EQ(LayerNames(loaded), (std::vector<std::wstring>{L"Walls", L"Roof"}));
    EXPECT_EQ(loaded->EditRefLayers()[0]->Layer, nullptr);
    EXPECT_EQ(host::TicksOf(loaded->GetFileTime()), 0x1122334455667788ull);
    EXPECT_EQ(loaded->NumRefs(), helper->NumRefs()) << "one slot per saved reference";
}

TEST_F(HelperIOTest, AnEmptyHelperSavesItsCountsOnly) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->SetLoaded(1);
    const auto bytes = SaveBytes(helper);
    EXPECT_EQ(TopChunks(bytes), (ChunkList{{0x0000, 4},
                                           {0x0027, 8},
                                           {0x0001, 4},
                                           {0x0002, 4},
                                           {0x0003, 4},
                                           {0x0005, 4},
                                           {0x0025, 4},
                                           {0x002A, 4}}));
    TorvanesHelper* loaded = Loading();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->NumRefs(), 2);
}

// Whether the nested references read are the last load's list: a shot that says its load found
// none, or that holds an entry, knows; one written before the list was kept does not, until the
// helper loads again.
TEST_F(HelperIOTest, AShotSaysWhetherItsLoadNestedNothing) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    helper->SetLoaded(1);
    EXPECT_TRUE(helper->NestedReferencesListed());
    TorvanesHelper* listed = Loading();
    ASSERT_EQ(LoadBytes(listed, SaveBytes(helper)), IO_OK);
    EXPECT_TRUE(listed->NestedReferencesListed());
    EXPECT_TRUE(listed->GetNestedReferences().empty());

    Chunks older;
    TorvanesHelper* old = Loading();
    ASSERT_EQ(LoadBytes(old, older.Float(0x0000, 10701.0f).Int(0x0001, 0).Take()), IO_OK);
    EXPECT_FALSE(old->NestedReferencesListed());
    const auto resaved = SaveBytes(old);
    for (const auto& [id, size] : TopChunks(resaved))
        EXPECT_NE(id, 0x002A) << "saved again, it still does not say so";

    Chunks nested;
    TorvanesHelper* withEntry = Loading();
    ASSERT_EQ(
        LoadBytes(
            withEntry,
            nested.Float(0x0000, 10701.0f).Begin(0x0028).Text(0x0000, L"inner.max").End().Take()),
        IO_OK);
    EXPECT_TRUE(withEntry->NestedReferencesListed());
}

// The references a load found nested come back from the scene file (a shot that keeps the
// content and does not reload still knows them); bad settings are a load error.
TEST_F(HelperIOTest, NestedReferencesComeBackAfterEveryOtherChunk) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    NestedReference entry;
    entry.FileName = WStr(L"inner.max");
    entry.ProxyFileName = WStr(L"");
    entry.NodeName = WStr(L"inner");
    entry.Settings = {{kHelperActive, 1}, {kHelperOverlay, 0}, {kHelperPersistReloadType, 2}};
    entry.Files = {WStr(L"/p/lib/inner.max"), WStr(L"/p/lib/deeper.max")};
    entry.CarriesChanges = true;
    entry.NodeNames = {WStr(L"InnerBox"), WStr(L"InnerDummy")};
    entry.NodeOrdinals = {1, 0};
    entry.WaitingNames = {WStr(L"InnerBox")};
    entry.WaitingOrdinals = {2};
    NestedReference bare;
    bare.FileName = WStr(L"over.max");
    helper->EditNestedReferences() = {entry, bare};
    helper->SetLoaded(1);
    const auto bytes = SaveBytes(helper);
    const ChunkList chunks = TopChunks(bytes);
    ASSERT_EQ(chunks.size(), 9u);
    EXPECT_EQ(chunks[6].first, 0x0025);
    EXPECT_EQ(chunks[7].first, 0x0028);
    EXPECT_EQ(chunks[8].first, 0x0028);

    TorvanesHelper* loaded = Loading();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    const std::vector<NestedReference>& back = loaded->GetNestedReferences();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].FileName, entry.FileName);
    EXPECT_EQ(back[0].NodeName, entry.NodeName);
    EXPECT_EQ(back[0].Settings, entry.Settings);
    EXPECT_EQ(back[0].Files, entry.Files);
    EXPECT_TRUE(back[0].CarriesChanges);
    EXPECT_EQ(back[0].NodeNames, entry.NodeNames);
    EXPECT_EQ(back[0].NodeOrdinals, entry.NodeOrdinals);
    EXPECT_EQ(back[0].WaitingNames, entry.WaitingNames);
    EXPECT_EQ(back[0].WaitingOrdinals, entry.WaitingOrdinals);
    EXPECT_EQ(back[1].FileName, WStr(L"over.max"));
    EXPECT_TRUE(back[1].WaitingNames.empty());
    EXPECT_FALSE(back[1].CarriesChanges);
    EXPECT_EQ(loaded->GetNestedFiles(), entry.Files);

    // A shot saved before the ordinals were kept: each name's ordinal is unknown.
    Chunks older;
    const auto names = older.Float(0x0000, 10701.0f)
                           .Begin(0x0028)
                           .Text(0x0000, L"inner.max")
                           .Text(0x0006, L"InnerBox")
                           .Text(0x0006, L"InnerBox")
                           .End()
                           .Take();
    TorvanesHelper* old = Loading();
    ASSERT_EQ(LoadBytes(old, names), IO_OK);
    ASSERT_EQ(old->GetNestedReferences().size(), 1u);
    EXPECT_EQ(old->GetNestedReferences()[0].NodeOrdinals, (std::vector<int>{-1, -1}));

    // Waiting places whose ordinals do not line up with their names are none.
    Chunks uneven;
    const auto waiting = uneven.Float(0x0000, 10701.0f)
                             .Begin(0x0028)
                             .Text(0x0000, L"inner.max")
                             .Text(0x0008, L"InnerBox")
                             .Text(0x0008, L"InnerDummy")
                             .Int(0x0009, 3)
                             .End()
                             .Take();
    TorvanesHelper* cut = Loading();
    ASSERT_EQ(LoadBytes(cut, waiting), IO_OK);
    ASSERT_EQ(cut->GetNestedReferences().size(), 1u);
    EXPECT_TRUE(cut->GetNestedReferences()[0].WaitingNames.empty());
    EXPECT_TRUE(cut->GetNestedReferences()[0].WaitingOrdinals.empty());

    for (const ULONG size : {3u, 6u, 65u * 8u}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> settings(size, 0);
        Chunks c;
        const auto bad = c.Float(0x0000, 10701.0f)
                             .Begin(0x0028)
                             .Text(0x0000, L"inner.max")
                             .Raw(0x0003, settings.data(), size)
                             .End()
                             .Take();
        TorvanesHelper* broken = Loading();
        EXPECT_EQ(LoadBytes(broken, bad), IO_ERROR);
        EXPECT_TRUE(broken->GetNestedReferences().empty());
    }
}

// Corrupt data is a load error, and the name lists read so far are gone again.
TEST_F(HelperIOTest, CorruptDataIsALoadErrorThatKeepsNoNames) {
    const auto renamedStart = [](Chunks& c) -> Chunks& {
        return c.Begin(0x0006).Text(0x0000, L"Walls").Text(0x0001, L"Mine");
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult result;
    };
    Chunks c1, c2, c3, c4, c5, c6, c7, c8;
    const Case cases[] = {
        {"no data", {}, IO_ERROR},
        {"no stamp first", c1.Int(0x0001, 1).Float(0x0000, 10701.0f).Take(), IO_ERROR},
        {"short stamp", c2.Raw(0x0000, "ab", 2).Take(), IO_ERROR},
        {"short count", c3.Float(0x0000, 10701.0f).Text(0x0004, L"old").Raw(0x0001, "ab", 2).Take(),
         IO_ERROR},
        {"negative count", c4.Float(0x0000, 10701.0f).Int(0x0002, -1).Take(), IO_ERROR},
        {"huge count", c5.Float(0x0000, 10701.0f).Int(0x0001, 0x7FFFFFFF).Take(), IO_ERROR},
        {"renamed layer without its flag",
         renamedStart(c6.Float(0x0000, 10701.0f).Text(0x0004, L"old")).End().Take(), IO_ERROR},
        {"odd text", c7.Float(0x0000, 10701.0f).Raw(0x0004, "abc", 3).Take(), IO_ERROR},
        {"unknown chunks are skipped",
         renamedStart(c8.Float(0x0000, 10701.0f).Int(0x0099, 5).Text(0x0004, L"old"))
             .Int(0x0001, 0)
             .End()
             .Take(),
         IO_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TorvanesHelper* loaded = Loading();
        EXPECT_EQ(LoadBytes(loaded, c.bytes), c.result);
        if (c.result == IO_OK) {
            EXPECT_EQ(Names(loaded->GetNodesToDelete()), std::vector<std::wstring>{L"old"});
            EXPECT_EQ(loaded->EditRenamedLayers().Count(), 1);
        } else {
            EXPECT_EQ(loaded->GetNodesToDelete().Count(), 0);
            EXPECT_EQ(loaded->EditRenamedLayers().Count(), 0);
        }
    }
}

TEST_F(HelperIOTest, ALoadErrorLeavesTheLayerEntriesReadBeforeIt) {
    Chunks c;
    c.Float(0x0000, 10701.0f).Int(0x0025, 1).Text(0x0026, L"Walls").Raw(0x0004, "abc", 3);
    TorvanesHelper* loaded = Loading();
    EXPECT_EQ(LoadBytes(loaded, c.Take()), IO_ERROR);
    ASSERT_EQ(loaded->EditRefLayers().Count(), 1);
    EXPECT_EQ(loaded->EditRefLayers()[0]->Name, WStr(L"Walls"));
    EXPECT_EQ(loaded->EditRefLayers()[0]->Layer, nullptr);
}

TEST_F(HelperIOTest, AScenesLayerEntriesComeBackOnTheirOwnLayers) {
    INode* node = nullptr;
    TorvanesHelper* helper = NewHelper(L"Ref", &node);
    ILayer* walls = Layer(L"Ref_Walls");
    ILayer* lost = Layer(L"Ref_Lost");
    ILayer* roof = Layer(L"Ref_Roof");
    AddLayer(helper, L"Walls", walls);
    AddLayer(helper, L"Lost", lost);
    AddLayer(helper, L"Roof", roof);
    ASSERT_TRUE(ip->GetLayerManager()->DeleteLayer(WStr(L"Ref_Lost")));
    // Persisted and reloaded only on request: the file open decides to load nothing.
    helper->SetAccessorEnabled(0);
    helper->GetBlock()->SetValue(kHelperFileName, 0, L"street.max");
    helper->GetBlock()->SetValue(kHelperPersistRef, 0, 1);
    helper->GetBlock()->SetValue(kHelperPersistReloadType, 0, 2);
    helper->GetBlock()->SetValue(kHelperActive, 0, 0);
    helper->SetAccessorEnabled(1);

    const std::wstring path =
        (std::filesystem::path(ip->GetDir(APP_TEMP_DIR)) / "layers.tvh").wstring();
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    TorvanesHelper* loaded = GetTorvanesHelperOf(ip->GetINodeByName(L"Ref"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(LayerNames(loaded), (std::vector<std::wstring>{L"Walls", L"Roof"}));
    for (int k = 0; k < 2; ++k) {
        auto* layer = dynamic_cast<ILayer*>(loaded->EditRefLayers()[k]->Layer);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetName(), WStr(L"Ref_") + loaded->EditRefLayers()[k]->Name);
    }
    EXPECT_EQ(WStr(loaded->GetBlock()->GetStr(kHelperFileName)), WStr(L"street.max"));
    EXPECT_EQ(loaded->GetIntParam(kHelperActive), 1) << "Active is not saved";
    std::filesystem::remove(path);
}

// ---- Copies ----

TEST_F(HelperIOTest, AnOrdinaryCopyHasTheSettingsButNoRecords) {
    INode* node = nullptr;
    TorvanesHelper* helper = NewHelper(L"Ref", &node);
    helper->GetBlock()->SetValue(kHelperFileName, 0, L"street.max");
    helper->GetBlock()->SetValue(kHelperUseNamePrefix, 0, 1);
    RefNode* record = helper->AddRefNode(Dummy(L"a"));
    record->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    AddToDelete(helper, L"old");
    helper->SetLoaded(1);

    INodeTab nodes;
    nodes.AppendNode(node);
    Point3 offset(10, 0, 0);
    INodeTab clones;
    ASSERT_TRUE(ip->CloneNodes(nodes, offset, true, NODE_COPY, nullptr, &clones));
    TorvanesHelper* copy = GetTorvanesHelperOf(clones[0]);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, helper);
    EXPECT_NE(copy->GetBlock(), helper->GetBlock());
    EXPECT_EQ(WStr(copy->GetBlock()->GetStr(kHelperFileName)), WStr(L"street.max"));
    EXPECT_EQ(copy->GetIntParam(kHelperUseNamePrefix), 1);
    EXPECT_EQ(copy->GetPrefixApplied(), 1);
    EXPECT_EQ(copy->NumRefs(), 2);
    EXPECT_EQ(copy->GetNodesToDelete().Count(), 0);
    EXPECT_EQ(copy->IsLoaded(), 0);
    EXPECT_EQ(helper->GetIntParam(kHelperSelectedInManager), 1);
    EXPECT_EQ(AllHelpers().Count(), 2);
}

TEST_F(HelperIOTest, ADuplicateKeepsTheRecordsThatHoldOverrides) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    RefNode* kept = helper->AddRefNode(Dummy(L"a"));
    kept->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    helper->AddRefNode(Dummy(L"plain"));
    helper->AddRefMaterial(NewMaterial(L"plain"));
    helper->AddRefMaterial(NewMaterial(L"renamed"));
    helper->GetRefMaterial(1)->SetOverrideWordFlags(OvrMtlName, TRUE, FALSE);
    AddToDelete(helper, L"old");

    SetOperationState(OpDuplicate);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<TorvanesHelper*>(remap->CloneRef(helper));
    remap->DeleteThis();
    SetOperationState(OpIdle);
    loose_.push_back(copy);

    ASSERT_EQ(copy->NumRefNodes(), 2);
    ASSERT_EQ(copy->NumRefMaterials(), 2);
    ASSERT_NE(copy->GetRefNode(0), nullptr);
    EXPECT_NE(copy->GetRefNode(0), kept);
    EXPECT_EQ(copy->GetRefNode(0)->GetHelper(), copy);
    EXPECT_EQ(copy->GetReference(copy->NodeRefIndex(0)), copy->GetRefNode(0));
    EXPECT_EQ(copy->GetRefNode(1), nullptr);
    EXPECT_EQ(copy->GetRefMaterial(0), nullptr);
    ASSERT_NE(copy->GetRefMaterial(1), nullptr);
    EXPECT_EQ(copy->GetReference(copy->MaterialRefIndex(1)), copy->GetRefMaterial(1));
    EXPECT_EQ(Names(copy->GetNodesToDelete()), std::vector<std::wstring>{L"old"});
    EXPECT_EQ(helper->GetIntParam(kHelperSelectedInManager), 0) << "the original steps back";
    EXPECT_EQ(copy->GetIntParam(kHelperSelectedInManager), 1);
    EXPECT_EQ(kept->GetHelper(), helper);
}

} // namespace
