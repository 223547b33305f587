// Local modifier changes re-applied after a reload: the referenced file is merged, the user
// edits the stack, the file changes (a modifier inserted below, one removed, one renamed) and is
// merged again, and the node record rebuilds the stack and its image of it.

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "core/modstack.h"
#include "modreload_fixture.h"
#include "records/RefModsRestore.h"
#include "refanim/RefAnim.h"
#include "sdk/classdesc.h"

namespace {

using namespace recordstest;

using Names = std::vector<std::wstring>;

// Renders each entry of a record's modifier table as name, state and index joined by slashes, or
// "-" for a null entry, so a whole table can be compared in one assertion. In the tests, merged
// entries carry state 0 and added ones state 1, and object-space indexes count from the bottom of
// the file's stack: with Top over Low, "Top/0/1" and "Low/0/0".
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

// Position 0 is the top of the node's shown stack, world-space modifiers before object-space ones.
// The "|" that StackNames shows between the two parts takes no position here.
Modifier* StackModifier(INode* node, int fromTop) {
    return static_cast<Modifier*>(host::ui::GetStackModifier(node, fromTop));
}

// Packs the three enable states into one byte: 0x1 enabled, 0x2 on in viewports, 0x4 on in the
// renderer. So 0x7 is all on, 0x3 is off only in the renderer, 0x5 is off only in viewports, and
// 0x6 is disabled with both views still on.
BYTE Switches(Modifier* mod) {
    return static_cast<BYTE>((mod->IsEnabled() ? 0x1 : 0) | (mod->IsEnabledInViews() ? 0x2 : 0) |
                             (mod->IsEnabledInRender() ? 0x4 : 0));
}

using ModOverride = ModReloadFixture;

// The user renames Top to Mine, turns Low off in the renderer and adds L on top. The new file
// inserts New0 at the bottom, so bottom-up positions shift by one: Top goes from 1 to 2 and Low
// from 1... from 0 to 1. The rename and switch entries must follow their modifiers rather than
// their old numbers.
TEST_F(ModOverride, ChangesFollowTheirModifiersWhenTheFileInsertsOneBelow) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")}); });
    const std::wstring v2 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low"), Bend(L"New0")});
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Modifier* local = Bend(L"L");
    Rename(StackModifier(node, 0), L"Mine");
    Switch(StackModifier(node, 1), &Modifier::DisableModInRender);
    Edit([&] { host::ui::AddModifier(node, local, 0); });
    // Added modifiers are recorded with index 0, and the renamed Top still appears under its
    // merged name.
    ASSERT_EQ(Entries(record->OSRefMods), (Names{L"L/1/0", L"Top/0/1", L"Low/0/0"}));

    Reload(v2);
    node = record->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(StackNames(node), (Names{L"L", L"Mine", L"Low", L"New0"}));
    EXPECT_EQ(StackModifier(node, 0), local) << "the user's own modifier comes back";
    // The stack now reads L, Mine, Low, New0, so position 2 is Low with only the render switch
    // off.
    EXPECT_EQ(Switches(StackModifier(node, 2)), 0x3);
    EXPECT_EQ(Switches(StackModifier(node, 1)), 0x7);
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"L/1/0", L"Top/0/2", L"Low/0/1", L"New0/0/0"}));
    // The rename entry now points at Top's new bottom-up position 2, and the switch entry points
    // at Low's position 1.
    EXPECT_EQ(record->RenamedMods[0]->Index, 2);
    EXPECT_EQ(record->ToggledMods[0]->Index, 1);
    EXPECT_EQ(record->OSModCount, 4);
    EXPECT_EQ(record->ModsOverrideDone, 1);
    // Zero here means no override is still marked as running once the reload is over.
    EXPECT_EQ(ModifierOverrideActive, 0);
    EXPECT_TRUE(ReferencesKept(record));
}

// In the first file, bottom-up, Low is 0, Gone 1, Mid 2 and Top 3. The user renames Low (position
// 3 from the top) to LowMine, deletes Mid (position 1 from the top) and adds L. The second file
// drops Gone, so Mid moves to 1 and Top to 2.
TEST_F(ModOverride, ChangesSurviveAModifierTheFileRemoved) {
    const std::wstring v1 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"Top"), Bend(L"Mid"), Bend(L"Gone"), Bend(L"Low")});
    });
    const std::wstring v2 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"Top"), Bend(L"Mid"), Bend(L"Low")});
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Rename(StackModifier(node, 3), L"LowMine");
    Edit([&] { host::ui::DeleteModifier(node, 1); }); // Mid
    Edit([&] { host::ui::AddModifier(node, Bend(L"L"), 0); });
    ASSERT_EQ(record->DeletedMods.Count(), 1);
    // The deletion is recorded at Mid's bottom-up position in the merged file.
    EXPECT_EQ(record->DeletedMods[0]->Index, 2);

    Reload(v2);
    node = record->GetNode();
    EXPECT_EQ(StackNames(node), (Names{L"L", L"Top", L"LowMine"}));
    // Low's entry keeps the name the file gave it even though it is shown as LowMine, and the
    // deleted Mid has no entry.
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"L/1/0", L"Top/0/2", L"Low/0/0"}));
    EXPECT_EQ(record->DeletedMods[0]->Index, 1) << "the nearest Mid of the new file";
    EXPECT_TRUE(ReferencesKept(record));
}

// Top is renamed to Mine and disabled. The next file calls it TopNew, so neither change finds a
// modifier and TopNew arrives with every switch on. When the old file comes back, the waiting
// changes apply again.
TEST_F(ModOverride, AChangeToAModifierTheFileRenamedWaitsForItsReturn) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")}); });
    const std::wstring v2 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"TopNew"), Bend(L"Low")});
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Rename(StackModifier(node, 0), L"Mine");
    Switch(StackModifier(node, 0), &Modifier::DisableMod);

    Reload(v2);
    node = record->GetNode();
    EXPECT_EQ(StackNames(node), (Names{L"TopNew", L"Low"}));
    EXPECT_EQ(Switches(StackModifier(node, 0)), 0x7);
    // A change that found nothing keeps its position bitwise complemented, so ~1 (that is, -2)
    // holds the recorded position 1. The next reload turns it back into 1 before looking again.
    EXPECT_EQ(record->RenamedMods[0]->Index, ~1) << "not found this time";
    EXPECT_EQ(record->ToggledMods[0]->Index, ~1);
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"TopNew/0/1", L"Low/0/0"}));

    Reload(v1);
    node = record->GetNode();
    EXPECT_EQ(StackNames(node), (Names{L"Mine", L"Low"}));
    // Mine is disabled but still on in views and render, which gives 0x6.
    EXPECT_EQ(Switches(StackModifier(node, 0)), 0x6);
    EXPECT_EQ(record->RenamedMods[0]->Index, 1);
    EXPECT_EQ(record->ToggledMods[0]->Index, 1);
}

// The modifier the file renamed is still there under its new name when the file gives its old
// name to a new one, on top: the changes waiting for the name are not the new one's. Given up
// then; given the name back, the renamed one takes them, whatever the new one is called.
struct WaitingCase {
    const char* label;
    // These three names form the third file's stack, top to bottom.
    std::vector<const wchar_t*> file; // top first
    Names stack;
    // Both values are packed as by Switches: the topSwitches byte for position 0 and the
    // secondSwitches byte for position 1 from the top.
    BYTE topSwitches, secondSwitches;
    int waiting; // rename and switch entries left
};

// Lets gtest print a case by its label alone.
void PrintTo(const WaitingCase& c, std::ostream* os) {
    *os << c.label;
}

class WaitingForAName : public ModReloadFixture,
                        public ::testing::WithParamInterface<WaitingCase> {};

// The changes first wait through a file in which Top became TopNew. The third file then decides,
// case by case, whether any modifier called Top takes them.
TEST_P(WaitingForAName, IsNotANewModifiersOfThatName) {
    const WaitingCase& c = GetParam();
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")}); });
    const std::wstring v2 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"TopNew"), Bend(L"Low")});
    });
    const std::wstring v3 = WriteScene([&] {
        StackedNode(L"Box", {Bend(c.file[0]), Bend(c.file[1]), Bend(c.file[2])});
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Rename(StackModifier(node, 0), L"Mine");
    Switch(StackModifier(node, 0), &Modifier::DisableMod);
    Reload(v2);
    ASSERT_EQ(StackNames(record->GetNode()), (Names{L"TopNew", L"Low"}));

    // With NewOneOfTheName, a new Top sits over the still-renamed TopNew, so the waiting entries
    // are dropped and nothing is applied. With NameBack and NameBackUnderANewOneOfTheName, the Top
    // at bottom-up position 1 becomes Mine with 0x6, and the entries stay.
    Reload(v3);
    node = record->GetNode();
    EXPECT_EQ(StackNames(node), c.stack);
    EXPECT_EQ(Switches(StackModifier(node, 0)), c.topSwitches);
    EXPECT_EQ(Switches(StackModifier(node, 1)), c.secondSwitches);
    EXPECT_EQ(record->RenamedMods.Count(), c.waiting);
    EXPECT_EQ(record->ToggledMods.Count(), c.waiting);
}

INSTANTIATE_TEST_SUITE_P(
    ModOverride, WaitingForAName,
    ::testing::Values(
        WaitingCase{"NewOneOfTheName",
                    {L"Top", L"TopNew", L"Low"},
                    {L"Top", L"TopNew", L"Low"},
                    0x7,
                    0x7,
                    0},
        WaitingCase{"NameBack", {L"New", L"Top", L"Low"}, {L"New", L"Mine", L"Low"}, 0x7, 0x6, 1},
        WaitingCase{"NameBackUnderANewOneOfTheName",
                    {L"Top", L"Top", L"Low"},
                    {L"Top", L"Mine", L"Low"},
                    0x7,
                    0x6,
                    1}),
    [](const ::testing::TestParamInfo<WaitingCase>& info) {
        // The label doubles as the test name, so it must stay usable as a gtest name.
        return std::string(info.param.label);
    });

// Renaming the modifier away and back to its merged name must leave it called A after the reload,
// as if the chain of renames had not happened.
TEST_F(ModOverride, ARenameBackToTheMergedNameStaysBackAfterAReload) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"A"), Bend(L"B")}); });
    RefNode* record = Load(v1, {L"Box"})[0];
    Modifier* a = StackModifier(record->GetNode(), 0);
    Rename(a, L"A1");
    Rename(a, L"A2");
    Rename(a, L"A");
    Reload(v1);
    EXPECT_EQ(StackNames(record->GetNode()), (Names{L"A", L"B"}));
    EXPECT_EQ(ModPaths(record), (Names{L"A:2", L"A:2", L"B:1", L"B:1"}));
}

// Between is placed at position 1, between Top and Low, and OnTop at position 0. With the file
// unchanged, both must return as the same objects in the same places.
TEST_F(ModOverride, AddedModifiersKeepTheirPlacesInAnUnchangedStack) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")}); });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Modifier* between = Bend(L"Between");
    Modifier* onTop = Bend(L"OnTop");
    Edit([&] { host::ui::AddModifier(node, between, 1); });
    Edit([&] { host::ui::AddModifier(node, onTop, 0); });

    Reload(v1);
    node = record->GetNode();
    EXPECT_EQ(StackNames(node), (Names{L"OnTop", L"Top", L"Between", L"Low"}));
    EXPECT_EQ(StackModifier(node, 0), onTop);
    EXPECT_EQ(StackModifier(node, 2), between);
    // Each added modifier is recorded with index 0, just above the merged entry below it.
    EXPECT_EQ(Entries(record->OSRefMods),
              (Names{L"OnTop/1/0", L"Top/0/1", L"Between/1/0", L"Low/0/0"}));

    // A second reload changes nothing.
    Reload(v1);
    EXPECT_EQ(StackNames(record->GetNode()), (Names{L"OnTop", L"Top", L"Between", L"Low"}));
    EXPECT_TRUE(ReferencesKept(record));
}

// World-space positions here start at 1 from the bottom. In the first file, W2 is 1 and W1 is 2.
// In the second, W0 is 1, W2 is 2 and W1 is 3. W2 is deleted (position 1 from the top) and D is
// added above W1.
TEST_F(ModOverride, WorldSpaceChanges) {
    const std::wstring v1 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"A")}, {Displace(L"W1"), Displace(L"W2")});
    });
    const std::wstring v2 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"A")}, {Displace(L"W1"), Displace(L"W2"), Displace(L"W0")});
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Modifier* d = Displace(L"D");
    Edit([&] { host::ui::DeleteModifier(node, 1); }); // W2
    Edit([&] { host::ui::AddModifier(node, d, 0); });
    ASSERT_EQ(Entries(record->WSRefMods), (Names{L"D/1/0", L"W1/0/2"}));

    Reload(v2);
    node = record->GetNode();
    EXPECT_EQ(StackNames(node), (Names{L"D", L"W1", L"W0", L"|", L"A"}));
    EXPECT_EQ(StackModifier(node, 0), d);
    // After the reload, W1's entry moves to 3, W0 gets a fresh entry at 1, and W2 stays deleted.
    EXPECT_EQ(Entries(record->WSRefMods), (Names{L"D/1/0", L"W1/0/3", L"W0/0/1"}));
    EXPECT_EQ(record->WSModCount, 3);
    // The deletion now matches W2's position 2 in the second file.
    EXPECT_EQ(record->DeletedMods[0]->Index, 2);
    EXPECT_TRUE(ReferencesKept(record));
}

// The second file gives the node no modifiers, so the reload must build a new stack over the
// merged base object to hold the added L and D.
TEST_F(ModOverride, AddedModifiersOnANodeThatComesBackWithoutAStack) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"A")}); });
    const std::wstring v2 = WriteScene([&] { StackedNode(L"Box", {}); });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Modifier* local = Bend(L"L");
    Modifier* d = Displace(L"D");
    Edit([&] { host::ui::AddModifier(node, local, 0); });
    Edit([&] { host::ui::AddModifier(node, d, 0); });

    Reload(v2);
    node = record->GetNode();
    // Added world-space D sits above the "|" and object-space L below it. No merged modifier
    // remains, so each table holds only its added entry.
    EXPECT_EQ(StackNames(node), (Names{L"D", L"|", L"L"}));
    EXPECT_EQ(StackModifier(node, 1), local);
    auto* made = static_cast<IDerivedObject*>(node->GetObjectRef());
    EXPECT_EQ(made->GetObjRef(), GetNodeBaseObject(node)) << "over the merged base object";
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"L/1/0"}));
    EXPECT_EQ(Entries(record->WSRefMods), (Names{L"D/1/0"}));
    EXPECT_EQ(record->OSModCount, 1);
}

// Same-named modifiers: the recorded position, else the nearest, else the lower; where the file
// last held one S at the recorded position and now holds two alike, nothing tells which is the
// user's, and the deletion is given up.
struct SameNameCase {
    const wchar_t* label;
    // File names are listed top first, and the "S>" marker mentioned here does not occur in any
    // shown case.
    std::vector<const wchar_t*> file; // top first; "S>" marks the S whose views are off
    int recorded;
    // The value is null when both S modifiers must remain.
    const wchar_t* survivor; // "views" or "render": which S stays; null: both stay
};

class SameNamedDeletion : public ModReloadFixture,
                          public ::testing::WithParamInterface<SameNameCase> {};

// The deletion entry is made by hand as if the user had deleted an S at the recorded bottom-up
// position. The two S modifiers carry different switches, so the test can tell which one was
// removed.
TEST_P(SameNamedDeletion, TakesTheRightOne) {
    const SameNameCase& c = GetParam();
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"S")}); });
    const std::wstring v2 = WriteScene([&] {
        std::vector<Modifier*> mods;
        bool first = true;
        for (const wchar_t* name : c.file) {
            Modifier* m = Bend(name);
            // Only the first S met, the upper one, is turned off in views, and every later S is
            // turned off in the renderer.
            if (std::wstring(name) == L"S") {
                // The upper S is off in the viewports, the lower one in the renderer.
                if (first)
                    m->DisableModInViews();
                else
                    m->DisableModInRender();
                first = false;
            }
            mods.push_back(m);
        }
        // The node starts with no modifiers. Adding the list in reverse at the top leaves the
        // stack reading in list order.
        INode* n = StackedNode(L"Box", {});
        for (auto m = mods.rbegin(); m != mods.rend(); ++m)
            host::ui::AddModifier(n, *m, 0);
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    auto* entry = new ModDeleted();
    entry->Name = WStr(L"S");
    entry->Index = c.recorded;
    record->DeletedMods.Append(1, &entry);

    Reload(v2);
    INode* node = record->GetNode();
    int kept = 0;
    for (int i = 0; i < host::ui::NumStackModifiers(node); ++i) {
        Modifier* m = StackModifier(node, i);
        if (m->GetName() != WStr(L"S")) continue;
        ++kept;
        if (c.survivor) {
            // A surviving views-off S reads 0x5 and a surviving render-off S reads 0x3.
            EXPECT_EQ(Switches(m), std::wstring(c.survivor) == L"views" ? 0x5 : 0x3) << c.label;
        }
    }
    EXPECT_EQ(kept, c.survivor ? 1 : 2) << c.label;
}

// In "equally near", S 2 and S 0 are both one step from position 1, so the lower one (render off)
// is deleted. In "nearer", S 3 is one step from 2 and S 0 is two steps, so the upper one goes. In
// "equal upper", S 2 is at the recorded position itself.
INSTANTIATE_TEST_SUITE_P(
    ModOverride, SameNamedDeletion,
    ::testing::Values(
        // Bottom-up positions are given in the comments.
        SameNameCase{L"alike", {L"S", L"S"}, 0, nullptr},                // S 1, S 0
        SameNameCase{L"equally near", {L"S", L"X", L"S"}, 1, L"views"},  // S 2, X 1, S 0
        SameNameCase{L"nearer", {L"S", L"X", L"Y", L"S"}, 2, L"render"}, // S 3, .., S 0
        SameNameCase{L"equal upper", {L"S", L"X", L"S"}, 2, L"render"}));

// Once the user has deleted every merged modifier and added X, the record flags the whole
// object-space stack as overridden. The reload must then keep the user's object instead of
// rebuilding over the file's.
TEST_F(ModOverride, AWholeStackComesBackAsTheKeptObject) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"A"), Bend(L"B")}); });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Edit([&] {
        host::ui::DeleteModifier(node, 1);
        host::ui::DeleteModifier(node, 0);
    });
    Modifier* x = Bend(L"X");
    Edit([&] { host::ui::AddModifier(node, x, 0); });
    ASSERT_NE(record->TestOverrideFlags(OvrOSStackWhole), 0u);
    Object* kept = node->GetObjectRef();

    Reload(v1);
    node = record->GetNode();
    EXPECT_EQ(node->GetObjectRef(), kept);
    EXPECT_EQ(StackNames(node), (Names{L"X"}));
    EXPECT_EQ(record->OSModCount, 1);
    // A single entry with state 4 stands for the whole kept stack.
    EXPECT_EQ(Entries(record->OSRefMods), (Names{L"fullOS/4/0"}));
}

// Local data a derived object keeps for a modifier.
class TestModData : public LocalModData {
public:
    // A blank copy is enough here, since the test only checks the type of the local data after the
    // reload.
    LocalModData* Clone() override { return new TestModData(); }
};

// Local data set on the added modifier's context must come back with the modifier after the node
// is merged again.
TEST_F(ModOverride, AnAddedModifierKeepsItsLocalData) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"A")}); });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    Modifier* local = Bend(L"L");
    Edit([&] { host::ui::AddModifier(node, local, 0); });
    auto* stack = static_cast<IDerivedObject*>(node->GetObjectRef());
    stack->GetModContext(0)->localData = new TestModData();

    Reload(v1);
    node = record->GetNode();
    stack = static_cast<IDerivedObject*>(node->GetObjectRef());
    EXPECT_EQ(StackNames(node), (Names{L"L", L"A"}));
    EXPECT_EQ(stack->GetModifier(0), local);
    ASSERT_NE(stack->GetModContext(0), nullptr);
    EXPECT_NE(dynamic_cast<TestModData*>(stack->GetModContext(0)->localData), nullptr);
    // The entry holds the user's modifier itself.
    EXPECT_EQ(record->OSRefMods[0]->Mod, local) << "the private holder is given up";
    EXPECT_EQ(record->GetRefModState(local), RefModAdded);
    EXPECT_TRUE(ReferencesKept(record));
}

// Two nodes each carry their own modifier over one shared derived object holding s1 above s2.
TEST_F(ModOverride, NodesThatShareALowerStack) {
    const std::wstring v1 = WriteScene([&] {
        IDerivedObject* shared = CreateDerivedObject(host::NewDummyObject());
        shared->AddModifier(Bend(L"s2"), nullptr, 0);
        shared->AddModifier(Bend(L"s1"), nullptr, 0);
        IDerivedObject* ownA = CreateDerivedObject(shared);
        ownA->AddModifier(Bend(L"a"), nullptr, 0);
        IDerivedObject* ownB = CreateDerivedObject(shared);
        ownB->AddModifier(Bend(L"b"), nullptr, 0);
        ip->CreateObjectNode(ownA, L"NodeA");
        ip->CreateObjectNode(ownB, L"NodeB");
    });
    const std::vector<RefNode*> loaded = Load(v1, {L"NodeA", L"NodeB"});
    RefNode* recA = loaded[0];
    RefNode* recB = loaded[1];
    // The entry with state 3 and index -1 stands between the node's own part and the shared part,
    // and the shared entries count from the bottom of that part.
    ASSERT_EQ(Entries(recA->OSRefMods), (Names{L"a/0/2", L"***/3/-1", L"s1/0/1", L"s2/0/0"}));
    // A rename of the shared modifier reaches both records.
    Rename(StackModifier(recA->GetNode(), 1), L"s1x");
    ASSERT_EQ(recB->RenamedMods.Count(), 1);

    Reload(v1);
    INode* nodeA = recA->GetNode();
    INode* nodeB = recB->GetNode();
    EXPECT_EQ(StackNames(nodeA), (Names{L"a", L"|", L"s1x", L"s2"}));
    EXPECT_EQ(StackNames(nodeB), (Names{L"b", L"|", L"s1x", L"s2"}));
    // The second node's entries for the shared part are copies of the first node's, and its
    // rename entry was taken over rather than looked for again.
    ASSERT_EQ(recB->OSRefMods.Count(), 4);
    // Entries 2 and 3 cover the shared part, and the second record must hold the same modifier,
    // name and index as the first for each of them.
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(recB->OSRefMods[i]->Mod, recA->OSRefMods[i]->Mod) << i;
        EXPECT_EQ(recB->OSRefMods[i]->Name, recA->OSRefMods[i]->Name) << i;
        EXPECT_EQ(recB->OSRefMods[i]->Index, recA->OSRefMods[i]->Index) << i;
    }
    EXPECT_EQ(recB->RenamedMods[0]->Matched, 1);
    EXPECT_EQ(recB->RenamedMods[0]->Index, 1);
    EXPECT_EQ(recB->OSRefMods[0]->Mod, StackModifier(nodeB, 0));
    EXPECT_TRUE(ReferencesKept(recA));
    EXPECT_TRUE(ReferencesKept(recB));
    // The records of the nodes that depend on the shared level.
    Tab<RefNode*> dependents;
    auto* sharedLevel = static_cast<IDerivedObject*>(
        static_cast<IDerivedObject*>(nodeA->GetObjectRef())->GetObjRef());
    // Starting from NodeA, the only other record depending on the shared level is NodeB's.
    recA->CollectDependentRefNodes(sharedLevel, nodeA, dependents);
    ASSERT_EQ(dependents.Count(), 1);
    EXPECT_EQ(dependents[0], recB);
    // The top object counts a, s1x and s2, and the shared level counts only its two.
    EXPECT_EQ(RefNode::CountStackModifiers(nodeA->GetObjectRef()), 3);
    EXPECT_EQ(RefNode::CountStackModifiers(sharedLevel), 2);

    // Among same-named entries the farthest from the other's recorded position takes over.
    auto toggled = [](int index, int recorded) {
        auto* e = new ModChangedToggles();
        e->Name = WStr(L"s2");
        e->Index = index;
        e->RecordedIndex = recorded;
        return e;
    };
    // The first record's s2 entry has index 0 and recorded position 1. Of the second record's
    // entries, at 0, 3 and 2, the distances from 1 are 1, 2 and 1. The entry at 3 is farthest, so
    // it takes over, is marked matched and takes index 0. The other two are left unmatched.
    ModChangedToggles* theirs = toggled(0, 1);
    recA->ToggledMods.Append(1, &theirs);
    ModChangedToggles* mine[] = {toggled(0, 0), toggled(3, 0), toggled(2, 0)};
    recB->ToggledMods.Append(3, mine);
    EXPECT_EQ(recB->AdoptSharedStack(), 1);
    EXPECT_EQ(mine[0]->Matched, 0);
    EXPECT_EQ(mine[1]->Matched, 1);
    EXPECT_EQ(mine[1]->Index, 0);
    EXPECT_EQ(mine[2]->Matched, 0);
}

// One modifier instanced on two referenced nodes: the first node renames it, the second deletes
// it. Whichever record re-applies first, each matches its changes against the name the file gave
// the modifier, so both changes come back.
class SharedModifierChanges : public ModReloadFixture,
                              public ::testing::WithParamInterface<bool> {};

// The shared Bend is instanced on both planes, so the rename through A and the deletion through B
// hit the same object. Running with both orders shows that neither record's work hides the other's
// change.
TEST_P(SharedModifierChanges, BothComeBackWhicheverRecordAppliesFirst) {
    const std::wstring v1 = WriteScene([&] {
        Modifier* shared = Bend(L"Bend");
        StackedNode(L"PlaneA", {shared});
        StackedNode(L"PlaneB", {shared});
    });
    const std::vector<RefNode*> loaded = Load(v1, {L"PlaneA", L"PlaneB"});
    RefNode* recA = loaded[0];
    RefNode* recB = loaded[1];
    ASSERT_EQ(StackModifier(recA->GetNode(), 0), StackModifier(recB->GetNode(), 0));
    Rename(StackModifier(recA->GetNode(), 0), L"R");
    Edit([&] { host::ui::DeleteModifier(recB->GetNode(), 0); });
    ASSERT_EQ(recB->DeletedMods.Count(), 1);

    const bool renamingFirst = GetParam();
    Reload(v1,
           renamingFirst ? std::vector<RefNode*>{recA, recB} : std::vector<RefNode*>{recB, recA});
    EXPECT_EQ(StackNames(recA->GetNode()), (Names{L"R"}));
    EXPECT_EQ(StackNames(recB->GetNode()), (Names{}));
    EXPECT_EQ(recB->DeletedMods[0]->Index, 0) << "the deletion found its modifier";
    // A's entry keeps the file's name Bend, which is what B's deletion matches against.
    EXPECT_EQ(Entries(recA->OSRefMods), (Names{L"Bend/0/0"})) << "the merged name is kept";
    EXPECT_EQ(recB->OSRefMods.Count(), 0);

    // And again, now that the renamed modifier came back renamed.
    Reload(v1,
           renamingFirst ? std::vector<RefNode*>{recA, recB} : std::vector<RefNode*>{recB, recA});
    EXPECT_EQ(StackNames(recA->GetNode()), (Names{L"R"}));
    EXPECT_EQ(StackNames(recB->GetNode()), (Names{}));
}

INSTANTIATE_TEST_SUITE_P(Order, SharedModifierChanges, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The bool is turned into readable suffixes for the two orders.
                             return std::string(info.param ? "RenamingRecordFirst"
                                                           : "DeletingRecordFirst");
                         });

// A modifier the user added between two merged ones keeps its neighbours through changes of
// the file: the merged entries find their modifiers by name first, and only what is left
// between two such pairs goes by position.
struct AddedBetweenCase {
    const char* name;
    std::vector<std::wstring> file; // the changed file's stack, top first
    // The expected list doubles as the entry names, since the entries must mirror the stack.
    Names expected;                 // the stack after the reload, top first
};

void PrintTo(const AddedBetweenCase& c, std::ostream* os) {
    *os << c.name;
}

class AddedBetween : public ModReloadFixture,
                     public ::testing::WithParamInterface<AddedBetweenCase> {};

// The second file's stack is built by appending each name below the previous one, so it reads top
// first as listed. The user's Mine sits between Top and Low and must keep at least one of its
// neighbours.
TEST_P(AddedBetween, StaysBetweenItsNeighbours) {
    const AddedBetweenCase& c = GetParam();
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")}); });
    const std::wstring v2 = WriteScene([&] {
        INode* node = StackedNode(L"Box", {});
        Object* top = node->GetObjectRef();
        IDerivedObject* d = CreateDerivedObject(top);
        for (const std::wstring& name : c.file)
            d->AddModifier(Bend(name.c_str()), nullptr, d->NumModifiers());
        node->SetObjectRef(d);
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    Modifier* mine = Bend(L"Mine");
    Edit([&] { host::ui::AddModifier(record->GetNode(), mine, 1); });
    ASSERT_EQ(StackNames(record->GetNode()), (Names{L"Top", L"Mine", L"Low"}));

    Reload(v2);
    INode* node = record->GetNode();
    EXPECT_EQ(StackNames(node), c.expected);
    // Mine's expected position is found in the expected list, and the modifier there must be the
    // user's own object.
    const auto at = std::find(c.expected.begin(), c.expected.end(), std::wstring(L"Mine"));
    EXPECT_EQ(StackModifier(node, static_cast<int>(at - c.expected.begin())), mine);
    Names entries;
    for (int i = 0; i < record->OSRefMods.Count(); ++i)
        entries.push_back(record->OSRefMods[i]->Name.str());
    EXPECT_EQ(entries, c.expected) << "the entries mirror the stack";
    EXPECT_TRUE(ReferencesKept(record));

    // A second reload of the same file changes nothing.
    Reload(v2);
    EXPECT_EQ(StackNames(record->GetNode()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    FileChanges, AddedBetween,
    ::testing::Values(
        AddedBetweenCase{"unchanged", {L"Top", L"Low"}, {L"Top", L"Mine", L"Low"}},
        AddedBetweenCase{"lower removed", {L"Top"}, {L"Top", L"Mine"}},
        AddedBetweenCase{"upper removed", {L"Low"}, {L"Mine", L"Low"}},
        AddedBetweenCase{
            "new at the bottom", {L"Top", L"Low", L"New"}, {L"Top", L"Mine", L"Low", L"New"}},
        AddedBetweenCase{
            "new in between", {L"Top", L"New", L"Low"}, {L"Top", L"New", L"Mine", L"Low"}},
        AddedBetweenCase{"new on top", {L"New", L"Top", L"Low"}, {L"New", L"Top", L"Mine", L"Low"}},
        AddedBetweenCase{"upper renamed", {L"TopNew", L"Low"}, {L"TopNew", L"Mine", L"Low"}},
        AddedBetweenCase{"lower renamed", {L"Top", L"LowNew"}, {L"Top", L"Mine", L"LowNew"}}),
    [](const ::testing::TestParamInfo<AddedBetweenCase>& info) {
        // Spaces are not allowed in gtest test names, so they become underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// The hand-made rename and switch entries point at modifiers a stackless node cannot have. The
// rename at position 1 becomes ~1 (-2) and the switch at 0 becomes ~0 (-1).
TEST_F(ModOverride, ANodeWithoutModifiersMarksItsRenamesAndSwitchesNotFound) {
    const std::wstring v1 = WriteScene([&] { StackedNode(L"Box", {}); });
    RefNode* record = Load(v1, {L"Box"})[0];
    EXPECT_EQ(record->OSRefMods.Count() + record->WSRefMods.Count(), 0);
    EXPECT_EQ(record->OSModCount + record->WSModCount, 0);
    auto* renamed = new ModChangedName();
    renamed->Name = WStr(L"A");
    renamed->Index = 1;
    renamed->NewName = WStr(L"A1");
    record->RenamedMods.Append(1, &renamed);
    auto* toggled = new ModChangedToggles();
    toggled->Name = WStr(L"A");
    toggled->Index = 0;
    record->ToggledMods.Append(1, &toggled);

    Reload(v1);
    EXPECT_EQ(renamed->Index, ~1);
    EXPECT_EQ(toggled->Index, ~0);
    Reload(v1);
    EXPECT_EQ(renamed->Index, ~1) << "turned back into a position, then not found again";
}

// ---- A failing override ------------------------------------------------------------------------

// A modifier whose rename fails while armed.
class TouchyModifier : public OSModifier {
public:
    // A class ID of its own lets the modifier be registered and created by class, so it can be
    // saved into a file and merged back.
    static constexpr Class_ID kClassID{0x70c4e11a, 0x5e0f0001};
    static inline bool armed = false;
    Class_ID ClassID() override { return kClassID; }
    void GetClassName(WStr& s, bool) const override { s = WStr(L"Touchy"); }
    void SetName(const WStr& name) override {
        // Throwing while armed makes the rename step of an override fail partway.
        if (armed) throw MAXException(L"rename refused");
        Modifier::SetName(name);
    }
    RefTargetHandle Clone(RemapDir&) override { return new TouchyModifier(); }
};

class TouchyClassDesc : public ClassDesc {
public:
    // Zero keeps the class out of public listings while still allowing instances to be created by
    // ID.
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new TouchyModifier(); }
    const wchar_t* ClassName() override { return L"Touchy"; }
    SClass_ID SuperClassID() override { return SCLASS_OSMODIFIER; }
    Class_ID ClassID() override { return TouchyModifier::kClassID; }
    const wchar_t* Category() override { return L""; }
};

// The rename of the Touchy modifier fails during the first reload. That failure must not leave the
// global override marker or the first record's done count set, and it must not disturb a later,
// unrelated reload.
TEST_F(ModOverride, AFailedOverrideLeavesNoOverrideStateBehind) {
    static TouchyClassDesc touchyClass;
    host::RegisterHostClass(&touchyClass);
    const std::wstring fileA = WriteScene([&] {
        auto* touchy = static_cast<Modifier*>(
            host::CreateInstance(SCLASS_OSMODIFIER, TouchyModifier::kClassID));
        StackedNode(L"NodeA", {touchy});
    });
    const std::wstring fileB = WriteScene([&] { StackedNode(L"NodeB", {Bend(L"K")}); });
    RefNode* recA = Load(fileA, {L"NodeA"})[0];
    // The user rename gives the override a name to set on reload, which is where the armed
    // modifier throws.
    Rename(StackModifier(recA->GetNode(), 0), L"Mine");
    RefNode* recB = Load(fileB, {L"NodeB"})[0];

    TouchyModifier::armed = true;
    try {
        Reload(fileA, {recA});
        ADD_FAILURE() << "the override should fail";
    } catch (const MAXException& e) {
        // A position of 0 from rfind means the message starts with this text.
        EXPECT_EQ(e.message.str().rfind(L"Error Overriding Modifiers in RefNode", 0), 0u)
            << e.message.str();
    }
    TouchyModifier::armed = false;
    EXPECT_EQ(ModifierOverrideActive, 0) << "later loads must not take their changes for edits";
    EXPECT_EQ(recA->ModsOverrideDone, 0);

    // The second file has no local changes, so its reload overrides nothing and must still finish
    // with its done count at 1.
    Reload(fileB, {recB});
    EXPECT_EQ(recB->OverriddenFlags, 0u);
    EXPECT_EQ(recB->ModsOverrideDone, 1);
    EXPECT_EQ(ModifierOverrideActive, 0);
    EXPECT_EQ(StackNames(recB->GetNode()), (Names{L"K"}));
    host::UnregisterHostClass(&touchyClass);
}

// ---- Undone stack edits ------------------------------------------------------------------------

// Stack edits on a node merged with the object-space stack Top, Low and the world-space W1 (so
// positions from the top: W1 0, Top 1, Low 2), each in an undo step of its own, undone (and
// redone) before the reload: an undone edit is not re-applied, a redone one is.
class UndoneStackEdit : public ModReloadFixture,
                        public ::testing::WithParamInterface<std::tuple<int, bool>> {
public:
    // Each case names one stack edit and performs it on the node.
    struct Case {
        const char* name;
        std::function<void(INode*)> edit;
    };
    // The list is built once and shared by the test body and the name generator, so an index means
    // the same case in both.
    static const std::vector<Case>& Cases() {
        static const std::vector<Case> cases = {
            {"object_space_added_on_top",
             [](INode* n) { host::ui::AddModifier(n, Bend(L"L"), 1); }},
            {"object_space_added_between",
             [](INode* n) { host::ui::AddModifier(n, Bend(L"B"), 2); }},
            {"merged_object_space_deleted", [](INode* n) { host::ui::DeleteModifier(n, 1); }},
            {"world_space_added", [](INode* n) { host::ui::AddModifier(n, Displace(L"D"), 0); }},
            {"merged_world_space_deleted", [](INode* n) { host::ui::DeleteModifier(n, 0); }},
        };
        return cases;
    }
};

// The stack, the object-space entries and the world-space entries are snapshotted before the edit.
// Undo must restore all three before the reload, and the reload must honour only a redone edit.
TEST_P(UndoneStackEdit, TheFileStackComesBackUnlessTheEditWasRedone) {
    const Case& c = Cases()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const bool redone = std::get<1>(GetParam());
    const std::wstring v1 = WriteScene([&] {
        StackedNode(L"Box", {Bend(L"Top"), Bend(L"Low")}, {Displace(L"W1")});
    });
    RefNode* record = Load(v1, {L"Box"})[0];
    INode* node = record->GetNode();
    const Names file = StackNames(node);
    const Names entries = Entries(record->OSRefMods);
    const Names wsEntries = Entries(record->WSRefMods);
    Edit([&] { c.edit(node); });
    const Names edited = StackNames(node);
    ASSERT_NE(edited, file) << "the edit changes the stack";
    // The edit was made in its own undo step, so a single undo takes it back.
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(StackNames(node), file);
    EXPECT_EQ(Entries(record->OSRefMods), entries);
    EXPECT_EQ(Entries(record->WSRefMods), wsEntries);
    if (redone) {
        ASSERT_TRUE(host::Redo());
        ASSERT_EQ(StackNames(node), edited);
    }

    // The host serial changes only when the node is merged anew, which shows that the reload
    // really replaced it.
    const std::uint64_t nodeSerial = node->HostSerial();
    Reload(v1);
    ASSERT_NE(record->GetNode()->HostSerial(), nodeSerial) << "the node was merged again";
    EXPECT_EQ(StackNames(record->GetNode()), redone ? edited : file);
    // An undone edit leaves no trace: the entries match the snapshot and no deletion is recorded.
    if (!redone) {
        EXPECT_EQ(Entries(record->OSRefMods), entries);
        EXPECT_EQ(Entries(record->WSRefMods), wsEntries);
        EXPECT_EQ(record->DeletedMods.Count(), 0);
    }
    EXPECT_TRUE(ReferencesKept(record));
}

// Each case index is paired with undone and redone, so every edit runs both ways.
INSTANTIATE_TEST_SUITE_P(
    ModOverride, UndoneStackEdit,
    ::testing::Combine(::testing::Range(0, static_cast<int>(UndoneStackEdit::Cases().size())),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
        // The name joins the case name with a suffix for undone or redone.
        return std::string(
                   UndoneStackEdit::Cases()[static_cast<std::size_t>(std::get<0>(info.param))]
                       .name) +
               (std::get<1>(info.param) ? "_redone" : "_undone");
    });

} // namespace
