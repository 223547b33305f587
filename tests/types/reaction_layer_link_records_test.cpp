// The records of reaction, layer and link controllers: the reaction record's echo sequences and
// its transfer, the layer record's messages and its detaching override, the link record's block
// watch and override.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/layercontrol.h"
#include "sdk/linkcontrol.h"
#include "sdk/reaction.h"
#include "sdk/trackedclasses.h"
#include "types/RefAnimLayerCtrl.h"
#include "types/RefAnimLinkCtrl.h"
#include "types/RefAnimReaction.h"

namespace recordstest {
namespace {

// dynamic_cast yields null if the created instance is not a Control, and callers use the result
// without checking it.
Control* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<Control*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

// These aliases are named after the message numbers in the case names and in the echo-step legend.
constexpr RefMessage k80 = REFMSG_CHANGE;
constexpr RefMessage k258 = REFMSG_SUBANIM_STRUCTURE_CHANGED;
constexpr RefMessage kEcho = REFMSG_REACTION_ECHO;

class ControllerRecordsTest : public RecordsFixture {
protected:
    // The operation state, any open hold and the undo buffer are reset before the base teardown.
    // This way a test that stops at a failed assertion does not leave an operation or hold open
    // for the next test.
    void TearDown() override {
        SetOperationState(OpIdle);
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
};

// One step of an echo sequence: S the followed object speaks, C the controller (80), E the
// controller (0x23000), 3 the controller with part 3, X the controller with another message.
struct EchoCase {
    const char* name;
    int reactions;     // the controller's count; -1: a master of another kind
    std::string steps; // what reaches the record, in order
    // This is whether REFANIM_MODIFIED is set after all the steps. counter is compared only when
    // this is false.
    bool modified;
    int counter; // EchoCounter afterwards
};

// Each case drives the record by calling NotifyRefChanged directly. For example, with two
// reactions, "SEEEC" leaves it unmarked with the counter back at 0, while "SEEECC" marks it. A
// leading "S" followed by "C" with no reactions leaves the counter at 2.
TEST_F(ControllerRecordsTest, ReactionEchoSequences) {
    const EchoCase cases[] = {
        {"a first change from the controller", 0, "C", true, 0},
        {"the followed object speaks first", 0, "SC", false, 2},
        {"count 0: the second echo starts afresh", 0, "SCE", false, 0},
        {"count 0: the third marks", 0, "SCEC", true, 0},
        {"count 2: the fourth echo starts afresh", 2, "SEEEC", false, 0},
        {"count 2: the fifth marks", 2, "SEEECC", true, 0},
        {"the object speaking again starts afresh", 0, "SCSCE", false, 0},
        {"not counting: one echo", -1, "SC", false, 0},
        {"not counting: the second marks", -1, "SCC", true, 0},
        {"part 3 never counts", 0, "33", false, 0},
        {"other messages never count", 0, "XX", false, 0},
        {"part 3 after the object", 0, "S3C", false, 2},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Control* followed = host::NewDefaultController(SCLASS_CTRL_FLOAT);
        Control* ctrl = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
        auto* reactions = dynamic_cast<IReactions*>(ctrl->GetInterface(REACTIONS_INTERFACE));
        // ReactTo makes the controller follow the float controller, which SetAnim is then expected
        // to report as the record's source.
        reactions->ReactTo(followed);
        for (int i = 0; i < c.reactions; ++i)
            reactions->Create();
        // Replacing reference 1 with another default controller gives the -1 cases. For these the
        // record must report no echo counting and an echo count of 0.
        if (c.reactions < 0)
            ctrl->ReplaceReference(1, host::NewDefaultController(SCLASS_CTRL_FLOAT));
        auto* r = new RefAnimReaction();
        r->SetAnim(ctrl);
        EXPECT_EQ(r->GetSourceRef(), followed);
        EXPECT_EQ(r->GetCountsEchoes(), c.reactions < 0 ? 0 : 1);
        EXPECT_EQ(r->GetEchoCount(), c.reactions < 0 ? 0 : c.reactions);
        // Each character maps to one call. '3' sends part 3, 'E' the echo message, 'X' the
        // structure message, and anything else a change. Only 'S' comes from the followed
        // controller; all other steps come from the reaction controller.
        for (char s : c.steps) {
            PartID part = s == '3' ? 3 : 0;
            const RefMessage m = s == 'E' ? kEcho : s == 'X' ? k258 : k80;
            ReferenceTarget* from = s == 'S' ? static_cast<ReferenceTarget*>(followed) : ctrl;
            r->NotifyRefChanged(FOREVER, from, part, m, TRUE);
        }
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
        if (!c.modified) {
            EXPECT_EQ(r->GetEchoCounter(), c.counter);
        }
        // The record held the controller, which held the followed object.
        r->MaybeAutoDelete();
    }
}

// The host's own echoes after the followed object changes leave the record unmarked; the
// controller's own change afterwards marks it.
TEST_F(ControllerRecordsTest, ReactionThroughTheHostsMessages) {
    // The same sequence runs with zero, one and three reactions, so the host's echoes are absorbed
    // whatever the echo count is.
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        Control* followed = host::NewDefaultController(SCLASS_CTRL_FLOAT);
        Control* ctrl = Make(SCLASS_CTRL_POSITION, POSITION_REACTION_CLASS_ID);
        auto* reactions = dynamic_cast<IReactions*>(ctrl->GetInterface(REACTIONS_INTERFACE));
        reactions->ReactTo(followed);
        for (int i = 0; i < count; ++i)
            reactions->Create();
        auto* r = new RefAnimReaction();
        r->SetAnim(ctrl);
        // Two value changes on the followed controller make the host send its own reaction echoes
        // through the real message path rather than through hand-made calls.
        float v = 1.0f;
        followed->SetValue(0, &v);
        v = 2.0f;
        followed->SetValue(0, &v);
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        EXPECT_EQ(r->GetEchoCounter(), 0) << "every echo taken";
        // A Point3 is used because this reaction controller is a position controller.
        Point3 p(1, 1, 1);
        ctrl->SetValue(0, &p);
        EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        // The record held the controller, which held the followed object.
        r->MaybeAutoDelete();
    }
}

// Two makers reference the old controller: one of the reaction-dependent class and one of another
// class. TransferRefsSimple must move only the second, repoint the record, and clear what the old
// controller followed.
TEST_F(ControllerRecordsTest, ReactionTransferSkipsTheReactionDependents) {
    Control* followed = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* oldCtrl = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
    Control* newCtrl = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
    dynamic_cast<IReactions*>(oldCtrl->GetInterface(REACTIONS_INTERFACE))->ReactTo(followed);
    auto* r = new RefAnimReaction();
    r->SetAnim(oldCtrl);
    // A reaction dependent and an ordinary holder of the old controller.
    auto* dependent = static_cast<ReferenceMaker*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_REFMAKER, REACTION_DEPENDENT_CLASS_ID)));
    // This gives the dependent a single reference slot holding the old controller. The assertions
    // make sure the setup took effect before the transfer is judged.
    ASSERT_TRUE(host::test::SetStandInSlotCount(dependent, 1));
    ASSERT_TRUE(host::test::SetStandInSlot(dependent, 0, oldCtrl));
    auto* holder = static_cast<ReferenceMaker*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_REFMAKER, Class_ID(0x4096218c, 0x1bb8133c))));
    ASSERT_TRUE(host::test::SetStandInSlotCount(holder, 1));
    ASSERT_TRUE(host::test::SetStandInSlot(holder, 0, oldCtrl));

    r->TransferRefsSimple(oldCtrl, newCtrl);
    EXPECT_EQ(holder->GetReference(0), newCtrl);
    EXPECT_EQ(dependent->GetReference(0), oldCtrl) << "the reaction dependent keeps the old one";
    EXPECT_EQ(r->GetAnim(), newCtrl);
    EXPECT_EQ(oldCtrl->GetReference(0)->GetReference(0), nullptr)
        << "the old controller stops following";
    r->MaybeAutoDelete();
}

TEST_F(ControllerRecordsTest, ReactionOverrideLocDepMovesDependentsToTheReloadedController) {
    Control* oldCtrl = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
    Control* newCtrl = Make(SCLASS_CTRL_FLOAT, FLOAT_REACTION_CLASS_ID);
    auto* holder = static_cast<ReferenceMaker*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_REFMAKER, Class_ID(0x4096218c, 0x1bb8133c))));
    host::test::SetStandInSlotCount(holder, 1);
    host::test::SetStandInSlot(holder, 0, oldCtrl);
    auto* r = new RefAnimReaction();
    r->SetAnim(oldCtrl);
    // With REFANIM_LOCDEP set, a SetAnim during a load is expected to move the old controller's
    // referencing makers to the new one as well as repoint the record.
    r->SetOverriddenState(REFANIM_LOCDEP);
    SetOperationState(OpLoad);
    r->SetAnim(newCtrl);
    SetOperationState(OpIdle);
    EXPECT_EQ(holder->GetReference(0), newCtrl);
    EXPECT_EQ(r->GetAnim(), newCtrl);
    EXPECT_EQ(r->GetLastOperation(), 124) << "SetAnim ran last";
    r->MaybeAutoDelete();
}

// One layer edit: what it sends and whether it marks the record.
struct LayerCase {
    const char* name;
    void (*edit)(ILayerControl*);
    // This is whether the edit, accepted inside a hold, sets REFANIM_MODIFIED on the record.
    bool modified;
};

// Every case starts from two layers, "Base" and "Run", and a record snapshot of that count. The
// last case renames layer 0 to the name it already has and expects no mark.
TEST_F(ControllerRecordsTest, LayerMessages) {
    const LayerCase cases[] = {
        {"add (258 × count)", [](ILayerControl* l) { l->AddLayer(WStr(L"Extra")); }, true},
        {"delete (258 × count)", [](ILayerControl* l) { l->DeleteLayer(0); }, true},
        {"rename (258 × name)", [](ILayerControl* l) { l->SetLayerName(1, WStr(L"Jog")); }, true},
        {"state A (80)", [](ILayerControl* l) { l->SetLayerMute(0, true); }, true},
        {"state B (258)", [](ILayerControl* l) { l->SetLayerLocked(1, true); }, true},
        {"the same name again", [](ILayerControl* l) { l->SetLayerName(0, WStr(L"Base")); }, false},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Control* ctrl = Make(SCLASS_CTRL_FLOAT, LAYER_FLOAT_CLASS_ID);
        auto* layers = dynamic_cast<ILayerControl*>(ctrl->GetInterface(LAYER_CONTROL_INTERFACE));
        layers->AddLayer(WStr(L"Base"));
        layers->AddLayer(WStr(L"Run"));
        auto* r = new RefAnimLayerCtrl();
        r->SetAnim(ctrl);
        EXPECT_EQ(r->GetLayerCount(), 2);
        EXPECT_EQ(r->GetForceOverride(), 1);
        // The edit runs inside a hold so that Undo can reverse it. The test expects the record's
        // mark to be reversed along with it.
        theHold.Begin();
        c.edit(layers);
        theHold.Accept(L"edit");
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
        EXPECT_EQ(r->GetLayerCount(), 2) << "the snapshot stays";
        ASSERT_TRUE(host::Undo());
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "undone with the edit";
        // The undo buffer is emptied so the next case's Undo can only reach its own edit.
        host::ClearUndoBuffer();
        r->MaybeAutoDelete();
    }
}

// A change reaches the record by the message the host would not send for it: a rename on 80,
// a mute on 258 and a lock on 80 do not count.
TEST_F(ControllerRecordsTest, LayerChangesCountOnlyOnTheirOwnMessage) {
    struct Case {
        const char* name;
        void (*edit)(ILayerControl*);
        RefMessage message;
        bool modified;
    };
    const Case cases[] = {
        {"rename on 80", [](ILayerControl* l) { l->SetLayerName(0, WStr(L"X")); }, k80, false},
        {"mute on 258", [](ILayerControl* l) { l->SetLayerMute(0, true); }, k258, false},
        {"lock on 80", [](ILayerControl* l) { l->SetLayerLocked(0, true); }, k80, false},
        {"count on 80", [](ILayerControl* l) { l->AddLayer(WStr(L"Y")); }, k80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control* ctrl = Make(SCLASS_CTRL_FLOAT, LAYER_FLOAT_CLASS_ID);
        auto* layers = dynamic_cast<ILayerControl*>(ctrl->GetInterface(LAYER_CONTROL_INTERFACE));
        layers->AddLayer(WStr(L"Base"));
        auto* r = new RefAnimLayerCtrl();
        r->SetAnim(ctrl);
        SetOperationState(OpLoad); // the edit's own message is not seen
        c.edit(layers);
        SetOperationState(OpIdle);
        PartID part = PART_ALL;
        r->NotifyRefChanged(FOREVER, ctrl, part, c.message, TRUE);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
        r->MaybeAutoDelete();
    }
}

// Override(nullptr) during a load is expected to replace the controller in every referencing maker
// with a copy of the same class. The record then follows that copy and takes its snapshot from it,
// holding one layer name.
TEST_F(ControllerRecordsTest, LayerOverrideDetachesTheLocalController) {
    Control* ctrl = Make(SCLASS_CTRL_FLOAT, LAYER_FLOAT_CLASS_ID);
    auto* layers = dynamic_cast<ILayerControl*>(ctrl->GetInterface(LAYER_CONTROL_INTERFACE));
    layers->AddLayer(WStr(L"Base"));
    auto* holder = static_cast<ReferenceMaker*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_REFMAKER, Class_ID(0x4096218c, 0x1bb8133c))));
    host::test::SetStandInSlotCount(holder, 1);
    host::test::SetStandInSlot(holder, 0, ctrl);
    auto* r = new RefAnimLayerCtrl();
    r->SetAnim(ctrl);
    SetOperationState(OpLoad);
    r->Override(nullptr);
    SetOperationState(OpIdle);
    ReferenceTarget* copy = holder->GetReference(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), LAYER_FLOAT_CLASS_ID);
    EXPECT_EQ(r->GetAnim(), copy) << "the record follows the copy";
    auto* copied = dynamic_cast<ILayerControl*>(copy->GetInterface(LAYER_CONTROL_INTERFACE));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetLayerName(0), WStr(L"Base"));
    EXPECT_EQ(r->GetLayerNames().size(), 1u) << "the copy's snapshot";
    r->MaybeAutoDelete();
}

TEST_F(ControllerRecordsTest, LinkBlockWatch) {
    Control* link = Make(SCLASS_CTRL_MATRIX3, LINK_CONTROL_CLASS_ID);
    auto* r = new RefAnimLinkCtrl();
    r->SetAnim(link);
    // The record's watched block must be the link controller's parameter block 0.
    ASSERT_EQ(r->GetLinkParams(), link->GetParamBlock(0));

    // An operation's block edit does not count; an idle one does, and undo takes it back.
    SetOperationState(OpLoad);
    // A block edit made during an operation is expected to leave the record unmarked.
    link->GetParamBlock(0)->SetValue(0, 0, 1);
    SetOperationState(OpIdle);
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    // An idle edit inside a hold marks the record, and Undo is expected to remove the mark.
    theHold.Begin();
    link->GetParamBlock(0)->SetValue(0, 0, 2);
    theHold.Accept(L"edit");
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));

    // During a load an exchanged block marks it; idle, a structure message does not.
    ReferenceTarget* other = CloneRefHierarchy(link->GetParamBlock(0));
    // Exchanging the block in reference slot 1 while idle does not mark the record; the same
    // exchange under OpLoad below does.
    link->ReplaceReference(1, other);
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    ReferenceTarget* third = CloneRefHierarchy(other);
    SetOperationState(OpLoad);
    link->ReplaceReference(1, third);
    SetOperationState(OpIdle);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));

    // The copy made by CloneRefHierarchy is expected to leave its block reference empty. Both
    // records are then released through MaybeAutoDelete.
    ReferenceTarget* copy = CloneRefHierarchy(r);
    EXPECT_EQ(copy->GetReference(1), nullptr) << "a copy's block is not set";
    copy->MaybeAutoDelete();
    r->MaybeAutoDelete();
}

} // namespace
} // namespace recordstest
