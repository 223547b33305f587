// A shot with a referenced Particle Flow system that the user changed, whose referenced file
// lies beside it: seeds of the scene reader's fuzzer (tests/fuzz/corpus/helper_shot_pflow.tvh
// with the referenced pflow_asset.tvh, written anew into the folder that
// TORVANES_WRITE_FUZZ_SEEDS names). Opened from bytes with that folder as the scene folder, as
// the fuzzer opens it, it reloads its reference and re-applies every local change of the
// particle system. A second shot (helper_shot_pflow_negative_index.tvh) holds an added action at
// a negative place: that action is skipped with a listener line, and the rest of the reference
// loads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/codes.h"
#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "types/RefAnimPFSource.h"
#include "sdk/inode.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"

namespace {

using reftest::ReferenceTest;

constexpr const wchar_t* kAsset = L"pflow_asset.tvh";
constexpr const wchar_t* kShot = L"helper_shot_pflow.tvh";
constexpr const wchar_t* kNegativeIndex = L"helper_shot_pflow_negative_index.tvh";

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

class PFlowSeed : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        sceneDir = WStr(ip->GetDir(APP_SCENE_DIR));
        const char* writeTo = std::getenv("TORVANES_WRITE_FUZZ_SEEDS");
        writing = writeTo != nullptr;
        folder = writing ? std::filesystem::path(writeTo)
                         : std::filesystem::path(PathOf(L"pflow_seeds").str());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        host::SetDir(APP_SCENE_DIR, sceneDir);
        std::error_code ignored;
        if (!writing) std::filesystem::remove_all(folder, ignored);
        ReferenceTest::TearDown();
    }

    Object* New(SClass_ID sc, Class_ID id, const wchar_t* name, INode** node = nullptr) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
        INode* made = ip->CreateObjectNode(obj, name);
        if (node) *node = made;
        return obj;
    }
    INode* Action(const wchar_t* name) {
        INode* node = nullptr;
        New(SCLASS_HELPER, PF_OPERATOR_CLASS_ID, name, &node);
        return node;
    }
    static IPFActionList* ListOf(INode* node) {
        Object* obj = node ? node->GetObjectRef() : nullptr;
        return obj ? dynamic_cast<IPFActionList*>(obj->GetInterface(PFACTIONLIST_INTERFACE))
                   : nullptr;
    }
    static IPFActionListSet* SetOf(INode* node) {
        Object* obj = node ? node->GetObjectRef() : nullptr;
        return obj ? dynamic_cast<IPFActionListSet*>(obj->GetInterface(PFACTIONLISTSET_INTERFACE))
                   : nullptr;
    }
    static std::vector<std::wstring> Actions(INode* node) {
        std::vector<std::wstring> names;
        IPFActionList* list = ListOf(node);
        for (int i = 0; list && i < list->NumActions(); ++i)
            names.push_back(list->GetAction(i) ? list->GetAction(i)->GetName() : L"-");
        return names;
    }
    static std::vector<std::wstring> Events(INode* node) {
        std::vector<std::wstring> names;
        IPFActionListSet* set = SetOf(node);
        for (int i = 0; set && i < set->NumActionLists(); ++i)
            names.push_back(set->GetActionList(i) ? set->GetActionList(i)->GetName() : L"-");
        return names;
    }

    // The referenced file: a source feeding two events, the first with the actions a to d.
    void WriteAsset() {
        host::test::ResetSceneForTest();
        INode* source = nullptr;
        New(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &source);
        INode* event = nullptr;
        New(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event 1", &event);
        for (const wchar_t* name : {L"a", L"b", L"c", L"d"})
            ListOf(event)->AppendAction(Action(name));
        SetOf(source)->AppendActionList(event);
        INode* second = nullptr;
        New(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event 2", &second);
        SetOf(source)->AppendActionList(second);
        const std::filesystem::path path = folder / kAsset;
        ASSERT_TRUE(host::SaveSceneFile(path.wstring().c_str()))
            << host::LastSceneFileError().data();
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
    }

    // The shot: the asset referenced by its name alone; in the event an action inserted, one
    // switched off, one taken out and one deleted; a local event wired, the file's second one
    // unwired.
    // damaged: the inserted action's place is written as -1.
    void WriteShot(const wchar_t* name, bool damaged) {
        host::SetDir(APP_SCENE_DIR, WStr(folder.wstring()));
        TorvanesHelper* helper = AddHelper(WStr(kAsset));
        ASSERT_EQ(LoadReference(helper), 1);
        IPFActionList* list = ListOf(Find(L"Event 1"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->InsertAction(Action(L"X"), 1));
        ASSERT_TRUE(list->ActivateAction(2, false));
        ASSERT_TRUE(list->RemoveAction(3));
        ip->DeleteNode(Find(L"d"));
        INode* local = nullptr;
        New(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Local Event", &local);
        IPFActionListSet* set = SetOf(Find(L"Source"));
        ASSERT_TRUE(set->AppendActionList(local));
        ASSERT_TRUE(set->RemoveActionList(1));
        CheckShot();
        if (damaged) {
            RefAnimPFSource* record = EventRecord();
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->GetAddedActions().Count(), 1);
            record->GetAddedActions()[0]->Index = -1;
        }
        const std::filesystem::path path = folder / name;
        ASSERT_TRUE(ip->SaveToFile(path.wstring().c_str())) << host::LastSceneFileError().data();
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
    }

    RefAnimPFSource* EventRecord() {
        RefNode* node = GetRefNodeOf(Find(L"Event 1"));
        const Tab<RefAnim*> anims = node ? node->GetRefAnims() : Tab<RefAnim*>();
        for (int i = 0; i < anims.Count(); ++i)
            if (auto* r = dynamic_cast<RefAnimPFSource*>(anims[i])) return r;
        return nullptr;
    }

    // Opens bytes as the fuzzer does, with the seeds' folder as the scene folder.
    BOOL Open(const std::filesystem::path& from, const wchar_t* name) {
        host::test::ResetSceneForTest();
        host::SetCurFilePath(WStr());
        host::SetDir(APP_SCENE_DIR, WStr(from.wstring()));
        ClearNotifications();
        const std::vector<std::uint8_t> bytes = ReadBytes(from / name);
        return host::test::LoadSceneFromBytes(bytes.data(), bytes.size());
    }

    std::vector<std::filesystem::path> Folders() {
        std::vector<std::filesystem::path> out{folder};
        if (!writing) out.push_back(CorpusFolder());
        return out;
    }

    void CheckShot() {
        INode* event = Find(L"Event 1");
        EXPECT_EQ(Actions(event), (std::vector<std::wstring>{L"a", L"X", L"b"}));
        IPFActionList* list = ListOf(event);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->NumActions(), 3);
        EXPECT_FALSE(list->IsActionActive(2)) << "b stays off";
        EXPECT_EQ(Events(Find(L"Source")), (std::vector<std::wstring>{L"Event 1", L"Local Event"}));
        EXPECT_EQ(CountNodes(L"c"), 1) << "taken out, not deleted";
        EXPECT_EQ(Find(L"d"), nullptr);
        for (const wchar_t* name : {L"X", L"Local Event", L"Event 2"})
            EXPECT_EQ(CountNodes(name), 1) << name;
    }

    WStr sceneDir;
    bool writing = false;
    std::filesystem::path folder;
};

TEST_F(PFlowSeed, OpeningTheSeedReloadsItsReferenceAndReappliesTheLocalChanges) {
    WriteAsset();
    WriteShot(kShot, false);
    for (const std::filesystem::path& from : Folders()) {
        SCOPED_TRACE(from.string());
        ASSERT_TRUE(std::filesystem::exists(from / kAsset));
        ASSERT_TRUE(Open(from, kShot)) << host::LastSceneFileError().data();
        EXPECT_GE(Broadcasts(LoadBeginNotification), 1) << "the reference was loaded";
        CheckShot();
    }
}

TEST_F(PFlowSeed, AnAddedActionAtANegativePlaceIsSkippedAndTheRestLoads) {
    WriteAsset();
    WriteShot(kNegativeIndex, true);
    for (const std::filesystem::path& from : Folders()) {
        SCOPED_TRACE(from.string());
        listener.clear();
        ASSERT_TRUE(Open(from, kNegativeIndex)) << host::LastSceneFileError().data();
        EXPECT_NE(listener.find(L"skips its added action 1: its position -1"), std::wstring::npos)
            << listener;
        EXPECT_EQ(listener.find(L"Error Loading Reference"), std::wstring::npos) << listener;
        EXPECT_EQ(Actions(Find(L"Event 1")), (std::vector<std::wstring>{L"a", L"b"}));
        IPFActionList* list = ListOf(Find(L"Event 1"));
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->IsActionActive(1)) << "b stays off";
        EXPECT_EQ(Events(Find(L"Source")),
                  (std::vector<std::wstring>{L"Event 1", L"Local Event"}));
        EXPECT_EQ(CountNodes(L"X"), 1) << "the skipped action's node stays the user's";
    }
}

} // namespace
