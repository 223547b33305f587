// CAT rigs as the plug-ins' records reach them: the rig, layer-root, layer, CATMotion and limb
// interfaces by function number with the value kinds the records pass, the messages the records
// listen to, the branch tree and the CAT branch file, new CAT nodes, and the small rig in a scene
// file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "host/files/scenefiles.h"
#include "sdk/catrig.h"
#include "sdk/crt.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/refmessages.h"
#include "sdk/tempdir.h"
#include "support/fpcall.h"
#include "support/message_listener.h"

namespace {

using testsupport::Call;
using testsupport::Iface;

using filetest::SceneFileTest;
using testsupport::MessageListener;

std::wstring Text(const FPValue& v) {
    return (v.type == TYPE_TSTR_BV || v.type == TYPE_TSTR) && v.tstr ? v.tstr->data() : L"?";
}

class CATRigTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        parent = host::CreateCATParent(L"Rig");
        ASSERT_NE(parent, nullptr);
        rig = host::GetCATRigControl(parent);
        ASSERT_NE(rig, nullptr);
        ASSERT_TRUE(host::BuildSmallCATRig(parent));
        host::test::ClearCATBranchLoads();
    }
    Animatable* Root() { return rig->SubAnim(2); }
    Animatable* Layer(int i) { return Root()->SubAnim(i); }
    Animatable* Limb(int i) {
        IParamBlock2* pb = rig->SubAnim(0)->GetParamBlock(0);
        return pb->GetReferenceTarget(CATHUB_PARAM_LIMBS, 0, i);
    }
    // Sub-animatables by name below a start.
    Animatable* At(Animatable* a, std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            Animatable* next = nullptr;
            for (int i = 0; a && i < a->NumSubs(); ++i)
                if (std::wstring(a->SubAnimName(i).data()) == name) next = a->SubAnim(i);
            a = next;
        }
        return a;
    }
    int Welded(Animatable* leaf) { return leaf->GetParamBlock(0)->GetInt(CATBRANCH_PARAM_WELDED); }

    INode* parent = nullptr;
    Control* rig = nullptr;
};

TEST_F(CATRigTest, TheRigAnswersItsSettingsByNumber) {
    EXPECT_EQ(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_UNITS).f, 1.0f);
    EXPECT_EQ(Text(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_LENGTHAXIS)), L"X");
    // The records write with the kinds they read back: an index for the modes, a float for the
    // units, a WStr for the axis.
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_CATMODE, {FPValue::Index(1)});
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_COLOURMODE, {FPValue::Index(2)});
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_UNITS, {FPValue::Float(1.0000001f)});
    WStr z(L"Z");
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_LENGTHAXIS, {FPValue::TStrRef(&z)});
    EXPECT_EQ(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_CATMODE).i & 0xff, 1);
    EXPECT_EQ(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_COLOURMODE).i & 0xff, 2);
    EXPECT_EQ(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_UNITS).f, 1.0000001f);
    EXPECT_EQ(Text(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_LENGTHAXIS)), L"Z");

    const FPValue hub = Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_ROOTHUB);
    EXPECT_EQ(hub.r, rig->SubAnim(0));
    EXPECT_EQ(Text(Call(hub.r, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_NAME)), L"Pelvis");
    EXPECT_EQ(Call(hub.r, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);

    const FPValue nodes = Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_RIGNODES);
    ASSERT_EQ(nodes.type, TYPE_INODE_TAB_BV);
    ASSERT_GE(nodes.n_tab->Count(), 1);
    EXPECT_EQ((*nodes.n_tab)[0], parent) << "the parent first";
    std::vector<std::wstring> names;
    for (int i = 0; i < nodes.n_tab->Count(); ++i)
        names.push_back((*nodes.n_tab)[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Rig", L"RigPelvis", L"RigLLeg1", L"RigRArm1",
                                                L"RigRArm1Seg", L"RigMarker", L"RigLLegIKTarget"}));

    // A wrong kind or value is refused and changes nothing.
    FPInterface* fpi = Iface(rig, CAT_RIG_INTERFACE);
    FPValue ignored;
    WStr q(L"Q");
    FPParams badAxis{FPValue::TStrRef(&q)};
    EXPECT_EQ(fpi->Invoke(CATRIG_FN_SET_LENGTHAXIS, ignored, &badAxis), FPS_FAIL);
    FPParams badUnits{FPValue::Float(0.0f)};
    EXPECT_EQ(fpi->Invoke(CATRIG_FN_SET_UNITS, ignored, &badUnits), FPS_FAIL);
    EXPECT_EQ(Text(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_LENGTHAXIS)), L"Z");
}

TEST_F(CATRigTest, LayersAreRebuiltThroughTheLayerRoot) {
    // The small rig's layers, as a record reads them.
    ASSERT_EQ(Root()->NumSubs(), 2);
    const struct {
        int index;
        const wchar_t* name;
        const wchar_t* method;
    } rows[] = {{0, L"Base", L"Absolute"}, {1, L"Motion", L"CATMotion"}};
    for (const auto& r : rows) {
        EXPECT_EQ(Text(Call(Layer(r.index), CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_NAME)), r.name);
        EXPECT_EQ(Text(Call(Layer(r.index), CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_METHOD)),
                  r.method);
    }
    EXPECT_EQ(Iface(Layer(0), CAT_MOTION_LAYER_INTERFACE), nullptr) << "not a CATMotion layer";
    EXPECT_EQ(Layer(0)->SubAnim(4), nullptr);
    ASSERT_NE(Layer(1)->SubAnim(4), nullptr);

    // Remove every layer from the last down, then add them as a record writes them.
    for (int i = 1; i >= 0; --i)
        Call(Root(), CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_REMOVE_LAYER, {FPValue::Index(i)});
    EXPECT_EQ(Root()->NumSubs(), 0);
    const struct {
        const wchar_t* name;
        const wchar_t* written;
        const wchar_t* read;
    } added[] = {{L"A", L"Absolute", L"Absolute"},
                 {L"L", L"RelativeLocal", L"Relative Local"},
                 {L"W", L"RelativeWorld", L"Relative World"},
                 {L"M", L"CATMotion", L"CATMotion"}};
    int k = 0;
    for (const auto& a : added) {
        WStr name(a.name);
        const FPValue index = Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_APPEND_LAYER,
                                   {FPValue::TStrRef(&name), FPValue::NameText(a.written)});
        EXPECT_EQ(index.i, k);
        EXPECT_EQ(Text(Call(Layer(k), CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_METHOD)), a.read);
        ++k;
    }
    FPValue ignored;
    WStr name(L"X");
    FPParams unknown{FPValue::TStrRef(&name), FPValue::NameText(L"Sideways")};
    EXPECT_EQ(
        Iface(rig, CAT_LAYER_ROOT_INTERFACE)->Invoke(CATROOT_FN_APPEND_LAYER, ignored, &unknown),
        FPS_FAIL);
    EXPECT_EQ(Root()->NumSubs(), 4);

    // The layer's settings, with the kinds a record writes.
    Animatable* layer = Layer(1);
    Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_SET_ENABLED, {FPValue::Bool(FALSE)});
    Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_SET_COLOUR,
         {FPValue::Copy(TYPE_COLOR_BV, Color(0.1f, 0.2f, 0.3f))});
    Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_SET_REMOVEDISP, {FPValue::Bool(TRUE)});
    Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_SET_TRANSFORMNODEON, {FPValue::Bool(TRUE)});
    EXPECT_EQ(Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_ENABLED).i & 0xff, 0);
    const FPValue colour = Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_COLOUR);
    ASSERT_EQ(colour.type, TYPE_COLOR_BV);
    EXPECT_EQ(colour.clr->g, 0.2f);
    EXPECT_EQ(Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_REMOVEDISP).i & 0xff, 1);
    EXPECT_EQ(Call(layer, CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_TRANSFORMNODEON).i & 0xff, 1);
    auto* holder = static_cast<ReferenceMaker*>(layer);
    ASSERT_NE(holder->GetReference(3), nullptr) << "the layer transform node";
    EXPECT_EQ(holder->GetReference(3)->SuperClassID(), SCLASS_NODE);

    // Indices and track display.
    Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_SET_SELECTED, {FPValue::Index(2)});
    Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_SET_SOLO, {FPValue::Index(1)});
    Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_SET_TRACKDISPLAY, {FPValue::Int(3)});
    EXPECT_EQ(Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_GET_SELECTED).i, 2);
    EXPECT_EQ(Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_GET_SOLO).i, 1);
    EXPECT_EQ(Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_GET_TRACKDISPLAY).i & 0xff, 3);
}

TEST_F(CATRigTest, AppendingALayerIsUndoable) {
    theHold.Begin();
    WStr name(L"New");
    Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_APPEND_LAYER,
         {FPValue::TStrRef(&name), FPValue::NameText(L"Absolute")});
    theHold.Accept(L"layer");
    EXPECT_EQ(Root()->NumSubs(), 3);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Root()->NumSubs(), 2);
    ASSERT_TRUE(host::Redo());
    ASSERT_EQ(Root()->NumSubs(), 3);
    EXPECT_EQ(Text(Call(Layer(2), CAT_CONTROL_INTERFACE, CATLAYER_FN_GET_NAME)), L"New");
}

TEST_F(CATRigTest, MessagesComeFromWhereTheRecordsListen) {
    INode* marker = ip->GetINodeByName(L"RigMarker");
    ASSERT_NE(marker, nullptr);
    Animatable* motion = Layer(1);
    Animatable* arm = Limb(1);
    const struct {
        const char* name;
        std::function<void()> act;
        int listener; // 0 rig, 1 marker node, 2 arm
        RefMessage message;
    } cases[] = {
        {"units",
         [&] { Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_UNITS, {FPValue::Float(2.0f)}); }, 0,
         REFMSG_CHANGE},
        {"length axis",
         [&] {
             WStr z(L"Z");
             Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_LENGTHAXIS, {FPValue::TStrRef(&z)});
         },
         0, REFMSG_CHANGE},
        {"a layer added",
         [&] {
             WStr n(L"N");
             Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_APPEND_LAYER,
                  {FPValue::TStrRef(&n), FPValue::NameText(L"Absolute")});
         },
         0, REFMSG_SUBANIM_STRUCTURE_CHANGED},
        {"a sub-layer added",
         [&] { Call(motion, CAT_MOTION_LAYER_INTERFACE, CATMOTION_FN_ADD_LAYER); }, 0,
         REFMSG_SUBANIM_STRUCTURE_CHANGED},
        {"a layer removed",
         [&] { Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_REMOVE_LAYER, {FPValue::Index(2)}); },
         0, REFMSG_SUBANIM_STRUCTURE_CHANGED},
        {"track display",
         [&] {
             Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_SET_TRACKDISPLAY, {FPValue::Int(1)});
         },
         1, CAT_MSG_TRACKDISPLAY},
        {"colour mode",
         [&] { Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_COLOURMODE, {FPValue::Index(1)}); }, 1,
         CAT_MSG_COLOURS},
        {"CAT mode",
         [&] { Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_CATMODE, {FPValue::Index(1)}); }, 1,
         CAT_MSG_COLOURS},
        {"IK target created", [&] { Call(arm, CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_IKTARGET); }, 2,
         REFMSG_CHANGE},
        {"up node created", [&] { Call(arm, CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_UPNODE); }, 2,
         REFMSG_CHANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageListener onRig(rig), onMarker(marker), onArm(static_cast<ReferenceTarget*>(arm));
        MessageListener* listeners[] = {&onRig, &onMarker, &onArm};
        c.act();
        EXPECT_TRUE(listeners[c.listener]->Heard(c.message));
    }
}

TEST_F(CATRigTest, LimbsHaveNamesHubsTargetsAndFootprints) {
    const struct {
        int index;
        const wchar_t* name;
        bool arm;
        bool footprints;
        bool ikTarget;
    } rows[] = {{0, L"LLeg", false, true, true}, {1, L"RArm", true, false, false}};
    for (const auto& r : rows) {
        Animatable* limb = Limb(r.index);
        EXPECT_EQ(Text(Call(limb, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_NAME)), r.name);
        EXPECT_EQ(Call(limb, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);
        EXPECT_EQ(Call(limb, CAT_LIMB_INTERFACE, CATLIMB_FN_IS_ARM).i != 0, r.arm);
        EXPECT_EQ(Call(limb, CAT_LIMB_INTERFACE, CATLIMB_FN_HAS_FOOTPRINTS).i != 0, r.footprints);
        EXPECT_EQ(Call(limb, CAT_LIMB_INTERFACE, CATLIMB_FN_GET_IKTARGET).n != nullptr, r.ikTarget);
        EXPECT_EQ(Call(limb, CAT_LIMB_INTERFACE, CATLIMB_FN_GET_UPNODE).n, nullptr);
        // Block parameter 1 answers the hub.
        EXPECT_EQ(limb->GetParamBlock(0)->GetReferenceTarget(CATLIMB_PARAM_HUB), rig->SubAnim(0));
    }
    // The leg's footprints: its IK target's controller, sub-animatable 0, a reference whose block
    // parameter 12 lists them.
    INode* target = Call(Limb(0), CAT_LIMB_INTERFACE, CATLIMB_FN_GET_IKTARGET).n;
    Animatable* layers = target->GetTMController()->SubAnim(0);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->ClassID(), Class_ID(0x18d026a1, 0x347d1cf3));
    std::vector<std::wstring> prints;
    auto* holder = static_cast<ReferenceMaker*>(layers);
    for (int r = 0; r < layers->NumSubs(); ++r) {
        ReferenceTarget* step = holder->GetReference(r);
        IParamBlock2* pb = step ? step->GetParamBlock(0) : nullptr;
        if (!pb) continue;
        for (int i = 0; i < pb->Count(CATFOOTSTEPS_PARAM_NODES); ++i)
            prints.push_back(pb->GetINode(CATFOOTSTEPS_PARAM_NODES, 0, i)->GetName());
    }
    EXPECT_EQ(prints, (std::vector<std::wstring>{L"RigLLegFootprint1", L"RigLLegFootprint2",
                                                 L"RigLLegFootprint3"}));
    // Creating again gives the existing target.
    EXPECT_EQ(Call(Limb(0), CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_IKTARGET).n, target);
}

TEST_F(CATRigTest, ChildHubsHangOffTheirParentsLinks) {
    auto* root = static_cast<Control*>(rig->SubAnim(0));
    Control* chest = host::AddCATHub(parent, root, L"Chest");
    ASSERT_NE(chest, nullptr);
    Control* head = host::AddCATHub(parent, chest, L"Head");
    ASSERT_NE(head, nullptr);
    ASSERT_NE(host::AddCATLimb(chest, L"LArm", true, false), nullptr);
    ASSERT_NE(host::AddCATLimb(head, L"Jaw", false, false), nullptr);
    // The links: block parameter 9 of the parent, each item's block parameter 2 the child.
    IParamBlock2* pb = root->GetParamBlock(0);
    ASSERT_EQ(pb->Count(CATHUB_PARAM_CHILDREN), 1);
    ReferenceTarget* link = pb->GetReferenceTarget(CATHUB_PARAM_CHILDREN, 0, 0);
    EXPECT_EQ(link->GetParamBlock(0)->GetReferenceTarget(CATHUBLINK_PARAM_HUB), chest);
    // Deep parts still find their rig.
    for (Animatable* part : {static_cast<Animatable*>(chest), static_cast<Animatable*>(head)})
        EXPECT_EQ(Call(part, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);
    Animatable* jaw = head->GetParamBlock(0)->GetReferenceTarget(CATHUB_PARAM_LIMBS, 0, 0);
    EXPECT_EQ(Call(jaw, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);
    EXPECT_EQ(jaw->GetParamBlock(0)->GetReferenceTarget(CATLIMB_PARAM_HUB), head);
    EXPECT_NE(ip->GetINodeByName(L"RigHead"), nullptr);
    // A CATMotion layer made now has a group per hub.
    WStr name(L"M2");
    const FPValue index = Call(rig, CAT_LAYER_ROOT_INTERFACE, CATROOT_FN_APPEND_LAYER,
                               {FPValue::TStrRef(&name), FPValue::NameText(L"CATMotion")});
    Animatable* data = Layer(index.i)->SubAnim(4);
    EXPECT_NE(At(data, {L"Chest", L"LArm", L"Swing"}), nullptr);
    EXPECT_NE(At(data, {L"Head", L"Jaw", L"Lift", L"Bend"}), nullptr);
    // Not a hub of this rig.
    INode* other = host::CreateCATParent(L"Other");
    EXPECT_EQ(host::AddCATHub(other, root, L"X"), nullptr);
    EXPECT_EQ(host::AddCATLimb(rig, L"X", false, false), nullptr);
}

TEST_F(CATRigTest, TheBranchTreeHasStableNamesAndWeldedLeaves) {
    Animatable* data = Layer(1)->SubAnim(4);
    EXPECT_EQ(std::wstring(data->SubAnimName(0).data()), L"Globals");
    EXPECT_EQ(data->SubAnim(0)->SubAnim(0)->NumSubs(), 2) << "two sub-layers";
    EXPECT_EQ(std::wstring(data->SubAnimName(3).data()), L"Pelvis");
    IParamBlock2* pb = data->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetINode(CATMOTION_PARAM_PATHNODE), nullptr);
    EXPECT_EQ(pb->GetInt(CATMOTION_PARAM_WALKMODE), 0);
    Animatable* swing = At(data, {L"Pelvis", L"LLeg", L"Swing"});
    Animatable* lift = At(data, {L"Pelvis", L"LLeg", L"Lift"});
    Animatable* bend = At(data, {L"Pelvis", L"LLeg", L"Lift", L"Bend"});
    ASSERT_TRUE(swing && lift && bend);
    EXPECT_EQ(Welded(swing), 1);
    EXPECT_EQ(swing->GetParamBlock(0)->Count(CATBRANCH_PARAM_TABLE), 1) << "a leaf";
    EXPECT_EQ(lift->GetParamBlock(0)->Count(CATBRANCH_PARAM_TABLE), 0) << "with sub-leaves";
    WStr path(L"Pelvis/LLeg/Lift/Bend");
    Call(Layer(1), CAT_MOTION_LAYER_INTERFACE, CATMOTION_FN_SET_WELDED,
         {FPValue::TStrRef(&path), FPValue::Bool(FALSE)});
    EXPECT_EQ(Welded(bend), 0);
}

std::u16string BranchText(const std::vector<std::vector<std::u16string>>& paths) {
    std::u16string text;
    for (const auto& path : paths) {
        for (const auto& name : path)
            text += u"Branch \"" + name + u"\" { ";
        text += u"Value \"WeldedLeaves\" 0 ";
        for (std::size_t i = 0; i < path.size(); ++i)
            text += u"} ";
    }
    return text;
}

TEST(CATBranchFile, ParsesExactlyTheGrammar) {
    using Paths = std::vector<std::vector<std::wstring>>;
    const struct {
        const char* name;
        std::u16string text;
        bool ok;
        Paths paths;
    } cases[] = {
        {"nothing", u"", true, {}},
        {"one path", BranchText({{u"A", u"B"}}), true, {{L"A", L"B"}}},
        {"two paths", BranchText({{u"A", u"B"}, {u"C"}}), true, {{L"A", L"B"}, {L"C"}}},
        {"a missing brace", u"Branch \"A\" { Value \"WeldedLeaves\" 0 ", false, {}},
        {"another value", u"Branch \"A\" { Value \"Other\" 0 } ", false, {}},
        {"another number", u"Branch \"A\" { Value \"WeldedLeaves\" 1 } ", false, {}},
        {"a line break", u"Branch \"A\" {\nValue \"WeldedLeaves\" 0 } ", false, {}},
        {"trailing text", BranchText({{u"A"}}) + u"x", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paths paths{{L"old"}};
        EXPECT_EQ(host::ParseCATBranchFile(c.text, paths), c.ok);
        if (c.ok) {
            EXPECT_EQ(paths, c.paths);
        } else {
            EXPECT_EQ(paths, (Paths{{L"old"}})) << "left alone";
        }
    }
    EXPECT_EQ(BranchText({{u"A", u"B"}}).size(), 53u) << "the records' own example";
}

TEST_F(CATRigTest, LoadingABranchFileUnweldsThePathsItNames) {
    const std::u16string text =
        BranchText({{u"Pelvis", u"LLeg", u"Swing"}, {u"Pelvis", u"RArm", u"Lift", u"Twist"}});
    const std::wstring file = host::CreateUniqueTempFile(L"Layer01", L"");
    FILE* f = _wfsopen(file.c_str(), L"wb", 0);
    ASSERT_NE(f, nullptr);
    for (char16_t c : text) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(c & 0xff),
                                        static_cast<unsigned char>(c >> 8)};
        std::fwrite(bytes, 1, 2, f);
    }
    std::fclose(f);
    WStr path(file.c_str());
    const FPValue read = Call(Layer(1), CAT_MOTION_LAYER_INTERFACE, CATMOTION_FN_LOAD_PRESET,
                              {FPValue::TStrRef(&path), FPValue::Bool(FALSE)});
    EXPECT_NE(read.i, 0);
    std::remove(std::string(file.begin(), file.end()).c_str());
    ASSERT_EQ(host::test::CATBranchLoads().size(), 1u);
    EXPECT_EQ(host::test::CATBranchLoads()[0].file, file);
    EXPECT_EQ(host::test::CATBranchLoads()[0].paths,
              (std::vector<std::vector<std::wstring>>{{L"Pelvis", L"LLeg", L"Swing"},
                                                      {L"Pelvis", L"RArm", L"Lift", L"Twist"}}));
    Animatable* data = Layer(1)->SubAnim(4);
    EXPECT_EQ(Welded(At(data, {L"Pelvis", L"LLeg", L"Swing"})), 0);
    EXPECT_EQ(Welded(At(data, {L"Pelvis", L"RArm", L"Lift", L"Twist"})), 0);
    EXPECT_EQ(Welded(At(data, {L"Pelvis", L"RArm", L"Swing"})), 1) << "others stay welded";

    // A missing file reads nothing.
    WStr missing((file + L"-gone").c_str());
    EXPECT_EQ(Call(Layer(1), CAT_MOTION_LAYER_INTERFACE, CATMOTION_FN_LOAD_PRESET,
                   {FPValue::TStrRef(&missing), FPValue::Bool(FALSE)})
                  .i,
              0);
    EXPECT_EQ(host::test::CATBranchLoads().size(), 1u);
}

struct NodeEvents {
    std::vector<std::wstring> log;
    static void Created(void* p, NotifyInfo* info) {
        auto* node = static_cast<INode*>(info->callParam);
        static_cast<NodeEvents*>(p)->log.push_back(L"created " + std::wstring(node->GetName()));
    }
    static void Renamed(void* p, NotifyInfo*) {
        static_cast<NodeEvents*>(p)->log.push_back(L"renamed");
    }
};

TEST_F(CATRigTest, ANewCATNodeIsCreatedThenRenamed) {
    EXPECT_EQ(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_EXTRA_NODE).n, nullptr);
    NodeEvents events;
    filetest::Registration created(&NodeEvents::Created, &events, {NOTIFY_NODE_CREATED});
    filetest::Registration renamed(&NodeEvents::Renamed, &events, {NOTIFY_NODE_RENAMED});
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_CREATE_EXTRA_NODE);
    INode* extra = Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_EXTRA_NODE).n;
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(std::wstring(extra->GetName()), L"RigExtra");
    EXPECT_EQ(events.log, (std::vector<std::wstring>{L"created Rig_new", L"renamed"}));
    // What a record checks of it: the object's block names a CAT node controller whose rig
    // parent is the CATParent node.
    Object* obj = extra->GetObjectRef();
    EXPECT_EQ(obj->ClassID(), CAT_NODE_OBJECT_CLASS_ID);
    ReferenceTarget* control = obj->GetParamBlock(0)->GetReferenceTarget(CATOBJECT_PARAM_CONTROL);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ClassID(), CAT_NODE_CONTROL_CLASS_ID);
    EXPECT_EQ(Call(control, CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);
}

TEST_F(CATRigTest, BonesNameTheirControllerAndTheRig) {
    INode* bone = host::AddCATBone(parent, L"RigTail1");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->GetObjectRef()->ClassID(), CAT_BONE_CLASS_ID);
    EXPECT_EQ(bone->GetObjectRef()->GetParamBlock(0)->GetReferenceTarget(CATOBJECT_PARAM_CONTROL),
              bone->GetTMController());
    EXPECT_EQ(Call(bone->GetTMController(), CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n,
              parent);
    EXPECT_EQ(ip->GetINodeByName(L"RigRArm1Seg")->GetObjectRef()->ClassID(),
              CAT_BONE_SEGMENT_CLASS_ID);
    EXPECT_EQ(host::GetCATRigNodes(rig).size(), 8u) << "the new bone is a rig node";
    EXPECT_EQ(host::AddCATBone(ip->GetINodeByName(L"RigPelvis"), L"X"), nullptr) << "not a rig";
    ip->DeleteNode(bone, FALSE, FALSE);
    EXPECT_EQ(host::GetCATRigNodes(rig).size(), 7u);
}

TEST_F(CATRigTest, ASceneFileKeepsTheRig) {
    WStr path(L"Pelvis/LLeg/Swing");
    Call(Layer(1), CAT_MOTION_LAYER_INTERFACE, CATMOTION_FN_SET_WELDED,
         {FPValue::TStrRef(&path), FPValue::Bool(FALSE)});
    Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_SET_UNITS, {FPValue::Float(1.5f)});
    Call(Limb(1), CAT_LIMB_INTERFACE, CATLIMB_FN_CREATE_UPNODE);
    const std::wstring file = PathOf(L"rig.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    parent = ip->GetINodeByName(L"Rig");
    rig = host::GetCATRigControl(parent);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(Call(rig, CAT_RIG_INTERFACE, CATRIG_FN_GET_UNITS).f, 1.5f);
    EXPECT_EQ(host::GetCATRigNodes(rig).size(), 8u) << "with the up node";
    EXPECT_EQ(Welded(At(Layer(1)->SubAnim(4), {L"Pelvis", L"LLeg", L"Swing"})), 0);
    EXPECT_EQ(Call(Limb(1), CAT_LIMB_INTERFACE, CATLIMB_FN_GET_UPNODE).n,
              ip->GetINodeByName(L"RigRArmUpNode"));
    EXPECT_EQ(Call(Limb(0), CAT_CONTROL_INTERFACE, CATCONTROL_FN_GET_CATPARENT).n, parent);
    EXPECT_EQ(Root()->NumSubs(), 2);
}

} // namespace
