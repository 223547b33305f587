// The node's display, render and bone properties, its four interfaces and the Object
// Properties dialog: messages, undo, saved data and the dialog's notifications.

#include <functional>
#include <numbers>

#include "host/scene/scenetest.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/nodeinterfaces.h"
#include "sdk/notifycodes.h"
#include "sdk/objectproperties.h"

using namespace scenetest;

namespace {

using NodeObjectPropertiesTest = SceneTest;

INodeLayerProperties* LayerProps(INode* n) {
    return static_cast<INodeLayerProperties*>(n->GetInterface(NODELAYERPROPERTIES_INTERFACE));
}
INodeGIProperties* GIProps(INode* n) {
    return static_cast<INodeGIProperties*>(n->GetInterface(NODEGIPROPERTIES_INTERFACE));
}
INodeDisplayProperties* DisplayProps(INode* n) {
    return static_cast<INodeDisplayProperties*>(n->GetInterface(NODEDISPLAYPROPERTIES_INTERFACE));
}
ISkinPose* SkinPose(INode* n) {
    return static_cast<ISkinPose*>(n->GetInterface(SKINPOSE_INTERFACE));
}

// One property: a change away from the default, a test that it took, and the message (and
// part) the node's dependents hear.
struct PropertyCase {
    const char* what;
    std::function<void(INode*)> change;
    std::function<bool(INode*)> changed;
    RefMessage message;
    PartID part;
};

std::vector<PropertyCase> Cases() {
    const RefMessage display = REFMSG_NODE_DISPLAY_PROP_CHANGED;
    const RefMessage renderSwitch = REFMSG_NODE_RENDER_SWITCH_CHANGED;
    const RefMessage renderValue = REFMSG_NODE_RENDER_VALUE_CHANGED;
    // A switch whose default is `initial`: the change sets the other value.
    auto flip = [](const char* what, void (INode::*set)(BOOL), BOOL (INode::*get)(), bool initial,
                   RefMessage msg, PartID part) {
        return PropertyCase{what, [set, initial](INode* n) { (n->*set)(!initial); },
                            [get, initial](INode* n) { return ((n->*get)() != 0) != initial; }, msg,
                            part};
    };
    using I = INode;
    return {
        flip("see-through", &I::XRayMtl, &I::HasXRayMtl, false, display, PART_DISPLAY_PROPS),
        flip("ignore extents", &I::IgnoreExtents, &I::GetIgnoreExtents, false, display,
             PART_DISPLAY_PROPS),
        flip("vertex ticks", &I::VertTicks, &I::GetVertTicks, false, display, PART_DISPLAY_PROPS),
        flip("box mode", &I::BoxMode, &I::GetBoxMode, false, display, PART_DISPLAY_PROPS),
        flip("all edges", &I::AllEdges, &I::GetAllEdges, false, display, PART_DISPLAY_PROPS),
        flip("trajectory", &I::SetTrajectoryON, &I::GetTrajectoryON, false, display,
             PART_DISPLAY_PROPS),
        flip("backface cull", &I::BackCull, &I::GetBackCull, true, display, PART_DISPLAY_PROPS),
        flip("frozen with material", &I::SetShowFrozenWithMtl, &I::ShowFrozenWithMtl, false,
             display, PART_DISPLAY_PROPS),
        flip("vertex colours", &I::SetCVertMode, &I::GetCVertMode, false, display,
             PART_DISPLAY_PROPS),
        flip("shaded vertex colours", &I::SetShadeCVerts, &I::GetShadeCVerts, false, display,
             PART_DISPLAY_PROPS),
        {"vertex colour type", [](INode* n) { n->SetVertexColorType(NODE_VCT_MAP_CHANNEL); },
         [](INode* n) { return n->GetVertexColorType() == NODE_VCT_MAP_CHANNEL; }, display,
         PART_DISPLAY_PROPS},
        {"vertex colour channel", [](INode* n) { n->SetVertexColorMapChannel(7); },
         [](INode* n) { return n->GetVertexColorMapChannel() == 7; }, display, PART_DISPLAY_PROPS},
        flip("renderable", &I::SetRenderable, &I::Renderable, true, renderSwitch, PART_ALL),
        flip("inherit visibility", &I::SetInheritVisibility, &I::GetInheritVisibility, true,
             renderSwitch, PART_ALL),
        flip("primary visibility", &I::SetPrimaryVisibility, &I::GetPrimaryVisibility, true,
             renderSwitch, PART_ALL),
        flip("secondary visibility", &I::SetSecondaryVisibility, &I::GetSecondaryVisibility, true,
             renderSwitch, PART_ALL),
        flip("receive shadows", &I::SetRcvShadows, &I::RcvShadows, true, renderSwitch, PART_ALL),
        flip("cast shadows", &I::SetCastShadows, &I::CastShadows, true, renderSwitch, PART_ALL),
        flip("atmospherics", &I::SetApplyAtmospherics, &I::ApplyAtmospherics, true, renderSwitch,
             PART_ALL),
        flip("render occluded", &I::SetRenderOccluded, &I::GetRenderOccluded, false, renderSwitch,
             PART_ALL),
        {"G-buffer id", [](INode* n) { n->SetGBufID(9); },
         [](INode* n) { return n->GetGBufID() == 9u; }, renderValue, PART_ALL},
        {"motion-blur kind", [](INode* n) { n->SetMotBlur(NODE_MOTBLUR_IMAGE); },
         [](INode* n) { return n->MotBlur() == NODE_MOTBLUR_IMAGE; }, renderValue, PART_ALL},
        {"bone on", [](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); },
         [](INode* n) { return n->GetBoneNodeOnOff() != 0; }, display, PART_DISPLAY_BONE},
        flip("bone freeze length", &I::SetBoneFreezeLen, &I::GetBoneFreezeLen, true, display,
             PART_DISPLAY_BONE),
        flip("bone auto-align", &I::SetBoneAutoAlign, &I::GetBoneAutoAlign, true, display,
             PART_DISPLAY_BONE),
        flip("bone axis flip", &I::SetBoneAxisFlip, &I::GetBoneAxisFlip, false, display,
             PART_DISPLAY_BONE),
        {"bone scale type", [](INode* n) { n->SetBoneScaleType(NODE_BONE_SCALE_SQUASH); },
         [](INode* n) { return n->GetBoneScaleType() == NODE_BONE_SCALE_SQUASH; }, display,
         PART_DISPLAY_BONE},
        {"bone axis", [](INode* n) { n->SetBoneAxis(NODE_BONE_AXIS_Z); },
         [](INode* n) { return n->GetBoneAxis() == NODE_BONE_AXIS_Z; }, display, PART_DISPLAY_BONE},
        {"never degrade", [](INode* n) { DisplayProps(n)->SetNeverDegrade(TRUE); },
         [](INode* n) { return DisplayProps(n)->GetNeverDegrade() != 0; }, display,
         PART_DISPLAY_PROPS},
        {"display by layer", [](INode* n) { LayerProps(n)->SetDisplayByLayer(TRUE); },
         [](INode* n) { return LayerProps(n)->GetDisplayByLayer() != 0; }, display,
         PART_DISPLAY_PROPS},
        {"render by layer", [](INode* n) { LayerProps(n)->SetRenderByLayer(TRUE); },
         [](INode* n) { return LayerProps(n)->GetRenderByLayer() != 0; }, renderSwitch, PART_ALL},
        {"motion by layer", [](INode* n) { LayerProps(n)->SetMotionByLayer(TRUE); },
         [](INode* n) { return LayerProps(n)->GetMotionByLayer() != 0; }, renderSwitch, PART_ALL},
        {"illumination by layer", [](INode* n) { LayerProps(n)->SetGIByLayer(TRUE); },
         [](INode* n) { return GIProps(n)->GIGetByLayer() != 0; }, renderSwitch, PART_ALL},
        {"colour by layer", [](INode* n) { LayerProps(n)->SetColorByLayer(TRUE); },
         [](INode* n) { return LayerProps(n)->GetColorByLayer() != 0; },
         REFMSG_NODE_WIRECOLOR_CHANGED, PART_ALL},
        {"GI excluded", [](INode* n) { GIProps(n)->GISetIsExcluded(TRUE); },
         [](INode* n) { return GIProps(n)->GIGetIsExcluded() != 0; }, renderSwitch, PART_ALL},
        {"GI occluder", [](INode* n) { GIProps(n)->GISetIsOccluder(FALSE); },
         [](INode* n) { return GIProps(n)->GIGetIsOccluder() == 0; }, renderSwitch, PART_ALL},
        {"GI refine steps", [](INode* n) { GIProps(n)->GISetNbRefineSteps(65535); },
         [](INode* n) { return GIProps(n)->GIGetNbRefineSteps() == 65535; }, renderValue, PART_ALL},
        {"GI mesh size", [](INode* n) { GIProps(n)->GISetMeshSize(4.5f); },
         [](INode* n) { return GIProps(n)->GIGetMeshSize() == 4.5f; }, renderValue, PART_ALL},
        {"GI contrast", [](INode* n) { GIProps(n)->GISetContrastThreshold(0.1f); },
         [](INode* n) { return GIProps(n)->GIGetContrastThreshold() == 0.1f; }, renderValue,
         PART_ALL},
    };
}

TEST_F(NodeObjectPropertiesTest, SettersSendTheirMessageAndUndoRestores) {
    for (const PropertyCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        INode* node = MakeNode(L"n");
        ASSERT_FALSE(c.changed(node));
        Watcher watcher({node});
        Undoable([&] { c.change(node); });
        ASSERT_TRUE(c.changed(node));
        ASSERT_EQ(watcher.heard.size(), 1u);
        EXPECT_EQ(watcher.heard[0].message, c.message);
        EXPECT_EQ(watcher.heard[0].part, c.part);

        // The same value again changes nothing and says nothing.
        watcher.heard.clear();
        c.change(node);
        c.change(node);
        EXPECT_TRUE(c.changed(node));

        watcher.heard.clear();
        ASSERT_TRUE(host::Undo());
        EXPECT_FALSE(c.changed(node));
        EXPECT_TRUE(watcher.HeardMessage(c.message));
        ASSERT_TRUE(host::Redo());
        EXPECT_TRUE(c.changed(node));

        // Silent while messages are switched off.
        watcher.heard.clear();
        DisableRefMsgs();
        ASSERT_TRUE(host::Undo());
        EnableRefMsgs();
        EXPECT_TRUE(watcher.heard.empty());
    }
}

TEST_F(NodeObjectPropertiesTest, OutOfRangeChoicesAreIgnored) {
    INode* node = MakeNode(L"n");
    node->SetVertexColorType(6);
    node->SetVertexColorMapChannel(100);
    node->SetMotBlur(-1);
    node->SetBoneScaleType(3);
    node->SetBoneAxis(3);
    EXPECT_EQ(node->GetVertexColorType(), NODE_VCT_COLOR);
    EXPECT_EQ(node->GetVertexColorMapChannel(), 1);
    EXPECT_EQ(node->MotBlur(), NODE_MOTBLUR_NONE);
    EXPECT_EQ(node->GetBoneScaleType(), NODE_BONE_SCALE_SCALE);
    EXPECT_EQ(node->GetBoneAxis(), NODE_BONE_AXIS_X);
}

TEST_F(NodeObjectPropertiesTest, InterfacesBelongToOrdinaryNodesAndCanBeTakenAway) {
    INode* node = MakeNode(L"n");
    const Interface_ID ids[] = {SKINPOSE_INTERFACE, NODEDISPLAYPROPERTIES_INTERFACE,
                                NODELAYERPROPERTIES_INTERFACE, NODEGIPROPERTIES_INTERFACE};
    for (Interface_ID id : ids) {
        BaseInterface* i = node->GetInterface(id);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->GetID(), id);
        EXPECT_EQ(ip->GetRootNode()->GetInterface(id), nullptr);
        host::test::SetNodeInterfaceEnabled(node, id, false);
        EXPECT_EQ(node->GetInterface(id), nullptr);
        host::test::SetNodeInterfaceEnabled(node, id, true);
        EXPECT_EQ(node->GetInterface(id), i);
    }
    EXPECT_EQ(node->GetInterface(Interface_ID(1, 2)), nullptr);
}

TEST_F(NodeObjectPropertiesTest, IlluminationByLayerIsOneSwitchOfTwoInterfaces) {
    INode* node = MakeNode(L"n");
    GIProps(node)->GISetByLayer(TRUE);
    EXPECT_TRUE(LayerProps(node)->GetGIByLayer());
    LayerProps(node)->SetGIByLayer(FALSE);
    EXPECT_FALSE(GIProps(node)->GIGetByLayer());
}

TEST_F(NodeObjectPropertiesTest, SkinPoseKeepsItsRepresentationAndFollowsTheTransform) {
    INode* node = MakeNode(L"n");
    ISkinPose* pose = SkinPose(node);
    const Quat q = Normalize(Quat(0.1f, 0.2f, 0.3f, 0.9f));
    Undoable([&] { pose->SetSkinRot(RotationValue(q)); });
    EXPECT_TRUE(pose->SkinRot().IsQuat());
    EXPECT_EQ(pose->SkinRot().GetQuat(), q);
    pose->SetSkinRot(Point3(0.5f, 0, 0));
    EXPECT_EQ(pose->SkinRot().GetRepresentation(), RotationValue::kXYZ);
    // The one undo step puts back the pose from before the quaternion.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pose->SkinRot(), RotationValue());

    // The pose taken from a transform gives that transform back.
    const float half = static_cast<float>(std::numbers::pi / 2);
    Matrix3 tm = ScaleMatrix(Point3(2, 2, 2)) * RotateZMatrix(half) * TransMatrix(Point3(1, 2, 3));
    node->SetNodeTM(0, tm);
    pose->SetSkinPose(0);
    EXPECT_EQ(pose->SkinPos(), Point3(1, 2, 3));
    EXPECT_NEAR(pose->SkinRot().GetEulerXYZ().z, half, 1e-6);
    EXPECT_NEAR(pose->SkinScale().s.x, 2.0f, 1e-6);
    Matrix3 other = TransMatrix(Point3(9, 9, 9));
    node->SetNodeTM(0, other);
    pose->AssumeSkinPose(0);
    Matrix3 back = node->GetNodeTM(0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.GetRow(r)[c], tm.GetRow(r)[c], 1e-5) << r << "," << c;
}

TEST_F(NodeObjectPropertiesTest, EveryGroupSavesAndLoads) {
    INode* node = MakeNode(L"saved");
    node->XRayMtl(TRUE);
    node->SetVertexColorType(NODE_VCT_ALPHA);
    node->SetRenderable(FALSE);
    node->SetGBufID(12);
    node->SetBoneNodeOnOff(TRUE, 0);
    node->SetBoneAxis(NODE_BONE_AXIS_Y);
    LayerProps(node)->SetRenderByLayer(TRUE);
    GIProps(node)->GISetRayMult(2.5f);
    DisplayProps(node)->SetNeverDegrade(TRUE);
    SkinPose(node)->SetSkinRot(RotationValue(Point3(0.1f, 0.2f, 0.3f), RotationValue::kZYX));
    SkinPose(node)->SetSkinScaleFactors(Point3(1, 2, 3));

    host::ChunkWriter writer;
    ASSERT_EQ(node->Save(&writer), IO_OK);
    auto* loaded = static_cast<INode*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_NODE, NODE_CLASS_ID)));
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    host::AddLoadedNode(loaded);

    EXPECT_TRUE(loaded->HasXRayMtl());
    EXPECT_EQ(loaded->GetVertexColorType(), NODE_VCT_ALPHA);
    EXPECT_FALSE(loaded->Renderable());
    EXPECT_EQ(loaded->GetGBufID(), 12u);
    EXPECT_TRUE(loaded->GetBoneNodeOnOff());
    EXPECT_EQ(loaded->GetBoneAxis(), NODE_BONE_AXIS_Y);
    EXPECT_TRUE(LayerProps(loaded)->GetRenderByLayer());
    EXPECT_EQ(GIProps(loaded)->GIGetRayMult(), 2.5f);
    EXPECT_TRUE(DisplayProps(loaded)->GetNeverDegrade());
    EXPECT_EQ(SkinPose(loaded)->SkinRot(),
              RotationValue(Point3(0.1f, 0.2f, 0.3f), RotationValue::kZYX));
    EXPECT_EQ(SkinPose(loaded)->SkinScale().s, Point3(1, 2, 3));
}

// The dialog: which notifications an edit raises, once each, with the node list.
struct DialogCase {
    const char* what;
    std::function<void(INode*)> edit;
    std::vector<int> expected;
};

TEST_F(NodeObjectPropertiesTest, DialogAnnouncesEachChangedGroupOnce) {
    const DialogCase cases[] = {
        {"display", [](INode* n) { n->BoxMode(TRUE); }, {NOTIFY_DISPLAY_PROPERTIES_CHANGED}},
        {"display by layer",
         [](INode* n) { LayerProps(n)->SetDisplayByLayer(TRUE); },
         {NOTIFY_DISPLAY_PROPERTIES_CHANGED}},
        {"render", [](INode* n) { n->SetCastShadows(FALSE); }, {NOTIFY_RENDER_PROPERTIES_CHANGED}},
        {"visibility",
         [](INode* n) { n->SetVisibility(0, 0.5f); },
         {NOTIFY_RENDER_PROPERTIES_CHANGED}},
        {"illumination",
         [](INode* n) { GIProps(n)->GISetMeshSize(7); },
         {NOTIFY_RENDER_PROPERTIES_CHANGED}},
        {"user",
         [](INode* n) { n->SetUserPropBuffer(WStr(L"a = 1")); },
         {NOTIFY_USER_PROPERTIES_CHANGED}},
        {"bone", [](INode* n) { n->SetBoneAutoAlign(FALSE); }, {NOTIFY_BONE_PROPERTIES_CHANGED}},
        {"all four",
         [](INode* n) {
             n->SetUserPropBuffer(WStr(L"b = 2"));
             n->SetBoneAxis(NODE_BONE_AXIS_Z);
             n->SetGBufID(3);
             n->AllEdges(TRUE);
         },
         {NOTIFY_DISPLAY_PROPERTIES_CHANGED, NOTIFY_RENDER_PROPERTIES_CHANGED,
          NOTIFY_USER_PROPERTIES_CHANGED, NOTIFY_BONE_PROPERTIES_CHANGED}},
        {"unchanged", [](INode* n) { n->BackCull(TRUE); }, {}},
        {"wire colour only", [](INode* n) { n->SetWireColor(0x123); }, {}},
    };
    const std::initializer_list<int> codes = {
        NOTIFY_DISPLAY_PROPERTIES_CHANGED, NOTIFY_RENDER_PROPERTIES_CHANGED,
        NOTIFY_USER_PROPERTIES_CHANGED, NOTIFY_BONE_PROPERTIES_CHANGED};
    struct Seen {
        std::vector<int> nodesPerCall;
    } seen;
    auto count = [](void* param, NotifyInfo* info) {
        static_cast<Seen*>(param)->nodesPerCall.push_back(
            static_cast<INodeTab*>(info->callParam)->Count());
    };
    for (int c : codes)
        RegisterNotification(count, &seen, c);
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        INodeTab nodes;
        nodes.AppendNode(MakeNode(L"a"));
        nodes.AppendNode(MakeNode(L"b"));
        host::test::ClearNotificationLog();
        seen.nodesPerCall.clear();
        host::ui::SetObjectProperties(nodes, c.edit);
        EXPECT_EQ(Logged(codes), c.expected);
        for (int n : seen.nodesPerCall)
            EXPECT_EQ(n, 2);
    }
    for (int c : codes)
        UnRegisterNotification(count, &seen, c);
}

TEST_F(NodeObjectPropertiesTest, DialogIsOneUndoStepUnlessTheCallerHolds) {
    INodeTab nodes;
    nodes.AppendNode(MakeNode(L"a"));
    nodes.AppendNode(MakeNode(L"b"));
    host::ui::SetObjectProperties(nodes, [](INode* n) { n->BoxMode(TRUE); });
    EXPECT_TRUE(nodes[0]->GetBoxMode() && nodes[1]->GetBoxMode());
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(nodes[0]->GetBoxMode() || nodes[1]->GetBoxMode());

    // Without a label the caller's step takes the change.
    Undoable([&] {
        nodes[0]->SetName(L"renamed");
        host::ui::SetObjectProperties(
            nodes, [](INode* n) { n->XRayMtl(TRUE); }, nullptr);
    });
    ASSERT_TRUE(host::Undo());
    EXPECT_STREQ(nodes[0]->GetName(), L"a");
    EXPECT_FALSE(nodes[0]->HasXRayMtl());
}

} // namespace
