// The default controller classes: creation by class, key storage, animate mode, undo, the PRS
// transform controller and saving.

#include <gtest/gtest.h>

#include <cmath>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/euler.h"
#include "sdk/hold.h"

namespace {

// Exercises the default controller classes through the host: each test creates controllers by
// class or as the default for a superclass, drives them with SetValue and GetValue with animate
// mode on or off, and checks keys, validity intervals, messages, undo and redo, copying, saving
// and the Euler and PRS sub-controller layouts. Make and RotationKeyedAt0And100 build controllers
// directly by class, Watcher records what one target sends to its dependents, and Near compares
// matrices component by component. ControllerTest clears the undo buffer and switches animate mode
// off both before and after every test, because both are host-wide state that a test may leave
// changed and that decides whether SetValue adds keys.
Control* Make(SClass_ID sc, Class_ID id) {
    return dynamic_cast<Control*>(static_cast<Animatable*>(host::CreateInstance(sc, id)));
}

// Logs what reaches it from one target.
class Watcher : public ReferenceMaker {
public:
    // ReplaceReference routes through SetReference, so target is set and the watcher is registered
    // as a dependent of it; the destructor drops that reference again before the watcher goes
    // away.
    explicit Watcher(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Watcher() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID& part, RefMessage m,
                               BOOL) override {
        // Every message is logged unfiltered, with the sender handle, so tests can check which
        // object passed a change on, as in the PRS test where the sender is the PRS and not its
        // position controller.
        log.push_back({m, part, h});
        return REF_SUCCEED;
    }
    struct Entry {
        RefMessage message;
        PartID part;
        RefTargetHandle sender;
    };
    ReferenceTarget* target = nullptr;
    std::vector<Entry> log;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

// A TCB rotation with two keys: none at frame 0 and one radian about z at 100.
Control* RotationKeyedAt0And100() {
    // Animate mode is on only around the two SetValue calls so that each one sets a key, and it is
    // off again on return so the caller starts outside animate mode.
    Control* c = Make(SCLASS_CTRL_ROTATION, ROTATION_CONTROL_CLASS_ID);
    host::SetAnimating(true);
    Quat none;
    c->SetValue(0, &none);
    Quat turned(AngAxis(Point3(0, 0, 1), 1.0f));
    c->SetValue(100, &turned);
    host::SetAnimating(false);
    return c;
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        host::SetAnimating(false);
    }
    void TearDown() override {
        host::SetAnimating(false);
        host::ClearUndoBuffer();
    }
};

struct DefaultClass {
    SClass_ID superClass;
    Class_ID id;
};

// Each of the seven superclasses must give a controller of the listed class both from
// CreateInstance and from NewDefaultController, and every one starts with no keys.
TEST_F(ControllerTest, TheSevenDefaultClassesAreCreatedByClass) {
    const DefaultClass classes[] = {
        {SCLASS_CTRL_FLOAT, FLOAT_CONTROL_CLASS_ID},
        {SCLASS_CTRL_POINT3, POINT3_CONTROL_CLASS_ID},
        {SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID},
        {SCLASS_CTRL_POSITION, POSITION_CONTROL_CLASS_ID},
        {SCLASS_CTRL_ROTATION, EULER_CONTROL_CLASS_ID},
        {SCLASS_CTRL_SCALE, SCALE_CONTROL_CLASS_ID},
        {SCLASS_CTRL_POINT4, POINT4_CONTROL_CLASS_ID},
    };
    for (const auto& c : classes) {
        Control* ctrl = Make(c.superClass, c.id);
        ASSERT_NE(ctrl, nullptr) << std::hex << c.superClass;
        EXPECT_EQ(ctrl->SuperClassID(), c.superClass);
        EXPECT_EQ(ctrl->ClassID(), c.id);
        // The PRS controller also reports itself as a leaf even though it holds position, rotation
        // and scale sub-controllers.
        EXPECT_TRUE(ctrl->IsLeaf()) << "the PRS controller too";
        EXPECT_EQ(ctrl->GetInterface(I_CONTROL), static_cast<void*>(ctrl));
        EXPECT_TRUE(ctrl->CapA());
        EXPECT_FALSE(ctrl->CapB());
        EXPECT_TRUE(ctrl->IsReplaceable());
        EXPECT_EQ(ctrl->NumKeys(), 0);
        // A second, separate instance; both are released with DeleteMe on every pass of the loop.
        Control* viaDefault = host::NewDefaultController(c.superClass);
        ASSERT_NE(viaDefault, nullptr);
        EXPECT_EQ(viaDefault->ClassID(), c.id);
        viaDefault->DeleteMe();
        ctrl->DeleteMe();
    }
}

// The TCB rotation class is no longer the rotation default (Euler is), but it can still be created
// by its class ID and keeps its keys itself, so it has no references.
TEST_F(ControllerTest, TheTCBRotationControllerOfOlderScenesIsStillMade) {
    Control* tcb = Make(SCLASS_CTRL_ROTATION, ROTATION_CONTROL_CLASS_ID);
    ASSERT_NE(tcb, nullptr);
    EXPECT_EQ(tcb->NumRefs(), 0) << "keys of its own, no sub-controllers";
    tcb->DeleteMe();
}

TEST_F(ControllerTest, UnknownClassesGiveNull) {
    // Both a known superclass with an unknown class ID and an unknown superclass give null, and
    // NewDefaultController gives null for the unknown superclass.
    EXPECT_EQ(host::CreateInstance(SCLASS_CTRL_POINT4, Class_ID(0x2001, 0)), nullptr);
    EXPECT_EQ(host::CreateInstance(0x9006, Class_ID(0x1234, 0x5678)), nullptr);
    EXPECT_EQ(host::NewDefaultController(0x9006), nullptr);
}

// Outside animate mode the second SetValue replaces the first, so the value at any time, even
// -100, is 6 and no key exists.
TEST_F(ControllerTest, WithoutAnimateModeAValueIsOneConstant) {
    Control* c = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    float v = 4.0f;
    c->SetValue(0, &v);
    v = 6.0f;
    c->SetValue(50, &v);
    EXPECT_EQ(c->NumKeys(), 0);
    float out = 0.0f;
    Interval valid = FOREVER;
    c->GetValue(-100, &out, valid);
    EXPECT_EQ(out, 6.0f);
    // A constant does not vary over time, so the validity interval passed in as FOREVER stays
    // FOREVER.
    EXPECT_EQ(valid, FOREVER);
    c->DeleteMe();
}

TEST_F(ControllerTest, AnimateModeSetsKeysThatInterpolate) {
    Control* c = host::NewDefaultController(SCLASS_CTRL_POINT3);
    Point3 start(1, 2, 3);
    // Set before animate mode is on, so this is still the constant; the first keyed SetValue turns
    // it into the key at frame 0.
    c->SetValue(0, &start);
    host::SetAnimating(true);
    Point3 end(3, 2, 1);
    c->SetValue(100, &end);
    ASSERT_EQ(c->NumKeys(), 2) << "the constant becomes the key at 0";
    EXPECT_EQ(c->GetKeyTime(0), 0);
    EXPECT_EQ(c->GetKeyTime(1), 100);
    Point3 out;
    Interval valid = FOREVER;
    // Frame 50 is halfway between (1,2,3) and (3,2,1), giving (2,2,2); an interpolated value holds
    // only for that frame, so the interval narrows to [50,50].
    c->GetValue(50, &out, valid);
    EXPECT_EQ(out, Point3(2, 2, 2));
    EXPECT_EQ(valid, Interval(50, 50));
    // Past the last key the value stays at the last key's value.
    c->GetValue(500, &out, valid);
    EXPECT_EQ(out, end);
    host::SetAnimating(false);
    // Outside animate mode a change moves every key by the same amount, keyed there or not.
    Point3 moved(9, 9, 9);
    // The value at 100 moves by (9,9,9) - (3,2,1) = (6,7,8), and every key moves with it, so the
    // key at 0 becomes (1,2,3) + (6,7,8) = (7,9,11).
    c->SetValue(100, &moved);
    EXPECT_EQ(c->NumKeys(), 2) << "no key is added";
    c->GetValue(100, &out, valid);
    EXPECT_EQ(out, moved);
    c->GetValue(0, &out, valid);
    EXPECT_EQ(out, start + (moved - end));
    Point3 between(0, 0, 0);
    // With both keys shifted by (6,7,8), the value at 50 is (2,2,2) + (6,7,8) = (8,9,10), so
    // offset is (-8,-9,-10); setting (0,0,0) at 50, where there is no key, moves the key at 100 to
    // (1,0,-1).
    c->GetValue(50, &out, valid);
    const Point3 offset = between - out;
    c->SetValue(50, &between);
    EXPECT_EQ(c->NumKeys(), 2);
    c->GetValue(100, &out, valid);
    EXPECT_EQ(out, moved + offset);
    // Removing the key at 0 leaves only the key at 100.
    c->DeleteKeyAtTime(0);
    EXPECT_EQ(c->NumKeys(), 1);
    EXPECT_FALSE(c->IsKeyAtTime(0));
    c->DeleteMe();
}

TEST_F(ControllerTest, KeyChangesSendTheChangeMessageAndAreUndoable) {
    Control* c = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Watcher w(c);
    // Begin before the keyed SetValue so that creating the keys is recorded; Accept closes it as
    // one undo step.
    theHold.Begin();
    host::SetAnimating(true);
    float v = 5.0f;
    c->SetValue(10, &v);
    host::SetAnimating(false);
    theHold.Accept(L"key");
    // One SetValue sends exactly one REFMSG_CHANGE with part 0, although it creates two keys (the
    // former constant at 0 and the new one at 10).
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0].message, REFMSG_CHANGE);
    EXPECT_EQ(w.log[0].part, 0u);
    EXPECT_EQ(c->NumKeys(), 2);
    // Undo removes both keys and sends one more message to the watcher; Redo brings both back.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(c->NumKeys(), 0);
    EXPECT_EQ(w.log.size(), 2u);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(c->NumKeys(), 2);
}

TEST_F(ControllerTest, TCBRotationKeysBlendAlongTheShorterArc) {
    Control* c = RotationKeyedAt0And100();
    Quat half;
    Interval valid = FOREVER;
    c->GetValue(50, &half, valid);
    // Between the identity and a turn of 1 radian about z, frame 50 gives the turn of 0.5 radian
    // about the same axis.
    EXPECT_TRUE(half.Equals(Quat(AngAxis(Point3(0, 0, 1), 0.5f)), 1e-5f));
    c->DeleteMe();
}

TEST_F(ControllerTest, OutsideAnimateModeARotationTurnsEveryKey) {
    Control* c = RotationKeyedAt0And100();
    // At frame 100 the rotation turns on by a further 0.5 about z: so does the key at 0.
    Quat further(AngAxis(Point3(0, 0, 1), 1.5f));
    // The value at 100 goes from 1 to 1.5 radians about z, a further 0.5; the key at 0 is turned
    // by the same 0.5, from the identity to 0.5 radian.
    c->SetValue(100, &further);
    EXPECT_EQ(c->NumKeys(), 2);
    Quat out;
    Interval valid = FOREVER;
    c->GetValue(0, &out, valid);
    EXPECT_TRUE(out.Equals(Quat(AngAxis(Point3(0, 0, 1), 0.5f)), 1e-5f));
    c->GetValue(100, &out, valid);
    EXPECT_TRUE(out.Equals(further, 1e-5f));
    c->DeleteMe();
}

TEST_F(ControllerTest, CopyTakesTheKeysOfTheSameValueType) {
    Control* a = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* b = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    host::SetAnimating(true);
    float v = 1.0f;
    a->SetValue(20, &v);
    host::SetAnimating(false);
    // b takes a's two keys (the former constant at 0 and the key at 20); Copy from a float
    // controller into the Point3 controller leaves p without keys.
    b->Copy(a);
    EXPECT_EQ(b->NumKeys(), 2);
    Control* p = host::NewDefaultController(SCLASS_CTRL_POINT3);
    p->Copy(a);
    EXPECT_EQ(p->NumKeys(), 0) << "another value type is ignored";
    a->DeleteMe();
    b->DeleteMe();
    p->DeleteMe();
}

TEST_F(ControllerTest, KeysSurviveSaveAndLoad) {
    Control* c = host::NewDefaultController(SCLASS_CTRL_SCALE);
    host::SetAnimating(true);
    ScaleValue s1(Point3(1, 2, 3)), s2(Point3(2, 2, 2));
    c->SetValue(0, &s1);
    c->SetValue(40, &s2);
    host::SetAnimating(false);
    host::ChunkWriter w;
    // The controller writes itself into the in-memory chunk writer; a fresh instance made by the
    // class descriptor then reads the same bytes back.
    ASSERT_EQ(c->Save(&w), IO_OK);
    auto* loaded = dynamic_cast<Control*>(static_cast<Animatable*>(
        host::FindClass(SCLASS_CTRL_SCALE, SCALE_CONTROL_CLASS_ID)->Create(TRUE)));
    host::ChunkReader r(w.Bytes());
    ASSERT_EQ(loaded->Load(&r), IO_OK);
    ASSERT_EQ(loaded->NumKeys(), 2);
    ScaleValue out;
    Interval valid = FOREVER;
    // Halfway between the keys at 0 and 40: (1,2,3) and (2,2,2) give (1.5,2,2.5), so the
    // interpolation survives the round trip as well as the key count.
    loaded->GetValue(20, &out, valid);
    EXPECT_EQ(out.s, Point3(1.5f, 2, 2.5f));
    c->DeleteMe();
    loaded->DeleteMe();
}

// Compares all four rows (three axis rows and the translation row), each of three components,
// against an absolute tolerance eps.
bool Near(const Matrix3& a, const Matrix3& b, float eps = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(a.GetRow(r)[k] - b.GetRow(r)[k]) > eps) return false;
    return true;
}

// ---- Euler XYZ -----------------------------------------------------------------------------

float Angle(Control* euler, int axis, TimeValue t) {
    float a = 0;
    Interval valid = FOREVER;
    // Reads the float sub-controller held at reference index axis (0 x, 1 y, 2 z), assuming that
    // reference is a Control.
    static_cast<Control*>(euler->GetReference(axis))->GetValue(t, &a, valid);
    return a;
}

// The default rotation controller keeps its angles in three float controllers that are both its
// references and its sub-animatables, in x, y, z order.
TEST_F(ControllerTest, EulerAnglesAreThreeFloatSubControllers) {
    Control* euler = host::NewDefaultController(SCLASS_CTRL_ROTATION);
    ASSERT_EQ(euler->NumRefs(), 3);
    ASSERT_EQ(euler->NumSubs(), 3);
    const wchar_t* names[] = {L"X Rotation", L"Y Rotation", L"Z Rotation"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(euler->GetReference(i), nullptr);
        EXPECT_EQ(euler->GetReference(i)->SuperClassID(), SCLASS_CTRL_FLOAT);
        EXPECT_EQ(euler->SubAnim(i), euler->GetReference(i));
        EXPECT_EQ(euler->SubAnimName(i), WStr(names[i]));
    }
    // A rotation set whole is split into the angles and read back whole.
    const float angles[3] = {0.3f, -0.2f, 1.1f};
    Quat q;
    // Converted with the same XYZ order the controller uses, so each angle read back matches its
    // input; set outside animate mode, so the angles are constants.
    EulerToQuat(angles, q, EULERTYPE_XYZ);
    euler->SetValue(0, &q);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Angle(euler, i, 0), angles[i], 1e-5f);
    Quat back;
    Interval valid = FOREVER;
    euler->GetValue(0, &back, valid);
    EXPECT_TRUE(back.Equals(q, 1e-5f));
    // Relative: multiplied in on the left of a transform.
    Matrix3 parent = TransMatrix(Point3(1, 2, 3));
    // CTRL_RELATIVE multiplies the rotation in on the left of the matrix passed in, so the result
    // is the rotation matrix followed by the translation (1,2,3).
    euler->GetValue(0, &parent, valid, CTRL_RELATIVE);
    Matrix3 expected;
    q.MakeMatrix(expected);
    EXPECT_TRUE(Near(parent, expected * TransMatrix(Point3(1, 2, 3))));
    // Only float controllers take an angle's place.
    Control* wrong = host::NewDefaultController(SCLASS_CTRL_POINT3);
    // A Point3 controller is refused as an angle; it stays with the test and is deleted here.
    EXPECT_FALSE(euler->AssignController(wrong, 0));
    wrong->DeleteMe();
    euler->DeleteMe();
}

TEST_F(ControllerTest, EulerKeysInterpolateEachAngleNotTheShorterArc) {
    Control* euler = host::NewDefaultController(SCLASS_CTRL_ROTATION);
    host::SetAnimating(true);
    Quat none;
    euler->SetValue(0, &none);
    // Three quarter turns in steps: the angle keeps counting instead of flipping back.
    for (int step = 1; step <= 3; ++step) {
        // The z angle goes 1.5, 3.0 and 4.5 radians at frames 100, 200 and 300; 4.5 is past a half
        // turn, so a blend along the shorter quaternion arc would turn back.
        const float angles[3] = {0, 0, 1.5f * static_cast<float>(step)};
        Quat q;
        EulerToQuat(angles, q, EULERTYPE_XYZ);
        euler->SetValue(step * 100, &q);
    }
    host::SetAnimating(false);
    // Each angle is interpolated as a float: 4.5 at frame 300, and at 250, halfway between 3.0 and
    // 4.5, 3.75.
    EXPECT_NEAR(Angle(euler, 2, 300), 4.5f, 1e-4f);
    EXPECT_NEAR(Angle(euler, 2, 250), 3.75f, 1e-4f);
    // The key times 0, 100, 200 and 300 are counted once each, whichever angle controllers hold
    // keys at them; GetKeyTime(3) is the last, 300.
    EXPECT_EQ(euler->NumKeys(), 4) << "the angles' key times, once each";
    EXPECT_EQ(euler->GetKeyTime(3), 300);
    euler->DeleteKeyAtTime(300);
    EXPECT_EQ(euler->NumKeys(), 3);
    euler->DeleteMe();
}

TEST_F(ControllerTest, EulerCopiesAnotherRotationAndClonesItsAngles) {
    Control* tcb = Make(SCLASS_CTRL_ROTATION, ROTATION_CONTROL_CLASS_ID);
    Quat turned(AngAxis(Point3(0, 1, 0), 0.7f));
    // Outside animate mode, so the TCB rotation holds a constant 0.7 radian about y.
    tcb->SetValue(0, &turned);
    Control* euler = host::NewDefaultController(SCLASS_CTRL_ROTATION);
    // Copy takes the value of a rotation controller of another class and splits it into the three
    // angles.
    euler->Copy(tcb);
    Quat q;
    Interval valid = FOREVER;
    euler->GetValue(0, &q, valid);
    EXPECT_TRUE(q.Equals(turned, 1e-5f));

    // A cloned hierarchy gets angle controllers of its own with the same values.
    auto* copy = static_cast<Control*>(CloneRefHierarchy(euler));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetReference(1), euler->GetReference(1)) << "angles of its own";
    EXPECT_NEAR(Angle(copy, 1, 0), Angle(euler, 1, 0), 1e-6f);
    copy->DeleteMe();
    euler->DeleteMe();
    tcb->DeleteMe();
}

// ---- PRS -----------------------------------------------------------------------------------

TEST_F(ControllerTest, PRSSubControllersAreReferencesZeroToTwo) {
    // References 0, 1 and 2 are the position, rotation and scale controllers, and they are also
    // the sub-animatables in that order.
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    ASSERT_EQ(prs->NumRefs(), 3);
    EXPECT_EQ(prs->GetReference(0), prs->GetPositionController());
    EXPECT_EQ(prs->GetReference(1), prs->GetRotationController());
    EXPECT_EQ(prs->GetReference(2), prs->GetScaleController());
    EXPECT_EQ(prs->GetPositionController()->SuperClassID(), SCLASS_CTRL_POSITION);
    EXPECT_EQ(prs->NumSubs(), 3);
    EXPECT_EQ(prs->SubAnim(1), prs->GetRotationController());
    prs->DeleteMe();
}

TEST_F(ControllerTest, ExchangingAPRSSubControllerSendsStructureChanged) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    Watcher w(prs);
    Control* pos = host::NewDefaultController(SCLASS_CTRL_POSITION);
    // Exchanging the position controller makes the new one reference 0, and the last message the
    // PRS sends is a structure change.
    ASSERT_TRUE(prs->SetPositionController(pos));
    EXPECT_EQ(prs->GetReference(0), pos);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back().message, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    Control* wrong = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    // A float controller is refused as the rotation; it stays with the test and is deleted.
    EXPECT_FALSE(prs->SetRotationController(wrong)) << "a float controller is no rotation";
    wrong->DeleteMe();
}

TEST_F(ControllerTest, APRSMatrixSetAtTimeZeroComesBackWhole) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    // Scale first, then rotation, then translation; set outside animate mode at frame 0, the
    // matrix is split into the three sub-controllers and recomposed within 1e-5.
    Matrix3 tm = ScaleMatrix(Point3(2, 1, 3)) * RotateZMatrix(0.5f) * TransMatrix(Point3(4, 5, 6));
    prs->SetValue(0, &tm);
    Matrix3 out;
    Interval valid = FOREVER;
    prs->GetValue(0, &out, valid, CTRL_ABSOLUTE);
    EXPECT_TRUE(Near(out, tm));
    Point3 pos;
    prs->GetPositionController()->GetValue(0, &pos, valid);
    // The translation row, (4,5,6), goes exactly to the position controller.
    EXPECT_EQ(pos, Point3(4, 5, 6));
    // Relative: the local transform multiplied in on the left of the parent's.
    Matrix3 parent = TransMatrix(Point3(10, 0, 0)) * RotateXMatrix(0.3f);
    Matrix3 rel = parent;
    prs->GetValue(0, &rel, valid, CTRL_RELATIVE);
    // CTRL_RELATIVE multiplies the local matrix in on the left of the parent's.
    EXPECT_TRUE(Near(rel, tm * parent));
    prs->DeleteMe();
}

TEST_F(ControllerTest, ASubControllerKeyReachesThePRSDependentsFromThePRS) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    Watcher w(prs);
    Point3 p(1, 1, 1);
    // The value is set on the position controller, yet the single message the watcher hears comes
    // from the PRS as a REFMSG_CHANGE with part 0.
    prs->GetPositionController()->SetValue(0, &p);
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0].message, REFMSG_CHANGE);
    EXPECT_EQ(w.log[0].part, 0u);
    EXPECT_EQ(w.log[0].sender, prs);
}

TEST_F(ControllerTest, PRSKeysAreTheSubControllersKeyTimes) {
    Control* prs = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    host::SetAnimating(true);
    Matrix3 tm = TransMatrix(Point3(1, 0, 0));
    // In animate mode the translation keys the position controller at 30 and the former constant
    // becomes a key at 0, so the PRS reports two key times, 0 and 30.
    prs->SetValue(30, &tm);
    host::SetAnimating(false);
    EXPECT_EQ(prs->NumKeys(), 2);
    EXPECT_EQ(prs->GetKeyTime(1), 30);
    prs->DeleteMe();
}

} // namespace
