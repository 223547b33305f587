// The Particle Flow source record after a reload: the search of actions by name, where the
// added actions land in the reloaded list, and which records adopt the reloaded object.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/opstate.h"
#include "maxscript/maxscript.h"
#include "records/records_fixture.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "type_test_paths.h"
#include "types/RefAnimPFSource.h"

namespace {

using recordstest::RecordsFixture;

// A record whose added and toggled actions the test writes, as a load gives them.
class SeededPFSource : public RefAnimPFSource {
public:
    SeededPFSource() : RefAnimPFSource(0) {}
    void Added(INode* node, int index, int active) {
        auto* a = new AddedAction{index, active, nullptr, WStr(), 0};
        AddedActions.Append(1, &a);
        ReplaceReference(1 + AddedActions.Count(), node);
    }
    // An entry that keeps the action of the file it stands before ("" at the end).
    void AddedBefore(INode* node, int index, const wchar_t* before) {
        Added(node, index, 1);
        AddedActions[AddedActions.Count() - 1]->Before = WStr(before);
        AddedActions[AddedActions.Count() - 1]->Placed = 1;
    }
    void Toggled(const wchar_t* name, int index, int active) {
        auto* t = new ToggledAction{WStr(name), index, active};
        ToggledActions.Append(1, &t);
    }
    void Removed(const wchar_t* name, int index) {
        auto* r = new RemovedAction{WStr(name), index};
        RemovedActions.Append(1, &r);
    }
};

class PFOverrideTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        for (RefAnim* r : records)
            r->MaybeAutoDelete();
        RecordsFixture::TearDown();
    }
    // An event in the scene with actions of these names ("-" for none of the test's).
    IPFActionList* Event(std::initializer_list<const wchar_t*> names) {
        auto* obj = static_cast<Object*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, PF_ENGINE_CLASS_ID)));
        eventNode = ip->CreateObjectNode(obj, L"Event");
        event = obj;
        auto* list = dynamic_cast<IPFActionList*>(obj->GetInterface(PFACTIONLIST_INTERFACE));
        for (const wchar_t* name : names)
            list->AppendAction(Action(name));
        return list;
    }
    INode* Action(const wchar_t* name) {
        auto* obj = static_cast<Object*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, PF_OPERATOR_CLASS_ID)));
        return ip->CreateObjectNode(obj, name);
    }
    SeededPFSource* Record() {
        auto* r = new SeededPFSource();
        records.push_back(r);
        return r;
    }
    static std::vector<std::wstring> Names(IPFActionList* list) {
        std::vector<std::wstring> names;
        for (int i = 0; i < list->NumActions(); ++i)
            names.push_back(list->GetAction(i)->GetName());
        return names;
    }
    // Adopts the event as a load does and applies the record's changes.
    void Apply(SeededPFSource* r) {
        SetOperationState(OpLoad);
        r->SetOverriddenState(REFANIM_MODIFIED);
        ASSERT_TRUE(typestest::PointAt(r, eventNode, event));
        r->Override(eventNode);
        ASSERT_EQ(r->GetAnim(), event);
        r->AfterOverride();
        SetOperationState(OpIdle);
    }
    Object* event = nullptr;
    INode* eventNode = nullptr;
    std::vector<RefAnim*> records;
};

TEST_F(PFOverrideTest, FindActionByNameTakesTheNearestTheLaterOneAtEqualDistance) {
    struct Case {
        const char* label;
        std::vector<const wchar_t*> list;
        int hint;
        int found;
    };
    const Case cases[] = {
        {"at the hint", {L"a", L"s", L"b"}, 1, 1},
        {"equal distance: the later", {L"a", L"b", L"s", L"c", L"d", L"e", L"s"}, 4, 6},
        {"nearer before", {L"a", L"b", L"c", L"s", L"d", L"e", L"s"}, 4, 3},
        {"hint past the list: the last", {L"s", L"a", L"s", L"b", L"c"}, 9, 2},
        {"negative hint: the last", {L"s", L"a"}, -1, 0},
        {"none", {L"a", L"b"}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IPFActionList* list = Event({});
        for (const wchar_t* name : c.list)
            list->AppendAction(Action(name));
        EXPECT_EQ(RefAnimPFSource::FindActionByName(Record(), list, c.hint, WStr(L"s")), c.found);
    }
}

TEST_F(PFOverrideTest, AddedActionsLandWhereTheUserPutThem) {
    struct Case {
        const char* label;
        std::vector<const wchar_t*> reloaded;
        std::vector<std::pair<const wchar_t*, int>> added; // name, Index (list order)
        std::vector<std::wstring> after;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {"past the end: appended",
         {L"a", L"b", L"c", L"d", L"e"},
         {{L"X", 7}},
         {L"a", L"b", L"c", L"d", L"e", L"X"},
         {5}},
        {"two in a list of four",
         {L"a", L"b", L"c", L"d"},
         {{L"X", 1}, {L"Y", 3}},
         {L"a", L"X", L"b", L"Y", L"c", L"d"},
         {1, 3}},
        {"inserted twice at one place, in ascending order",
         {L"a", L"b", L"c"},
         {{L"X", 2}, {L"Y", 1}},
         {L"a", L"Y", L"X", L"b", L"c"},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IPFActionList* list = Event({});
        for (const wchar_t* name : c.reloaded)
            list->AppendAction(Action(name));
        SeededPFSource* r = Record();
        for (const auto& [name, index] : c.added)
            r->Added(Action(name), index, 1);
        Apply(r);
        EXPECT_EQ(Names(list), c.after);
        std::vector<int> indices;
        for (int i = 0; i < r->GetAddedActions().Count(); ++i)
            indices.push_back(r->GetAddedActions()[i]->Index);
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(r->GetMonitoredActions().Count(), list->NumActions());
    }
}

// An added action that keeps its place by name goes before the action of the file that followed
// it, wherever the file's own changes put that one; one that stood at the end stays behind the
// file's new actions; its entry, and those after it, take the positions they land at.
TEST_F(PFOverrideTest, AddedActionsStandBeforeTheFileActionThatFollowedThem) {
    struct Case {
        const char* label;
        std::vector<const wchar_t*> reloaded;
        std::vector<std::tuple<const wchar_t*, int, const wchar_t*>> added; // name, Index, before
        std::vector<std::wstring> after;
        std::vector<int> indices;
        std::vector<std::wstring> befores; // placed again on the reloaded list
    };
    const Case cases[] = {
        {"at the end, behind the file's new ones",
         {L"a", L"b", L"F1", L"F2"},
         {{L"X", 2, L""}},
         {L"a", L"b", L"F1", L"F2", L"X"},
         {4},
         {L""}},
        {"before its action, with one in front of the list",
         {L"F0", L"a", L"b", L"c"},
         {{L"X", 2, L"c"}},
         {L"F0", L"a", L"b", L"X", L"c"},
         {3},
         {L"c"}},
        {"two before one action keep their order",
         {L"a", L"F", L"b"},
         {{L"X", 1, L"b"}, {L"Y", 2, L"b"}},
         {L"a", L"F", L"X", L"Y", L"b"},
         {2, 3},
         {L"b", L"b"}},
        {"before an action the file no longer has: at the end",
         {L"a", L"b"},
         {{L"X", 1, L"gone"}, {L"Y", 3, L""}},
         {L"a", L"b", L"X", L"Y"},
         {2, 3},
         {L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IPFActionList* list = Event({});
        for (const wchar_t* name : c.reloaded)
            list->AppendAction(Action(name));
        SeededPFSource* r = Record();
        for (const auto& [name, index, before] : c.added)
            r->AddedBefore(Action(name), index, before);
        Apply(r);
        EXPECT_EQ(Names(list), c.after);
        std::vector<int> indices;
        for (int i = 0; i < r->GetAddedActions().Count(); ++i)
            indices.push_back(r->GetAddedActions()[i]->Index);
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(r->GetMonitoredActions().Count(), list->NumActions());
        std::vector<std::wstring> befores;
        for (int i = 0; i < r->GetAddedActions().Count(); ++i)
            befores.emplace_back(r->GetAddedActions()[i]->Before.data());
        EXPECT_EQ(befores, c.befores);
    }
}

// An added action whose node was deleted while the reference was unloaded is left out: the
// monitoring matches the live list, and a later insertion is recorded at its real place.
TEST_F(PFOverrideTest, AnAddedActionWhoseNodeIsGoneIsSkipped) {
    IPFActionList* list = Event({L"a", L"b", L"c"});
    SeededPFSource* r = Record();
    INode* gone = Action(L"X");
    r->Added(gone, 1, 1);
    ip->DeleteNode(gone);
    ASSERT_EQ(r->GetAddedActions()[0]->Action, nullptr);
    Apply(r);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(r->GetMonitoredActions().Count(), 3);
    EXPECT_EQ(r->GetAddedActions().Count(), 1) << "the entry stays";
    list->InsertAction(Action(L"Y"), 1);
    ASSERT_EQ(r->GetAddedActions().Count(), 2);
    EXPECT_EQ(r->GetMonitoredActions()[1]->Added->Index, 1);
}

TEST_F(PFOverrideTest, ToggledActionsAreFoundAgainByName) {
    IPFActionList* list = Event({L"a", L"b", L"c", L"c", L"d"});
    SeededPFSource* r = Record();
    r->Toggled(L"c", 3, 0);
    r->Toggled(L"c", 3, 0);
    r->Toggled(L"z", 1, 0);
    Apply(r);
    EXPECT_FALSE(list->IsActionActive(3));
    EXPECT_TRUE(list->IsActionActive(2)) << "the second with that name finds the same place";
    EXPECT_EQ(r->GetMonitoredActions()[3]->Toggled, r->GetToggledActions()[0]);
    EXPECT_EQ(r->GetToggledActions().Count(), 3) << "unmatched entries stay";
}

// The actions of the file that the user took out are found again by name and taken out first;
// the added actions then land where the user put them in the list without them.
TEST_F(PFOverrideTest, RemovedActionsAreTakenOutBeforeTheAddedOnesLand) {
    IPFActionList* list = Event({L"a", L"b", L"c", L"d"});
    SeededPFSource* r = Record();
    r->Removed(L"c", 2);
    r->Removed(L"gone", 0);
    r->Added(Action(L"X"), 2, 1);
    Apply(r);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"a", L"b", L"X", L"d"}));
    EXPECT_EQ(r->GetMonitoredActions().Count(), 4);
    EXPECT_EQ(r->GetRemovedActions().Count(), 2) << "kept for the next reload";
    EXPECT_NE(ip->GetINodeByName(L"c"), nullptr) << "the node stays in the scene";
}

// After the override switched an action, switching it back is a change the record sees.
TEST_F(PFOverrideTest, AnActionSwitchedByTheOverrideCanBeSwitchedBack) {
    IPFActionList* list = Event({L"a", L"b", L"c"});
    SeededPFSource* r = Record();
    r->Toggled(L"b", 1, 0);
    Apply(r);
    ASSERT_FALSE(list->IsActionActive(1));
    EXPECT_EQ(r->GetMonitoredActions()[1]->Active, 0) << "the applied activity";
    ASSERT_TRUE(list->ActivateAction(1, true));
    EXPECT_EQ(r->GetToggledActions()[0]->Active, 1);
}

// An added entry whose position from a file is negative is no place in a list: it is skipped
// with a listener line, and the others land.
TEST_F(PFOverrideTest, AnAddedActionAtANegativePlaceIsSkipped) {
    IPFActionList* list = Event({L"a", L"b", L"c"});
    SeededPFSource* r = Record();
    r->Added(Action(L"X"), -1, 1);
    r->Added(Action(L"Y"), 1, 1);
    std::wstring printed;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& s) { printed += s; });
    Apply(r);
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"a", L"Y", L"b", L"c"}));
    ASSERT_EQ(r->GetAddedActions().Count(), 1);
    EXPECT_EQ(r->GetAddedActions()[0]->Action, ip->GetINodeByName(L"Y"));
    EXPECT_EQ(r->NumRefs(), 3);
    EXPECT_NE(printed.find(L"skips its added action 1: its position -1"), std::wstring::npos)
        << printed;
}

TEST_F(PFOverrideTest, ARecordWithoutChangesDoesNotAdoptTheReloadedObject) {
    Event({L"a"});
    SeededPFSource* r = Record();
    ASSERT_TRUE(typestest::PointAt(r, eventNode, event));
    SetOperationState(OpLoad);
    r->Override(eventNode);
    EXPECT_EQ(r->GetAnim(), nullptr);
}

} // namespace
