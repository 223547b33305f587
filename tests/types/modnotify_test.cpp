// Which change messages the records of cloth, linked-transform, editable-object and point-edit
// modifiers take as local edits: one table per record class, the cases differing only in the
// message, its part, the operation state and whether the host is undoing.

#include <functional>
#include <string>
#include <vector>

#include "../records/records_fixture.h"
#include "core/opstate.h"
#include "records/RefNode.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/scenehost.h"
#include "support/record_paths.h"
#include "types/RefAnimCloth.h"
#include "types/RefAnimLinkedXForm.h"
#include "types/RefAnimPointMod.h"
#include "types/RefAnimPointObj.h"

namespace {

using testsupport::Names;
using testsupport::Numbers;

// Class IDs handed to host::CreateInstance. The cloth table shows that kCloth and kGarment both
// yield cloth records, and that only the garment also answers part 0x23FF.
constexpr Class_ID kCloth{0x67c1cd47, 0x7782f878};
constexpr Class_ID kGarment{0x0ee23de9, 0xfa432946};
constexpr Class_ID kLinkedXForm{0xc4d33, 0};
constexpr Class_ID kEditablePoly{0x1bf8338d, 0x192f6098};
constexpr Class_ID kNurbsSurface{0x76a11646, 0x12a822fb};
constexpr Class_ID kPointEdit{0x79aa6e1d, 0x71a075b7};

// Runs a function when its step is undone and again when it is redone.
class RunOnUndo : public RestoreObj {
public:
    explicit RunOnUndo(std::function<void()> f) : f_(std::move(f)) {}
    // The restore flag is ignored, so undoing the held step runs f_ unconditionally, while the
    // host is undoing.
    void Restore(int) override { f_(); }
    void Redo() override { f_(); }

private:
    std::function<void()> f_;
};

// How a case delivers its message.
enum class Delivery { Idle, Busy, Undoing };

// Record sets nodeRecord, and the test bodies read it afterwards to see whether the stack records
// were released.
class ModNotifyTest : public recordstest::RecordsFixture {
protected:
    void TearDown() override {
        // Cases run one after another in the same test, so a Busy case or a held RunOnUndo step
        // must not reach the next one. The state and the undo buffer are reset before the base
        // teardown.
        SetOperationState(OpIdle);
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }

    // A node whose one derived object holds mod, over a dummy.
    INode* Stacked(Modifier* mod) {
        IDerivedObject* dobj = CreateDerivedObject(host::NewDummyObject());
        // Index 0, the only modifier of this stack.
        dobj->AddModifier(mod, nullptr, 0);
        return ip->CreateObjectNode(dobj, L"n");
    }
    // The node record of node in a new helper, with a record of code for anim appended.
    RefAnim* Record(INode* node, int code, Animatable* anim, BYTE state) {
        TorvanesHelper* helper = NewHelper(L"h");
        // A new helper on each call, so nodeRecord always refers to the record of the latest node.
        nodeRecord = helper->AddRefNodeForNode(node, nullptr);
        // The path "Mods", "m" with numbers 2, 1 places the record at the one stack entry. The
        // state the case gives decides whether the record already counts as modified.
        RefAnim* r =
            nodeRecord->CreateRefAnim(code, anim, Names({L"Mods", L"m"}), Numbers({2, 1}), state);
        // After the append the node record owns the new record.
        nodeRecord->AppendRefAnim(r);
        return r;
    }
    static void Deliver(ReferenceTarget* sender, PartID part, RefMessage message, Delivery how) {
        // Sends through NotifyDependents, so every dependent of sender sees the message, the
        // record among them.
        Run([=] { sender->NotifyDependents(FOREVER, part, message); }, how);
    }
    // The message straight to one record, without the other dependents of sender.
    static void DeliverTo(RefAnim* r, ReferenceTarget* sender, PartID part, RefMessage message,
                          Delivery how) {
        Run(
            [=] {
                // Captures are const inside a non-mutable lambda, so a local copy of the part is
                // what gets passed.
                PartID p = part;
                r->NotifyRefChanged(FOREVER, sender, p, message, TRUE);
            },
            how);
    }
    static void Run(const std::function<void()>& send, Delivery how) {
        // Idle sends at once. Busy sends with the operation state set to OpUnload and then sets
        // OpIdle again. Undoing sends only from inside the host's undo.
        switch (how) {
        case Delivery::Idle:
            send();
            break;
        case Delivery::Busy:
            SetOperationState(OpUnload);
            send();
            SetOperationState(OpIdle);
            break;
        case Delivery::Undoing:
            theHold.Begin();
            // Put does not run send. The message is sent once, when Undo restores this step.
            theHold.Put(new RunOnUndo(send));
            theHold.Accept(L"step");
            host::Undo();
            break;
        }
    }

    RefNode* nodeRecord = nullptr;
};

// Each case makes a new modifier and node and a record of code 0x3001e on them, then sends the
// message straight to that record. The stack records are released only for a change message on
// part 2 (or 0x23FF of the garment), when idle, not undoing, and with the record not yet modified.
TEST_F(ModNotifyTest, ClothReleasesTheStackRecordsOnGeometryChanges) {
    struct Case {
        const char* what;
        Class_ID cls;
        PartID part;
        RefMessage message;
        Delivery how;
        BYTE state;
        bool released;
    };
    const Case cases[] = {
        {"part 2", kCloth, 2, REFMSG_CHANGE, Delivery::Idle, 0, true},
        {"part 2 of the garment", kGarment, 2, REFMSG_CHANGE, Delivery::Idle, 0, true},
        {"0x23FF of the garment", kGarment, 0x23ff, REFMSG_CHANGE, Delivery::Idle, 0, true},
        {"0x23FF of the plain cloth", kCloth, 0x23ff, REFMSG_CHANGE, Delivery::Idle, 0, false},
        {"another part", kCloth, 1, REFMSG_CHANGE, Delivery::Idle, 0, false},
        {"another message", kCloth, 2, REFMSG_BEGIN_EDIT, Delivery::Idle, 0, false},
        {"during an operation", kCloth, 2, REFMSG_CHANGE, Delivery::Busy, 0, false},
        {"while undoing", kCloth, 2, REFMSG_CHANGE, Delivery::Undoing, 0, false},
        {"already modified", kCloth, 2, REFMSG_CHANGE, Delivery::Idle, REFANIM_MODIFIED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, c.cls));
        INode* node = Stacked(mod);
        RefAnim* r = Record(node, 0x3001e, mod, c.state);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ClassID(), RefAnimCloth::kClassID);
        // The release must come from the case's own message and not from building the scene.
        ASSERT_EQ(nodeRecord->IsOSStackReleased(), 0);
        DeliverTo(r, mod, c.part, c.message, c.how);
        EXPECT_EQ(nodeRecord->IsOSStackReleased() != 0, c.released);
        // The record may be gone with the released stack records: only its owner is asked.
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
}

// The record is marked modified only for a change message that finds a different control node,
// sent while idle and not undoing, and only when the record was not already modified. Undoing
// leaves the mark off, but the record still takes up the new node.
TEST_F(ModNotifyTest, LinkedXFormMarksOnlyAnotherControlNode) {
    struct Case {
        const char* what;
        bool pickOther; // the control node changes before the message
        RefMessage message;
        Delivery how;
        BYTE state;
        BYTE expected;
        bool follows; // the record holds the new node afterwards
    };
    const Case cases[] = {
        {"another node", true, REFMSG_CHANGE, Delivery::Idle, 0, REFANIM_MODIFIED, true},
        {"the same node", false, REFMSG_CHANGE, Delivery::Idle, 0, 0, true},
        {"another node while undoing", true, REFMSG_CHANGE, Delivery::Undoing, 0, 0, true},
        {"another node during an operation", true, REFMSG_CHANGE, Delivery::Busy, 0, 0, false},
        {"another message", true, REFMSG_BEGIN_EDIT, Delivery::Idle, 0, 0, false},
        {"already modified", true, REFMSG_CHANGE, Delivery::Idle, REFANIM_MODIFIED,
         REFANIM_MODIFIED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kLinkedXForm));
        INode* first = Dummy(L"first");
        INode* second = Dummy(L"second");
        IParamBlock2* block = mod->GetParamBlock(0);
        ASSERT_NE(block, nullptr);
        // Parameter 0 holds the control node. It is set before the record exists, so the record
        // reads first when it is created, as the assertion below checks.
        block->SetValue(0, 0, first);
        INode* node = Stacked(mod);
        auto* r = static_cast<RefAnimLinkedXForm*>(Record(node, 0x3001d, mod, c.state));
        ASSERT_EQ(r->GetControlNode(), first);
        if (c.pickOther) {
            // Set without messages, so that only the case's own message reaches the record.
            DisableRefMsgs();
            block->SetValue(0, 0, second);
            EnableRefMsgs();
        }
        // PART_ALL through NotifyDependents, so the block's other dependents are notified as
        // usual.
        Deliver(mod, PART_ALL, c.message, c.how);
        EXPECT_EQ(r->GetOverriddenState(), c.expected);
        // The record holds second only when it was picked and the case lets the record follow it.
        // Otherwise it keeps first.
        EXPECT_EQ(r->GetControlNode(), c.follows && c.pickOther ? second : first);
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
}

// The record is created while parameter 0 is empty, so it starts with no node. The first SetValue
// runs with messages on, and that change message alone both gives it the node and marks it
// modified.
TEST_F(ModNotifyTest, LinkedXFormWithoutBlockHoldsNoNodeUntilOneIsFound) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kLinkedXForm));
    INode* node = Stacked(mod);
    auto* r = static_cast<RefAnimLinkedXForm*>(Record(node, 0x3001d, mod, 0));
    EXPECT_EQ(r->GetControlNode(), nullptr);
    mod->GetParamBlock(0)->SetValue(0, 0, Dummy(L"c"));
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_MODIFIED) << "the block's change message";
    RemapDir remap;
    // A clone made through RemapDir must end up with the same control node as its source.
    auto* copy = static_cast<RefAnimLinkedXForm*>(remap.CloneRef(r));
    EXPECT_EQ(copy->GetControlNode(), r->GetControlNode()) << "the clone reads its node";
    // No owner holds the clone, so the test deletes it itself.
    copy->DeleteThis();
}

// Editable objects and point-edit modifiers are marked for a change message on a geometry part,
// whether alone or combined with selection bits as in 0x11. Selection-only parts,
// PART_ALL_EXTENDED, other messages, operations and undo leave them unmarked. For the NURBS
// surface part 1 is not marked but part 3 is.
TEST_F(ModNotifyTest, EditableObjectsAndPointEditModifiersMarkEveryOtherChange) {
    struct Case {
        const char* what;
        Class_ID cls;
        SClass_ID sc;
        PartID part;
        RefMessage message;
        Delivery how;
        bool marked;
    };
    const Case cases[] = {
        {"mesh geometry", kEditablePoly, SCLASS_GEOMOBJECT, 1, REFMSG_CHANGE, Delivery::Idle, true},
        {"NURBS part 1", kNurbsSurface, SCLASS_GEOMOBJECT, 1, REFMSG_CHANGE, Delivery::Idle, false},
        {"NURBS part 3", kNurbsSurface, SCLASS_GEOMOBJECT, 3, REFMSG_CHANGE, Delivery::Idle, true},
        {"mesh selection", kEditablePoly, SCLASS_GEOMOBJECT, 0x10, REFMSG_CHANGE, Delivery::Idle,
         false},
        {"mesh selection parts", kEditablePoly, SCLASS_GEOMOBJECT, 0x70, REFMSG_CHANGE,
         Delivery::Idle, false},
        {"mesh selection and geometry", kEditablePoly, SCLASS_GEOMOBJECT, 0x11, REFMSG_CHANGE,
         Delivery::Idle, true},
        {"mesh everything extended", kEditablePoly, SCLASS_GEOMOBJECT, PART_ALL_EXTENDED,
         REFMSG_CHANGE, Delivery::Idle, false},
        {"mesh during an operation", kEditablePoly, SCLASS_GEOMOBJECT, 1, REFMSG_CHANGE,
         Delivery::Busy, false},
        {"mesh while undoing", kEditablePoly, SCLASS_GEOMOBJECT, 1, REFMSG_CHANGE,
         Delivery::Undoing, false},
        {"mesh other message", kEditablePoly, SCLASS_GEOMOBJECT, 1, REFMSG_BEGIN_EDIT,
         Delivery::Idle, false},
        {"point edit geometry", kPointEdit, SCLASS_OSMODIFIER, 1, REFMSG_CHANGE, Delivery::Idle,
         true},
        {"point edit selection", kPointEdit, SCLASS_OSMODIFIER, 0x20, REFMSG_CHANGE, Delivery::Idle,
         false},
        {"point edit while undoing", kPointEdit, SCLASS_OSMODIFIER, 1, REFMSG_CHANGE,
         Delivery::Undoing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* item = static_cast<ReferenceTarget*>(host::CreateInstance(c.sc, c.cls));
        ASSERT_NE(item, nullptr);
        // A modifier needs a stack under the node, while an object becomes the node's object
        // directly.
        INode* node = c.sc == SCLASS_OSMODIFIER
                          ? Stacked(static_cast<Modifier*>(item))
                          : ip->CreateObjectNode(static_cast<Object*>(item), L"n");
        // Record codes: 0x10012 for stacked modifiers and 0x90010 for objects. In both cases the
        // record must report base kind 0.
        const int code = c.sc == SCLASS_OSMODIFIER ? 0x10012 : 0x90010;
        RefAnim* r = Record(node, code, item, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->IsBaseKind(0));
        Deliver(item, c.part, c.message, c.how);
        EXPECT_EQ(r->GetOverriddenState(), c.marked ? REFANIM_MODIFIED : 0);
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
}

TEST_F(ModNotifyTest, TheNurbsFlagFollowsTheTrackedObject) {
    auto* nurbs =
        static_cast<ReferenceTarget*>(host::CreateInstance(SCLASS_GEOMOBJECT, kNurbsSurface));
    auto* poly =
        static_cast<ReferenceTarget*>(host::CreateInstance(SCLASS_GEOMOBJECT, kEditablePoly));
    INode* node = ip->CreateObjectNode(static_cast<Object*>(nurbs), L"n");
    // A record of code 0x90010, taken as RefAnimPointObj, as the seed test below also builds one.
    auto* r = static_cast<RefAnimPointObj*>(Record(node, 0x90010, nurbs, 0));
    EXPECT_EQ(r->GetIsNurbs(), 1);
    r->SetAnim(poly);
    EXPECT_EQ(r->GetIsNurbs(), 0);
    // Clearing the tracked object keeps the flag as it was, here the 0 left by the poly.
    r->SetAnim(nullptr);
    EXPECT_EQ(r->GetIsNurbs(), 0) << "kept without an object";
}

} // namespace
