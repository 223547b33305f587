// The controllers that plug-ins single out by class and that the host models beyond a stand-in:
// the Euler controller's axis order, the constraints' targets, the reaction controllers' echoes,
// the layer controller's layers and the link controller's links and block. What each tells its
// dependents, undo and redo, copies, and saving.

#include <gtest/gtest.h>

#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/constraints.h"
#include "sdk/control.h"
#include "sdk/eulerorder.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/layercontrol.h"
#include "sdk/linkcontrol.h"
#include "sdk/object.h"
#include "sdk/reaction.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"
#include "support/message_listener.h"

namespace {

Control* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<Control*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

using Watcher = testsupport::MessageListener;

class ModelledControllerTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndoBuffer(); }
    void TearDown() override {
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
    INode* Node(const wchar_t* name) {
        return GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), name);
    }
    template <class F> void Step(F f) {
        theHold.Begin();
        f();
        theHold.Accept(L"step");
    }
    // Saves c and loads the bytes into a new instance of its class.
    Control* SavedAndLoaded(Control* c) {
        host::ChunkWriter writer;
        EXPECT_EQ(c->Save(&writer), IO_OK);
        auto* loaded = static_cast<Control*>(static_cast<Animatable*>(
            host::FindClass(c->SuperClassID(), c->ClassID())->Create(TRUE)));
        host::ChunkReader reader(writer.Bytes());
        EXPECT_EQ(loaded->Load(&reader), IO_OK);
        return loaded;
    }
};

constexpr RefMessage k258 = REFMSG_SUBANIM_STRUCTURE_CHANGED;
constexpr RefMessage k80 = REFMSG_CHANGE;

TEST_F(ModelledControllerTest, EulerAxisOrderIsAnUndoableStructureChangeAndIsSaved) {
    Control* euler = Make(SCLASS_CTRL_ROTATION, EULER_CONTROL_CLASS_ID);
    auto* order = static_cast<IEulerControl*>(euler->GetInterface(I_EULERCTRL));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetOrder(), EULERTYPE_XYZ);
    Watcher w(euler);
    Step([&] { EXPECT_TRUE(order->SetOrder(EULERTYPE_ZXY)); });
    EXPECT_EQ(order->GetOrder(), EULERTYPE_ZXY);
    EXPECT_EQ(w.Messages(), (std::vector<RefMessage>{k258, k80}));
    EXPECT_FALSE(order->SetOrder(17)) << "no such order";
    EXPECT_TRUE(order->SetOrder(EULERTYPE_ZXY)) << "the same order: nothing sent";
    EXPECT_EQ(w.Messages().size(), 2u);

    Control* loaded = SavedAndLoaded(euler);
    EXPECT_EQ(static_cast<IEulerControl*>(loaded->GetInterface(I_EULERCTRL))->GetOrder(),
              EULERTYPE_ZXY);
    ReferenceTarget* copy = CloneRefHierarchy(euler);
    EXPECT_EQ(static_cast<IEulerControl*>(copy->GetInterface(I_EULERCTRL))->GetOrder(),
              EULERTYPE_ZXY);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(order->GetOrder(), EULERTYPE_XYZ);
    EXPECT_EQ(w.Messages().back(), k80) << "undo tells the dependents again";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(order->GetOrder(), EULERTYPE_ZXY);

    // The order rotates the angles: XYZ and ZYX differ for two non-zero angles.
    Quat before;
    Interval valid = FOREVER;
    const float x = 0.5f;
    const float z = 0.7f;
    float angle = x;
    static_cast<Control*>(euler->SubAnim(0))->SetValue(0, &angle);
    angle = z;
    static_cast<Control*>(euler->SubAnim(2))->SetValue(0, &angle);
    euler->GetValue(0, &before, valid);
    order->SetOrder(EULERTYPE_XYZ);
    Quat after;
    euler->GetValue(0, &after, valid);
    EXPECT_FALSE(before.Equals(after, 1e-4f));
    loaded->MaybeAutoDelete();
    copy->MaybeAutoDelete();
}

struct ConstraintCase {
    SClass_ID sc;
    Class_ID id;
    Interface_ID iface;
};

TEST_F(ModelledControllerTest, ConstraintsCountTheirTargetsThroughTheirOwnInterface) {
    const ConstraintCase cases[] = {
        {SCLASS_CTRL_POSITION, PATH_CONSTRAINT_CLASS_ID, PATH_CONSTRAINT_INTERFACE},
        {SCLASS_CTRL_POSITION, POSITION_CONSTRAINT_CLASS_ID, POSITION_CONSTRAINT_INTERFACE},
        {SCLASS_CTRL_ROTATION, ORIENTATION_CONSTRAINT_CLASS_ID, ORIENTATION_CONSTRAINT_INTERFACE},
        {SCLASS_CTRL_ROTATION, LOOKAT_CONSTRAINT_CLASS_ID, LOOKAT_CONSTRAINT_INTERFACE},
    };
    INode* a = Node(L"A");
    INode* b = Node(L"B");
    for (const ConstraintCase& c : cases) {
        SCOPED_TRACE(c.id.PartA());
        Control* ctrl = Make(c.sc, c.id);
        ASSERT_NE(ctrl, nullptr);
        EXPECT_TRUE(ctrl->IsLeaf());
        auto* targets = dynamic_cast<IConstraintTargets*>(ctrl->GetInterface(c.iface));
        ASSERT_NE(targets, nullptr);
        for (const ConstraintCase& other : cases)
            if (other.id != c.id) {
                EXPECT_EQ(ctrl->GetInterface(other.iface), nullptr) << "only its own interface";
            }
        Watcher w(ctrl);
        Step([&] { EXPECT_TRUE(targets->AppendTarget(a, 50.0f)); });
        Step([&] { EXPECT_TRUE(targets->AppendTarget(b, 50.0f)); });
        EXPECT_FALSE(targets->AppendTarget(a, 1.0f)) << "a target once";
        EXPECT_EQ(targets->GetNumTargets(), 2);
        EXPECT_EQ(w.Messages(), (std::vector<RefMessage>{k258, k80, k258, k80}));

        Control* loaded = SavedAndLoaded(ctrl);
        EXPECT_EQ(loaded->NumRefs(), 2) << "the targets come back as references";
        loaded->MaybeAutoDelete();

        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(targets->GetNumTargets(), 1);
        EXPECT_EQ(w.Messages().back(), k80);
        Step([&] { EXPECT_TRUE(targets->DeleteTarget(0)); });
        EXPECT_EQ(targets->GetNumTargets(), 0);
        EXPECT_FALSE(targets->DeleteTarget(0));
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(targets->GetNode(0), a);
        host::ClearUndoBuffer();
        w.DeleteAllRefs(); // the last holder: the controller goes
    }
}

TEST_F(ModelledControllerTest, APositionConstraintFollowsTheWeightedMeanOfItsTargets) {
    INode* a = Node(L"A");
    INode* b = Node(L"B");
    Matrix3 at = TransMatrix(Point3(10, 0, 0));
    a->SetNodeTM(0, at);
    at = TransMatrix(Point3(0, 20, 0));
    b->SetNodeTM(0, at);
    Control* ctrl = Make(SCLASS_CTRL_POSITION, POSITION_CONSTRAINT_CLASS_ID);
    auto* targets =
        dynamic_cast<IConstraintTargets*>(ctrl->GetInterface(POSITION_CONSTRAINT_INTERFACE));
    targets->AppendTarget(a, 1.0f);
    targets->AppendTarget(b, 3.0f);
    Point3 p;
    Interval valid = FOREVER;
    ctrl->GetValue(0, &p, valid);
    EXPECT_EQ(p, Point3(2.5f, 15.0f, 0.0f));
    GetCOREInterface()->DeleteNode(b, FALSE);
    EXPECT_EQ(targets->GetNumTargets(), 1) << "a deleted target drops out";
    ctrl->MaybeAutoDelete();
}

struct ReactionCase {
    SClass_ID sc;
    Class_ID id;
};

// After the followed object changed, a reaction controller sends 0x23000 per reaction, then
// 80 twice; a watcher of the followed object made after the controller hears the object first.
TEST_F(ModelledControllerTest, ReactionControllersEchoTheirFollowedObject) {
    const ReactionCase cases[] = {
        {SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID},
        {SCLASS_CTRL_POINT3, POINT3_REACTION_CLASS_ID},
        {SCLASS_CTRL_POSITION, POSITION_REACTION_CLASS_ID},
        {SCLASS_CTRL_ROTATION, ROTATION_REACTION_CLASS_ID},
        {SCLASS_CTRL_SCALE, SCALE_REACTION_CLASS_ID},
    };
    for (const ReactionCase& c : cases) {
        SCOPED_TRACE(c.id.PartA());
        Control* followed = host::NewDefaultController(SCLASS_CTRL_FLOAT);
        Control* ctrl = Make(c.sc, c.id);
        ASSERT_NE(ctrl, nullptr);
        EXPECT_TRUE(ctrl->IsLeaf());
        EXPECT_EQ(ctrl->NumSubs(), 0);
        auto* reactions = dynamic_cast<IReactions*>(ctrl->GetInterface(REACTIONS_INTERFACE));
        ASSERT_NE(reactions, nullptr);
        reactions->ReactTo(followed);
        ReferenceTarget* holder = ctrl->GetReference(0);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetReference(0), followed);
        ReferenceTarget* master = ctrl->GetReference(1);
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->SuperClassID(), REACTION_MASTER_KIND);
        auto* set =
            dynamic_cast<IReactionSet*>(master->SubAnim(0)->GetInterface(REACTION_SET_INTERFACE));
        ASSERT_NE(set, nullptr);

        Watcher onController(ctrl);
        Step([&] {
            reactions->Create();
            reactions->Create();
        });
        EXPECT_EQ(set->GetReactionCount(), 2);
        EXPECT_EQ(onController.Messages(), (std::vector<RefMessage>{k258, k258}));
        onController.Clear();

        std::vector<RefMessage> heard;
        struct Both : Watcher {
            Both(ReferenceTarget* t, std::vector<RefMessage>* out) : Watcher(t), out_(out) {}
            RefResult NotifyRefChanged(const Interval& i, RefTargetHandle h, PartID& p,
                                       RefMessage m, BOOL b) override {
                out_->push_back(h == GetReference(0) ? 1 : m);
                return Watcher::NotifyRefChanged(i, h, p, m, b);
            }
            std::vector<RefMessage>* out_;
        } onFollowed(followed, &heard);
        float v = 3.0f;
        followed->SetValue(0, &v);
        EXPECT_EQ(heard, (std::vector<RefMessage>{1}));
        EXPECT_EQ(onController.Messages(),
                  (std::vector<RefMessage>{REFMSG_REACTION_ECHO, REFMSG_REACTION_ECHO, k80, k80}));

        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(set->GetReactionCount(), 0);
        Control* loaded = SavedAndLoaded(ctrl);
        EXPECT_EQ(loaded->NumRefs(), 2);
        loaded->MaybeAutoDelete();
        host::ClearUndoBuffer();
        onFollowed.DeleteAllRefs();
        onController.DeleteAllRefs(); // the controller goes, and with it the followed object
    }
}

TEST_F(ModelledControllerTest, ReactionPartsAreCopiedAndTheCopyFollowsTheSameObject) {
    Control* followed = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* ctrl = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
    auto* reactions = dynamic_cast<IReactions*>(ctrl->GetInterface(REACTIONS_INTERFACE));
    reactions->ReactTo(followed);
    reactions->Create();
    ReferenceTarget* copy = CloneRefHierarchy(ctrl);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetReference(0), ctrl->GetReference(0));
    EXPECT_EQ(copy->GetReference(0)->GetReference(0), followed);
    EXPECT_EQ(dynamic_cast<IReactions*>(copy->GetInterface(REACTIONS_INTERFACE))->GetCount(), 1);
    copy->MaybeAutoDelete();
    ctrl->MaybeAutoDelete(); // its holder held the followed object
}

struct LayerEdit {
    const char* what;
    void (*edit)(ILayerControl*);
    std::vector<RefMessage> sent;
};

TEST_F(ModelledControllerTest, LayerControllerMessagesPerEdit) {
    const LayerEdit edits[] = {
        {"add", [](ILayerControl* l) { l->AddLayer(WStr(L"Extra")); }, {k258}},
        {"delete", [](ILayerControl* l) { l->DeleteLayer(1); }, {k258}},
        {"rename", [](ILayerControl* l) { l->SetLayerName(0, WStr(L"Walk")); }, {k258}},
        {"mute", [](ILayerControl* l) { l->SetLayerMute(1, true); }, {k80}},
        {"lock", [](ILayerControl* l) { l->SetLayerLocked(0, true); }, {k258}},
        {"out of range", [](ILayerControl* l) { l->SetLayerMute(5, true); }, {}},
    };
    for (const LayerEdit& e : edits) {
        SCOPED_TRACE(e.what);
        Control* ctrl = Make(SCLASS_CTRL_FLOAT, LAYER_FLOAT_CLASS_ID);
        ASSERT_NE(ctrl, nullptr);
        EXPECT_FALSE(ctrl->CanCopyAnim());
        auto* layers = dynamic_cast<ILayerControl*>(ctrl->GetInterface(LAYER_CONTROL_INTERFACE));
        ASSERT_NE(layers, nullptr);
        layers->AddLayer(WStr(L"Base"));
        layers->AddLayer(WStr(L"Run"));
        Watcher w(ctrl);
        Step([&] { e.edit(layers); });
        EXPECT_EQ(w.Messages(), e.sent);
        if (!e.sent.empty()) {
            ASSERT_TRUE(host::Undo());
            EXPECT_EQ(layers->GetLayerCount(), 2);
            EXPECT_EQ(layers->GetLayerName(0), WStr(L"Base"));
            EXPECT_FALSE(layers->GetLayerMute(1));
            EXPECT_FALSE(layers->GetLayerLocked(0));
        }
        host::ClearUndoBuffer();
        w.DeleteAllRefs();
    }
}

TEST_F(ModelledControllerTest, LayerControllerValuesAndSaving) {
    Control* ctrl = Make(SCLASS_CTRL_FLOAT, LAYER_FLOAT_CLASS_ID);
    auto* layers = dynamic_cast<ILayerControl*>(ctrl->GetInterface(LAYER_CONTROL_INTERFACE));
    layers->AddLayer(WStr(L"Base"));
    layers->AddLayer(WStr(L"Run"));
    float v = 2.0f;
    ctrl->SetValue(0, &v);
    layers->SetLayerLocked(0, true);
    v = 5.0f;
    ctrl->SetValue(0, &v);
    float read = 0.0f;
    Interval valid = FOREVER;
    ctrl->GetValue(0, &read, valid);
    EXPECT_EQ(read, 7.0f) << "the second value went to the unlocked layer";
    layers->SetLayerMute(1, true);
    ctrl->GetValue(0, &read, valid);
    EXPECT_EQ(read, 2.0f) << "a muted layer is left out";

    Control* loaded = SavedAndLoaded(ctrl);
    auto* back = dynamic_cast<ILayerControl*>(loaded->GetInterface(LAYER_CONTROL_INTERFACE));
    ASSERT_EQ(back->GetLayerCount(), 2);
    EXPECT_EQ(back->GetLayerName(1), WStr(L"Run"));
    EXPECT_TRUE(back->GetLayerLocked(0));
    EXPECT_TRUE(back->GetLayerMute(1));
    loaded->GetValue(0, &read, valid);
    EXPECT_EQ(read, 2.0f);
    loaded->MaybeAutoDelete();
    ctrl->MaybeAutoDelete();
}

TEST_F(ModelledControllerTest, LinkControllerBlockEditsAndExchangesAndLinks) {
    Control* link = Make(SCLASS_CTRL_MATRIX3, LINK_CONTROL_CLASS_ID);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsLeaf());
    IParamBlock2* block = link->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(link->GetReference(1), block);
    ASSERT_NE(link->GetReference(0), nullptr) << "the list of links";

    Watcher onBlock(block);
    Watcher onLink(link);
    block->SetValue(0, 0, 1);
    EXPECT_EQ(onBlock.Messages(), (std::vector<RefMessage>{k80}));

    auto* targets = dynamic_cast<ILinkTargets*>(link->GetInterface(LINK_CONTROL_INTERFACE));
    ASSERT_NE(targets, nullptr);
    INode* parent = Node(L"Parent");
    Matrix3 at = TransMatrix(Point3(0, 0, 7));
    parent->SetNodeTM(0, at);
    onLink.Clear();
    Step([&] { EXPECT_TRUE(targets->AddTarget(parent, 10)); });
    EXPECT_EQ(targets->GetNumTargets(), 1);
    EXPECT_EQ(onLink.Messages(), (std::vector<RefMessage>{k258, k80}));
    Matrix3 m;
    Interval valid = FOREVER;
    link->GetValue(0, &m, valid, CTRL_RELATIVE);
    EXPECT_EQ(m.GetTrans(), Point3(0, 0, 0)) << "before the link's frame";
    m.IdentityMatrix();
    link->GetValue(20 * 160, &m, valid, CTRL_RELATIVE);
    EXPECT_EQ(m.GetTrans(), Point3(0, 0, 7)) << "after it, relative to the target";
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(targets->GetNumTargets(), 0);

    // Exchanging the block is a structure change.
    onLink.Clear();
    ReferenceTarget* other = CloneRefHierarchy(block);
    link->ReplaceReference(1, other);
    EXPECT_EQ(link->GetParamBlock(0), other);
    ASSERT_FALSE(onLink.Messages().empty());
    EXPECT_EQ(onLink.Messages().front(), k258);

    Control* loaded = SavedAndLoaded(link);
    EXPECT_EQ(loaded->NumRefs(), 2);
    loaded->MaybeAutoDelete();
    host::ClearUndoBuffer();
    onBlock.DeleteAllRefs();
    onLink.DeleteAllRefs();
}

TEST_F(ModelledControllerTest, TheModelledClassesKeepThePerInstanceAnswersOfTheTable) {
    Control* reaction = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
    ASSERT_TRUE(host::test::SetLeafAnswer(reaction, FALSE));
    ASSERT_TRUE(host::test::SetCanCopyAnimAnswer(reaction, FALSE));
    EXPECT_FALSE(reaction->IsLeaf());
    EXPECT_FALSE(reaction->CanCopyAnim());
    EXPECT_FALSE(host::test::SetStandInSlotCount(reaction, 2)) << "no stand-in slots";
    ReferenceTarget* copy = CloneRefHierarchy(reaction);
    EXPECT_FALSE(static_cast<Control*>(copy)->IsLeaf()) << "a copy answers alike";
    copy->MaybeAutoDelete();
    reaction->MaybeAutoDelete();
}

} // namespace
