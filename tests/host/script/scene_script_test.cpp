// The scene in MAXScript: node values and their properties, `$` paths, selection, deletion,
// classes, undo, layers and the weak handles of deleted scene objects.

#include "host/script/scriptscenetest.h"
#include "sdk/layer.h"

using namespace scenetest;
using maxscript::Value;

namespace {

using SceneScriptTest = ScriptSceneTest;

TEST_F(SceneScriptTest, ConstructorsMakeNodesWithKeywordProperties) {
    Run(LR"(
        d = Dummy name:"d" pos:[1,2,3] wirecolor:[255,0,0]
        assert_equal "d" d.name
        assert_equal [1,2,3] d.position
        assert_equal (color 255 0 0) d.wirecolor
        assert_true (classOf d == Dummy)
        assert_equal "helper" ((superClassOf d) as string)
        auto = Dummy()
        assert_equal "Dummy001" auto.name
        l = Omnilight name:"L"
        assert_true (classOf l == Omnilight)
    )");
    INode* d = ip->GetINodeByName(L"d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetWireColor(), 0x0000ffu);
    EXPECT_EQ(d->GetObjectRef()->ClassID(), DUMMY_CLASS_ID);
}

TEST_F(SceneScriptTest, ABadKeywordLeavesNoNodeBehind) {
    EXPECT_NE(ErrorOf(L"Dummy name:\"bad\" nosuchprop:1"), L"");
    EXPECT_EQ(ip->GetINodeByName(L"bad"), nullptr);
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
}

TEST_F(SceneScriptTest, PathsFindNodesByNameWildcardAndHierarchy) {
    INode* parent = MakeNode(L"parent");
    INode* spaced = MakeNode(L"name with spaces", parent);
    MakeNode(L"kid", parent);
    MakeNode(L"Box01");
    MakeNode(L"Box02");
    Run(LR"(
        assert_equal "parent" $parent.name
        assert_equal "parent" $PARENT.name
        assert_equal "name with spaces" $'name with spaces'.name
        assert_equal "name with spaces" $parent/'name with spaces'.name
        assert_equal "name with spaces" $'PARENT'/'name with*'[1].name
        assert_equal 2 $'parent'/*.count
        assert_equal "kid" $parent/kid.name
        assert_equal "kid" $par*/k?d[1].name
        assert_undefined $kid/parent
        assert_undefined $missing
        assert_equal 2 $Box*.count
        n = 0
        for b in $Box0? do n += 1
        assert_equal 2 n
        assert_equal "parent" (getNodeByName "PARENT").name
        assert_undefined (getNodeByName "PARENT" exact:true)
    )");
    EXPECT_EQ(spaced->GetParentNode(), parent);
}

TEST_F(SceneScriptTest, NodePropertiesReadAndWriteTheScene) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    Run(LR"(
        $b.parent = $a
        assert_equal "a" $b.parent.name
        assert_equal 1 $a.children.count
        assert_undefined $a.parent
        $a.isHidden = true
        $a.isFrozen = on
        assert_true $a.hidden
        $a.name = "renamed"
        assert_equal "renamed" $b.parent.name
        $b.parent = undefined
        assert_equal 0 $renamed.children.count
        assert_equal "Dummy" ((classOf $b.baseObject) as string)
        assert_equal 0 $b.modifiers.count
        assert_equal "0" $b.layer.name
    )");
    EXPECT_TRUE(a->IsHidden());
    EXPECT_TRUE(a->IsFrozen());
    EXPECT_STREQ(a->GetName(), L"renamed");
    EXPECT_EQ(b->GetParentNode(), ip->GetRootNode());
    EXPECT_NE(ErrorOf(L"$b.handle = 4"), L"");
    EXPECT_NE(ErrorOf(L"$b.nosuchprop"), L"");
    EXPECT_NE(ErrorOf(L"$b.parent = $b"), L"");
}

TEST_F(SceneScriptTest, SelectionAndDeletion) {
    MakeNode(L"a");
    MakeNode(L"b");
    MakeNode(L"c");
    Run(LR"(
        select $a
        assert_equal 1 selection.count
        assert_equal "a" $.name
        selectMore #($b, $c)
        assert_equal 3 selection.count
        assert_equal "b" selection[2].name
        deselect $b
        assert_equal 2 selection.count
        assert_equal 3 objects.count
        delete selection
        assert_equal 1 objects.count
        assert_undefined $
        clearSelection()
    )");
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 1);
}

TEST_F(SceneScriptTest, ADeletedNodeValueReportsItselfDeleted) {
    Run(L"d = Dummy name:\"gone\"; delete d");
    EXPECT_EQ(ErrorOf(L"d.name"), L"Attempt to access deleted scene object");
    EXPECT_EQ(ErrorOf(L"d.name = \"x\""), L"Attempt to access deleted scene object");
    EXPECT_EQ(maxscript::Execute(L"d as string").AsString(), L"<Deleted scene object>");

    // Deleted with undo on, the node is parked; undo makes the same value usable again.
    Run(L"e = Dummy name:\"back\"; undo on (delete e)");
    EXPECT_EQ(ErrorOf(L"e.name"), L"Attempt to access deleted scene object");
    Run(L"max undo");
    EXPECT_EQ(maxscript::Execute(L"e.name").AsString(), L"back");
}

TEST_F(SceneScriptTest, UndoContextsAndMaxUndoRedo) {
    MakeNode(L"n");
    Run(LR"(
        undo on ($n.name = "first")
        undo off ($first.name = "second")
        assert_equal "second" $second.name
    )");
    // The rename made with undo off is not an entry of its own.
    Run(L"max undo");
    EXPECT_STREQ(ip->GetRootNode()->GetChildNode(0)->GetName(), L"n");
    Run(L"max redo");
    EXPECT_STREQ(ip->GetRootNode()->GetChildNode(0)->GetName(), L"first");
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"MAXScript"));
    EXPECT_NE(ErrorOf(L"max teleport"), L"");

    // An error inside the context keeps what ran before it, as one undoable entry.
    EXPECT_NE(ErrorOf(L"undo on ($first.name = \"third\"; $nosuch.name = 1)"), L"");
    EXPECT_STREQ(ip->GetRootNode()->GetChildNode(0)->GetName(), L"third");
    Run(L"max undo");
    EXPECT_STREQ(ip->GetRootNode()->GetChildNode(0)->GetName(), L"first");
}

TEST_F(SceneScriptTest, LayerManagerAndLayerValues) {
    MakeNode(L"n");
    Run(LR"(
        l = LayerManager.newLayerFromName "props"
        assert_equal "props" l.name
        assert_undefined (LayerManager.newLayerFromName "props")
        l.addNode $n
        assert_equal "props" $n.layer.name
        assert_equal 2 LayerManager.count
        assert_equal "0" (LayerManager.getLayer 0).name
        assert_equal "props" (LayerManager.getLayerFromName "props").name
        QZLRD = LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge()
        LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge true persist:false
        assert_true (LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge())
        LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge QZLRD persist:false
        $n.layer = "0"
        assert_true (LayerManager.deleteLayerByName "props")
    )");
    EXPECT_FALSE(
        GetCOREInterface13()->GetLayerManager()->GetDuplicateLayerWithoutSameHierarchyOnMerge());
}

TEST_F(SceneScriptTest, LightExclusionListInScripts) {
    MakeNode(L"a");
    MakeNode(L"b");
    Run(LR"(
        l = Omnilight name:"L"
        l.excludeList = #($a, $b)
        assert_equal 2 l.excludeList.count
        delete $a
        assert_equal 1 l.excludeList.count
        assert_equal "b" l.excludeList[1].name
    )");
}

TEST_F(SceneScriptTest, ProvidersAddPropertiesPerClass) {
    int calls = 0;
    host::script::Provider p;
    p.get = [&](ReferenceTarget*, const std::wstring& name) -> std::optional<Value> {
        if (name != L"answer") return std::nullopt;
        ++calls;
        return Value::Integer(42);
    };
    host::script::RegisterProvider(SCLASS_HELPER, DUMMY_CLASS_ID, p);
    MakeNode(L"n");
    Run(L"assert_equal 42 $n.answer; assert_equal 42 $n.baseObject.answer");
    EXPECT_EQ(calls, 2);
    EXPECT_NE(ErrorOf(L"(Omnilight name:\"L\").answer"), L"");
}

} // namespace
