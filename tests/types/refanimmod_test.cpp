// The modifier record: the context capture at collect (a holder with local data, else a copy of
// transform and box), its release after a save and a duplicate, the override that puts the local
// modifier back into the reloaded stack, its chunk and the masks its state ignores.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "modrecord_fixture.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "support/record_paths.h"
#include "types/RefAnimCloth.h"
#include "types/RefAnimLinkedXForm.h"
#include "types/RefAnimMod.h"
#include "types/RefAnimPointMod.h"
#include "types/RefAnimSkin.h"
#include "types/postsave.h"

namespace {

using namespace typestest;
using recordstest::Bytes;
using recordstest::ChunkList;
using recordstest::Float;
using recordstest::Int32;
using recordstest::Join;
using recordstest::LoadBytes;
using recordstest::SaveBytes;

using RefAnimModTest = ModRecordFixture;

// Casts the record's holder object to the stack interface that the tests read its modifiers and
// contexts through; the result is null while the record holds no holder.
IDerivedObject* HolderOf(RefAnimMod* r) {
    return static_cast<IDerivedObject*>(r->GetHolderObject());
}

// Reads the mark of a MarkedModData in the context's local data. The result is -1 when the context
// is null, or when its local data is absent or of another type, as for a context rebuilt from a
// stored transform and box.
int MarkOf(ModContext* mc) {
    auto* data = mc ? dynamic_cast<MarkedModData*>(mc->localData) : nullptr;
    return data ? data->mark : -1;
}

TEST_F(RefAnimModTest, OverriddenFlagMasks) {
    struct Case {
        const char* record;
        RefAnim* (*make)();
        BYTE start;
        BYTE mask;
        BOOL on;
        BYTE expected;
    };
    // A mask of 4 alone leaves the mod, cloth, xform and skin records as they were: start 0 with
    // mask 4 on stays 0, and start 4 with mask 4 off stays 4. Within mask 6 both bits follow, so 0
    // on gives 6 and 6 off gives 0. The point-edit record takes mask 4 alone, so 0 on gives 4.
    const Case cases[] = {
        {"mod", []() -> RefAnim* { return new RefAnimMod(); }, 0, 4, TRUE, 0},
        {"mod", []() -> RefAnim* { return new RefAnimMod(); }, 4, 4, FALSE, 4},
        {"mod", []() -> RefAnim* { return new RefAnimMod(); }, 0, 6, TRUE, 6},
        {"mod", []() -> RefAnim* { return new RefAnimMod(); }, 6, 6, FALSE, 0},
        {"mod", []() -> RefAnim* { return new RefAnimMod(); }, 0, 2, TRUE, 2},
        {"cloth", []() -> RefAnim* { return new RefAnimCloth(); }, 0, 4, TRUE, 0},
        {"cloth", []() -> RefAnim* { return new RefAnimCloth(); }, 0, 6, TRUE, 6},
        {"xform", []() -> RefAnim* { return new RefAnimLinkedXForm(); }, 0, 4, TRUE, 0},
        {"xform", []() -> RefAnim* { return new RefAnimLinkedXForm(); }, 0, 6, TRUE, 6},
        {"skin", []() -> RefAnim* { return new RefAnimSkin(); }, 0, 4, TRUE, 0},
        {"skin", []() -> RefAnim* { return new RefAnimSkin(); }, 6, 6, FALSE, 0},
        // The point-edit modifier keeps the base operation.
        {"pointmod", []() -> RefAnim* { return new RefAnimPointMod(); }, 0, 4, TRUE, 4},
    };
    // Each record is made, changed and deleted within its own row, so no state carries into the
    // next row.
    for (const Case& c : cases) {
        RefAnim* r = c.make();
        r->SetOverriddenState(c.start);
        r->SetOverriddenFlag(c.mask, c.on, FALSE);
        EXPECT_EQ(r->GetOverriddenState(), c.expected)
            << c.record << " start " << int(c.start) << " mask " << int(c.mask) << " on " << c.on;
        r->DeleteThis();
    }
}

TEST_F(RefAnimModTest, ModifiedFlagUndoAndRedo) {
    Modifier* bend = Bend(L"B");
    INode* node = Stacked(L"n", {bend});
    RefAnim* r = Track(new RefAnimMod(), node, 0);
    // The change message is sent inside a hold, so the Modified mark it sets is an undoable step:
    // undo takes the state back to 0, and redo sets it again.
    theHold.Begin();
    bend->NotifyDependents(FOREVER, PartID{1}, REFMSG_CHANGE);
    theHold.Accept(L"edit");
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_MODIFIED);
    host::Undo();
    EXPECT_EQ(r->GetOverriddenState(), 0);
    host::Redo();
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_MODIFIED);
}

TEST_F(RefAnimModTest, ReferencesAndDependencies) {
    Modifier* bend = Bend(L"B");
    INode* node = Stacked(L"n", {bend});
    // Local data on the context makes the unload collect below build a holder rather than a stored
    // copy.
    StackOf(node)->GetModContext(0)->localData = new MarkedModData(7);
    auto* r = static_cast<RefAnimMod*>(Track(new RefAnimMod(), node, 0, REFANIM_MODIFIED));
    // Before any collect, the record refers to the modifier at index 0 and to nothing at index 1.
    EXPECT_EQ(r->NumRefs(), 2);
    EXPECT_EQ(r->GetReference(0), bend);
    EXPECT_EQ(r->GetReference(1), nullptr);
    SetOperationState(OpUnload);
    r->Collect(node);
    ASSERT_NE(HolderOf(r), nullptr);
    // After the collect, each of indices 1, 2 and 5 answers the holder object.
    for (int i : {1, 2, 5})
        EXPECT_EQ(r->GetReference(i), r->GetHolderObject()) << i;
    EXPECT_TRUE(r->DependsOnAnim(bend));
    EXPECT_TRUE(r->DependsOnAnim(r->GetHolderObject()));
    // Dependencies follow the state. Modified holds both the modifier and the holder, LocDep holds
    // only the modifier, and state 0 holds neither.
    r->SetOverriddenState(REFANIM_LOCDEP);
    EXPECT_TRUE(r->DependsOnAnim(bend)) << "LocDep holds the modifier";
    EXPECT_FALSE(r->DependsOnAnim(r->GetHolderObject())) << "only Modified holds the holder";
    r->SetOverriddenState(0);
    EXPECT_FALSE(r->DependsOnAnim(bend));
}

// What one collect leaves, by state and by what the modifier's context holds.
TEST_F(RefAnimModTest, CollectCapturesTheContext) {
    struct Case {
        const char* what;
        BYTE state;
        int operation;
        bool localData;
        // persist turns on the helper's persist-reference parameter for the row; holder and stored
        // say which capture is expected after the collect.
        bool persist;
        bool holder;
        bool stored;
        int registered; // entries for notification 14
        int deferred;   // entries of the deferred list
    };
    // Local data gives a holder, and its absence gives a stored copy of transform and box; state 0
    // gives neither. Only a save that builds a holder registers a post-save entry, and only a
    // duplicate that builds one adds a deferred entry. A persisted reference skips the save
    // capture yet still captures at unload.
    const Case cases[] = {
        {"unload with local data", REFANIM_MODIFIED, OpUnload, true, false, true, false, 0, 0},
        {"save with local data", REFANIM_MODIFIED, OpPreSaveCollect, true, false, true, false, 1,
         0},
        {"duplicate with local data", REFANIM_MODIFIED, OpDuplicate, true, false, true, false, 0,
         1},
        {"unload without local data", REFANIM_MODIFIED, OpUnload, false, false, false, true, 0, 0},
        {"save without local data", REFANIM_MODIFIED, OpPreSaveCollect, false, false, false, true,
         0, 0},
        {"unmodified", 0, OpUnload, true, false, false, false, 0, 0},
        {"save of a persisted reference", REFANIM_MODIFIED, OpPreSaveCollect, true, true, false,
         false, 0, 0},
        {"unload of a persisted reference", REFANIM_MODIFIED, OpUnload, true, true, true, false, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Modifier* bend = Bend(L"B");
        // Two modifiers put the tracked one at index 1, so the holder's single modifier, at 0,
        // must be that same one.
        INode* node = Stacked(L"n", {Bend(L"T"), bend});
        ModContext* mc = StackOf(node)->GetModContext(1);
        // A translated transform and a box give the stored copy values to compare against.
        mc->tm = new Matrix3();
        mc->tm->SetTrans(Point3(1, 2, 3));
        mc->box = new Box3(Point3(-1, -1, -1), Point3(1, 1, 1));
        if (c.localData) mc->localData = new MarkedModData(5);
        auto* r = static_cast<RefAnimMod*>(Track(new RefAnimMod(), node, 1, c.state));
        TorvanesHelper* helper = nullptr;
        if (c.persist) {
            helper = NewHelper(L"h");
            helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
            owner->SetHelper(helper);
        }
        // Others (a helper) may have entries of their own.
        const int registered = host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE);
        SetOperationState(c.operation);
        r->Collect(node);
        SetOperationState(OpIdle);
        EXPECT_EQ(HolderOf(r) != nullptr, c.holder);
        EXPECT_EQ(r->GetStoredModContext() != nullptr, c.stored);
        EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE) - registered,
                  c.registered);
        EXPECT_EQ(GetDeferredRecordList().Count(), c.deferred);
        if (c.holder) {
            EXPECT_EQ(HolderOf(r)->GetModifier(0), bend);
            // The holder's context is a separate copy that still carries the local data's mark 5.
            EXPECT_EQ(MarkOf(HolderOf(r)->GetModContext(0)), 5);
            EXPECT_NE(HolderOf(r)->GetModContext(0), mc) << "the holder has a copy";
        }
        if (c.stored) {
            // The stored copy's transform keeps the translation (1, 2, 3), its box keeps the
            // corner (1, 1, 1), and it has no local data.
            ModContext* stored = r->GetStoredModContext();
            EXPECT_EQ(stored->tm->GetTrans(), Point3(1, 2, 3));
            EXPECT_EQ(stored->box->pmax, Point3(1, 1, 1));
            EXPECT_EQ(stored->localData, nullptr);
        }
        // The deferred count is read as a whole, so the list is emptied here. The release is
        // unregistered so that a later broadcast reaches no record from this row.
        GetDeferredRecordList().ZeroCount();
        UnregisterPostSave(&RefAnimMod::PostSaveRelease, r);
    }
}

TEST_F(RefAnimModTest, TheSaveReleasesItsHolderOnceItHasEnded) {
    Modifier* bend = Bend(L"B");
    INode* node = Stacked(L"n", {bend});
    StackOf(node)->GetModContext(0)->localData = new MarkedModData(1);
    auto* r = static_cast<RefAnimMod*>(Track(new RefAnimMod(), node, 0, REFANIM_MODIFIED));
    SetOperationState(OpPreSaveCollect);
    r->Collect(node);
    r->Collect(node); // a second capture of the same save registers no second entry
    SetOperationState(OpIdle);
    ASSERT_NE(HolderOf(r), nullptr);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), 1);
    // The end of the save releases the holder and removes its entry. The record stays Modified,
    // and the node's stack still has bend at index 0.
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
    EXPECT_EQ(HolderOf(r), nullptr);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), 0);
    EXPECT_EQ(r->GetOverriddenState(), REFANIM_MODIFIED) << "the release is no user edit";
    EXPECT_EQ(StackOf(node)->GetModifier(0), bend);
}

TEST_F(RefAnimModTest, TheDestructorUnregistersItsRelease) {
    Modifier* bend = Bend(L"B");
    INode* node = Stacked(L"n", {bend});
    StackOf(node)->GetModContext(0)->localData = new MarkedModData(1);
    RefAnim* r = Track(new RefAnimMod(), node, 0, REFANIM_MODIFIED);
    SetOperationState(OpPreSaveCollect);
    r->Collect(node);
    // The duplicate collect adds a deferred entry next to the save's post-save entry, so the
    // deletion below has both to take off.
    SetOperationState(OpDuplicate);
    r->Collect(node);
    SetOperationState(OpIdle);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), 1);
    // Deleting the record through the owner's reference 1 must remove both its post-save entry and
    // its deferred entry, so the broadcast that follows calls no record.
    owner->DeleteReference(1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), 0);
    EXPECT_EQ(GetDeferredRecordList().Count(), 0);
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
}

TEST_F(RefAnimModTest, ADuplicateListsTheRecordOncePerCapture) {
    Modifier* bend = Bend(L"B");
    INode* node = Stacked(L"n", {bend});
    StackOf(node)->GetModContext(0)->localData = new MarkedModData(1);
    auto* r = static_cast<RefAnimMod*>(Track(new RefAnimMod(), node, 0, REFANIM_MODIFIED));
    // Unlike the save, each duplicate collect adds its own entry: two collects give two entries,
    // and the first is this record.
    SetOperationState(OpDuplicate);
    r->Collect(node);
    r->Collect(node);
    SetOperationState(OpIdle);
    ASSERT_EQ(GetDeferredRecordList().Count(), 2);
    EXPECT_EQ(GetDeferredRecordList()[0], r);
    ASSERT_NE(HolderOf(r), nullptr);
    // ResetStoredData releases the holder that the duplicate captured.
    r->ResetStoredData();
    EXPECT_EQ(HolderOf(r), nullptr);
}

TEST_F(RefAnimModTest, OverridePutsTheLocalModifierBackWithItsContext) {
    struct Case {
        const char* what;
        bool localData;
        BYTE state;
        bool localBack;
    };
    // Both kinds of capture put the local modifier back at index 1 together with its transform;
    // state 0 leaves the reloaded modifier in place.
    const Case cases[] = {
        {"holder with local data", true, REFANIM_MODIFIED, true},
        {"stored transform and box", false, REFANIM_MODIFIED, true},
        {"unmodified", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Modifier* own = Bend(L"B");
        INode* oldNode = Stacked(L"old", {Bend(L"T"), own});
        ModContext* mc = StackOf(oldNode)->GetModContext(1);
        mc->tm = new Matrix3();
        mc->tm->SetTrans(Point3(4, 5, 6));
        // Mark 9 tells a context restored from the holder (9) apart from one rebuilt from the
        // stored copy (-1).
        if (c.localData) mc->localData = new MarkedModData(9);
        auto* r = static_cast<RefAnimMod*>(Track(new RefAnimMod(), oldNode, 1, c.state));
        // The capture happens under unload, while the old stack still exists, and the override
        // then runs under load against the new node.
        SetOperationState(OpUnload);
        r->Collect(oldNode);
        SetOperationState(OpLoad);

        // The file gained a modifier below: the tracked one's number shifts, its name finds it.
        Modifier* reloaded = Bend(L"B");
        INode* newNode = Stacked(L"new", {Bend(L"T"), reloaded, Bend(L"New")});
        r->Override(newNode);
        SetOperationState(OpIdle);
        IDerivedObject* stack = StackOf(newNode);
        ASSERT_EQ(stack->NumModifiers(), 3);
        EXPECT_EQ(stack->GetModifier(1) == own, c.localBack);
        EXPECT_EQ(HolderOf(r), nullptr) << "the holder is released";
        if (c.localBack) {
            EXPECT_EQ(MarkOf(stack->GetModContext(1)), c.localData ? 9 : -1);
            ASSERT_NE(stack->GetModContext(1)->tm, nullptr);
            EXPECT_EQ(stack->GetModContext(1)->tm->GetTrans(), Point3(4, 5, 6));
            EXPECT_EQ(testsupport::NumbersOf(r), (std::vector<int>{2, 2}));
        }
        // A stored copy exists only when there was no local data and the state was Modified, and
        // the override leaves it in place.
        EXPECT_EQ(r->GetStoredModContext() != nullptr, !c.localData && c.state != 0)
            << "the stored context stays";
    }
}

TEST_F(RefAnimModTest, CloneCopiesTheHolderAndTheStoredContext) {
    Modifier* bend = Bend(L"B");
    INode* node = Stacked(L"n", {bend});
    auto* r = static_cast<RefAnimMod*>(Track(new RefAnimMod(), node, 0, REFANIM_MODIFIED));
    SetOperationState(OpUnload);
    r->Collect(node);
    SetOperationState(OpIdle);
    // Without local data the unload collect stores a copy. The clone gets its own copy at another
    // address, with the same Modified state.
    ASSERT_NE(r->GetStoredModContext(), nullptr);
    RemapDir remap;
    auto* copy = static_cast<RefAnimMod*>(remap.CloneRef(r));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), RefAnimMod::kClassID);
    ASSERT_NE(copy->GetStoredModContext(), nullptr);
    EXPECT_NE(copy->GetStoredModContext(), r->GetStoredModContext());
    EXPECT_EQ(copy->GetOverriddenState(), REFANIM_MODIFIED);
    copy->DeleteThis();

    // With local data added, the next collect builds a holder. The clone then copies that holder,
    // mark 3 included, and has no stored context.
    StackOf(node)->GetModContext(0)->localData = new MarkedModData(3);
    SetOperationState(OpUnload);
    r->Collect(node);
    SetOperationState(OpIdle);
    RemapDir remap2;
    copy = static_cast<RefAnimMod*>(remap2.CloneRef(r));
    ASSERT_NE(HolderOf(copy), nullptr);
    EXPECT_EQ(MarkOf(HolderOf(copy)->GetModContext(0)), 3);
    EXPECT_EQ(copy->GetStoredModContext(), nullptr);
    copy->DeleteThis();
}

TEST_F(RefAnimModTest, IsBaseKindOnlyForThePlainRecord) {
    RefAnim* plain = new RefAnimMod();
    RefAnim* cloth = new RefAnimCloth();
    RefAnim* skin = new RefAnimSkin();
    // Only the plain RefAnimMod answers true for kind 0; the cloth and skin records answer false.
    EXPECT_TRUE(plain->IsBaseKind(0));
    EXPECT_FALSE(cloth->IsBaseKind(0));
    EXPECT_FALSE(skin->IsBaseKind(0));
    for (RefAnim* r : {plain, cloth, skin})
        r->DeleteThis();
}

// The stored context's chunk after the base chunks, with what a missing part is written as.
TEST_F(RefAnimModTest, TheStoredContextChunk) {
    struct Case {
        const char* what;
        // context says whether a stored context is set; tm and box say which of its parts exist,
        // and a missing part is passed as null.
        bool context;
        bool tm;
        bool box;
    };
    const Case cases[] = {
        {"none", false, false, false},
        {"whole", true, true, true},
        {"no transform", true, false, true},
        {"no box", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = new RefAnimMod();
        r->SetOverriddenState(REFANIM_MODIFIED);
        if (c.context) {
            ModContext source(c.tm ? new Matrix3() : nullptr,
                              c.box ? new Box3(Point3(-1, -2, -3), Point3(1, 2, 3)) : nullptr,
                              nullptr);
            if (c.tm) source.tm->SetTrans(Point3(7, 8, 9));
            r->SetStoredModContext(new ModContext(source));
        }
        const std::vector<std::uint8_t> bytes = SaveBytes(r);
        std::vector<USHORT> ids;
        // Every row that sets a context writes its chunk at 76 bytes, even when a part is missing.
        for (const auto& [id, size] : ChunkList(bytes)) {
            ids.push_back(id);
            if (id == REFANIMMOD_CONTEXT_CHUNK) {
                EXPECT_EQ(size, 76u);
            }
        }
        // The base chunks come first, in this order; the context chunk follows only when a context
        // is set.
        std::vector<USHORT> expected = {35, 37, 39, 40};
        if (c.context) expected.push_back(REFANIMMOD_CONTEXT_CHUNK);
        EXPECT_EQ(ids, expected);

        auto* back = new RefAnimMod();
        ASSERT_EQ(LoadBytes(back, bytes), IO_OK);
        EXPECT_EQ(back->GetStoredModContext() != nullptr, c.context);
        if (c.context) {
            ModContext* loaded = back->GetStoredModContext();
            // A missing transform reads back equal to a default-built Matrix3; a present one keeps
            // its translation (7, 8, 9).
            const Matrix3 expectTm = [&] {
                Matrix3 m;
                if (c.tm) m.SetTrans(Point3(7, 8, 9));
                return m;
            }();
            EXPECT_TRUE(*loaded->tm == expectTm);
            if (c.box) {
                EXPECT_EQ(loaded->box->pmin, Point3(-1, -2, -3));
                EXPECT_EQ(loaded->box->pmax, Point3(1, 2, 3));
            } else {
                // A missing box reads back as an empty box.
                EXPECT_TRUE(loaded->box->IsEmpty());
            }
        }
        EXPECT_EQ(SaveBytes(back), bytes) << "written again the same";
        back->DeleteThis();
        r->DeleteThis();
    }
}

TEST_F(RefAnimModTest, BadContextChunks) {
    std::vector<std::uint8_t> whole;
    // The chunk body is built from thirteen 1.0 floats and six 0.5 floats: 19 four-byte values, 76
    // bytes in all.
    for (int i = 0; i < 13; ++i) {
        const auto f = Float(1.0f);
        whole.insert(whole.end(), f.begin(), f.end());
    }
    for (int i = 0; i < 6; ++i) {
        const auto f = Float(0.5f);
        whole.insert(whole.end(), f.begin(), f.end());
    }
    ASSERT_EQ(whole.size(), 76u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        bool stored;
    };
    // The cuts fall at 40 bytes, inside the first 52 bytes (the thirteen values), and at 60,
    // inside the last 24 (the six values).
    const std::vector<std::uint8_t> shortTm(whole.begin(), whole.begin() + 40);
    const std::vector<std::uint8_t> shortBox(whole.begin(), whole.begin() + 60);
    // Each wrong length, empty included, fails the load and leaves no stored context. An unknown
    // chunk id is skipped, and the base chunk after it still loads with IO_OK.
    const Case cases[] = {
        {"whole", Bytes({{REFANIMMOD_CONTEXT_CHUNK, whole}}), IO_OK, true},
        {"short transform", Bytes({{REFANIMMOD_CONTEXT_CHUNK, shortTm}}), IO_ERROR, false},
        {"short box", Bytes({{REFANIMMOD_CONTEXT_CHUNK, shortBox}}), IO_ERROR, false},
        {"empty", Bytes({{REFANIMMOD_CONTEXT_CHUNK, {}}}), IO_ERROR, false},
        {"unknown chunk skipped", Bytes({{0x934, Int32(-1)}, {39, {2}}}), IO_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = new RefAnimMod();
        EXPECT_EQ(LoadBytes(r, c.bytes), c.result);
        EXPECT_EQ(r->GetStoredModContext() != nullptr, c.stored);
        r->DeleteThis();
    }
}

} // namespace
