// The node-based material editor around an operation: nodes of referenced items leave the
// views and come back for their successors at the same places, local users of referenced maps
// and controllers are served throughout, far-away nodes are brought back into sight, and what
// counts as part of a material tree.

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "helper/mtleditorstate.h"
#include "helper/smecalls.h"
#include "helper_fixture.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/mtl.h"
#include "sdk/slateeditor.h"

namespace {

using helpertest::HelperFixture;

class MtlEditorStateTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        host::InstallNodeMaterialEditor();
        editor = GetMtlEditorInterface();
        ASSERT_NE(editor, nullptr);
    }
    FPInterface* NewView(const wchar_t* name) {
        FPParams params{FPValue::String(name)};
        FPValue index;
        editor->Invoke(SME_CREATE_VIEW, index, &params);
        return SmeGetView(editor, index.i);
    }
    static FPInterface* Show(FPInterface* view, ReferenceTarget* item, float x, float y) {
        return SmeViewCreateNode(view, item, Point2(x, y));
    }
    static std::vector<ReferenceTarget*> Items(FPInterface* view) {
        std::vector<ReferenceTarget*> items;
        for (int j = 0; j < SmeViewNumNodes(view); ++j)
            items.push_back(SmeNodeGetItem(SmeViewGetNode(view, j)));
        return items;
    }
    static Point2 Position(FPInterface* view, ReferenceTarget* item) {
        Point2 pos(-1, -1);
        EXPECT_TRUE(SmeGetNodePosition(SmeViewFindNode(view, item), pos));
        return pos;
    }
    // The scene's nodes that hold a RefHolder.
    int HolderNodes() {
        int count = 0;
        INode* root = ip->GetRootNode();
        for (int i = 0; i < root->NumberOfChildren(); ++i) {
            Object* obj = root->GetChildNode(i)->GetObjectRef();
            if (obj && obj->ClassID() == RefHolder::kClassID) ++count;
        }
        return count;
    }
    // What a reload does to a referenced item: a successor takes over every reference to it.
    template <class T> T* Replace(T* old, T* successor) {
        Track(successor);
        old->TransferReferences(successor);
        return successor;
    }
    Texmap* NewMap() {
        return static_cast<Texmap*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
    }

    FPInterface* editor = nullptr;
};

TEST_F(MtlEditorStateTest, WithoutReferencedItemsNothingIsTaken) {
    FPInterface* view = NewView(L"View1");
    Mtl* local = NewMaterial(L"local");
    Dummy(L"user")->SetMtl(local);
    Show(view, local, 3, 4);
    CaptureMaterialEditorState();
    EXPECT_EQ(Items(view), std::vector<ReferenceTarget*>{local});
    EXPECT_EQ(HolderNodes(), 0);
    RestoreMaterialEditorState();
    EXPECT_EQ(Items(view), std::vector<ReferenceTarget*>{local});
    EXPECT_EQ(Position(view, local), Point2(3, 4));
}

TEST_F(MtlEditorStateTest, EachViewShowsTheSuccessorWhereTheItemStood) {
    FPInterface* first = NewView(L"View1");
    FPInterface* second = NewView(L"View2");
    Mtl* wood = NewMaterial(L"wood");
    Track(wood);
    Mtl* local = NewMaterial(L"local");
    Dummy(L"user")->SetMtl(local);
    Show(first, local, 0, 0);
    Show(first, wood, 10, 20);
    Show(second, wood, -5, 7);

    CaptureMaterialEditorState();
    EXPECT_EQ(Items(first), std::vector<ReferenceTarget*>{local});
    EXPECT_TRUE(Items(second).empty());
    EXPECT_EQ(HolderNodes(), 1);

    Mtl* successor = Replace(wood, NewMaterial(L"wood"));
    RestoreMaterialEditorState();
    EXPECT_EQ(HolderNodes(), 0);
    EXPECT_EQ(Items(first), (std::vector<ReferenceTarget*>{local, successor}));
    EXPECT_EQ(Items(second), std::vector<ReferenceTarget*>{successor});
    EXPECT_EQ(Position(first, successor), Point2(10, 20));
    EXPECT_EQ(Position(second, successor), Point2(-5, 7));

    // The records went with the restore: a second restore changes nothing.
    RestoreMaterialEditorState();
    EXPECT_EQ(SmeViewNumNodes(first), 2);
}

TEST_F(MtlEditorStateTest, ALocalMaterialKeepsUsingTheSuccessorOfAReferencedMap) {
    FPInterface* view = NewView(L"View1");
    Texmap* map = NewMap();
    Track(map);
    Mtl* local = NewMaterial(L"local");
    local->SetSubTexmap(ID_DI, map);
    Dummy(L"user")->SetMtl(local);
    Show(view, map, 1, 1);

    CaptureMaterialEditorState();
    EXPECT_EQ(local->GetSubTexmap(ID_DI), map) << "a map's users keep it during the operation";
    Texmap* successor = Replace(map, NewMap());
    RestoreMaterialEditorState();
    EXPECT_EQ(local->GetSubTexmap(ID_DI), successor);
    EXPECT_EQ(Items(view), std::vector<ReferenceTarget*>{successor});
}

TEST_F(MtlEditorStateTest, AReferencedControllerIsStoodInForInLocalMaterials) {
    FPInterface* view = NewView(L"View1");
    Control* opacity = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    ASSERT_NE(opacity, nullptr);
    Track(opacity);
    Mtl* local = NewMaterial(L"local");
    Dummy(L"user")->SetMtl(local);
    IParamBlock2* block = local->GetParamBlock(0);
    ASSERT_TRUE(block->SetController(STDMTL_OPACITY, 0, opacity));
    Show(view, opacity, 40, 50);

    CaptureMaterialEditorState();
    Control* standIn = block->GetController(STDMTL_OPACITY);
    ASSERT_NE(standIn, nullptr);
    EXPECT_NE(standIn, opacity);
    EXPECT_EQ(standIn->SuperClassID(), opacity->SuperClassID());
    EXPECT_EQ(standIn->ClassID(), opacity->ClassID());
    // The editor happens to show the stand-in: it goes again at the end.
    Show(view, standIn, 0, 0);
    const std::uint64_t standInSerial = standIn->HostSerial();

    RestoreMaterialEditorState();
    EXPECT_EQ(block->GetController(STDMTL_OPACITY), opacity);
    EXPECT_EQ(Items(view), std::vector<ReferenceTarget*>{opacity});
    EXPECT_EQ(Position(view, opacity), Point2(40, 50));
    EXPECT_EQ(HolderNodes(), 0);
    EXPECT_FALSE(host::IsLive(standIn, standInSerial)) << "the stand-in is freed";
}

TEST_F(MtlEditorStateTest, FarAwayNodesComeBackInARow) {
    FPInterface* view = NewView(L"View1");
    Mtl* near = NewMaterial(L"near");
    Mtl* far1 = NewMaterial(L"far1");
    Mtl* far2 = NewMaterial(L"far2");
    Mtl* local = NewMaterial(L"local");
    Dummy(L"user")->SetMtl(local);
    for (Mtl* m : {near, far1, far2})
        Track(m);
    Show(view, near, 5, 5);
    Show(view, far1, 2000000, 0);
    Show(view, far2, 0, -1500000);
    Show(view, local, 3000000, 3000000);

    CaptureMaterialEditorState();
    RestoreMaterialEditorState();
    EXPECT_EQ(Position(view, near), Point2(5, 5));
    EXPECT_EQ(Position(view, far1), Point2(0, 0));
    EXPECT_EQ(Position(view, far2), Point2(100, 100));
    EXPECT_EQ(Position(view, local), Point2(3000000, 3000000)) << "only referenced items move";
}

TEST_F(MtlEditorStateTest, WhatBelongsToAMaterialTree) {
    Mtl* material = NewMaterial(L"wood");
    Texmap* map = NewMap();
    Control* controller = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    INode* node = Dummy(L"box");
    TorvanesHelper* helper = NewHelper(L"Ref");
    EXPECT_EQ(IsInMaterialTree(material), 1);
    EXPECT_EQ(IsInMaterialTree(map), 1);
    EXPECT_EQ(IsInMaterialTree(controller), 1);
    // A parameter block answers for its owner.
    EXPECT_EQ(IsInMaterialTree(material->GetParamBlock(0)), 1);
    EXPECT_EQ(IsInMaterialTree(helper->GetBlock()), 0);
    EXPECT_EQ(IsInMaterialTree(node), 0);
    EXPECT_EQ(IsInMaterialTree(node->GetObjectRef()), 0);
    EXPECT_EQ(IsInMaterialTree(nullptr), 0);
    // Anything else answers for what depends on it: a container held by a container held by a
    // controller would belong, one held by a holder object does not.
    auto* container = static_cast<IRefTargContainer*>(static_cast<Animatable*>(
        ip->CreateInstance(SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID)));
    auto* outer = static_cast<IRefTargContainer*>(static_cast<Animatable*>(
        ip->CreateInstance(SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID)));
    outer->AppendItem(container);
    EXPECT_EQ(IsInMaterialTree(container), 0);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, outer);
    EXPECT_EQ(IsInMaterialTree(container), 0);
    holder->DeleteMe();
    controller->DeleteMe();
}

} // namespace
