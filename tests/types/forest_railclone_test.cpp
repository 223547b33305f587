// The Forest and RailClone records: what counts as a local change of each, RailClone's reset of
// its block parameter once a save has ended (which leaves the scene saved), and its collect,
// which never takes the LocDep bit.

#include "core/opstate.h"
#include "heldrefs_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/uirecorder.h"
#include "types/RefAnimForest.h"
#include "types/RefAnimRailClone.h"

namespace {

using namespace recordstest;
using namespace typestest;

// Class IDs of the two plugin classes that NewObject creates through the host.
constexpr Class_ID kForest{0x79fe41c2, 0x1d7b4fb1};
constexpr Class_ID kRailClone{0x39712def, 0x10a72959};

class ForestRailCloneTest : public RecordsFixture {
protected:
    // Each of these settings may be left on by a case that an assertion ended early, so all are
    // reset before the kept records are deleted.
    void TearDown() override {
        SetOperationState(OpIdle);
        SetChangesSuspended(0);
        host::test::SetActiveWindowTitle(L"");
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        kept_.clear();
        RecordsFixture::TearDown();
    }
    template <class T> T* Keep(T* record) {
        kept_.push_back(record);
        return record;
    }
    // The host creates the object and puts it in a scene node, so the record works on an object
    // that is in the scene.
    Object* NewObject(const Class_ID& id) {
        auto* obj = static_cast<Object*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, id)));
        ip->CreateObjectNode(obj, L"obj");
        return obj;
    }
    std::vector<ReferenceTarget*> kept_;
};

// Only a change message with part value 2 marks a Forest record; the values 3 and PART_ALL do not,
// and neither does 2 while changes are suspended.
TEST_F(ForestRailCloneTest, AForestMarksOnlyForGeometryChanges) {
    struct Case {
        const char* what;
        PartID part;
        bool suspended;
        bool marked;
    } cases[] = {
        {"geometry", 2, false, true},
        {"topology and geometry", 3, false, false},
        {"all parts", PART_ALL, false, false},
        {"geometry while modifiers are added", 2, true, false},
    };
    for (const Case& c : cases) {
        Object* forest = NewObject(kForest);
        ASSERT_NE(forest, nullptr);
        auto* record = Keep(new RefAnimForest());
        record->SetAnim(forest);
        // Suspension covers just the notification and is cleared before the check.
        SetChangesSuspended(c.suspended ? 1 : 0);
        forest->NotifyDependents(FOREVER, c.part, REFMSG_CHANGE);
        SetChangesSuspended(0);
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.marked) << c.what;
    }
}

// Only an active window titled exactly "Style Editor" lets a change mark the record: an empty
// title, another title, and the same title with a suffix do not.
TEST_F(ForestRailCloneTest, ARailCloneMarksOnlyWhileItsStyleEditorIsActive) {
    struct Case {
        const wchar_t* title;
        bool marked;
    } cases[] = {{L"", false},
                 {L"Command Panel", false},
                 {L"Style Editor", true},
                 {L"Style Editor 2", false}};
    for (const Case& c : cases) {
        Object* rc = NewObject(kRailClone);
        auto* record = Keep(new RefAnimRailClone());
        record->SetAnim(rc);
        host::test::SetActiveWindowTitle(c.title);
        rc->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        host::test::SetActiveWindowTitle(L"");
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.marked)
            << "title of " << std::wstring(c.title).size() << " characters";
    }
}

// A post-save reset sets block 3's parameter 0 to 1, except when it was 0: 2 gives 1, 0 stays 0, 1
// stays 1, -3 gives 1.
TEST_F(ForestRailCloneTest, AfterASaveTheRebuildParameterIsOneUnlessItWasZero) {
    struct Case {
        int before;
        int after;
    } cases[] = {{2, 1}, {0, 0}, {1, 1}, {-3, 1}};
    for (const Case& c : cases) {
        Object* rc = NewObject(kRailClone);
        IParamBlock2* block = rc->GetParamBlock(3);
        ASSERT_NE(block, nullptr);
        block->SetValue(0, 0, c.before);
        auto* record = Keep(new RefAnimRailClone());
        record->SetAnim(rc);
        // Collects during unload and during the pre-save collect, twice there, must leave the
        // value as it was; only the end of the save changes it.
        SetOperationState(OpUnload);
        record->Collect(nullptr);
        SetOperationState(OpPreSaveCollect);
        record->Collect(nullptr);
        record->Collect(nullptr);
        SetOperationState(OpIdle);
        EXPECT_EQ(block->GetInt(0), c.before) << "nothing before the save ends";
        // The host cleared the flag for the file it wrote.
        ip->SetSaveRequiredFlag(FALSE);
        BroadcastNotification(NOTIFY_FILE_POST_SAVE);
        EXPECT_EQ(block->GetInt(0), c.after) << c.before;
        EXPECT_FALSE(ip->IsSceneSaveRequired()) << c.before << ": the scene stays saved";
        EXPECT_EQ(GetOperationState(), OpIdle);
        EXPECT_EQ(record->GetOverriddenState(), 0) << "the reset is no user's change";
        // A second post-save notification with no new collect leaves 2 in place, so the reset
        // happens once for each save.
        block->SetValue(0, 0, 2);
        BroadcastNotification(NOTIFY_FILE_POST_SAVE);
        EXPECT_EQ(block->GetInt(0), 2) << "once per save";
    }
}

// Even with a dependent outside the reference system, a collect during unload leaves the LocDep
// bit unset.
TEST_F(ForestRailCloneTest, ARailCloneRecordNeverTakesLocDep) {
    Object* rc = NewObject(kRailClone);
    auto* record = Keep(new RefAnimRailClone());
    record->SetAnim(rc);
    // Something outside the reference system depends on the object.
    auto* outside = new Referencer(1);
    outside->ReplaceReference(0, rc);
    // The outside referencer sits in its own scene node, so its dependency on the object is part
    // of the scene.
    ip->CreateObjectNode(outside, L"outside");
    SetOperationState(OpUnload);
    record->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_LOCDEP), 0);
}

} // namespace
