// The node record's image of its node's modifier stack while the user edits the stack: added,
// deleted, replaced, renamed and switched modifiers, the paths of the RefAnims below them, the
// switch to whole-stack tracking, and undo and redo of the record's lists.

#include "modreload_fixture.h"
#include "records/RefModsRestore.h"
#include "refanim/RefAnim.h"
#include "sdk/hold.h"

namespace {

using namespace recordstest;

using Names = std::vector<std::wstring>;

// "name/state/index" of each entry (null entries as "-").
Names Entries(const Tab<RefModifier*>& list) {
    Names out;
    for (int i = 0; i < list.Count(); ++i) {
        const RefModifier* e = list[i];
        out.push_back(e ? e->Name.str() + L"/" + std::to_wstring(e->State) + L"/" +
                              std::to_wstring(e->Index)
                        : L"-");
    }
    return out;
}

class TestLocalData : public LocalModData {
public:
    LocalModData* Clone() override { return new TestLocalData(); }
};

class ModMonitors : public ModReloadFixture {
protected:
    // Box: object space [A over B], world space [W]; records for every modifier and block.
    void SetUp() override {
        ModReloadFixture::SetUp();
        const std::wstring file = WriteScene([&] {
            StackedNode(L"Box", {Bend(L"A"), Bend(L"B")}, {Displace(L"W")});
        });
        record = Load(file, {L"Box"})[0];
        ASSERT_NE(record, nullptr);
        node = record->GetNode();
        a = static_cast<Modifier*>(host::ui::GetStackModifier(node, 1));
        b = static_cast<Modifier*>(host::ui::GetStackModifier(node, 2));
        w = static_cast<Modifier*>(host::ui::GetStackModifier(node, 0));
        ASSERT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W:3"}));
    }

    RefNode* record = nullptr;
    INode* node = nullptr;
    Modifier* a = nullptr;
    Modifier* b = nullptr;
    Modifier* w = nullptr;
};

TEST_F(ModMonitors, TheImageOfAMergedStack) {
    EXPECT_EQ(Entries(record->WSRefMods), (Names{L"W/0/2"}));
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(record->WSModCount, 1);
    EXPECT_EQ(record->OSModCount, 2);
    EXPECT_EQ(record->OSRefMods[0]->Mod, a);
    EXPECT_EQ(record->OSRefMods[0]->Toggles, 0x7);
    EXPECT_EQ(record->TestOverrideFlags(OvrModStackTracked), 0u) << "nothing shared";
    EXPECT_EQ(record->GetRefModState(a), RefModTracked);
    EXPECT_TRUE(ReferencesKept(record));
}

TEST_F(ModMonitors, AModifierOnTopOfTheObjectSpaceStackMovesOnlyThePathsAboveIt) {
    Modifier* x = Bend(L"X");
    Edit([&] { host::ui::AddModifier(node, x, 1); });

    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"X/1/0", L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, x);
    EXPECT_EQ(record->OSModCount, 3);
    EXPECT_NE(record->TestOverrideFlags(OvrModStackTracked), 0u);
    // The world-space modifier moves from 3 to 4; the object-space ones keep 2 and 1.
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W:4"}));
    EXPECT_EQ(record->GetRefModState(x), RefModAdded);
    EXPECT_TRUE(ReferencesKept(record));
}

TEST_F(ModMonitors, AWorldSpaceModifierOnTopTakesTheNextNumber) {
    Modifier* d = Displace(L"D");
    Edit([&] { host::ui::AddModifier(node, d, 0); });
    EXPECT_EQ(Entries(record->WSRefMods), (Names{L"D/1/0", L"W/0/2"}));
    EXPECT_EQ(record->WSModCount, 2);
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W:3"}));
}

TEST_F(ModMonitors, DeletingAMergedModifierRecordsItAndMovesThePathsAboveDown) {
    Edit([&] { host::ui::DeleteModifier(node, 2); }); // B, the lowest
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1"}));
    ASSERT_EQ(record->DeletedMods.Count(), 1);
    EXPECT_EQ(record->DeletedMods[0]->Name, WStr(L"B"));
    EXPECT_EQ(record->DeletedMods[0]->Index, 0) << "its merged position";
    EXPECT_EQ(record->ModsChangePending, 1);
    EXPECT_EQ(ModPaths(record), (Names{L"A:1", L"A:1", L"W:2"}));
    EXPECT_TRUE(ReferencesKept(record));

    // A modifier the user added leaves nothing behind when it goes.
    Edit([&] { host::ui::AddModifier(node, Bend(L"X"), 1); });
    Edit([&] { host::ui::DeleteModifier(node, 1); });
    EXPECT_EQ(record->DeletedMods.Count(), 1);
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1"}));

    // A world-space one the same.
    Edit([&] { host::ui::DeleteModifier(node, 0); });
    EXPECT_EQ(record->WSRefMods.Count(), 0);
    ASSERT_EQ(record->DeletedMods.Count(), 2);
    EXPECT_EQ(record->DeletedMods[1]->Name, WStr(L"W"));
    EXPECT_EQ(record->DeletedMods[1]->Index, 2);
    EXPECT_EQ(ModPaths(record), (Names{L"A:1", L"A:1"}));
}

TEST_F(ModMonitors, AReplacedModifierKeepsItsMergedNameAndIndex) {
    Modifier* y = Bend(L"Y");
    Edit([&] {
        host::ui::DeleteModifier(node, 1);
        host::ui::AddModifier(node, y, 1);
    });
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/1/1", L"B/0/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, y);
    ASSERT_EQ(record->DeletedMods.Count(), 1);
    EXPECT_EQ(record->DeletedMods[0]->Name, WStr(L"A"));
    // The old modifier's records are gone; the snapshot re-match tracks the new one.
    for (const std::wstring& p : ModPaths(record))
        EXPECT_NE(p, L"A:2");
    EXPECT_TRUE(ReferencesKept(record));
}

TEST_F(ModMonitors, SeveralChangesAtOnceTrackTheWholeObjectSpaceStack) {
    Edit([&] {
        host::ui::DeleteModifier(node, 2);
        host::ui::DeleteModifier(node, 1);
    });
    EXPECT_NE(record->TestOverrideFlags(OvrModStackTracked), 0u);
    EXPECT_NE(record->TestOverrideFlags(OvrOSStackWhole), 0u);
    ASSERT_EQ(Entries(record->OSRefMods), (Names{L"fullOS/4/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, node->GetObjectRef());
    EXPECT_EQ(record->OSModCount, 0);
    EXPECT_EQ(ModPaths(record), (Names{L"W:3"}));
    bool baseObject = false;
    const Tab<RefAnim*> all = record->GetRefAnims();
    for (int i = 0; i < all.Count(); ++i)
        if (all[i] && all[i]->GetPathByNumber().Count() > 0 && all[i]->GetPathByNumber()[0] == 4 &&
            all[i]->GetPath()[0] == WStr(L"BO"))
            baseObject = true;
    EXPECT_TRUE(baseObject) << "the base object is tracked under (\"BO\", 4)";
    EXPECT_TRUE(ReferencesKept(record));

    // A later edit only recounts while the kept object is still the node's.
    Edit([&] { host::ui::AddModifier(node, Bend(L"X"), 1); });
    EXPECT_EQ(record->OSModCount, 1);
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"fullOS/4/0"}));
}

TEST_F(ModMonitors, SwitchesOfAMergedModifier) {
    Switch(a, &Modifier::DisableModInViews);
    ASSERT_EQ(record->ToggledMods.Count(), 1);
    EXPECT_EQ(record->ToggledMods[0]->Name, WStr(L"A"));
    EXPECT_EQ(record->ToggledMods[0]->Index, 1);
    EXPECT_EQ(record->ToggledMods[0]->Toggles, 0x5);
    EXPECT_NE(record->TestOverrideFlags(OvrModStackTracked), 0u);

    Switch(a, &Modifier::EnableModInViews);
    ASSERT_EQ(record->ToggledMods.Count(), 1);
    EXPECT_EQ(record->ToggledMods[0]->Toggles, 0x7);

    // Switching a modifier the user added records nothing.
    Modifier* x = Bend(L"X");
    Edit([&] { host::ui::AddModifier(node, x, 1); });
    Switch(x, &Modifier::DisableMod);
    EXPECT_EQ(record->ToggledMods.Count(), 1);
}

TEST_F(ModMonitors, RenamesKeepOneEntryAndMoveThePaths) {
    Rename(a, L"A1");
    Rename(a, L"A2");
    ASSERT_EQ(record->RenamedMods.Count(), 1);
    EXPECT_EQ(record->RenamedMods[0]->Name, WStr(L"A"));
    EXPECT_EQ(record->RenamedMods[0]->Index, 1);
    EXPECT_EQ(record->RenamedMods[0]->NewName, WStr(L"A2"));
    EXPECT_EQ(record->OSRefMods[0]->Name, WStr(L"A")) << "the merged name stays";
    EXPECT_EQ(ModPaths(record), (Names{L"A2:2", L"A2:2", L"B:1", L"B:1", L"W:3"}));

    // Back to the merged name: the entry and the paths follow.
    Rename(a, L"A");
    ASSERT_EQ(record->RenamedMods.Count(), 1);
    EXPECT_EQ(record->RenamedMods[0]->NewName, WStr(L"A"));
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W:3"}));

    // A world-space rename counts from the top of the whole stack.
    Rename(w, L"W1");
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W1:3"}));
}

TEST_F(ModMonitors, ARenamedModifierThatIsDeletedTakesTheRecordsOfItsNewNameAlong) {
    Rename(b, L"Bx");
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"Bx:1", L"Bx:1", L"W:3"}));
    Edit([&] { host::ui::DeleteModifier(node, 2); });
    EXPECT_EQ(ModPaths(record), (Names{L"A:1", L"A:1", L"W:2"}));
    ASSERT_EQ(record->DeletedMods.Count(), 1);
    EXPECT_EQ(record->DeletedMods[0]->Name, WStr(L"B"));
}

TEST_F(ModMonitors, ANewEmptyLevelBelowGetsASeparator) {
    auto* top = static_cast<IDerivedObject*>(node->GetObjectRef());
    Edit([&] {
        IDerivedObject* below = CreateDerivedObject(top->GetObjRef());
        top->ReferenceObject(below);
    });
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1", L"B/0/0", L"***/3/-1"}));
    EXPECT_NE(record->TestOverrideFlags(OvrModStackTracked), 0u);
    EXPECT_EQ(record->TestOverrideFlags(OvrOSStackWhole), 0u);

    // An image that no longer matches the stack gives way to whole-stack tracking.
    std::swap(record->OSRefMods[0], record->OSRefMods[1]);
    record->CheckOSStackStructure();
    EXPECT_NE(record->TestOverrideFlags(OvrOSStackWhole), 0u);
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"fullOS/4/0"}));
}

TEST_F(ModMonitors, ResetAndRebindOfTheEntries) {
    // An added modifier with local data is held in a private derived object by the collect;
    // a rebind points the entry at the modifier again.
    Modifier* x = Bend(L"X");
    Edit([&] { host::ui::AddModifier(node, x, 1); });
    Rename(a, L"A1");
    Switch(b, &Modifier::DisableMod);
    auto* stack = static_cast<IDerivedObject*>(node->GetObjectRef());
    stack->GetModContext(0)->localData = new TestLocalData();
    record->CollectModifiers();
    IDerivedObject* holder = dynamic_cast<IDerivedObject*>(record->OSRefMods[0]->Mod);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetModifier(0), x);
    EXPECT_NE(holder->GetModContext(0)->localData, nullptr);
    Modifier* mod = nullptr;
    ModContext* mc = nullptr;
    record->GetRefModObjects(record->OSRefMods[0], mod, mc);
    EXPECT_EQ(mod, x);
    EXPECT_EQ(mc, holder->GetModContext(0));
    record->RebindModifierReferences();
    EXPECT_EQ(record->OSRefMods[0]->Mod, x);
    EXPECT_TRUE(ReferencesKept(record));

    record->ResetModifierRecords();
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"X/0/0", L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(
        record->RenamedMods.Count() + record->ToggledMods.Count() + record->DeletedMods.Count(), 0);

    // In whole-stack mode the object-space entries go.
    record->TakeOverWholeOSStack();
    record->ResetModifierRecords();
    EXPECT_EQ(record->OSRefMods.Count(), 0);
    EXPECT_EQ(record->TestOverrideFlags(OvrOSStackWhole), 0u);
    EXPECT_EQ(Entries(record->WSRefMods), (Names{L"W/0/2"}));
    EXPECT_TRUE(ReferencesKept(record));
}

// ---- Undo and redo -----------------------------------------------------------------------------

TEST_F(ModMonitors, UndoAndRedoOfAnAdditionPutTheListsAndReferencesBack) {
    Modifier* x = Bend(L"X");
    Edit([&] { host::ui::AddModifier(node, x, 1); });
    EXPECT_FALSE(record->TestAFlag(kRefModsHeldFlag)) << "cleared at the end of the step";

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, a);
    EXPECT_EQ(record->OSModCount, 2);
    EXPECT_EQ(record->TestOverrideFlags(OvrModStackTracked), 0u);
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W:3"}));
    EXPECT_TRUE(ReferencesKept(record));
    EXPECT_EQ(record->GetRefModState(x), 0);

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"X/1/0", L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, x);
    EXPECT_EQ(record->OSModCount, 3);
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1", L"W:4"}));
    EXPECT_TRUE(ReferencesKept(record));

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1", L"B/0/0"}));
    EXPECT_TRUE(ReferencesKept(record));
}

TEST_F(ModMonitors, UndoOfADeletionBringsTheModifierAndItsEntryBack) {
    Edit([&] { host::ui::DeleteModifier(node, 1); }); // A
    ASSERT_EQ(record->DeletedMods.Count(), 1);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->DeletedMods.Count(), 0);
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, a);
    EXPECT_EQ(host::ui::GetStackModifier(node, 1), a);
    EXPECT_TRUE(ReferencesKept(record));

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"B/0/0"}));
    EXPECT_EQ(record->DeletedMods.Count(), 1);
    EXPECT_TRUE(ReferencesKept(record));
    host::ClearUndoBuffer();
    EXPECT_TRUE(ReferencesKept(record));

    // The last entry: its undo must not land on the references that follow the list.
    Edit([&] { host::ui::DeleteModifier(node, 1); }); // B
    EXPECT_EQ(record->OSRefMods.Count(), 0);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"B/0/0"}));
    EXPECT_EQ(record->OSRefMods[0]->Mod, b);
    EXPECT_EQ(record->LocDepObject, nullptr);
    EXPECT_EQ(record->ExclLights.Count(), 0);
    EXPECT_TRUE(ReferencesKept(record));
}

TEST_F(ModMonitors, UndoAfterReleasingTheObjectSpaceRecords) {
    theHold.Begin();
    record->ReleaseOSModifiers();
    theHold.Accept(L"Cloth");
    EXPECT_TRUE(record->IsOSStackReleased());
    EXPECT_NE(record->TestOverrideFlags(OvrLocalDependents), 0u);
    EXPECT_EQ(record->OSRefMods.Count(), 0);
    EXPECT_EQ(ModPaths(record), (Names{L"W:3"}));

    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->IsOSStackReleased());
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"A/0/1", L"B/0/0"}));
    EXPECT_EQ(record->OSModCount, 2);
    EXPECT_TRUE(ReferencesKept(record));
    // A released stack is left alone by the monitors.
    ASSERT_TRUE(host::Redo());
    Edit([&] { host::ui::AddModifier(node, Bend(L"X"), 1); });
    EXPECT_EQ(record->OSRefMods.Count(), 0);
}

} // namespace
