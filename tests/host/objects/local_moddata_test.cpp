// Local data of modifiers: selections and moved vertices per context with the change message of
// each edit, copies with the context, the derived object's file image; the Skin modifier's bones
// and weights through its interfaces.

#include <cstring>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/iskin.h"
#include "sdk/localselection.h"
#include "sdk/standardclasses.h"
#include "src/classes/skinmodifier.h"
#include "src/files/fileimage.h"

namespace scenetest {
namespace {

constexpr Class_ID kLocalSelect{0x4c53454c, 0x4d4f4446};

ReferenceTarget* CreateByClass(SClass_ID sc, Class_ID id) {
    ClassDesc* cd = host::FindClass(sc, id);
    return cd ? static_cast<ReferenceTarget*>(static_cast<Animatable*>(cd->Create(TRUE))) : nullptr;
}

// The derived object saved and loaded back (its modifiers with it).
IDerivedObject* RoundTrip(IDerivedObject* dobj) {
    host::files::FileWriter writer;
    writer.Objects().Id(dobj);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    EXPECT_TRUE(writer.Finish(bytes, error));
    host::files::FileReader reader;
    EXPECT_TRUE(reader.Read(bytes.data(), bytes.size(), CreateByClass, error));
    reader.Objects().RestoreReferences();
    std::vector<ReferenceTarget*> loaded{reader.Objects().Get(0)};
    reader.Objects().Keep(loaded);
    return dynamic_cast<IDerivedObject*>(loaded[0]);
}

// Notes the parts of the change messages of one target.
class PartLog : public ReferenceMaker {
public:
    explicit PartLog(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~PartLog() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) parts.push_back(part);
        return REF_SUCCEED;
    }
    std::vector<PartID> parts;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) target_ = target;
    }

private:
    ReferenceTarget* target_ = nullptr;
};

class LocalModDataTest : public SceneTest {
protected:
    INode* Stacked(Modifier* mod) {
        IDerivedObject* dobj = CreateDerivedObject(host::NewDummyObject());
        dobj->AddModifier(mod, nullptr, 0);
        return ip->CreateObjectNode(dobj, L"n");
    }
    static IDerivedObject* StackOf(INode* node) {
        return static_cast<IDerivedObject*>(node->GetObjectRef());
    }
};

TEST_F(LocalModDataTest, EditsSendTheirPartsAndKeepTheDataInTheContext) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kLocalSelect));
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->NumSubs(), 0);
    EXPECT_EQ(mod->NumRefs(), 0);
    EXPECT_EQ(mod->NumParamBlocks(), 0);
    INode* node = Stacked(mod);
    EXPECT_EQ(host::LocalSelectionOf(node, mod), nullptr);
    PartLog log(mod);
    ASSERT_TRUE(host::SetLocalSelection(node, mod, {1, 3}));
    ASSERT_TRUE(host::SetLocalMoved(node, mod, {3}));
    EXPECT_EQ(log.parts, (std::vector<PartID>{0x10, 0x1}));
    SelectionModData* data = host::LocalSelectionOf(node, mod);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->selection, (std::vector<int>{1, 3}));
    EXPECT_EQ(StackOf(node)->GetModContext(0)->localData, data);

    ModContext copy(*StackOf(node)->GetModContext(0));
    auto* copied = dynamic_cast<SelectionModData*>(copy.localData);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, data);
    EXPECT_EQ(copied->moved, (std::vector<int>{3}));

    // A modifier outside the node's stack is refused.
    auto* other = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kLocalSelect));
    EXPECT_FALSE(host::SetLocalSelection(node, other, {1}));
    other->MaybeAutoDelete();
}

TEST_F(LocalModDataTest, TheDerivedObjectSavesTheLocalData) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kLocalSelect));
    INode* node = Stacked(mod);
    host::SetLocalSelection(node, mod, {0, 5});
    host::SetLocalMoved(node, mod, {5});
    IDerivedObject* loaded = RoundTrip(StackOf(node));
    ASSERT_NE(loaded, nullptr);
    auto* data = dynamic_cast<SelectionModData*>(loaded->GetModContext(0)->localData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->selection, (std::vector<int>{0, 5}));
    EXPECT_EQ(data->moved, (std::vector<int>{5}));
    EXPECT_EQ(loaded->GetModifier(0)->ClassID(), kLocalSelect);
}

TEST_F(LocalModDataTest, TheSkinsBonesAndWeights) {
    auto* skin = static_cast<host::SkinModifier*>(
        static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, host::SKIN_CLASS_ID)));
    ASSERT_NE(skin, nullptr);
    auto* iskin = static_cast<ISkin*>(skin->GetInterface(I_SKIN));
    ASSERT_NE(iskin, nullptr);
    INode* a = ip->CreateObjectNode(host::NewDummyObject(), L"a");
    INode* b = ip->CreateObjectNode(host::NewDummyObject(), L"b");
    INode* c = ip->CreateObjectNode(host::NewDummyObject(), L"c");
    for (INode* bone : {a, b, c})
        skin->AddBone(bone);
    EXPECT_EQ(iskin->GetNumBones(), 3);
    EXPECT_TRUE(skin->RemoveBone(1));
    EXPECT_FALSE(skin->RemoveBone(2));
    EXPECT_EQ(iskin->GetNumBones(), 2);
    EXPECT_EQ(iskin->GetBone(1), c);
    EXPECT_EQ(iskin->GetBone(2), nullptr);

    INode* body = Stacked(skin);
    EXPECT_EQ(iskin->GetContextInterface(a), nullptr) << "a node the skin does not deform";
    ISkinContextData* data = iskin->GetContextInterface(body);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNumPoints(), SkinWeightData::kVertexCount);
    static_cast<SkinWeightData*>(data)->vertices[2] = {{0, 0.25f}, {1, 0.75f}};
    EXPECT_EQ(data->GetNumAssignedBones(2), 2);
    EXPECT_EQ(data->GetAssignedBone(2, 1), 1);
    EXPECT_EQ(data->GetBoneWeight(2, 1), 0.75f);
    EXPECT_EQ(data->GetAssignedBone(2, 5), -1) << "outside the assignments";
    EXPECT_EQ(data->GetNumAssignedBones(99), 0);

    IDerivedObject* loaded = RoundTrip(StackOf(body));
    ASSERT_NE(loaded, nullptr);
    auto* weights = dynamic_cast<SkinWeightData*>(loaded->GetModContext(0)->localData);
    ASSERT_NE(weights, nullptr);
    ASSERT_EQ(weights->GetNumAssignedBones(2), 2);
    EXPECT_EQ(weights->GetBoneWeight(2, 0), 0.25f);
    auto* loadedSkin = static_cast<ISkin*>(loaded->GetModifier(0)->GetInterface(I_SKIN));
    ASSERT_NE(loadedSkin, nullptr);
    EXPECT_EQ(loadedSkin->GetNumBones(), 2);
    ASSERT_NE(loadedSkin->GetBone(1), nullptr);
    EXPECT_EQ(WStr(loadedSkin->GetBone(1)->GetName()), WStr(L"c")) << "the bones in their order";
}

} // namespace
} // namespace scenetest
