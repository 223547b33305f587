// Injected failures of the scene-file operations: what throws, what the notifications do, and
// what the scene and the files look like afterwards.

#include <stdexcept>

#include "scenefiles.h"
#include "sdk/filefaults.h"
#include "sdk/notifycodes.h"
#include "sdk/textconv.h"

namespace filetest {
namespace {

using host::test::FaultKind;
using host::test::FaultPoint;
using host::test::FileOperation;

class FileFaultTest : public SceneFileTest {
protected:
    void TearDown() override {
        host::test::ClearFileFaults();
        SceneFileTest::TearDown();
    }
    // Runs the operation and answers the text of what it threw ("" when nothing).
    template <class F> static std::string Thrown(F f) {
        try {
            f();
        } catch (const MAXException& e) {
            return "host: " + host::ToUtf8(e.message.str());
        } catch (const std::exception& e) {
            return std::string("other: ") + e.what();
        }
        return "";
    }
};

TEST_F(FileFaultTest, ASaveThatThrowsWritesNothingAndStillClosesThePair) {
    const std::wstring path = PathOf(L"scene.max");
    MakeNode(L"a");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    const std::vector<std::uint8_t> before = ReadBytes(path);
    MakeNode(L"b");
    for (FaultKind kind : {FaultKind::HostException, FaultKind::OtherException}) {
        host::test::ClearNotificationLog();
        host::test::InjectFileFault(FileOperation::Save, kind);
        const std::string thrown = Thrown([&] { ip->SaveToFile(path.c_str()); });
        EXPECT_EQ(thrown, kind == FaultKind::HostException ? "host: Injected save failure"
                                                           : "other: Injected save failure");
        EXPECT_EQ(Logged({NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE}),
                  (std::vector<int>{NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE}));
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_TRUE(ip->IsSceneSaveRequired());
    }
    // A fault fires once: the next save works.
    EXPECT_TRUE(ip->SaveToFile(path.c_str()));
    EXPECT_NE(ReadBytes(path), before);
}

TEST_F(FileFaultTest, SaveNodesAndOpenFailBeforeChangingAnything) {
    const std::wstring path = PathOf(L"nodes.max");
    INode* a = MakeNode(L"a");
    INodeTab nodes;
    nodes.Append(1, &a);
    host::test::InjectFileFault(FileOperation::SaveNodes);
    EXPECT_EQ(Thrown([&] { ip->SaveNodes(&nodes, path.c_str()); }),
              "host: Injected save-nodes failure");
    EXPECT_TRUE(ReadBytes(path).empty());
    ASSERT_TRUE(ip->SaveNodes(&nodes, path.c_str()));

    MakeNode(L"b");
    const std::wstring before = DescribeScene();
    host::test::ClearNotificationLog();
    host::test::InjectFileFault(FileOperation::Open, FaultKind::OtherException);
    EXPECT_EQ(Thrown([&] { ip->LoadFromFile(path.c_str()); }), "other: Injected open failure");
    EXPECT_EQ(Logged({NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN}),
              (std::vector<int>{NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN}));
    EXPECT_EQ(DescribeScene(), before);
}

TEST_F(FileFaultTest, AMergeFailsBeforeReadingOrWithItsContentInTheScene) {
    const std::wstring path = PathOf(L"merge.max");
    MakeNode(L"merged");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    MakeNode(L"local");
    const std::wstring before = DescribeScene();

    host::test::ClearNotificationLog();
    host::test::InjectFileFault(FileOperation::Merge);
    EXPECT_EQ(Thrown([&] { ip->MergeFromFile(path.c_str(), TRUE); }),
              "host: Injected merge failure");
    EXPECT_EQ(DescribeScene(), before);

    host::test::InjectFileFault(FileOperation::Merge, FaultKind::HostException,
                                FaultPoint::AfterContent);
    EXPECT_EQ(Thrown([&] { ip->MergeFromFile(path.c_str(), TRUE); }),
              "host: Injected merge failure");
    EXPECT_NE(ip->GetINodeByName(L"merged"), nullptr);
    // The nodes that entered the scene were announced; the merge itself never ended.
    EXPECT_EQ(Logged({NOTIFY_NODE_CREATED, NOTIFY_FILE_POST_MERGE}),
              (std::vector<int>{NOTIFY_NODE_CREATED}));
    EXPECT_EQ(host::test::PendingFileFaultCount(), 0);
}

TEST_F(FileFaultTest, FaultsFireInTheOrderInjectedEachForItsOperation) {
    const std::wstring path = PathOf(L"order.max");
    host::test::InjectFileFault(FileOperation::Merge);
    host::test::InjectFileFault(FileOperation::Save, FaultKind::OtherException);
    host::test::InjectFileFault(FileOperation::Save);
    EXPECT_EQ(Thrown([&] { ip->SaveToFile(path.c_str()); }), "other: Injected save failure");
    EXPECT_EQ(Thrown([&] { ip->SaveToFile(path.c_str()); }), "host: Injected save failure");
    EXPECT_EQ(Thrown([&] { ip->SaveToFile(path.c_str()); }), "");
    EXPECT_EQ(host::test::PendingFileFaultCount(), 1);
}

} // namespace
} // namespace filetest
