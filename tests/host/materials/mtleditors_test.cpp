// The material editors: the compact editor's 24 slots and their in-use answer, and the
// node-based editor's views and nodes reached by function-publishing id.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "sdk/point.h"
#include "sdk/slateeditor.h"

namespace scenetest {
namespace {

class MtlEditorTest : public SceneTest {
protected:
    Mtl* NewMtl(const wchar_t* name) {
        auto* m =
            static_cast<Mtl*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
        m->SetName(WStr(name));
        return m;
    }
    Texmap* NewMap() {
        return static_cast<Texmap*>(ip->CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID));
    }
};

TEST_F(MtlEditorTest, SlotsHoldMaterialsAndMapsByNumberAndTheActiveSlot) {
    for (int i = 0; i < NUM_MTL_SLOTS; ++i)
        EXPECT_EQ(ip->GetMtlSlot(i), nullptr);
    Mtl* a = NewMtl(L"a");
    Texmap* map = NewMap();
    ip->PutMtlToMtlEditor(a, 3);
    ip->SetActiveMtlSlot(23);
    ip->PutMtlToMtlEditor(map);
    EXPECT_EQ(ip->GetMtlSlot(3), a);
    EXPECT_EQ(ip->GetMtlSlot(23), map);
    EXPECT_EQ(ip->GetActiveMtlSlot(), 23);
    // Out of range and what is no material or map change nothing.
    ip->PutMtlToMtlEditor(a, 24);
    ip->SetActiveMtlSlot(-5);
    EXPECT_EQ(ip->GetActiveMtlSlot(), 23);
    EXPECT_EQ(ip->GetMtlSlot(24), nullptr);
    EXPECT_EQ(ip->GetMtlSlot(-1), nullptr);
    // The editor is a dependent of its items: they live while it shows them.
    Watcher probe({a});
    const std::uint64_t serial = a->HostSerial();
    ip->PutMtlToMtlEditor(NewMtl(L"b"), 3);
    probe.DeleteAllRefs();
    EXPECT_FALSE(host::IsLive(a, serial));
}

TEST_F(MtlEditorTest, ASlotIsInUseWhenItsItemHasADependentBesidesTheEditor) {
    Mtl* onNode = NewMtl(L"onNode");
    Mtl* alone = NewMtl(L"alone");
    Texmap* map = NewMap();
    ip->PutMtlToMtlEditor(alone, 0);
    ip->PutMtlToMtlEditor(map, 1);
    EXPECT_FALSE(ip->IsMtlSlotInUse(0));
    EXPECT_FALSE(ip->IsMtlSlotInUse(1));
    EXPECT_FALSE(ip->IsMtlSlotInUse(2)); // empty
    EXPECT_FALSE(ip->AreMtlSlotsInUse());
    alone->SetSubTexmap(ID_DI, map);
    EXPECT_TRUE(ip->IsMtlSlotInUse(1));
    EXPECT_TRUE(ip->AreMtlSlotsInUse());
    MakeNode(L"n")->SetMtl(onNode);
    ip->PutMtlToMtlEditor(onNode, 2);
    EXPECT_TRUE(ip->IsMtlSlotInUse(2));
}

TEST_F(MtlEditorTest, PuttingIntoASlotIsUndoneAndTheSceneEmptiesTheEditor) {
    Mtl* a = NewMtl(L"a");
    Mtl* b = NewMtl(L"b");
    ip->PutMtlToMtlEditor(a, 5);
    Watcher keep({a, b});
    Undoable([&] { ip->PutMtlToMtlEditor(b, 5); });
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ip->GetMtlSlot(5), a);
    host::test::ResetSceneForTest();
    EXPECT_EQ(ip->GetMtlSlot(5), nullptr);
    EXPECT_EQ(ip->GetActiveMtlSlot(), 0);
}

class SlateEditorTest : public MtlEditorTest {
protected:
    void SetUp() override {
        MtlEditorTest::SetUp();
        editor = host::InstallNodeMaterialEditor();
        host::test::ResetNodeMaterialEditor();
    }
    void TearDown() override {
        host::test::ResetNodeMaterialEditor();
        MtlEditorTest::TearDown();
    }
    // Calls a function and answers its result; a status other than OK fails the test.
    static FPValue Call(FPInterface* fpi, FunctionID fid, FPParams params = {}) {
        FPValue result;
        EXPECT_EQ(fpi->Invoke(fid, result, &params), FPS_OK) << "function " << fid;
        return result;
    }
    FPInterface* NewView(const wchar_t* name) {
        const int index = Call(editor, SME_CREATE_VIEW, {FPValue::String(name)}).i;
        return Call(editor, SME_GET_VIEW, {FPValue::Index(index)}).fpi;
    }
    static FPValue Pos(float x, float y) { return FPValue::Copy(TYPE_POINT2_BV, Point2(x, y)); }
    FPInterface* editor = nullptr;
};

TEST_F(SlateEditorTest, TheEditorIsTheCoreInterfaceOfItsIdOnceInstalled) {
    EXPECT_EQ(GetCOREInterface(SME_INTERFACE), editor);
    EXPECT_EQ(host::InstallNodeMaterialEditor(), editor);
    EXPECT_EQ(host::FindCoreInterface(L"sme"), editor);
}

TEST_F(SlateEditorTest, ViewsAreFoundByIndexAndName) {
    EXPECT_EQ(Call(editor, SME_GET_NUM_VIEWS).i, 0);
    FPInterface* first = NewView(L"View1");
    FPInterface* second = NewView(L"Sketch");
    EXPECT_EQ(Call(editor, SME_GET_NUM_VIEWS).i, 2);
    EXPECT_EQ(first->GetID(), SME_VIEW_INTERFACE);
    EXPECT_EQ(std::wstring(Call(second, SME_VIEW_GET_NAME).s), L"Sketch");
    EXPECT_EQ(Call(editor, SME_GET_VIEW_BY_NAME, {FPValue::String(L"Sketch")}).i, 1);
    EXPECT_EQ(Call(editor, SME_GET_VIEW_BY_NAME, {FPValue::String(L"none")}).i, -1);
    EXPECT_TRUE(Call(editor, SME_GET_VIEW, {FPValue::Index(2)}).IsNullPointer());
    // A deleted view's interface fails instead of reaching freed memory.
    Call(editor, SME_DELETE_VIEW, {FPValue::Index(0)});
    EXPECT_EQ(Call(editor, SME_GET_NUM_VIEWS).i, 1);
    FPValue ignored;
    FPParams none;
    EXPECT_EQ(first->Invoke(SME_VIEW_GET_NUM_NODES, ignored, &none), FPS_FAIL);
    EXPECT_EQ(Call(editor, SME_GET_VIEW, {FPValue::Index(0)}).fpi, second);
}

TEST_F(SlateEditorTest, NodesShowItemsAtPositionsAndSelectedOnesAreDeleted) {
    FPInterface* view = NewView(L"View1");
    Mtl* a = NewMtl(L"a");
    Texmap* map = NewMap();
    Watcher keep({a, map});
    FPInterface* na = Call(view, SME_VIEW_CREATE_NODE, {FPValue::RefTarg(a), Pos(10, 20)}).fpi;
    FPInterface* nm = Call(view, SME_VIEW_CREATE_NODE, {FPValue::RefTarg(map), Pos(-5, 0)}).fpi;
    ASSERT_NE(na, nullptr);
    EXPECT_EQ(na->GetID(), SME_NODE_INTERFACE);
    EXPECT_EQ(Call(view, SME_VIEW_GET_NUM_NODES).i, 2);
    EXPECT_EQ(Call(view, SME_VIEW_GET_NODE, {FPValue::Index(1)}).fpi, nm);
    EXPECT_EQ(Call(view, SME_VIEW_GET_NODE_BY_REF, {FPValue::RefTarg(map)}).fpi, nm);
    EXPECT_TRUE(
        Call(view, SME_VIEW_GET_NODE_BY_REF, {FPValue::RefTarg(NewMtl(L"x"))}).IsNullPointer());
    EXPECT_EQ(Call(na, SME_NODE_GET_REFERENCE).r, a);
    EXPECT_EQ(std::wstring(Call(na, SME_NODE_GET_NAME).s), L"a");

    FPValue pos = Call(na, SME_NODE_GET_POSITION);
    ASSERT_EQ(pos.type, TYPE_POINT2_BV);
    EXPECT_EQ(*pos.p2, Point2(10, 20));
    Call(na, SME_NODE_SET_POSITION, {Pos(1e7f, -3)});
    EXPECT_EQ(*Call(na, SME_NODE_GET_POSITION).p2, Point2(1e7f, -3));

    // New nodes start unselected; only the selected ones are deleted.
    EXPECT_FALSE(Call(na, SME_NODE_IS_SELECTED).i);
    Call(na, SME_NODE_SET_SELECTED, {FPValue::Bool(TRUE)});
    Call(view, SME_VIEW_DELETE_SELECTION);
    EXPECT_EQ(Call(view, SME_VIEW_GET_NUM_NODES).i, 1);
    EXPECT_EQ(Call(view, SME_VIEW_GET_NODE, {FPValue::Index(0)}).fpi, nm);
    Call(view, SME_VIEW_SELECT_ALL);
    EXPECT_TRUE(Call(nm, SME_NODE_IS_SELECTED).i);
    Call(view, SME_VIEW_SELECT_NONE);
    EXPECT_FALSE(Call(nm, SME_NODE_IS_SELECTED).i);
    // Nothing to show makes no node.
    EXPECT_TRUE(
        Call(view, SME_VIEW_CREATE_NODE, {FPValue::Null(TYPE_REFTARG), Pos(0, 0)}).IsNullPointer());
}

TEST_F(SlateEditorTest, ANodeHoldsItsItemWeakly) {
    FPInterface* view = NewView(L"View1");
    Mtl* a = NewMtl(L"a");
    auto* holder = new Watcher({a});
    const std::uint64_t serial = a->HostSerial();
    FPInterface* node = Call(view, SME_VIEW_CREATE_NODE, {FPValue::RefTarg(a), Pos(0, 0)}).fpi;
    // The editor keeps nothing alive: once its last dependent goes, the item is deleted.
    delete holder;
    ASSERT_FALSE(host::IsLive(a, serial));
    EXPECT_TRUE(Call(node, SME_NODE_GET_REFERENCE).IsNullPointer());
    EXPECT_EQ(std::wstring(Call(node, SME_NODE_GET_NAME).s), L"");
    EXPECT_EQ(Call(view, SME_VIEW_GET_NUM_NODES).i, 1);
}

} // namespace
} // namespace scenetest
