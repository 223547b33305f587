// The records of the Data Channel and Bevel Profile modifiers: the operator list compared at a
// collect and the local modifier put back in the stack; the Bevel Profile's echo rule, its
// chunks, and the references it puts back into the reloaded modifier.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/bevelprofile.h"
#include "sdk/datachannel.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/notify.h"
#include "sdk/refmessages.h"
#include "sdk/standardclasses.h"
#include "type_test_paths.h"
#include "types/RefAnimBevelProfile.h"
#include "types/RefAnimDataChannel.h"

namespace {

using recordstest::Bytes;
using recordstest::ChunkList;
using recordstest::Int32;
using recordstest::Join;
using recordstest::LoadBytes;
using recordstest::RawChunk;
using recordstest::RecordsFixture;
using recordstest::SaveBytes;

class ModifierRecordTest : public RecordsFixture {
protected:
    // The state is reset before the records are released, then the undo buffer is cleared, and the
    // base fixture tears down last.
    void TearDown() override {
        SetOperationState(OpIdle);
        for (RefAnim* r : records)
            r->MaybeAutoDelete();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
    // Every created record goes into records so TearDown releases it, whichever way the test ends.
    template <class R> R* Track() {
        auto* r = new R();
        records.push_back(r);
        return r;
    }
    Modifier* NewModifier(const Class_ID& id) {
        return static_cast<Modifier*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, id)));
    }
    // A node over a dummy with the modifiers, top first.
    INode* Stacked(const wchar_t* name, std::initializer_list<Modifier*> mods) {
        // Adds the modifiers starting from the last given, so that Mods(node) returns them in the
        // order given; the stack-order test below relies on this.
        IDerivedObject* derived = CreateDerivedObject(host::NewDummyObject());
        for (auto it = std::rbegin(mods); it != std::rend(mods); ++it)
            derived->AddModifier(*it);
        return ip->CreateObjectNode(derived, name);
    }
    static std::vector<Modifier*> Mods(INode* node) {
        std::vector<Modifier*> mods;
        // A node whose object is not a derived object gives an empty list.
        auto* d = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
        for (int i = 0; d && i < d->NumModifiers(); ++i)
            mods.push_back(d->GetModifier(i));
        return mods;
    }
    std::vector<RefAnim*> records;
};

// ---- Data Channel ------------------------------------------------------------------------------

TEST_F(ModifierRecordTest, ADataChannelRecordTakenOutsideALoadCountsAsALocalChange) {
    struct Case {
        int state;
        bool modified;
    };
    // Taking the modifier in OpIdle or OpDuplicate marks the record; in OpLoad or OpAdvancedReset
    // it does not.
    for (const Case c : {Case{OpIdle, true}, Case{OpLoad, false}, Case{OpAdvancedReset, false},
                         Case{OpDuplicate, true}}) {
        SCOPED_TRACE(c.state);
        Modifier* mod = NewModifier(DATA_CHANNEL_CLASS_ID);
        auto* r = Track<RefAnimDataChannel>();
        SetOperationState(c.state);
        r->SetAnim(mod);
        // Back to idle before the flag is read, so the check happens outside any operation.
        SetOperationState(OpIdle);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
    }
}

TEST_F(ModifierRecordTest, CollectComparesTheOperatorListEntryByEntry) {
    struct Case {
        const char* label;
        std::function<void(Modifier*, IParamBlock2*, ReferenceTarget*)> edit;
        bool modified;
    };
    // Re-pointing entry 1, appending at 3, shortening to 2 and removing entry 1 all mark the
    // record. Writing a target straight into the deleted entry 2's block slot does not.
    const Case cases[] = {
        {"unchanged", [](Modifier*, IParamBlock2*, ReferenceTarget*) {}, false},
        {"an entry re-pointed",
         [](Modifier* m, IParamBlock2*, ReferenceTarget* x) {
             host::SetDataChannelOperator(m, 1, x);
         },
         true},
        {"an entry appended",
         [](Modifier* m, IParamBlock2*, ReferenceTarget* x) {
             host::SetDataChannelOperator(m, 3, x);
         },
         true},
        {"the list shortened",
         [](Modifier*, IParamBlock2* pb, ReferenceTarget*) {
             pb->SetCount(DATA_CHANNEL_OPERATORS, 2);
         },
         true},
        {"an operator removed",
         [](Modifier* m, IParamBlock2*, ReferenceTarget*) {
             host::RemoveDataChannelOperator(m, 1);
         },
         true},
        {"only a deleted entry's target changed",
         [](Modifier*, IParamBlock2* pb, ReferenceTarget* x) {
             pb->SetValue(DATA_CHANNEL_OPERATORS, 0, x, 2);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Modifier* mod = NewModifier(DATA_CHANNEL_CLASS_ID);
        INode* node = Stacked(L"DC", {mod});
        // Three operators are set at 0..2 and entry 2 is then removed. The record taken under
        // OpLoad therefore stores three entries with the last one null, and that stored list is
        // what Collect compares against.
        for (int i = 0; i < 3; ++i)
            host::SetDataChannelOperator(mod, i, host::NewDummyObject());
        host::RemoveDataChannelOperator(mod, 2);
        auto* r = Track<RefAnimDataChannel>();
        SetOperationState(OpLoad);
        r->SetAnim(mod);
        SetOperationState(OpIdle);
        ASSERT_EQ(r->GetListTargets().Count(), 3);
        EXPECT_EQ(r->GetListTargets()[2], nullptr) << "a deleted entry is stored as empty";
        // Each edit gets a fresh dummy object, so a re-pointed entry never matches the stored one.
        c.edit(mod, mod->GetParamBlock(0), host::NewDummyObject());
        // The comparison is done by Collect under OpUnload, and the state returns to idle before
        // the flag is read.
        SetOperationState(OpUnload);
        r->Collect(node);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
        ip->DeleteNode(node);
    }
}

// An operator edit the host holds takes back with its undo the mark a later collect left; the
// redo brings the mark back.
TEST_F(ModifierRecordTest, AnUndoneOperatorEditLeavesNoMarkAfterACollect) {
    Modifier* mod = NewModifier(DATA_CHANNEL_CLASS_ID);
    INode* node = Stacked(L"DC", {mod});
    host::SetDataChannelOperator(mod, 0, host::NewDummyObject());
    auto* r = Track<RefAnimDataChannel>();
    SetOperationState(OpLoad);
    r->SetAnim(mod);
    SetOperationState(OpIdle);
    // The buffer is cleared so the undo below takes back only the operator edit.
    host::ClearUndoBuffer();
    theHold.Begin();
    host::SetDataChannelOperator(mod, 0, host::NewDummyObject());
    theHold.Accept(L"operator");
    auto collect = [&] {
        SetOperationState(OpUnload);
        r->Collect(node);
        SetOperationState(OpIdle);
    };
    // The collect after the edit marks the record. The undo clears the mark, a second collect then
    // sees the file's operators and marks nothing, and the redo restores the mark without another
    // collect.
    collect();
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    collect();
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "the file's operators";
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    host::ClearUndoBuffer();
    ip->DeleteNode(node);
}

// The local modifier has one operator and the reloaded one none. The stack is built as bend,
// reloaded, below, so the expected result shows the local modifier taking the reloaded one's
// middle slot.
TEST_F(ModifierRecordTest, AModifiedDataChannelTakesTheReloadedOnesPlaceInTheStack) {
    Modifier* local = NewModifier(DATA_CHANNEL_CLASS_ID);
    host::SetDataChannelOperator(local, 0, host::NewDummyObject());
    Modifier* reloaded = NewModifier(DATA_CHANNEL_CLASS_ID);
    Modifier* bend = NewModifier(BEND_CLASS_ID);
    Modifier* below = NewModifier(BEND_CLASS_ID);
    INode* node = Stacked(L"DC", {bend, reloaded, below});
    auto* r = Track<RefAnimDataChannel>();
    ASSERT_TRUE(typestest::PointAt(r, node, reloaded));
    // Taken outside a load, the local modifier marks the record, and that mark is what makes
    // Override swap it into the stack.
    r->SetAnim(local);
    ASSERT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    SetOperationState(OpLoad);
    r->Override(node);
    EXPECT_EQ(Mods(node), (std::vector<Modifier*>{bend, local, below}));
    EXPECT_EQ(r->GetAnim(), local);

    // Unmodified: the reloaded one stays where it is.
    Modifier* other = NewModifier(DATA_CHANNEL_CLASS_ID);
    INode* second = Stacked(L"DC2", {other});
    auto* plain = Track<RefAnimDataChannel>();
    ASSERT_TRUE(typestest::PointAt(plain, second, other));
    // This SetAnim also marks the record, so the state is reset to 0 to test the unmodified path.
    plain->SetAnim(NewModifier(DATA_CHANNEL_CLASS_ID));
    plain->SetOverriddenState(0);
    plain->Override(second);
    EXPECT_EQ(Mods(second), (std::vector<Modifier*>{other}));
}

// A record read from a scene (a persisted reference: the modifier is kept in the scene) has no
// list until it reads one: the reload at the open reads it instead of comparing, and once the
// open has ended the record has read it, so a change the user makes then is found.
TEST_F(ModifierRecordTest, ARecordFromASceneComparesOnlyAListItHasRead) {
    struct Case {
        const char* label;
        bool openEnded; // the operation that opened the scene ended before the collect
        bool userEdit;  // the user re-pointed an operator before the collect
        bool modified;
    };
    const Case cases[] = {
        {"the reload at the open", false, false, false},
        {"a collect after the open", true, false, false},
        {"a user's change after the open", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Modifier* mod = NewModifier(DATA_CHANNEL_CLASS_ID);
        INode* node = Stacked(L"DC", {mod});
        for (int i = 0; i < 2; ++i)
            host::SetDataChannelOperator(mod, i, host::NewDummyObject());
        auto* saved = Track<RefAnimDataChannel>();
        SetOperationState(OpLoad);
        saved->SetAnim(mod);
        SetOperationState(OpIdle);
        auto* r = Track<RefAnimDataChannel>();
        // The record is loaded from the saved record's bytes and then given the modifier as
        // reference 0. Until something reads the list, the list is pending and empty.
        ASSERT_EQ(LoadBytes(r, SaveBytes(saved)), IO_OK);
        r->ReplaceReference(0, mod);
        EXPECT_TRUE(r->IsListPending());
        EXPECT_EQ(r->GetListTargets().Count(), 0);
        if (c.openEnded) {
            // The end of the opening operation reads the modifier's two operators into the record
            // and clears the pending flag.
            BroadcastNotification(OperationEndNotification);
            EXPECT_FALSE(r->IsListPending());
            EXPECT_EQ(r->GetListTargets().Count(), 2);
        }
        if (c.userEdit) host::SetDataChannelOperator(mod, 0, host::NewDummyObject());
        SetOperationState(OpUnload);
        // In the first case the list is still pending, so this collect reads it instead of
        // comparing and marks nothing. In every case the pending flag is cleared afterwards.
        r->Collect(node);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
        EXPECT_FALSE(r->IsListPending());
        ip->DeleteNode(node);
    }
}

// ---- Bevel Profile -----------------------------------------------------------------------------

class BevelRecordTest : public ModifierRecordTest {
protected:
    void Build() {
        mod = NewModifier(BEVEL_PROFILE_CLASS_ID);
        node = Stacked(L"Bev", {mod});
        // Modifier references 1 to 3 get fresh dummies, while reference 0 stays the modifier's
        // own. The record takes the modifier under OpLoad, so taking it is not a local change.
        for (int i = 1; i < 4; ++i) {
            inputs[i] = host::NewDummyObject();
            mod->ReplaceReference(i, inputs[i]);
        }
        inputs[0] = mod->GetReference(0);
        record = Track<RefAnimBevelProfile>();
        ASSERT_TRUE(typestest::PointAt(record, node, mod));
        SetOperationState(OpLoad);
        record->SetAnim(mod);
        SetOperationState(OpIdle);
    }
    Modifier* mod = nullptr;
    INode* node = nullptr;
    // Indexed by the modifier's reference number, 0 to 3.
    ReferenceTarget* inputs[4] = {};
    RefAnimBevelProfile* record = nullptr;
};

TEST_F(BevelRecordTest, TheRecordHoldsTheModifiersInputs) {
    Build();
    // The record holds five references: 0 is the modifier, and the four inputs sit in the named
    // slots. Reference 5 is out of range and gives null.
    EXPECT_EQ(record->NumRefs(), 5);
    EXPECT_EQ(record->GetReference(0), mod);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileRef1), inputs[1]);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileRef3), inputs[3]);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileParams), inputs[0]);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileRef2), inputs[2]);
    EXPECT_EQ(record->GetReference(5), nullptr);
    // The record depends on the modifier and on reference 1. It does not depend on the block
    // (input 0), and depends on reference 3 only after that has changed.
    EXPECT_TRUE(record->DependsOnAnim(inputs[1]));
    EXPECT_FALSE(record->DependsOnAnim(inputs[3])) << "until reference 3 changed";
    EXPECT_FALSE(record->DependsOnAnim(inputs[0]));
    EXPECT_TRUE(record->DependsOnAnim(mod));
    EXPECT_TRUE(record->MayTransferReference(2));
    EXPECT_FALSE(record->HoldsModifiedAnim());
}

// A change message of the modifier right after one of its block or reference 1 or 2 is an
// echo; one of the modifier alone, or of reference 3, is a local change.
TEST_F(BevelRecordTest, TheEchoRule) {
    enum class Event { ParamEdit, Ref1, Ref2, Ref3, ModifierAlone, ModifierOtherPart };
    struct Case {
        const char* label;
        std::vector<Event> events;
        int keepOutline;
        bool marked;
    };
    const Case cases[] = {
        {"a parameter edit and its echo", {Event::ParamEdit}, 1, false},
        {"reference 1 and its echo", {Event::Ref1}, 1, false},
        {"reference 2 and its echo", {Event::Ref2}, 1, false},
        {"reference 3", {Event::Ref3}, 1, true},
        {"the modifier alone", {Event::ModifierAlone}, 1, true},
        {"an edit, then the modifier alone", {Event::ParamEdit, Event::ModifierAlone}, 1, true},
        {"another part", {Event::ModifierOtherPart}, 1, false},
        {"parameter 6 off", {Event::ModifierAlone, Event::Ref3}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Build();
        // Setting the keep-outline value sends a change that the record takes as an echo, as the
        // assertion checks. With the value 0, even the modifier alone followed by reference 3
        // leaves the record unmarked.
        mod->GetParamBlock(0)->SetValue(BEVEL_PROFILE_KEEP_OUTLINE, 0, c.keepOutline);
        ASSERT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "setting 6 is an echo";
        theHold.Begin();
        for (Event e : c.events) {
            switch (e) {
            case Event::ParamEdit:
                mod->GetParamBlock(0)->SetValue(BEVEL_PROFILE_HEIGHT, 0, 5.0f);
                break;
            case Event::Ref1:
            case Event::Ref2:
            case Event::Ref3:
                // Picks modifier reference 1, 2 or 3 by event and sends its change to the record.
                inputs[e == Event::Ref1   ? 1
                       : e == Event::Ref2 ? 2
                                          : 3]
                    ->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
                break;
            case Event::ModifierAlone:
                mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
                break;
            case Event::ModifierOtherPart:
                // A change on part 1 rather than PART_ALL is not treated as a local change.
                mod->NotifyDependents(FOREVER, 1, REFMSG_CHANGE);
                break;
            }
        }
        theHold.Accept(L"edit");
        EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.marked);
        // Every marked case also sets the reference 3 flag, including the modifier alone.
        EXPECT_EQ(record->GetRef3Changed(), c.marked ? 1 : 0);
        if (c.marked) {
            EXPECT_TRUE(record->DependsOnAnim(inputs[3]));
            // Once reference 3 has changed, a further change of the modifier leaves no echo
            // pending.
            mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
            EXPECT_EQ(record->GetEchoPending(), 0) << "ignored once reference 3 changed";
            // The mark was made inside the hold, so undoing the hold clears it.
            ASSERT_TRUE(host::Undo());
            EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "the mark is undone";
        }
        // Build makes a new node for every row, so each one is deleted at the end of its row.
        ip->DeleteNode(node);
    }
}

// An undone preset edit takes its changed flag back with the mark: the next edit is recorded
// again, and a redo brings both back.
TEST_F(BevelRecordTest, AnUndonePresetEditLeavesNoFlag) {
    Build();
    // Keep-outline is set to 1 so that a change of reference 3 marks the record.
    mod->GetParamBlock(0)->SetValue(BEVEL_PROFILE_KEEP_OUTLINE, 0, 1);
    auto edit = [&] {
        theHold.Begin();
        inputs[3]->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        theHold.Accept(L"preset");
    };
    // After the undo, the flag, the mark and the dependence on reference 3 are all gone, so the
    // second edit is recorded again as if it were the first.
    edit();
    ASSERT_EQ(record->GetRef3Changed(), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetRef3Changed(), 0);
    EXPECT_FALSE(record->DependsOnAnim(inputs[3]));

    edit();
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "the next edit is recorded";
    EXPECT_EQ(record->GetRef3Changed(), 1);
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetRef3Changed(), 1);

    // The reload puts the edited preset back.
    Modifier* reloaded = NewModifier(BEVEL_PROFILE_CLASS_ID);
    INode* again = Stacked(L"Bev", {reloaded});
    // The reloaded modifier brings a different preset. Because the redone flag is set, Override
    // puts the record's reference 3 back in its place.
    reloaded->ReplaceReference(3, host::NewDummyObject());
    SetOperationState(OpLoad);
    record->Override(again);
    SetOperationState(OpIdle);
    EXPECT_EQ(reloaded->GetReference(3), inputs[3]);
    ip->DeleteNode(node);
    ip->DeleteNode(again);
}

TEST_F(BevelRecordTest, CollectFindsANewReferenceOne) {
    Build();
    // A collect with nothing changed marks nothing. After reference 1 is replaced outside the
    // collect, the next pre-save collect finds it, sets the reference 1 flag and moves the
    // record's slot to the new shape.
    SetOperationState(OpPreSaveCollect);
    record->Collect(node);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ReferenceTarget* shape = host::NewDummyObject();
    SetOperationState(OpIdle);
    mod->ReplaceReference(1, shape);
    SetOperationState(OpPreSaveCollect);
    record->Collect(node);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetRef1Changed(), 1);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileRef1), shape);
}

TEST_F(BevelRecordTest, SavesItsFlagsAfterTheBaseChunk) {
    Build();
    // The base chunk's length is taken from the same save, so only the ids and the three 4-byte
    // flag chunks after it are checked.
    EXPECT_EQ(ChunkList(SaveBytes(record)),
              (std::vector<std::pair<USHORT, ULONG>>{
                  {REFANIM_BASE_CHUNK, ChunkList(SaveBytes(record))[0].second},
                  {0x2a, 4},
                  {0x2b, 4},
                  {0x2c, 4}}));

    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        int ref1, ref2, ref3;
    };
    // The chunk order does not matter when loading. Per the cases, 0x2a sets the reference 1 flag,
    // 0x2b the reference 3 flag and 0x2c the reference 2 flag. An unknown id is skipped, and a
    // flag of only 2 bytes fails with IO_ERROR.
    const Case cases[] = {
        {"the flags", Bytes({{0x2b, Int32(1)}, {0x2c, Int32(1)}, {0x2a, Int32(1)}}), IO_OK, 1, 1,
         1},
        {"a scene without the curve's flag", Bytes({{0x2a, Int32(1)}, {0x2b, Int32(1)}}), IO_OK, 1,
         0, 1},
        {"an unknown chunk skipped", Bytes({{0x77, Int32(9)}, {0x2b, Int32(1)}}), IO_OK, 0, 0, 1},
        {"a flag cut short", Bytes({{0x2a, {1, 0}}}), IO_ERROR, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* loaded = Track<RefAnimBevelProfile>();
        EXPECT_EQ(LoadBytes(loaded, c.bytes), c.result);
        if (c.result == IO_OK) {
            EXPECT_EQ(loaded->GetRef1Changed(), c.ref1);
            EXPECT_EQ(loaded->GetRef2Changed(), c.ref2);
            EXPECT_EQ(loaded->GetRef3Changed(), c.ref3);
        }
    }
}

// The user replaces one input as the modifier's script property does (the reference, then
// the modifier's own change): only that input is the user's after the reload; the others,
// the preset included, are the file's.
TEST_F(BevelRecordTest, AReplacedInputMarksOnlyItself) {
    struct Case {
        const char* label;
        int replaced; // the modifier's reference
        int ref1, ref2, ref3;
    };
    const Case cases[] = {
        {"the shape", 1, 1, 0, 0},
        {"the curve", 2, 0, 1, 0},
        {"the preset", 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Build();
        ReferenceTarget* local = host::NewDummyObject();
        // The replacement is followed by the modifier's own change, as a script property sends
        // them. The collect then marks the record and sets the flag of only the replaced
        // reference.
        mod->ReplaceReference(c.replaced, local);
        mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        SetOperationState(OpUnload);
        record->Collect(node);
        SetOperationState(OpIdle);
        EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
        EXPECT_EQ(record->GetRef1Changed(), c.ref1);
        EXPECT_EQ(record->GetRef2Changed(), c.ref2);
        EXPECT_EQ(record->GetRef3Changed(), c.ref3);

        Modifier* reloaded = NewModifier(BEVEL_PROFILE_CLASS_ID);
        INode* again = Stacked(L"Bev", {reloaded});
        // Slot 0 keeps the reloaded modifier's own reference; only references 1 to 3 are given
        // file values.
        ReferenceTarget* file[4] = {reloaded->GetReference(0), host::NewDummyObject(),
                                    host::NewDummyObject(), host::NewDummyObject()};
        for (int i = 1; i < 4; ++i)
            reloaded->ReplaceReference(i, file[i]);
        SetOperationState(OpLoad);
        record->Override(again);
        SetOperationState(OpIdle);
        for (int i = 1; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Only the replaced reference takes the local input; the other two stay the file's.
            EXPECT_EQ(reloaded->GetReference(i), i == c.replaced ? local : file[i]);
        }
        // A second reload keeps the same, a save in between included.
        SetOperationState(OpPreSaveCollect);
        record->Collect(again);
        SetOperationState(OpIdle);
        Modifier* third = NewModifier(BEVEL_PROFILE_CLASS_ID);
        INode* thirdNode = Stacked(L"Bev", {third});
        SetOperationState(OpLoad);
        record->Override(thirdNode);
        SetOperationState(OpIdle);
        EXPECT_EQ(third->GetReference(c.replaced), local);
        ip->DeleteNode(node);
        ip->DeleteNode(again);
        ip->DeleteNode(thirdNode);
    }
}

TEST_F(BevelRecordTest, OverridePutsTheLocalReferencesBackAndFollowsTheReloadedModifier) {
    Build();
    // Reference 3 edited locally (its own change reaches the record); reference 1 replaced
    // (found at the collect).
    ReferenceTarget* local3 = inputs[3];
    ReferenceTarget* local1 = host::NewDummyObject();
    // Reference 3's own change reaches the record directly, while the replacement of reference 1
    // is found only at the collect; both flags must be set before the reload.
    local3->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    mod->ReplaceReference(1, local1);
    SetOperationState(OpUnload);
    record->Collect(node);
    ASSERT_EQ(record->GetRef1Changed(), 1);
    ASSERT_EQ(record->GetRef3Changed(), 1);

    // The file's modifier, with its own references.
    Modifier* reloaded = NewModifier(BEVEL_PROFILE_CLASS_ID);
    INode* again = Stacked(L"Bev", {reloaded});
    ReferenceTarget* file[4] = {reloaded->GetReference(0), host::NewDummyObject(),
                                host::NewDummyObject(), host::NewDummyObject()};
    for (int i = 1; i < 4; ++i)
        reloaded->ReplaceReference(i, file[i]);
    SetOperationState(OpLoad);
    record->Override(again);
    SetOperationState(OpIdle);
    // The two local references go back into the file's modifier, and reference 2 stays the file's.
    // The record then follows the reloaded modifier: its anim, block slot and reference 2 slot all
    // point at the file's objects.
    EXPECT_EQ(reloaded->GetReference(1), local1);
    EXPECT_EQ(reloaded->GetReference(3), local3) << "the locally edited one";
    EXPECT_EQ(reloaded->GetReference(2), file[2]);
    EXPECT_EQ(record->GetAnim(), reloaded);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileParams), file[0]);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileRef2), file[2]);

    // Replaced: left alone.
    auto* replaced = Track<RefAnimBevelProfile>();
    ASSERT_TRUE(typestest::PointAt(replaced, again, reloaded));
    // A replaced record is left alone by Override, and its anim is null afterwards.
    replaced->SetOverriddenState(REFANIM_REPLACED);
    SetOperationState(OpLoad);
    replaced->Override(again);
    EXPECT_EQ(replaced->GetAnim(), nullptr);
}

// A reference 1 changed only in the file is the record's new reference 1: a later collect marks
// nothing.
TEST_F(BevelRecordTest, AReferenceChangedOnlyInTheFileIsNoLocalChange) {
    Build();
    Modifier* reloaded = NewModifier(BEVEL_PROFILE_CLASS_ID);
    INode* again = Stacked(L"Bev", {reloaded});
    ReferenceTarget* fileShape = host::NewDummyObject();
    // Only the file changed reference 1. Override adopts the new shape as the record's own, so the
    // collect that follows finds no difference and sets no flag.
    reloaded->ReplaceReference(1, fileShape);
    SetOperationState(OpLoad);
    record->Override(again);
    EXPECT_EQ(record->GetReference(RefAnimBevelProfile::kProfileRef1), fileShape);
    SetOperationState(OpPreSaveCollect);
    record->Collect(again);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetRef1Changed(), 0);
}

} // namespace
