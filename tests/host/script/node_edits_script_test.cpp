// What a script's node edits tell the rest of the host: the Object Properties notifications,
// the node's messages, the named-selection-set notifications, and the stored values behind the
// script names.

#include "host/script/scriptscenetest.h"
#include "sdk/namedsel.h"
#include "sdk/notifycodes.h"

using namespace scenetest;

namespace {

using NodeEditsScriptTest = ScriptSceneTest;

struct ScriptEdit {
    const wchar_t* script;
    std::vector<int> notified;
};

TEST_F(NodeEditsScriptTest, DialogPropertiesAnnounceTheirGroup) {
    const ScriptEdit cases[] = {
        {L"$n.boxMode = true", {NOTIFY_DISPLAY_PROPERTIES_CHANGED}},
        {L"$n.displayByLayer = true", {NOTIFY_DISPLAY_PROPERTIES_CHANGED}},
        {L"$n.renderable = false", {NOTIFY_RENDER_PROPERTIES_CHANGED}},
        {L"$n.isGIExcluded = true", {NOTIFY_RENDER_PROPERTIES_CHANGED}},
        {L"$n.motionBlur = #object", {NOTIFY_RENDER_PROPERTIES_CHANGED}},
        {L"$n.boneEnable = true", {NOTIFY_BONE_PROPERTIES_CHANGED}},
        {L"$n.boneAxis = #y", {NOTIFY_BONE_PROPERTIES_CHANGED}},
        {L"setUserProp $n \"k\" 5", {NOTIFY_USER_PROPERTIES_CHANGED}},
        {L"setUserPropBuffer $n \"a = 1\"", {NOTIFY_USER_PROPERTIES_CHANGED}},
        {L"$n.backFaceCull = true", {}}, // unchanged
        {L"$n.skinPos = [1,2,3]", {}},   // no dialog property
    };
    for (const ScriptEdit& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.script)));
        host::test::ResetSceneForTest();
        Run(L"Dummy name:\"n\"");
        host::test::ClearNotificationLog();
        Run(c.script);
        EXPECT_EQ(Logged({NOTIFY_DISPLAY_PROPERTIES_CHANGED, NOTIFY_RENDER_PROPERTIES_CHANGED,
                          NOTIFY_USER_PROPERTIES_CHANGED, NOTIFY_BONE_PROPERTIES_CHANGED}),
                  c.notified);
    }
}

TEST_F(NodeEditsScriptTest, ScriptNamesReachTheNodesValues) {
    Run(L"Dummy name:\"n\"");
    INode* n = ip->GetINodeByName(L"n");
    Run(L"$n.xray = true; $n.showFrozenInGray = false; $n.vertexColorType = #illum\n"
        L"$n.gBufferChannel = 4; $n.receiveShadows = false; $n.boneScaleType = #none\n"
        L"setTransformLockFlags $n #{2, 4..5}\n"
        L"setUserProp $n \"weight\" 2.5");
    EXPECT_TRUE(n->HasXRayMtl());
    EXPECT_TRUE(n->ShowFrozenWithMtl());
    EXPECT_EQ(n->GetVertexColorType(), NODE_VCT_ILLUM);
    EXPECT_EQ(n->GetGBufID(), 4u);
    EXPECT_FALSE(n->RcvShadows());
    EXPECT_EQ(n->GetBoneScaleType(), NODE_BONE_SCALE_NONE);
    EXPECT_TRUE(n->GetTransformLock(INODE_LOCKPOS, INODE_LOCK_Y));
    EXPECT_TRUE(n->GetTransformLock(INODE_LOCKROT, INODE_LOCK_X));
    EXPECT_TRUE(n->GetTransformLock(INODE_LOCKROT, INODE_LOCK_Y));
    EXPECT_FALSE(n->GetTransformLock(INODE_LOCKPOS, INODE_LOCK_X));
    WStr buffer;
    n->GetUserPropBuffer(buffer);
    EXPECT_EQ(buffer, WStr(L"weight = 2.5\r\n"));
}

TEST_F(NodeEditsScriptTest, HideAndFreezeSendTheNodesDisplayMessage) {
    Run(L"Dummy name:\"n\"");
    INode* n = ip->GetINodeByName(L"n");
    Watcher watcher({n});
    Run(L"hide $n; freeze $n; unhide $n; unfreeze $n");
    ASSERT_EQ(watcher.heard.size(), 4u);
    const PartID parts[] = {PART_DISPLAY_HIDDEN, PART_DISPLAY_FROZEN, PART_DISPLAY_HIDDEN,
                            PART_DISPLAY_FROZEN};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(watcher.heard[i].message, REFMSG_NODE_DISPLAY_PROP_CHANGED);
        EXPECT_EQ(watcher.heard[i].part, parts[i]);
    }
}

TEST_F(NodeEditsScriptTest, SelectionSetEditsAreTheManagersOwn) {
    Run(L"a = Dummy name:\"a\"; b = Dummy name:\"b\"");
    host::test::ClearNotificationLog();
    Run(L"selectionSets[\"pair\"] = #(a, b)\n"
        L"selectionSets[\"pair\"] = #(b)\n"
        L"selectionSets[1].name = \"one\"\n"
        L"deleteItem selectionSets \"one\"");
    EXPECT_EQ(Logged({NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_DELETED,
                      NOTIFY_NAMED_SEL_SET_CHANGED}),
              (std::vector<int>{NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_CHANGED,
                                NOTIFY_NAMED_SEL_SET_CHANGED, NOTIFY_NAMED_SEL_SET_DELETED}));
    EXPECT_EQ(INamedSelectionSetManager::GetInstance()->GetNumNamedSelSets(), 0);
}

} // namespace
