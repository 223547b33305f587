// The point-edit modifier record: a holder at every collect of a Modified record, with or
// without local data, released after the save, the duplicate and the override.

#include <vector>

#include "core/opstate.h"
#include "modrecord_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "support/record_paths.h"
#include "types/RefAnimPointMod.h"

namespace {

using namespace typestest;

// Class_ID that PointEdit passes to the host's CreateInstance as an object-space modifier; every
// point-edit modifier in these tests is created through it.
constexpr Class_ID kPointEdit{0x79aa6e1d, 0x71a075b7};

class PointModTest : public ModRecordFixture {
protected:
    // The static_cast assumes the host returns a Modifier for this class; nothing checks the
    // result for null.
    static Modifier* PointEdit() {
        return static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, kPointEdit));
    }
    // The record's holder is read as a derived object, which lets the tests read its modifier and
    // mod context at index 0. The clone test checks that a copied holder reports
    // SCLASS_DERIVED_OBJECT.
    static IDerivedObject* HolderOf(RefAnimPointMod* r) {
        return static_cast<IDerivedObject*>(r->GetHolderObject());
    }
};

TEST_F(PointModTest, CollectMakesAHolderWithOrWithoutLocalData) {
    struct Case {
        const char* what;
        BYTE state;
        int operation;
        bool localData;
        bool holder;
        // registered is how many NOTIFY_FILE_POST_SAVE handlers Collect is expected to add, and
        // deferred is the expected length of the deferred record list afterwards.
        int registered;
        int deferred;
    };
    // For example, "save" runs Collect under OpPreSaveCollect on a Modified record with no local
    // data. It expects a holder, one new post-save handler and nothing deferred, and the broadcast
    // below must then release the holder. "unmodified" expects no holder at all.
    const Case cases[] = {
        {"unload with local data", REFANIM_MODIFIED, OpUnload, true, true, 0, 0},
        {"unload without local data", REFANIM_MODIFIED, OpUnload, false, true, 0, 0},
        {"save", REFANIM_MODIFIED, OpPreSaveCollect, false, true, 1, 0},
        {"duplicate", REFANIM_MODIFIED, OpDuplicate, true, true, 0, 1},
        {"unmodified", 0, OpUnload, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Modifier* mod = PointEdit();
        INode* node = Stacked(L"n", {mod});
        // The local data is attached to mod context 0 before Collect runs, so the holder's context
        // can be checked for whether it carries local data.
        if (c.localData) StackOf(node)->GetModContext(0)->localData = new MarkedModData(4);
        auto* r = static_cast<RefAnimPointMod*>(Track(new RefAnimPointMod(), node, 0, c.state));
        // The count taken before Collect means only Collect's own registrations are compared.
        const int registered = host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE);
        // Collect acts on the global operation state, so the state is set only around that one
        // call and returned to OpIdle before the checks.
        SetOperationState(c.operation);
        r->Collect(node);
        SetOperationState(OpIdle);
        EXPECT_EQ(HolderOf(r) != nullptr, c.holder);
        if (c.holder) {
            EXPECT_EQ(HolderOf(r)->GetModifier(0), mod);
            EXPECT_EQ(HolderOf(r)->GetModContext(0)->localData != nullptr, c.localData);
            // The record's reference slot 3 must point at the same holder that GetHolderObject
            // returns.
            EXPECT_EQ(r->GetReference(3), HolderOf(r));
        }
        EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE) - registered,
                  c.registered);
        EXPECT_EQ(GetDeferredRecordList().Count(), c.deferred);
        // The flag is cleared before the broadcast so the check below shows that releasing the
        // holder does not mark the scene as needing a save.
        GetCOREInterface()->SetSaveRequiredFlag(FALSE);
        // The broadcast happens in every case, but the holder is expected to be released only
        // where Collect registered a handler.
        BroadcastNotification(NOTIFY_FILE_POST_SAVE);
        if (c.registered) {
            EXPECT_EQ(HolderOf(r), nullptr) << "released once the save has ended";
        }
        EXPECT_FALSE(GetCOREInterface()->IsSceneSaveRequired()) << "the scene stays saved";
        // The list is emptied so the "duplicate" entry does not raise the count that the
        // "unmodified" case checks.
        GetDeferredRecordList().ZeroCount();
    }
}

TEST_F(PointModTest, OverridePutsTheEditedModifierBackAndReleasesTheHolder) {
    Modifier* own = PointEdit();
    INode* oldNode = Stacked(L"old", {own});
    StackOf(oldNode)->GetModContext(0)->localData = new MarkedModData(8);
    auto* r =
        static_cast<RefAnimPointMod*>(Track(new RefAnimPointMod(), oldNode, 0, REFANIM_MODIFIED));
    // Under OpUnload, Collect stores the edited modifier and its local data (mark 8) in a holder.
    SetOperationState(OpUnload);
    r->Collect(oldNode);
    SetOperationState(OpLoad);
    ASSERT_NE(HolderOf(r), nullptr);
    // The new node gets a fresh point-edit modifier at index 0 and a bend below it. Override must
    // put the old modifier, with its local data, back at index 0.
    INode* newNode = Stacked(L"new", {PointEdit(), Bend(L"Below")});
    r->Override(newNode);
    SetOperationState(OpIdle);
    EXPECT_EQ(StackOf(newNode)->GetModifier(0), own);
    auto* data = dynamic_cast<MarkedModData*>(StackOf(newNode)->GetModContext(0)->localData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mark, 8);
    EXPECT_EQ(HolderOf(r), nullptr);
    EXPECT_TRUE(r->DependsOnAnim(own));
}

// RemapDir::CloneRef copies the record. The copy must carry its own derived-object holder and the
// Modified state, and it is deleted directly because no reference keeps it.
TEST_F(PointModTest, CloneTakesTheHoldersClone) {
    Modifier* mod = PointEdit();
    INode* node = Stacked(L"n", {mod});
    auto* r =
        static_cast<RefAnimPointMod*>(Track(new RefAnimPointMod(), node, 0, REFANIM_MODIFIED));
    SetOperationState(OpUnload);
    r->Collect(node);
    SetOperationState(OpIdle);
    RemapDir remap;
    auto* copy = static_cast<RefAnimPointMod*>(remap.CloneRef(r));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetHolderObject(), nullptr);
    EXPECT_EQ(copy->GetHolderObject()->SuperClassID(), SCLASS_DERIVED_OBJECT);
    EXPECT_EQ(copy->GetOverriddenState(), REFANIM_MODIFIED);
    copy->DeleteThis();
}

} // namespace
