// The scans that let node records remember which light exclusion lists and which published
// node lists hold their nodes, on small real scenes with two references.

#include "core/exclusions.h"

#include "core/classids.h"
#include "core/fpnodelists.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "scene_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/nodelists.h"

namespace {

class ExclusionsTest : public coretest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        helperA = NewHelper(L"RefA");
        helperB = NewHelper(L"RefB");
        a1 = Dummy(L"a1");
        a2 = Dummy(L"a2");
        b1 = Dummy(L"b1");
        local = Dummy(L"local");
        recA1 = new RefNode(a1, helperA);
        recA2 = new RefNode(a2, helperA);
        recB1 = new RefNode(b1, helperB);
    }
    void TearDown() override {
        for (RefNode* r : {recA1, recA2, recB1})
            r->DeleteMe();
        SceneFixture::TearDown();
    }
    TorvanesHelper* NewHelper(const wchar_t* name) {
        auto* helper = static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
        ip->CreateObjectNode(helper, name);
        return helper;
    }
    static std::vector<LightObject*> Lights(RefNode* r) {
        std::vector<LightObject*> out;
        for (int i = 0; i < r->FoundExclLights().Count(); ++i)
            out.push_back(r->FoundExclLights()[i]);
        return out;
    }
    static std::vector<std::pair<ReferenceTarget*, int>> Effects(RefNode* r) {
        std::vector<std::pair<ReferenceTarget*, int>> out;
        for (int i = 0; i < r->FoundExclEffects().Count(); ++i)
            out.emplace_back(r->FoundExclEffects()[i], r->FoundExclEffectIndices()[i]);
        return out;
    }

    TorvanesHelper* helperA = nullptr;
    TorvanesHelper* helperB = nullptr;
    INode *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *local = nullptr;
    RefNode *recA1 = nullptr, *recA2 = nullptr, *recB1 = nullptr;
};

TEST_F(ExclusionsTest, RecordsFindTheirNodesAndTheNodesFindTheirRecords) {
    EXPECT_EQ(GetRefNodeOf(a1), recA1);
    EXPECT_EQ(GetRefBaseOf(b1), recB1);
    EXPECT_EQ(GetRefNodeOf(local), nullptr);
    EXPECT_EQ(recA1->GetNode(), a1);
    EXPECT_EQ(recA1->GetHelper(), helperA);
}

TEST_F(ExclusionsTest, EmptyEntriesLeaveTheListAndTheOthersKeepTheirOrder) {
    INode* lamp = Omni(L"lamp");
    ExclList* list = LightOf(lamp)->GetExclList();
    INode* doomed = Dummy(L"doomed");
    for (INode* n : {a1, doomed, local, b1})
        list->AddNode(n);
    ip->DeleteNode(doomed);
    ASSERT_EQ((*list)[1], nullptr);

    RecordLightExclusions(nullptr);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ((*list)[0], a1);
    EXPECT_EQ((*list)[1], local);
    EXPECT_EQ((*list)[2], b1);
    EXPECT_EQ(Lights(recA1), (std::vector<LightObject*>{LightOf(lamp)}));
    EXPECT_EQ(Lights(recB1), (std::vector<LightObject*>{LightOf(lamp)}));
    EXPECT_TRUE(Lights(recA2).empty());
}

TEST_F(ExclusionsTest, WithAHelperOnlyItsRecordsRemember) {
    INode* lamp = Omni(L"lamp");
    INode* spot = Omni(L"spot");
    LightOf(lamp)->GetExclList()->AddNode(a1);
    LightOf(lamp)->GetExclList()->AddNode(b1);
    LightOf(spot)->GetExclList()->AddNode(a2);
    LightOf(spot)->GetExclList()->AddNode(a1);

    RecordLightExclusions(helperA);
    EXPECT_EQ(Lights(recA1), (std::vector<LightObject*>{LightOf(lamp), LightOf(spot)}));
    EXPECT_EQ(Lights(recA2), (std::vector<LightObject*>{LightOf(spot)}));
    EXPECT_TRUE(Lights(recB1).empty());
}

// While one operation gathers the lights once, a light made after another was deleted joins
// the gathered ones, also at the address the deleted one had (an allocator often hands it back).
TEST_F(ExclusionsTest, ALightMadeAfterADeletedOneIsGatheredToo) {
    struct Gathering {
        Gathering() { BeginGatheringLightsOnce(); }
        ~Gathering() { EndGatheringLightsOnce(); }
    } gathering;
    INode* lamp = Omni(L"lamp0");
    RecordLightExclusions(nullptr);
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        ip->DeleteNode(lamp);
        lamp = Omni((L"lamp" + std::to_wstring(round)).c_str());
        LightOf(lamp)->GetExclList()->AddNode(a1);
        RecordLightExclusions(nullptr);
        // One light found per round; only the newest is still alive.
        ASSERT_EQ(Lights(recA1).size(), static_cast<std::size_t>(round));
        EXPECT_EQ(Lights(recA1).back(), LightOf(lamp));
    }
}

TEST_F(ExclusionsTest, LightsUnderModifiersAreFound) {
    Object* light = host::NewOmniLight();
    static_cast<LightObject*>(light)->GetExclList()->AddNode(a1);
    INode* lamp = ip->CreateObjectNode(CreateDerivedObject(light), L"lamp");
    ASSERT_NE(lamp->GetObjectRef(), light);
    RecordLightExclusions(nullptr);
    EXPECT_EQ(Lights(recA1), (std::vector<LightObject*>{static_cast<LightObject*>(light)}));
}

TEST_F(ExclusionsTest, SceneNodeHolderIsFoundOnceAndNoNodeIsLeft) {
    const int children = ip->GetRootNode()->NumberOfChildren();
    ReferenceTarget* holder = GetLightSceneObject();
    EXPECT_EQ(holder, host::GetSceneNodeHolder());
    EXPECT_EQ(GetLightSceneObject(), holder);
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), children);
}

// The first look-up (run in a process of its own, so that it is the first): its temporary node
// leaves nothing in the undo step the caller has open.
TEST_F(ExclusionsTest, FirstLookupLeavesTheCallersStepAlone) {
    host::ClearUndoBuffer();
    theHold.Begin();
    RecordLightExclusions(nullptr);
    EXPECT_TRUE(theHold.Holding());
    theHold.Accept(L"Caller");
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    EXPECT_NE(GetLightSceneObject(), nullptr);
}

TEST_F(ExclusionsTest, PublishedNodeListsAreScannedListByList) {
    auto* three = static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, NODELIST3_CLASS_ID)));
    auto* one = static_cast<ReferenceTarget*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODELIST_OWNER, NODELIST_B_CLASS_ID)));
    ip->AddEffect(three);
    ip->AddEffect(one);
    AddNodeToFPNodeList(three, 0, a1);
    AddNodeToFPNodeList(three, 2, a1);
    AddNodeToFPNodeList(three, 2, b1);
    AddNodeToFPNodeList(three, 1, local);
    AddNodeToFPNodeList(one, 0, a2);

    RecordLightNodeListsMisc(helperA);
    using Found = std::vector<std::pair<ReferenceTarget*, int>>;
    EXPECT_EQ(Effects(recA1), (Found{{three, 0}, {three, 2}}));
    EXPECT_EQ(Effects(recA2), (Found{{one, 0}}));
    EXPECT_TRUE(Effects(recB1).empty());

    RecordLightNodeListsMisc(nullptr);
    EXPECT_EQ(Effects(recB1), (Found{{three, 2}}));
}

} // namespace
