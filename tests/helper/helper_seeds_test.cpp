// Scenes with a reference whose file lies beside them: seeds of the scene reader's fuzzer
// (tests/fuzz/corpus/helper_*.tvh with the referenced helper_asset.tvh, written anew into the
// folder that TORVANES_WRITE_FUZZ_SEEDS names). Opened from bytes with that folder as the scene
// folder, as the fuzzer opens them, each reloads its reference and re-applies its overrides,
// the helper's saved lists of deleted nodes, renamed layers and merged layers included. Two
// hold damaged record data: a table size far beyond the items its record holds, which is only
// a hint, and a negative table index, which is a load error that changes nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/classids.h"
#include "core/codes.h"
#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnimPblock2.h"
#include "reference_fixture.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

using reftest::ReferenceTest;

constexpr const wchar_t* kAsset = L"helper_asset.tvh";
constexpr int kTamperedTableSize = 20000000;

std::filesystem::path CorpusFolder() {
    // TORVANES_TEST_DATA is the tests folder's data folder; the corpus lies beside it.
    const char* data = std::getenv("TORVANES_TEST_DATA");
    const std::filesystem::path tests = data ? std::filesystem::path(data).parent_path()
                                             : std::filesystem::path(TORVANES_TESTS_DIR);
    return tests / "fuzz" / "corpus";
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- The stand-in's scene-file layout, as far as finding the helper's data needs it ----

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) |
           (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24);
}

struct Chunk {
    USHORT id;
    std::size_t content;
    std::size_t end;
};

std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& b, std::size_t start, std::size_t end) {
    std::vector<Chunk> out;
    while (start + 6 <= end) {
        const auto id = static_cast<USHORT>(b[start] | (b[start + 1] << 8));
        const std::size_t stop = start + 6 + U32(b, start + 2);
        if (stop > end) break;
        out.push_back({id, start + 6, stop});
        start = stop;
    }
    return out;
}

// The chunk ids of the saved data of the first object of class id.
std::set<USHORT> DataChunkIds(const std::vector<std::uint8_t>& b, Class_ID id) {
    constexpr std::size_t kPreamble = 12;
    std::optional<Chunk> classes, objects;
    for (const Chunk& c : Chunks(b, kPreamble, b.size())) {
        if (c.id == 0x0100) classes = c;
        if (c.id == 0x0200) objects = c;
    }
    std::set<USHORT> ids;
    if (!classes || !objects) return ids;
    std::uint32_t index = 0;
    bool known = false;
    for (const Chunk& c : Chunks(b, classes->content, classes->end)) {
        if (c.id != 0x0101) continue;
        if (Class_ID(U32(b, c.content + 4), U32(b, c.content + 8)) == id) {
            known = true;
            break;
        }
        ++index;
    }
    if (!known) return ids;
    for (const Chunk& o : Chunks(b, objects->content, objects->end)) {
        if (o.id != 0x0201 || U32(b, o.content) != index) continue;
        for (const Chunk& part : Chunks(b, o.content + 8, o.end))
            if (part.id == 0x0202)
                for (const Chunk& c : Chunks(b, part.content, part.end))
                    ids.insert(c.id);
        break;
    }
    return ids;
}

class HelperSeeds : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        sceneDir = WStr(ip->GetDir(APP_SCENE_DIR));
        const char* writeTo = std::getenv("TORVANES_WRITE_FUZZ_SEEDS");
        writing = writeTo != nullptr;
        folder = writing ? std::filesystem::path(writeTo)
                         : std::filesystem::path(PathOf(L"seeds").str());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        host::SetDir(APP_SCENE_DIR, sceneDir);
        std::error_code ignored;
        if (!writing) std::filesystem::remove_all(folder, ignored);
        ReferenceTest::TearDown();
    }

    // The referenced file: a box with a material and a dummy, both on the layer "Props".
    void WriteAsset() {
        host::test::ResetSceneForTest();
        auto* box = static_cast<Object*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)));
        INode* crate = ip->CreateObjectNode(box, L"Crate");
        crate->SetMtl(Material(L"Paint"));
        INode* spare = Dummy(L"Spare");
        ILayer* props = ip->GetLayerManager()->CreateLayer(WStr(L"Props"));
        props->AddToLayer(crate);
        props->AddToLayer(spare);
        const std::filesystem::path path = folder / kAsset;
        ASSERT_TRUE(host::SaveSceneFile(path.wstring().c_str()))
            << host::LastSceneFileError().data();
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
    }

    // The shot: the asset referenced by its name alone (found in the scene folder), the box
    // taller, moved and painted blue, the dummy deleted and the layer renamed.
    TorvanesHelper* Shot(bool persisted) {
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
        host::SetDir(APP_SCENE_DIR, WStr(folder.wstring()));
        TorvanesHelper* helper = AddHelper(WStr(kAsset));
        if (persisted) {
            SetHelperParam(helper, kHelperPersistRef, 1);
            SetHelperParam(helper, kHelperPersistReloadType, 0);
        }
        EXPECT_EQ(LoadReference(helper), 1);
        INode* crate = Find(L"Crate");
        EXPECT_NE(crate, nullptr);
        if (!crate) return helper;
        crate->GetObjectRef()->GetParamBlock(0)->SetValue(BOX_HEIGHT, 0, 42.0f);
        Matrix3 tm = crate->GetNodeTM(0);
        tm.SetTrans(Point3(5, 6, 7));
        crate->SetNodeTM(0, tm);
        PaintBlock()->SetValue(STDMTL_DIFFUSE, 0, Color(0, 0, 1));
        ip->DeleteNode(Find(L"Spare"));
        if (ILayer* props = ip->GetLayerManager()->GetLayer(WStr(L"Props")))
            props->SetName(WStr(L"MyProps"));
        return helper;
    }

    IParamBlock2* PaintBlock() {
        INode* crate = Find(L"Crate");
        return crate && crate->GetMtl() ? crate->GetMtl()->GetParamBlock(0) : nullptr;
    }

    // The record of the material's block.
    RefAnimPblock2* PaintRecord(TorvanesHelper* helper) {
        IParamBlock2* block = PaintBlock();
        for (int j = 0; block && j < helper->NumRefMaterials(); ++j) {
            RefMaterial* m = helper->GetRefMaterial(j);
            Tab<RefAnim*> anims = m ? m->GetRefAnims() : Tab<RefAnim*>();
            for (int i = 0; i < anims.Count(); ++i)
                if (auto* r = dynamic_cast<RefAnimPblock2*>(anims[i]); r && r->GetBlock() == block)
                    return r;
        }
        return nullptr;
    }

    std::vector<std::uint8_t> Save(const wchar_t* name) {
        const std::filesystem::path path = folder / name;
        EXPECT_TRUE(ip->SaveToFile(path.wstring().c_str())) << host::LastSceneFileError().data();
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
        return ReadBytes(path);
    }

    // Writes every seed into the folder.
    void WriteSeeds() {
        WriteAsset();
        Shot(false);
        Save(L"helper_reference.tvh");
        Shot(true);
        Save(L"helper_persisted.tvh");

        TorvanesHelper* helper = Shot(false);
        RefAnimPblock2* record = PaintRecord(helper);
        ASSERT_NE(record, nullptr);
        auto* size = new TabParam;
        Pblock2Param::Init(size, STDMTL_MAP_AMOUNTS, -1, PaintBlock());
        size->Count = kTamperedTableSize;
        record->EditList(1).push_back(size);
        Save(L"helper_table_size.tvh");

        helper = Shot(false);
        record = PaintRecord(helper);
        ASSERT_NE(record, nullptr);
        auto* item = new FloatParam;
        Pblock2Param::Init(item, STDMTL_MAP_AMOUNTS, 0, PaintBlock());
        item->TabIndex = -5;
        record->EditList(0).push_back(item);
        Save(L"helper_negative_index.tvh");
    }

    // Opens bytes as the fuzzer does, with the seeds' folder as the scene folder.
    BOOL Open(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& from) {
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
        host::SetDir(APP_SCENE_DIR, WStr(from.wstring()));
        return host::test::LoadSceneFromBytes(bytes.data(), bytes.size());
    }

    // The folders to open seeds from: the ones written now, and the committed corpus.
    std::vector<std::filesystem::path> Folders() {
        std::vector<std::filesystem::path> out{folder};
        if (!writing) out.push_back(CorpusFolder());
        return out;
    }

    WStr sceneDir;
    bool writing = false;
    std::filesystem::path folder;
};

TEST_F(HelperSeeds, TheSeedsHoldTheHelpersListsAndTheirFileLiesBesideThem) {
    WriteSeeds();
    for (const std::filesystem::path& from : Folders()) {
        SCOPED_TRACE(from.string());
        ASSERT_TRUE(std::filesystem::exists(from / kAsset));
        for (const wchar_t* seed : {L"helper_reference.tvh", L"helper_persisted.tvh"}) {
            const std::set<USHORT> ids =
                DataChunkIds(ReadBytes(from / seed), TORVANESHELPER_CLASS_ID);
            for (USHORT id : {USHORT(0x0004), USHORT(0x0006), USHORT(0x0026)})
                EXPECT_EQ(ids.count(id), 1u) << "chunk " << id;
        }
    }
}

TEST_F(HelperSeeds, OpeningASeedReloadsItsReferenceAndReappliesTheOverrides) {
    WriteSeeds();
    for (const std::filesystem::path& from : Folders())
        for (const wchar_t* seed : {L"helper_reference.tvh", L"helper_persisted.tvh"}) {
            SCOPED_TRACE(from.string() + " " + std::filesystem::path(seed).string());
            ClearNotifications();
            ASSERT_TRUE(Open(ReadBytes(from / seed), from)) << host::LastSceneFileError().data();
            EXPECT_GE(Broadcasts(LoadBeginNotification), 1) << "the reference was loaded";
            INode* crate = Find(L"Crate");
            ASSERT_NE(crate, nullptr);
            EXPECT_EQ(CountNodes(L"Crate"), 1);
            EXPECT_EQ(crate->GetObjectRef()->GetParamBlock(0)->GetFloat(BOX_HEIGHT), 42.0f);
            EXPECT_EQ(crate->GetNodeTM(0).GetTrans(), Point3(5, 6, 7));
            ASSERT_NE(PaintBlock(), nullptr);
            EXPECT_EQ(PaintBlock()->GetColor(STDMTL_DIFFUSE), Color(0, 0, 1));
            EXPECT_EQ(Find(L"Spare"), nullptr) << "the deletion is applied again";
            EXPECT_NE(ip->GetLayerManager()->GetLayer(WStr(L"MyProps")), nullptr);
        }
}

// A table size far beyond what the record holds is a hint: the table keeps the size the file
// gave it.
TEST_F(HelperSeeds, ATamperedTableSizeGrowsNoTable) {
    WriteSeeds();
    for (const std::filesystem::path& from : Folders()) {
        SCOPED_TRACE(from.string());
        ASSERT_TRUE(Open(ReadBytes(from / L"helper_table_size.tvh"), from))
            << host::LastSceneFileError().data();
        ASSERT_NE(PaintBlock(), nullptr);
        EXPECT_EQ(PaintBlock()->Count(STDMTL_MAP_AMOUNTS), STDMTL_NUM_MAP_CHANNELS);
        EXPECT_EQ(PaintBlock()->GetColor(STDMTL_DIFFUSE), Color(0, 0, 1));
    }
}

TEST_F(HelperSeeds, ANegativeTableIndexIsALoadErrorThatChangesNothing) {
    WriteSeeds();
    for (const std::filesystem::path& from : Folders()) {
        SCOPED_TRACE(from.string());
        host::test::ResetSceneForTest();
        Dummy(L"Mine");
        host::SetDir(APP_SCENE_DIR, WStr(from.wstring()));
        const std::vector<std::uint8_t> bytes = ReadBytes(from / L"helper_negative_index.tvh");
        EXPECT_FALSE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()));
        EXPECT_NE(std::wstring(host::LastSceneFileError().data()).find(L"could not be loaded"),
                  std::wstring::npos)
            << host::LastSceneFileError().data();
        EXPECT_NE(Find(L"Mine"), nullptr);
        EXPECT_EQ(Find(L"Crate"), nullptr);
        EXPECT_FALSE(host::test::MergeSceneFromBytes(bytes.data(), bytes.size()));
        EXPECT_NE(Find(L"Mine"), nullptr);
        EXPECT_EQ(Find(L"Crate"), nullptr);
    }
}

} // namespace
