// Light exclusion lists and named selection sets across a reload of referenced nodes, on a small
// real scene: the old nodes' lists are recorded, new nodes of the same names replace them (their
// dependents moved over, the old nodes deleted), and the recorded set members are put back.

#include "core/exclusions.h"
#include "core/selsets.h"
#include "core/transfer.h"

#include "core/classids.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "scene_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/namedsel.h"

namespace {

class ReloadListsTest : public coretest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        sets = INamedSelectionSetManager::GetInstance();
        helper = static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
        ip->CreateObjectNode(helper, L"Ref");
        a1 = Dummy(L"a1");
        a2 = Dummy(L"a2");
        local = Dummy(L"local");
        recA1 = new RefNode(a1, helper);
        recA2 = new RefNode(a2, helper);
        lamp = Omni(L"lamp");
        for (INode* n : {a1, local, a2})
            Excluded()->AddNode(n);
        AddSet(L"walls", {a1, local});
        AddSet(L"doors", {a2});
    }
    void TearDown() override {
        for (RefNode* r : {recA1, recA2})
            r->DeleteMe();
        SceneFixture::TearDown();
        ResetSelectionSetRecords();
    }

    ExclList* Excluded() { return LightOf(lamp)->GetExclList(); }
    void AddSet(const wchar_t* name, std::initializer_list<INode*> members) {
        INodeTab nodes;
        for (INode* n : members)
            nodes.AppendNode(n);
        ASSERT_TRUE(sets->AddNewNamedSelSet(nodes, name));
    }
    std::vector<INode*> Members(const wchar_t* set) {
        const int i = sets->GetNamedSelSetIndex(set);
        std::vector<INode*> out;
        for (int j = 0; j < sets->GetNamedSelSetItemCount(i); ++j)
            out.push_back(sets->GetNamedSelSetItem(i, j));
        return out;
    }
    std::vector<INode*> ExcludedNodes() {
        std::vector<INode*> out;
        for (int i = 0; i < Excluded()->Count(); ++i)
            out.push_back((*Excluded())[i]);
        return out;
    }
    // The new content of a reload: a node of the same name takes over the old node's
    // dependents, and the old node goes.
    INode* Reload(INode* old) {
        WStr name(old->GetName());
        old->SetName((name + L"_old").data());
        INode* fresh = Dummy(name.data());
        TransferDependents(old, fresh, 1);
        ip->DeleteNode(old);
        return fresh;
    }

    INamedSelectionSetManager* sets = nullptr;
    TorvanesHelper* helper = nullptr;
    INode *a1 = nullptr, *a2 = nullptr, *local = nullptr, *lamp = nullptr;
    RefNode *recA1 = nullptr, *recA2 = nullptr;
};

TEST_F(ReloadListsTest, ListsFollowTheNewNodes) {
    RecordLightExclusions(helper);
    ASSERT_EQ(recA1->FoundExclLights().Count(), 1);
    EXPECT_EQ(recA1->FoundExclLights()[0], LightOf(lamp));
    ASSERT_EQ(recA2->FoundExclLights().Count(), 1);
    ResetSelectionSetRecords();

    INode* n1 = Reload(a1);
    INode* n2 = Reload(a2);

    // The light's list and the records moved with the references; the scene still knows
    // every node once.
    EXPECT_EQ(ExcludedNodes(), (std::vector<INode*>{n1, local, n2}));
    EXPECT_EQ(recA1->GetNode(), n1);
    EXPECT_EQ(recA2->GetNode(), n2);
    EXPECT_EQ(ip->GetINodeByName(L"a1"), n1);
    EXPECT_EQ(ip->GetINodeByName(L"a1_old"), nullptr);
    EXPECT_EQ(ip->GetINodeByName(L"local"), local);
    // The sets lost the deleted nodes; the records put the new ones back after the members
    // that stayed.
    EXPECT_EQ(Members(L"walls"), (std::vector<INode*>{local}));
    EXPECT_TRUE(Members(L"doors").empty());
    EXPECT_EQ(AddNodeToSelectionSetRecord(n1, 0), 1);
    EXPECT_EQ(AddNodeToSelectionSetRecord(n2, 1), 1);
    n1->SetName(L"a1 renamed"); // membership is by node, not by name
    ApplySelectionSetRecords();
    EXPECT_EQ(Members(L"walls"), (std::vector<INode*>{local, n1}));
    EXPECT_EQ(Members(L"doors"), (std::vector<INode*>{n2}));
}

TEST_F(ReloadListsTest, ANodeThatIsGoneLosesNothingElse) {
    ResetSelectionSetRecords();
    INode* n1 = Reload(a1);
    INode* doomed = Dummy(L"doomed");
    AddNodeToSelectionSetRecord(doomed, 0);
    AddNodeToSelectionSetRecord(n1, 0);
    AddNodeToSelectionSetRecord(nullptr, 1);
    AddNodeToSelectionSetRecord(a2, 1);
    ip->DeleteNode(doomed); // recorded, then deleted before the records are applied
    ApplySelectionSetRecords();
    EXPECT_EQ(Members(L"walls"), (std::vector<INode*>{local, n1}));
    EXPECT_EQ(Members(L"doors"), (std::vector<INode*>{a2}));
    EXPECT_EQ(SelectionSetsApplied(), 1);

    // An empty entry of the light's list (its node deleted) leaves the list at the next
    // recording; the other entries and what the records found stay.
    ip->DeleteNode(local);
    RecordLightExclusions(nullptr);
    EXPECT_EQ(ExcludedNodes(), (std::vector<INode*>{n1, a2}));
    EXPECT_EQ(recA1->FoundExclLights().Count(), 1);
    EXPECT_EQ(recA2->FoundExclLights().Count(), 1);
}

} // namespace
