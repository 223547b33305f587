// A truncated, corrupt or garbage scene file gives a clear error and leaves the open scene as
// it was, for open and for merge.

#include <gtest/gtest.h>

#include <functional>

#include "host/files/fileitems.h"
#include "host/files/scenefiles.h"
#include "maxscript/maxscript.h"
#include "sdk/animatable.h"
#include "sdk/inode.h"
#include "sdk/layer.h"
#include "sdk/notifycodes.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "src/files/format.h"

namespace {

using namespace host::files;
using filetest::ChunkAt;
using filetest::PutU32;

struct Corruption {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const wchar_t* reason;
};

class CorruptFile : public filetest::SceneFileTest,
                    public ::testing::WithParamInterface<Corruption> {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        // The file: two nodes, one with a child, and a record referencing a node.
        INode* a = MakeNode(L"fa");
        MakeNode(L"fb", a);
        auto* record = new filetest::Item(5);
        record->Link({a});
        ip->AddEffect(record);
        file = PathOf(L"bad.tvh");
        ASSERT_TRUE(ip->SaveToFile(file.c_str()));
        std::vector<std::uint8_t> bytes = filetest::ReadBytes(file);
        GetParam().damage(bytes);
        filetest::WriteBytes(file, bytes);

        // The open scene the bad file must leave alone.
        host::test::ResetSceneForTest();
        MakeNode(L"mine", MakeNode(L"top"));
        ASSERT_TRUE(ip->SaveToFile(PathOf(L"open.tvh").c_str()));
        MakeNode(L"unsaved");
        before = filetest::DescribeScene();
        nodes = filetest::SceneNodes();
        animatables = host::LiveAnimatableCount();
        maxscript::SetListenerSink([this](const std::wstring& text) { listener += text; });
        host::test::ClearNotificationLog();
    }
    void TearDown() override {
        maxscript::SetListenerSink({});
        SceneFileTest::TearDown();
    }
    void ExpectUnchanged() {
        EXPECT_EQ(filetest::DescribeScene(), before);
        EXPECT_EQ(filetest::SceneNodes(), nodes);
        EXPECT_EQ(host::LiveAnimatableCount(), animatables);
        EXPECT_EQ(ip->GetCurFilePath(), WStr(PathOf(L"open.tvh")));
        EXPECT_TRUE(ip->IsSceneSaveRequired());
    }

    std::wstring file, before, listener;
    std::vector<INode*> nodes;
    std::size_t animatables = 0;
};

TEST_P(CorruptFile, OpenFailsClearlyAndChangesNothing) {
    EXPECT_FALSE(ip->LoadFromFile(file.c_str()));
    const std::wstring expected = L"Cannot open scene file \"" + file + L"\": " + GetParam().reason;
    EXPECT_EQ(host::LastSceneFileError().str(), expected);
    EXPECT_EQ(listener, L"-- " + expected + L"\n");
    EXPECT_EQ(Logged({NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_NODE_CREATED}),
              (std::vector<int>{NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN}));
    ExpectUnchanged();
}

TEST_P(CorruptFile, MergeFailsClearlyAndChangesNothing) {
    EXPECT_FALSE(ip->MergeFromFile(file.c_str(), TRUE));
    EXPECT_EQ(host::LastSceneFileError().str(),
              L"Cannot merge scene file \"" + file + L"\": " + GetParam().reason);
    EXPECT_EQ(Logged({NOTIFY_FILE_POST_MERGE, NOTIFY_NODE_CREATED}), std::vector<int>{});
    ExpectUnchanged();
}

std::function<void(std::vector<std::uint8_t>&)> CutAt(double fraction) {
    return [fraction](std::vector<std::uint8_t>& b) {
        b.resize(static_cast<std::size_t>(static_cast<double>(b.size()) * fraction));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, CorruptFile,
    ::testing::Values(
        Corruption{"Empty", [](auto& b) { b.clear(); }, L"not a scene file"},
        Corruption{"CutInThePreamble", [](auto& b) { b.resize(10); }, L"the file is truncated"},
        Corruption{"CutInTheClasses", CutAt(0.1), L"the file is truncated or damaged"},
        Corruption{"CutInTheObjects", CutAt(0.5), L"the file is truncated or damaged"},
        Corruption{"CutInTheTables", CutAt(0.97), L"the file is truncated or damaged"},
        Corruption{"CutByOneByte", [](auto& b) { b.pop_back(); },
                   L"the file is truncated or damaged"},
        Corruption{"BadMagic", [](auto& b) { b[0] = 'X'; }, L"not a scene file"},
        Corruption{"Garbage",
                   [](auto& b) {
                       for (std::size_t i = 0; i < b.size(); ++i)
                           b[i] = static_cast<std::uint8_t>(i * 131 + 7);
                   },
                   L"not a scene file"},
        Corruption{"ObjectsLengthTooLong",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}}) + 2, 0x7FFFFFF0);
                   },
                   L"the file is truncated or damaged"},
        Corruption{"ObjectLengthPastItsList",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 1}}) + 2, 0xFFFFF);
                   },
                   L"the object list is damaged at object 1"},
        Corruption{"ReferenceToMissingObject",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{OBJECTS, 0}, {OBJECT, 0}, {REFS, 0}}) + 10, 4000);
                   },
                   L"object 0 refers to missing object 4000"},
        Corruption{"UnknownClass",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{CLASSES, 0}, {CLASS, 0}}) + 10, 0xBAD);
                   },
                   L"unknown class \"Node\" (superclass 0x1, Class_ID (0xBAD, 0x0))"},
        Corruption{"RootTableNamesAMissingObject",
                   [](auto& b) {
                       PutU32(b, ChunkAt(b, {{SCENE, 0}, {ROOT, 0}}) + 6, 999);
                   },
                   L"the root table is damaged"},
        Corruption{"HierarchyNamesANonNode",
                   [](auto& b) {
                       // The record is written after the nodes and their dependencies.
                       std::size_t at = ChunkAt(b, {{SCENE, 0}, {HIERARCHY, 0}}) + 6;
                       std::size_t effects = ChunkAt(b, {{SCENE, 0}, {EFFECTS, 0}}) + 6;
                       for (int i = 0; i < 4; ++i)
                           b[at + i] = b[effects + i];
                   },
                   L"the hierarchy table is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A file that is not there, or a folder, cannot be opened: the text says so (not "read").
class UnopenableFile : public filetest::SceneFileTest {};

TEST_F(UnopenableFile, IsReportedAsNotOpened) {
    const std::wstring missing = PathOf(L"missing.tvh");
    const std::wstring folder = PathOf(L"");
    for (const std::wstring& path : {missing, folder}) {
        SCOPED_TRACE(::testing::PrintToString(path));
        EXPECT_FALSE(ip->LoadFromFile(path.c_str()));
        EXPECT_EQ(host::LastSceneFileError().str(),
                  L"Cannot open scene file \"" + path + L"\": the file cannot be opened");
        EXPECT_FALSE(ip->MergeFromFile(path.c_str(), TRUE));
        EXPECT_EQ(host::LastSceneFileError().str(),
                  L"Cannot merge scene file \"" + path + L"\": the file cannot be opened");
    }
}

class WrongReference : public filetest::SceneFileTest {};

// A reference that names an object of the wrong kind for its slot (a node's layer slot naming
// a record) must not be taken as that kind: the node refuses it, nothing crashes, and the node
// goes to the current layer as every node without a layer does.
TEST_F(WrongReference, IsNotTakenForTheKindTheSlotHolds) {
    INode* node = MakeNode(L"n");
    auto* record = new filetest::Item(1);
    record->Link({node});
    ip->AddEffect(record);
    const std::wstring path = PathOf(L"s.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    std::vector<std::uint8_t> bytes = filetest::ReadBytes(path);
    // Object 0 is the node; its reference 6 (the layer) gets the record's id.
    std::size_t refs = ChunkAt(bytes, {{OBJECTS, 0}, {OBJECT, 0}, {REFS, 0}});
    std::size_t effects = ChunkAt(bytes, {{SCENE, 0}, {EFFECTS, 0}});
    std::uint32_t recordId = bytes[effects + 6] | (bytes[effects + 7] << 8);
    PutU32(bytes, refs + 6 + 4 + 4 * NODE_LAYER_REF, recordId);
    filetest::WriteBytes(path, bytes);

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    INode* loaded = ip->GetINodeByName(L"n");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetReference(NODE_LAYER_REF), nullptr);
    EXPECT_EQ(loaded->GetReference(NODE_LAYER_REF)->SuperClassID(), SCLASS_LAYER);
    EXPECT_EQ(loaded->GetLayer(), ip->GetLayerManager()->GetCurrentLayer());
}

} // namespace
