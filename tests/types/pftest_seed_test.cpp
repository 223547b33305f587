// The scene-reader fuzzer's seed of the Particle Flow test record
// (tests/fuzz/corpus/records_particle_flow_test.tvh, written anew into the folder that
// TORVANES_WRITE_FUZZ_SEEDS names): two test actions in an event, one wired to a second event,
// and a record of each with both its chunks, one of them Modified; the file brings the records
// back with their names and their references on the scene's nodes.

#include <filesystem>

#include "core/RefHolder.h"
#include "records/fuzz_seeds.h"
#include "records/records_fixture.h"
#include "sdk/inode.h"
#include "sdk/pfobject.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "types/RefAnimPFTest.h"

namespace {

using namespace recordstest;

constexpr const char* kSeedName = "records_particle_flow_test.tvh";

// A record that takes the test's node from the test instead of an owning node record.
class SeedPFTest : public RefAnimPFTest {
public:
    INode* GetOwnerNodeData() override { return node; }
    INode* node = nullptr;
};

class PFTestSeed : public RecordsFixture {
protected:
    INode* NewNode(SClass_ID sc, Class_ID id, const wchar_t* name) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
        return ip->CreateObjectNode(obj, name);
    }
    RefAnimPFTest* RecordOf(INode* test, BYTE state) {
        auto* r = new SeedPFTest();
        r->node = test;
        r->SetAnim(test->GetObjectRef()->FindBaseObject());
        r->SetOverriddenState(state);
        return r;
    }
    void BuildSeed() {
        INode* event = NewNode(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event 1");
        INode* target = NewNode(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event 2");
        INode* wired = NewNode(SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID, L"Test");
        INode* unwired = NewNode(SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID, L"Test U");
        auto* list = dynamic_cast<IPFActionList*>(
            event->GetObjectRef()->GetInterface(PFACTIONLIST_INTERFACE));
        ASSERT_NE(list, nullptr);
        list->AppendAction(wired);
        list->AppendAction(unwired);
        auto* test = dynamic_cast<IPFTest*>(
            wired->GetObjectRef()->FindBaseObject()->GetInterface(PFTEST_INTERFACE));
        ASSERT_NE(test, nullptr);
        ASSERT_TRUE(test->SetNextActionList(target, wired));

        ReferenceTarget* records[] = {RecordOf(wired, REFANIM_MODIFIED), RecordOf(unwired, 0)};
        auto* keeper = new RefHolder(2);
        for (int i = 0; i < 2; ++i)
            keeper->ReplaceReference(i, records[i]);
        ip->CreateObjectNode(keeper, L"Records");
    }
};

TEST_F(PFTestSeed, TheSeedBringsBackTheRecordsWithTheirNamesAndNodes) {
    BuildSeed();
    const std::vector<std::uint8_t> fresh = SaveSceneAsSeed(kSeedName);
    for (const std::vector<std::uint8_t>& bytes :
         {fresh, ReadFileBytes(SeedCorpusFolder() / kSeedName)}) {
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(host::test::LoadSceneFromBytes(bytes.data(), bytes.size()))
            << host::LastSceneFileError().data();
        INode* keeper = ip->GetINodeByName(L"Records");
        ASSERT_NE(keeper, nullptr);
        ReferenceTarget* obj = keeper->GetObjectRef()->FindBaseObject();
        auto* wired = dynamic_cast<RefAnimPFTest*>(obj->GetReference(0));
        auto* unwired = dynamic_cast<RefAnimPFTest*>(obj->GetReference(1));
        ASSERT_NE(wired, nullptr);
        ASSERT_NE(unwired, nullptr);
        EXPECT_EQ(wired->GetNextActionName(), WStr(L"Event 2"));
        EXPECT_EQ(wired->GetOverriddenState(), REFANIM_MODIFIED);
        EXPECT_EQ(wired->GetTestNode(), ip->GetINodeByName(L"Test"));
        EXPECT_EQ(wired->GetNextActionList(), ip->GetINodeByName(L"Event 2"));
        EXPECT_EQ(unwired->GetNextActionName(), WStr());
        EXPECT_EQ(unwired->GetTestNode(), ip->GetINodeByName(L"Test U"));
        EXPECT_EQ(unwired->GetNextActionList(), nullptr);

        // The test action comes back wired.
        INode* test = ip->GetINodeByName(L"Test");
        ASSERT_NE(test, nullptr);
        auto* iface = dynamic_cast<IPFTest*>(
            test->GetObjectRef()->FindBaseObject()->GetInterface(PFTEST_INTERFACE));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->GetNextActionList(test), ip->GetINodeByName(L"Event 2"));
        host::test::ResetSceneForTest();
    }
}

} // namespace
