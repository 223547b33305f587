// The record of a nested derived object: its description of the stack over all nested derived
// objects, which messages mark it in which operation state, and its debug text.

#include "core/opstate.h"
#include "heldrefs_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/modifier.h"
#include "sdk/standardclasses.h"
#include "types/RefAnimDerivObj.h"

namespace {

using namespace recordstest;
using namespace typestest;

// The fixture keeps every record a test creates and deletes them all in TearDown, so a failed
// assertion mid-test does not leave records behind.
class DerivObjTest : public RecordsFixture {
protected:
    void TearDown() override {
        // The operation state goes back to idle first, so the deletions and the base teardown run
        // idle even when a case ended with another state set.
        SetOperationState(OpIdle);
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        kept_.clear();
        RecordsFixture::TearDown();
    }
    // Keep registers the record for deletion and returns the same pointer, so a test creates and
    // registers a record in one expression.
    RefAnimDerivObj* Keep(RefAnimDerivObj* record) {
        kept_.push_back(record);
        return record;
    }
    // Creates a bend-class modifier through the host and names it, so tests can check the names
    // the record reports.
    static Modifier* Bend(const wchar_t* name) {
        auto* mod = static_cast<Modifier*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
        mod->SetName(name);
        return mod;
    }
    // A node whose stack is two nested derived objects: upper [C, D] over lower [A, B]; the
    // lower one is tracked.
    IDerivedObject* Nested(IDerivedObject** upperOut = nullptr) {
        INode* node = Dummy(L"n");
        IDerivedObject* lower = CreateDerivedObject(node->GetObjectRef());
        // Each modifier goes in at index 0, so adding B and then A leaves the lower list as A, B;
        // the upper list becomes C, D the same way.
        lower->AddModifier(Bend(L"B"), nullptr, 0);
        lower->AddModifier(Bend(L"A"), nullptr, 0);
        // The upper derived object takes the lower one as its object, which nests the two stacks.
        IDerivedObject* upper = CreateDerivedObject(lower);
        upper->AddModifier(Bend(L"D"), nullptr, 0);
        upper->AddModifier(Bend(L"C"), nullptr, 0);
        // The node now shows the upper object, so a record set on upper sees both stacks below it.
        node->SetObjectRef(upper);
        if (upperOut) *upperOut = upper;
        return lower;
    }
    std::vector<ReferenceTarget*> kept_;
};

// Disabling the upper object's modifier 1 (D) must show only in D's toggle entry, 6 against 7 for
// the others, while the names run top-down across both stacks.
TEST_F(DerivObjTest, TheDescriptionCoversTheNestedStack) {
    IDerivedObject* upper = nullptr;
    Nested(&upper);
    static_cast<Modifier*>(upper->GetModifier(1))->DisableMod();
    auto* record = Keep(new RefAnimDerivObj());
    record->SetAnim(upper);
    EXPECT_EQ(record->GetNumMods(), 4);
    EXPECT_EQ(record->GetNumNestedDerivObj(), 1);
    EXPECT_EQ(record->GetModNames(), (std::vector<WStr>{L"C", L"D", L"A", L"B"}));
    EXPECT_EQ(record->GetModToggles(), (std::vector<BYTE>{7, 6, 7, 7}));
    const WStr text = record->GetDataText();
    // The text puts ", " after every value, the last one too, so the searched strings end with it.
    EXPECT_NE(text.str().find(L"\nNumMods: 4\nNumNestedDerivObj: 1"), std::wstring::npos);
    EXPECT_NE(text.str().find(L"\nModNames: C, D, A, B, "), std::wstring::npos);
    EXPECT_NE(text.str().find(L"\nModToggles: 7, 6, 7, 7, "), std::wstring::npos);
}

// Each case edits a fresh nested stack in a given operation state and says whether the record on
// upper should then be marked modified.
TEST_F(DerivObjTest, StackEditsMarkTheRecordWhileIdleOrLoading) {
    struct Case {
        const char* what;
        int state;
        bool undoing;
        std::function<void(IDerivedObject* upper, IDerivedObject* lower)> edit;
        bool marked;
    } cases[] = {
        {"a modifier switched off", OpIdle, false,
         [](IDerivedObject* u, IDerivedObject*) { u->GetModifier(0)->DisableMod(); }, true},
        {"a modifier switched off in renders", OpIdle, false,
         [](IDerivedObject*, IDerivedObject* l) { l->GetModifier(1)->DisableModInRender(); }, true},
        {"a modifier renamed", OpIdle, false,
         [](IDerivedObject*, IDerivedObject* l) { l->GetModifier(0)->SetName(L"Renamed"); }, true},
        {"the same name again", OpIdle, false,
         [](IDerivedObject*, IDerivedObject* l) { l->GetModifier(0)->SetName(L"A"); }, false},
        {"a modifier added to the lower stack", OpIdle, false,
         [](IDerivedObject*, IDerivedObject* l) { l->AddModifier(Bend(L"E"), nullptr, 0); }, true},
        {"the last modifier deleted", OpIdle, false,
         [](IDerivedObject*, IDerivedObject* l) { l->DeleteModifier(1); }, true},
        {"a parameter of a modifier", OpIdle, false,
         [](IDerivedObject* u, IDerivedObject*) {
             // A parameter value change of a modifier is expected to leave the record unmarked,
             // unlike the changes to the stack itself above.
             u->GetModifier(0)->GetParamBlock(0)->SetValue(BEND_ANGLE, 0, 30.0f);
         },
         false},
        {"switched off while loading", OpLoad, false,
         [](IDerivedObject* u, IDerivedObject*) { u->GetModifier(0)->DisableMod(); }, true},
        {"switched off while saving", OpPreSaveCollect, false,
         [](IDerivedObject* u, IDerivedObject*) { u->GetModifier(0)->DisableMod(); }, false},
        {"switched off while undoing", OpIdle, true,
         [](IDerivedObject* u, IDerivedObject*) { u->GetModifier(0)->DisableMod(); }, false},
    };
    for (const Case& c : cases) {
        IDerivedObject* upper = nullptr;
        // A new stack and record for each case keeps a mark from one case out of the next.
        IDerivedObject* lower = Nested(&upper);
        auto* record = Keep(new RefAnimDerivObj());
        record->SetAnim(upper);
        // The state is set only for the edit and set back to idle before the check.
        SetOperationState(c.state);
        if (c.undoing)
            CallWhileUndoing([&] { c.edit(upper, lower); });
        else
            c.edit(upper, lower);
        SetOperationState(OpIdle);
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.marked) << c.what;
    }
}

// The mark follows undo and redo of the edit, and a record in the replaced state keeps that state
// through a later edit.
TEST_F(DerivObjTest, TheMarkUndoesAndAReplacedRecordStaysUnmarked) {
    IDerivedObject* upper = nullptr;
    Nested(&upper);
    auto* record = Keep(new RefAnimDerivObj());
    record->SetAnim(upper);
    // The edit goes inside a hold step so host::Undo has something to revert.
    theHold.Begin();
    upper->GetModifier(0)->DisableMod();
    theHold.Accept(L"off");
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));

    auto* replaced = Keep(new RefAnimDerivObj());
    replaced->SetAnim(upper);
    // After this, disabling modifier 1 must not turn the replaced state into a modified one.
    replaced->SetOverriddenState(REFANIM_REPLACED);
    upper->GetModifier(1)->DisableMod();
    EXPECT_EQ(replaced->GetOverriddenState(), REFANIM_REPLACED);
}

} // namespace
