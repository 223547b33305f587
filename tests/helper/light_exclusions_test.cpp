// A referenced light's exclusion list across reloads: the light record keeps what the user
// added to the file's list and took off it, the file's own changes of the list arrive, and the
// node records of the reference leave the light's list to the light record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "helper/referencetools.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/bitarray.h"
#include "sdk/hold.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "types/RefAnimStdLight.h"

namespace {

using reftest::ReferenceTest;
using Names = std::vector<std::wstring>;

class LightExclusions : public ReferenceTest {
protected:
    // A file with the dummies A, B, C and the omni light "Lamp" whose list names listed.
    WStr WriteVersion(const std::wstring& file, const Names& listed, bool include = false) {
        return WriteFile(file, [&] {
            for (const wchar_t* name : {L"A", L"B", L"C"})
                Dummy(name);
            ExclList* list =
                LightOf(ip->CreateObjectNode(host::NewOmniLight(), L"Lamp"))->GetExclList();
            for (const std::wstring& name : listed)
                list->AddNode(Find(name.c_str()));
            list->SetFlag(ExclList::INCLUDE, include);
        });
    }
    static LightObject* LightOf(INode* node) {
        return static_cast<LightObject*>(node->GetObjectRef());
    }
    ExclList* List() { return LightOf(Find(L"Lamp"))->GetExclList(); }
    // The names the list holds, sorted, each as often as it is listed.
    Names Listed() {
        Names names;
        ExclList* list = List();
        for (int i = 0; i < list->Count(); ++i)
            if (INode* n = (*list)[i]) names.push_back(n->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }
    RefAnimStdLight* LightRecord() {
        Tab<RefAnim*> records;
        FindRefAnimsOf(LightOf(Find(L"Lamp")), records);
        for (int i = 0; i < records.Count(); ++i)
            if (auto* r = dynamic_cast<RefAnimStdLight*>(records[i])) return r;
        return nullptr;
    }
    // Loads lamp.max with the content of first.
    void Load(const WStr& first) {
        ReplaceFile(L"lamp.max", first);
        helper = AddHelper(PathOf(L"lamp.max"));
        ASSERT_EQ(LoadReference(helper), 1);
    }
    void ReloadWith(const WStr& version) {
        ReplaceFile(L"lamp.max", version);
        ASSERT_EQ(helper->Reload(), 1);
    }

    TorvanesHelper* helper = nullptr;
};

// The user's edit of the list in the shot.
enum class Edit { None, AddC, AddShotNode, RemoveB, AddCUndone, IncludeList };

struct ListCase {
    const char* name;
    Names file; // the file's list when the reference is loaded
    Edit edit;
    Names later; // the file's list at the reload
    Names expected;
};

const ListCase kListCases[] = {
    {"untouched_loses_what_the_file_drops", {L"A", L"B"}, Edit::None, {L"A"}, {L"A"}},
    {"untouched_gains_what_the_file_adds", {L"A"}, Edit::None, {L"A", L"C"}, {L"A", L"C"}},
    {"added_node_of_the_reference", {L"A"}, Edit::AddC, {L"A", L"B"}, {L"A", L"B", L"C"}},
    {"added_node_the_file_adds_too", {L"A"}, Edit::AddC, {L"A", L"C"}, {L"A", L"C"}},
    {"added_node_of_the_shot", {L"A"}, Edit::AddShotNode, {L"B"}, {L"B", L"Prop"}},
    {"removed_node", {L"A", L"B"}, Edit::RemoveB, {L"A", L"B", L"C"}, {L"A", L"C"}},
    {"removed_node_the_file_drops_too", {L"A", L"B"}, Edit::RemoveB, {L"A"}, {L"A"}},
    {"undone_addition", {L"A"}, Edit::AddCUndone, {L"A", L"B"}, {L"A", L"B"}},
    {"include_list", {L"A"}, Edit::IncludeList, {L"B"}, {L"B"}},
};

class ListEdits : public LightExclusions, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListEdits, TheFileListWithTheUsersEdits) {
    const ListCase& c = GetParam();
    const WStr first = WriteVersion(L"first.max", c.file);
    const WStr later = WriteVersion(L"later.max", c.later);
    Load(first);
    switch (c.edit) {
    case Edit::None:
        break;
    case Edit::AddC:
        List()->AddNode(Find(L"C"));
        break;
    case Edit::AddShotNode:
        List()->AddNode(Dummy(L"Prop"));
        break;
    case Edit::RemoveB:
        List()->RemoveNode(List()->FindNode(Find(L"B")));
        break;
    case Edit::AddCUndone:
        theHold.Begin();
        List()->AddNode(Find(L"C"));
        theHold.Accept(L"Exclusion List");
        ASSERT_TRUE(host::Undo());
        break;
    case Edit::IncludeList:
        List()->SetFlag(ExclList::INCLUDE, TRUE);
        break;
    }
    ReloadWith(later);
    EXPECT_EQ(Listed(), c.expected);
    EXPECT_EQ(List()->TestFlag(ExclList::INCLUDE) != FALSE, c.edit == Edit::IncludeList);
    // The node records of the reference keep no light of the reference.
    for (const wchar_t* name : {L"A", L"B", L"C"})
        EXPECT_FALSE(GetRefNodeOf(Find(name))->TestOverrideFlags(OvrExclList)) << name;
    // Reloaded again over the same file, the list stays as it is: nothing twice.
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(Listed(), c.expected);
    EXPECT_EQ(List()->TestFlag(ExclList::INCLUDE) != FALSE, c.edit == Edit::IncludeList);
}

INSTANTIATE_TEST_SUITE_P(Lamp, ListEdits, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

// The lights reset gives the file's list, also after the file changed and the lights were
// reset once more; the light then keeps following the file.
TEST_F(LightExclusions, ALightsResetGivesTheFilesListAndTheLightFollowsTheFile) {
    const WStr first = WriteVersion(L"first.max", {L"A"});
    const WStr second = WriteVersion(L"second.max", {L"B"});
    const WStr third = WriteVersion(L"third.max", {L"C"});
    Load(first);
    List()->AddNode(Find(L"B"));
    List()->AddNode(Find(L"C"));
    const BitArray lights = [] {
        BitArray bits(8);
        bits.Set(2);
        return bits;
    }();
    Tab<int> first_reference;
    const int zero = 0;
    first_reference.Append(1, &zero);
    AdvancedReset(1, &lights, nullptr, &first_reference, nullptr);
    EXPECT_EQ(Listed(), (Names{L"A"}));
    ReplaceFile(L"lamp.max", second);
    AdvancedReset(1, &lights, nullptr, &first_reference, nullptr);
    EXPECT_EQ(Listed(), (Names{L"B"}));
    ReloadWith(third);
    EXPECT_EQ(Listed(), (Names{L"C"}));
    ASSERT_NE(LightRecord(), nullptr);
    EXPECT_FALSE(LightRecord()->TestOverriddenFlag(REFANIM_MODIFIED));
}

// After an Overwrite the file holds the list with the user's additions, the shot's node too:
// the next reload lists each node once, the scene holds one "Prop", and the record replays
// nothing.
TEST_F(LightExclusions, AnOverwriteMakesTheAdditionsTheFiles) {
    const WStr first = WriteVersion(L"first.max", {L"A"});
    Load(first);
    List()->AddNode(Find(L"C"));
    INode* prop = Dummy(L"Prop");
    List()->AddNode(prop);
    ASSERT_EQ(helper->Reload(), 1);
    ASSERT_NE(LightRecord(), nullptr);
    EXPECT_EQ(LightRecord()->GetAddedNames(), (std::vector<WStr>{WStr(L"C")}));
    ASSERT_EQ(helper->Overwrite(), 1);
    EXPECT_TRUE(LightRecord()->GetAddedNames().empty()) << "C is the file's now";
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(Listed(), (Names{L"A", L"C", L"Prop"}));
    EXPECT_TRUE(LightRecord()->GetAddedNames().empty());
    EXPECT_TRUE(LightRecord()->GetAddedNodes().empty()) << "the shot's node went with the list";
    EXPECT_EQ(CountNodes(L"Prop"), 1) << "the file's copy took the shot's node's place";
}

// A node of the shot that the user added and later deleted leaves the record's tables: the
// reload neither lists it nor keeps it; undone, the deletion gives the list its node back.
TEST_F(LightExclusions, AnAddedNodeTheUserDeletes) {
    Load(WriteVersion(L"first.max", {L"A"}));
    List()->AddNode(Dummy(L"Prop"));
    ASSERT_EQ(helper->Reload(), 1);
    ASSERT_NE(LightRecord(), nullptr);
    ASSERT_EQ(LightRecord()->GetAddedNodes().size(), 1u);
    theHold.Begin();
    ip->DeleteNode(Find(L"Prop"));
    theHold.Accept(L"Delete");
    EXPECT_EQ(LightRecord()->GetAddedNodes()[0], nullptr);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(LightRecord()->GetAddedNodes()[0], Find(L"Prop")) << "undone, the entry is back";
    ASSERT_TRUE(host::Redo());
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(Listed(), (Names{L"A"}));
    EXPECT_TRUE(LightRecord()->GetAddedNodes().empty());
}

// A light of one reference that lists a node of another: either reference reloads, the list
// still names the node.
TEST_F(LightExclusions, ALightListingANodeOfAnotherReference) {
    const WStr lamp = WriteVersion(L"lamp.max", {L"A"});
    const WStr other = WriteFile(L"other.max", [&] { Dummy(L"Far"); });
    helper = AddHelper(lamp);
    ASSERT_EQ(LoadReference(helper), 1);
    TorvanesHelper* second = AddHelper(other, L"Other");
    ASSERT_EQ(LoadReference(second), 1);
    List()->AddNode(Find(L"Far"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(second->Reload(), 1);
        EXPECT_EQ(Listed(), (Names{L"A", L"Far"}));
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(Listed(), (Names{L"A", L"Far"}));
    }
}

} // namespace
