// The records of transform controllers: the PRS record's message sequences (a change inside a
// sub-controller against a change of the PRS controller itself, exchanged sub-controllers during
// an operation), its override after a reload, the Euler record's axis order, the constraint
// record's target count and the link-TM record's collect.

#include <gtest/gtest.h>

#include <vector>

#include "core/EmptyController.h"
#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/constraints.h"
#include "sdk/control.h"
#include "sdk/eulerorder.h"
#include "sdk/hold.h"
#include "types/RefAnimConstraint.h"
#include "types/RefAnimEuler.h"
#include "types/RefAnimLinkTM.h"
#include "types/RefAnimPRS.h"

namespace recordstest {
namespace {

// Tests how the transform-controller records set REFANIM_MODIFIED from the messages of the
// controllers they track. The PRS cases call NotifyRefChanged directly with a scripted sender,
// part and message under a chosen operation state, or send the message from inside an undo through
// a RestoreObj. The other tests drive real controllers and read the flag afterwards. Make creates
// a controller from a super class and class id and gives null when the instance is not a Control.
// Each test returns the operation state to OpIdle, and TearDown also cancels an open hold and
// clears the undo buffer.
Control* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<Control*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

class TransformRecordsTest : public RecordsFixture {
protected:
    // The order matters. The state goes back to idle, any open hold is cancelled, and the undo
    // buffer is cleared, all before the base fixture's teardown runs. This way no restore object
    // that points at a record is left behind.
    void TearDown() override {
        SetOperationState(OpIdle);
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
};

// Who speaks in one step of a sequence.
enum class From { Controller, PosSub, Other };

// One message of a sequence: who sends it, which RefMessage, and the PartID passed to
// NotifyRefChanged.
struct Step {
    From from;
    RefMessage message;
    PartID part;
};

// state is the operation state in force while the steps run. modified is the expected
// REFANIM_MODIFIED flag after all steps, read back at OpIdle. undoing sends each step from inside
// host::Undo instead of directly.
struct PRSCase {
    const char* name;
    int state;
    std::vector<Step> steps;
    bool modified;
    bool undoing = false;
};

constexpr RefMessage k80 = REFMSG_CHANGE;
constexpr RefMessage k258 = REFMSG_SUBANIM_STRUCTURE_CHANGED;

TEST_F(TransformRecordsTest, PRSMessageSequences) {
    // Read together, the expectations describe a one-shot flag. A part-0 change from the position
    // sub-controller arms it, and the PRS controller's next part-0 change uses it up instead of
    // marking. A sub-controller change with part 5 does not arm it, so the controller's change
    // that follows marks. A second controller change after the flag is spent also marks.
    const PRSCase cases[] = {
        {"a key inside the position sub-controller",
         OpIdle,
         {{From::PosSub, k80, 0}, {From::Controller, k80, 0}},
         false},
        {"the PRS controller alone", OpIdle, {{From::Controller, k80, 0}}, true},
        {"a non-zero part never counts", OpIdle, {{From::Controller, k80, 3}}, false},
        {"a sub-controller's change with a part, then the controller's",
         OpIdle,
         {{From::PosSub, k80, 5}, {From::Controller, k80, 0}},
         true},
        {"two changes inside, each echoed",
         OpIdle,
         {{From::PosSub, k80, 0},
          {From::Controller, k80, 0},
          {From::PosSub, k80, 0},
          {From::Controller, k80, 0}},
         false},
        {"the sub-controller's flag is used once",
         OpIdle,
         {{From::PosSub, k80, 0}, {From::Controller, k80, 0}, {From::Controller, k80, 0}},
         true},
        {"other messages while idle", OpIdle, {{From::Controller, k258, 0}}, false},
        {"during an operation 258 with the same sub-controllers",
         OpLoad,
         {{From::Controller, k258, 0}},
         false},
        {"during an operation a change", OpUnload, {{From::Controller, k80, 0}}, false},
        {"while undoing", OpIdle, {{From::Controller, k80, 0}}, false, true},
    };
    for (const PRSCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh default matrix controller and record, so no flag carries over
        // between cases. The asserts confirm that SetAnim picked up all three sub-controllers,
        // since PosSub steps are sent from GetPosCtrl().
        Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
        auto* r = new RefAnimPRS();
        r->SetAnim(prs);
        ASSERT_EQ(r->GetPosCtrl(), prs->GetPositionController());
        ASSERT_EQ(r->GetRotCtrl(), prs->GetRotationController());
        ASSERT_EQ(r->GetScaleCtrl(), prs->GetScaleController());
        // The state is set after SetAnim, so only the steps run under it.
        SetOperationState(c.state);
        for (const Step& s : c.steps) {
            PartID part = s.part;
            // Any sender other than From::Controller is the record's stored position
            // sub-controller.
            ReferenceTarget* sender =
                s.from == From::Controller ? static_cast<ReferenceTarget*>(prs) : r->GetPosCtrl();
            // The probe's Restore sends the message when host::Undo restores it, so the record
            // receives it while undoing. It always passes part 0, whatever the step's part is, and
            // Redo does nothing.
            if (c.undoing) {
                struct Probe : RestoreObj {
                    RefAnimPRS* r;
                    ReferenceTarget* sender;
                    RefMessage m;
                    explicit Probe(RefAnimPRS* r, ReferenceTarget* s, RefMessage m)
                        : r(r), sender(s), m(m) {}
                    void Restore(int) override {
                        PartID p = 0;
                        r->NotifyRefChanged(FOREVER, sender, p, m, TRUE);
                    }
                    void Redo() override {}
                };
                theHold.Begin();
                theHold.Put(new Probe(r, sender, s.message));
                theHold.Accept(L"probe");
                host::Undo();
            } else {
                r->NotifyRefChanged(FOREVER, sender, part, s.message, TRUE);
            }
        }
        SetOperationState(OpIdle);
        // Compared through != 0 because TestOverriddenFlag is read as a masked value, not a bool.
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
        // The undo buffer is cleared before the record is released, so no probe keeps a pointer to
        // it.
        host::ClearUndoBuffer();
        r->MaybeAutoDelete();
    }
}

TEST_F(TransformRecordsTest, PRSMarksThroughTheHostsOwnMessages) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    INode* node = Dummy(L"Box");
    node->SetTMController(prs);
    auto* r = new RefAnimPRS();
    r->SetAnim(prs);

    // A key in the position sub-controller: the sub-controller speaks first, then the PRS.
    Point3 p(1, 2, 3);
    // With animating on, SetValue at time 10 sets a key. The position sub-controller then notifies
    // first and the PRS controller second, the same sequence as the first PRS case.
    host::SetAnimating(true);
    prs->GetPositionController()->SetValue(10, &p);
    host::SetAnimating(false);
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "a change inside";
    EXPECT_EQ(r->GetSubCtrlChanged(), 0) << "the controller's own message cleared the flag";

    // During a load an exchanged sub-controller marks it.
    SetOperationState(OpLoad);
    // Exchanging the position sub-controller under OpLoad is expected to mark the record, unlike
    // the plain change messages during an operation in the PRS cases.
    prs->SetPositionController(host::NewDefaultController(SCLASS_CTRL_POSITION));
    SetOperationState(OpIdle);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_TRUE(r->IsBaseKind(0));
    EXPECT_FALSE(r->DependsOnAnim(r->GetRotCtrl())) << "sub-controllers are loose";
    r->MaybeAutoDelete();
}

TEST_F(TransformRecordsTest, PRSCloneCopiesPathsAndStateOnly) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    auto* r = new RefAnimPRS();
    r->SetAnim(prs);
    r->SetOverriddenState(REFANIM_MODIFIED);
    // The copy keeps the overridden state but none of the controller pointers, so its position
    // controller is null. Copy and original are released separately.
    ReferenceTarget* copy = CloneRefHierarchy(r);
    auto* c = dynamic_cast<RefAnimPRS*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOverriddenState(), REFANIM_MODIFIED);
    EXPECT_EQ(c->GetPosCtrl(), nullptr);
    copy->MaybeAutoDelete();
    r->MaybeAutoDelete();
}

struct EulerStep {
    int order; // EulerType to set, or -1 for a plain change message
    bool modifiedAfter;
};

// A plain angle change leaves the record unmarked. Any order change marks it, and going back to
// XYZ does not clear the mark.
TEST_F(TransformRecordsTest, EulerOrderChanges) {
    const std::vector<EulerStep> steps = {
        {-1, false},           // a change of an angle
        {EULERTYPE_ZYX, true}, // another order
        {EULERTYPE_XYZ, true}, // back: still Modified
    };
    Control* euler = Make(SCLASS_CTRL_ROTATION, EULER_CONTROL_CLASS_ID);
    auto* r = new RefAnimEuler();
    r->SetAnim(euler);
    EXPECT_EQ(r->GetEulerOrder(), EULERTYPE_XYZ);
    auto* order = static_cast<IEulerControl*>(euler->GetInterface(I_EULERCTRL));
    for (const EulerStep& s : steps) {
        if (s.order < 0) {
            float angle = 0.3f;
            // SubAnim(1) is set directly at time 0 to produce a plain change message without
            // touching the order.
            static_cast<Control*>(euler->SubAnim(1))->SetValue(0, &angle);
        } else {
            order->SetOrder(s.order);
        }
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, s.modifiedAfter) << s.order;
    }
    // The record keeps the order it read at SetAnim, even though the controller's order is XYZ
    // again only by coincidence of the last step.
    EXPECT_EQ(r->GetEulerOrder(), EULERTYPE_XYZ) << "the stored order stays";

    // The stored order is taken whenever the controller is set; during an operation nothing
    // is marked.
    auto* other = new RefAnimEuler();
    order->SetOrder(EULERTYPE_YZX);
    other->SetAnim(euler);
    EXPECT_EQ(other->GetEulerOrder(), EULERTYPE_YZX);
    // Under OpLoad the order change leaves other unmarked, even though the order differs from the
    // YZX that other stored.
    SetOperationState(OpLoad);
    order->SetOrder(EULERTYPE_XZY);
    SetOperationState(OpIdle);
    EXPECT_FALSE(other->TestOverriddenFlag(REFANIM_MODIFIED));

    // Undone, the mark goes too.
    theHold.Begin();
    order->SetOrder(EULERTYPE_ZXY);
    theHold.Accept(L"order");
    EXPECT_TRUE(other->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(other->TestOverriddenFlag(REFANIM_MODIFIED));
    other->MaybeAutoDelete();
    r->MaybeAutoDelete();
}

struct ConstraintRecordCase {
    SClass_ID sc;
    Class_ID id;
    Interface_ID iface;
};

TEST_F(TransformRecordsTest, ConstraintTargetCounts) {
    const ConstraintRecordCase cases[] = {
        {SCLASS_CTRL_POSITION, PATH_CONSTRAINT_CLASS_ID, PATH_CONSTRAINT_INTERFACE},
        {SCLASS_CTRL_POSITION, POSITION_CONSTRAINT_CLASS_ID, POSITION_CONSTRAINT_INTERFACE},
        {SCLASS_CTRL_ROTATION, ORIENTATION_CONSTRAINT_CLASS_ID, ORIENTATION_CONSTRAINT_INTERFACE},
        {SCLASS_CTRL_ROTATION, LOOKAT_CONSTRAINT_CLASS_ID, LOOKAT_CONSTRAINT_INTERFACE},
    };
    // The two target nodes are shared by every case. Each case appends them to its own constraint,
    // with a weight of 50.
    INode* a = Dummy(L"A");
    INode* b = Dummy(L"B");
    for (const ConstraintRecordCase& c : cases) {
        SCOPED_TRACE(c.id.PartA());
        Control* ctrl = Make(c.sc, c.id);
        // Each class must expose IConstraintTargets through its own interface id, or the case
        // fails.
        auto* targets = dynamic_cast<IConstraintTargets*>(ctrl->GetInterface(c.iface));
        ASSERT_NE(targets, nullptr);
        targets->AppendTarget(a, 50.0f);
        auto* r = new RefAnimConstraint();
        r->SetAnim(ctrl);
        // SetAnim reads the controller's current target count, here 1.
        EXPECT_EQ(r->GetTargetCount(), 1);
        // An operation's changes are not local edits.
        SetOperationState(OpLoad);
        targets->AppendTarget(b, 50.0f);
        SetOperationState(OpIdle);
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        // The target added under OpLoad is removed again, bringing the count back to the stored 1.
        // The count stored before the load was kept.
        targets->DeleteTarget(1);
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "back to the stored count";
        // Here the count becomes 2 against a stored 1 while idle, which marks the record.
        targets->AppendTarget(b, 50.0f);
        EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "a target added";
        targets->DeleteTarget(1);
        EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "never cleared";
        // Set again while Modified, the stored count stays.
        targets->DeleteTarget(0);
        r->ReplaceReference(0, ctrl);
        EXPECT_EQ(r->GetTargetCount(), 1);
        r->MaybeAutoDelete();
    }

    // Another constraint-like class counts 0 and is never marked.
    Control* other = Make(SCLASS_CTRL_POSITION, Class_ID(0x87a6df25, 0));
    ASSERT_NE(other, nullptr);
    auto* r = new RefAnimConstraint();
    r->SetAnim(other);
    EXPECT_EQ(r->GetTargetCount(), 0);
    // Even a structure-changed message sent with PART_ALL does not mark a record whose class has
    // no counted targets.
    other->NotifyDependents(FOREVER, PART_ALL, k258);
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    r->MaybeAutoDelete();
}

TEST_F(TransformRecordsTest, LinkTMCollectSwapsOnlyAtUnload) {
    // The first two states must leave the node's controller alone. Only under OpUnload does
    // Collect swap it out.
    const int states[] = {OpPreSaveCollect, OpDuplicate, OpUnload};
    for (int state : states) {
        SCOPED_TRACE(state);
        INode* node = Dummy(L"Linked");
        Control* link = Make(SCLASS_CTRL_MATRIX3, Class_ID(0x615b56e4, 0x5f0e6032));
        // Fails the case when no Control can be made from that class id.
        ASSERT_NE(link, nullptr);
        node->SetTMController(link);
        auto* r = new RefAnimLinkTM();
        r->SetAnim(link);
        SetOperationState(state);
        // Collect runs under each state in turn and gets the node whose TM controller is link.
        r->Collect(node);
        SetOperationState(OpIdle);
        Control* now = node->GetTMController();
        if (state == OpUnload) {
            // Under OpUnload the node's controller becomes an EmptyController, whose stored
            // transform must be identity.
            ASSERT_EQ(now->ClassID(), EmptyController::kClassID);
            EXPECT_TRUE(static_cast<EmptyController*>(now)->StoredTM().IsIdentity());
        } else {
            EXPECT_EQ(now, link);
        }
        // Change messages do nothing.
        link->NotifyDependents(FOREVER, 0, k80);
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        r->MaybeAutoDelete();
    }
}

} // namespace
} // namespace recordstest
