// Light exclusion lists: entries held as the light's references, null after a node's deletion,
// editing, undo, copying and the saved list.

#include "host/scene/scenetest.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"

using namespace scenetest;

namespace {

class ExclListTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        lightNode = ip->CreateObjectNode(host::NewOmniLight(), L"light");
        light = static_cast<LightObject*>(lightNode->GetObjectRef());
        excl = light->GetExclList();
        for (const wchar_t* n : {L"a", L"b", L"c"})
            nodes.push_back(MakeNode(n));
    }
    std::vector<INode*> Entries() const {
        std::vector<INode*> out;
        for (int i = 0; i < excl->Count(); ++i)
            out.push_back((*excl)[i]);
        return out;
    }

    INode* lightNode = nullptr;
    LightObject* light = nullptr;
    ExclList* excl = nullptr;
    std::vector<INode*> nodes;
};

TEST_F(ExclListTest, EntriesAreTheLightsReferencesAndADeletedNodeLeavesANullEntry) {
    ASSERT_NE(excl, nullptr);
    EXPECT_EQ(light->ClassID(), OMNI_LIGHT_CLASS_ID);
    EXPECT_EQ(light->SuperClassID(), SCLASS_LIGHT);
    for (INode* n : nodes)
        excl->AddNode(n);
    EXPECT_EQ(excl->AddNode(nodes[1]), 1); // already listed
    // References 0 and 1 are the light's parameter block and projector map; the entries follow.
    EXPECT_EQ(light->NumRefs(), 5);
    EXPECT_EQ(light->GetReference(4), nodes[2]);

    ip->DeleteNode(nodes[1]);
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[0], nullptr, nodes[2]}));

    // Removing the empty entry keeps the order of the others.
    excl->RemoveNode(1);
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[0], nodes[2]}));
    EXPECT_EQ(light->NumRefs(), 4);
    EXPECT_EQ(light->GetReference(3), nodes[2]);
    excl->RemoveNode(7); // ignored
    EXPECT_EQ(excl->Count(), 2);
}

TEST_F(ExclListTest, EditsUndoAndDeletedEntriesComeBackWithTheirNode) {
    excl->AddNode(nodes[0]);
    Undoable([&] {
        excl->AddNode(nodes[1]);
        excl->RemoveNode(0);
    });
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[1]}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[0]}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[1]}));

    Undoable([&] { ip->DeleteNode(nodes[1]); });
    EXPECT_EQ(Entries(), (std::vector<INode*>{nullptr}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[1]}));
}

TEST_F(ExclListTest, FlagsAndAssignment) {
    excl->AddNode(nodes[0]);
    excl->SetFlag(ExclList::INCLUDE);
    excl->SetFlag(ExclList::SHADOW_CAST);
    EXPECT_TRUE(excl->TestFlag(ExclList::INCLUDE));
    EXPECT_FALSE(excl->TestFlag(ExclList::ILLUM));

    ExclList plain;
    plain = *excl;
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_EQ(plain[0], nodes[0]);
    EXPECT_TRUE(plain.TestFlag(ExclList::SHADOW_CAST));

    plain.AddNode(nodes[2]);
    *excl = plain;
    EXPECT_EQ(Entries(), (std::vector<INode*>{nodes[0], nodes[2]}));
    EXPECT_EQ(light->GetReference(3), nodes[2]);
    EXPECT_EQ(nodes[2]->NumDependents(), 2); // the holder and the light
}

TEST_F(ExclListTest, SavedListIsSizedBeforeItsReferencesAreRestored) {
    excl->AddNode(nodes[0]);
    excl->AddNode(nodes[1]);
    excl->SetFlag(ExclList::ILLUM);
    host::ChunkWriter writer;
    ASSERT_EQ(light->Save(&writer), IO_OK);

    auto* loaded = static_cast<LightObject*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_LIGHT, OMNI_LIGHT_CLASS_ID)));
    ASSERT_NE(loaded, nullptr);
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_EQ(loaded->NumRefs(), 4);
    EXPECT_TRUE(loaded->GetExclList()->TestFlag(ExclList::ILLUM));
    host::RestoreReference(loaded, 3, nodes[1]);
    EXPECT_EQ((*loaded->GetExclList())[1], nodes[1]);
    host::RestoreReference(loaded, 1, nullptr);
    loaded->DeleteMe();
}

} // namespace
