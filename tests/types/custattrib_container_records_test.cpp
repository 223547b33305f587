// The records of custom attributes and container helpers: what marks them, and what their
// override does with a reloaded item (attributes added, removed, kept or adopted; the container's
// operations around the base override).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/opstate.h"
#include "records/records_fixture.h"
#include "sdk/containerhelper.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/paramattrib.h"
#include "sdk/refmessages.h"
#include "support/record_paths.h"
#include "type_test_paths.h"
#include "types/RefAnimCA.h"
#include "types/RefAnimContainer.h"

namespace {

using recordstest::RecordsFixture;
using testsupport::Names;
using testsupport::Numbers;

// Copies the Tab into a vector so EXPECT_EQ can compare it against a literal and print both on
// failure.
std::vector<int> Vec(const Tab<int>& t) {
    std::vector<int> v;
    for (int i = 0; i < t.Count(); ++i)
        v.push_back(t[i]);
    return v;
}

// The names of an item's attributes, in container order.
std::vector<std::wstring> AttribNames(Animatable* item) {
    // An item with no container gives an empty list. A null slot is named "-", so a gap still
    // shows up in the compared names.
    std::vector<std::wstring> names;
    if (ICustAttribContainer* c = item->GetCustAttribContainer())
        for (int i = 0; i < c->GetNumCustAttribs(); ++i)
            names.push_back(c->GetCustAttrib(i) ? c->GetCustAttrib(i)->GetName() : L"-");
    return names;
}

class CustAttribRecordTest : public RecordsFixture {
protected:
    // The state is reset to OpIdle before the records are released, so a test that failed mid-load
    // does not leave OpLoad set while its records go away. The undo buffer is cleared next, and
    // the base fixture tears down last.
    void TearDown() override {
        SetOperationState(OpIdle);
        for (RefAnim* r : records)
            r->MaybeAutoDelete();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
    // An item (a dummy object in the scene) with attributes of these names.
    Object* Item(std::initializer_list<const wchar_t*> attribs) {
        // The attributes are appended in the order given, so the first name sits at index 0, the
        // second at index 1, and so on.
        INode* node = Dummy(L"Item");
        Object* obj = node->GetObjectRef();
        for (const wchar_t* name : attribs)
            host::AppendCustAttrib(obj, host::NewParamAttrib(name));
        return obj;
    }
    RefAnimCA* Record(const wchar_t* attrib, std::initializer_list<int> numbers, BYTE state,
                      CustAttrib* held) {
        // Every record is kept in records so TearDown releases it. Its name path is CAC followed
        // by the attribute's name; held is optional, and a null held leaves the record with no
        // anim.
        auto* r = new RefAnimCA();
        records.push_back(r);
        r->SetPath(Names({L"CAC", attrib}));
        r->SetPathByNumber(Numbers(numbers), FALSE);
        r->SetOverriddenState(state);
        if (held) r->SetAnim(held);
        return r;
    }
    std::vector<RefAnim*> records;
};

// Only REFMSG_CUSTATTRIB_CHANGED in OpIdle sets REFANIM_MODIFIED. The same message during OpLoad
// or OpPreSaveCollect does not, and a record already marked REFANIM_ADDED still gains the flag.
// Every message answers REF_STOP.
TEST_F(CustAttribRecordTest, OnlyAChangeMessageOfTheAttributeMarksItOutsideOperations) {
    struct Case {
        RefMessage message;
        int state;
        bool undoing;
        BYTE before;
        bool modified;
    };
    const Case cases[] = {
        {REFMSG_CUSTATTRIB_CHANGED, OpIdle, false, 0, true},
        {REFMSG_CHANGE, OpIdle, false, 0, false},
        {REFMSG_SUBANIM_STRUCTURE_CHANGED, OpIdle, false, 0, false},
        {REFMSG_CUSTATTRIB_CHANGED, OpLoad, false, 0, false},
        {REFMSG_CUSTATTRIB_CHANGED, OpPreSaveCollect, false, 0, false},
        {REFMSG_CUSTATTRIB_CHANGED, OpIdle, false, REFANIM_ADDED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " in state " << c.state);
        RefAnimCA* r = Record(L"Attributes", {0, 1}, c.before, nullptr);
        SetOperationState(c.state);
        PartID part = PART_ALL;
        EXPECT_EQ(r->NotifyRefChanged(FOREVER, nullptr, part, c.message, TRUE), REF_STOP);
        // The state goes back to idle before the flag is read, so the next case starts from
        // OpIdle.
        SetOperationState(OpIdle);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.modified);
    }
}

// The edit happens inside a hold, so the mark it sets is part of that undo entry: undoing the edit
// also clears REFANIM_MODIFIED.
TEST_F(CustAttribRecordTest, AnEditOfTheTrackedAttributeMarksItWithUndo) {
    Object* item = Item({L"Rig"});
    CustAttrib* rig = item->GetCustAttribContainer()->GetCustAttrib(0);
    RefAnimCA* r = Record(L"Rig", {0, 1}, 0, rig);
    ASSERT_EQ(r->GetAnim(), rig);
    theHold.Begin();
    rig->GetParamBlock(0)->SetValue(0, 0, 4.0f);
    theHold.Accept(L"edit");
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
}

// SetAnim accepts only a custom attribute. An object or a null leaves the held attribute in
// reference 0.
TEST_F(CustAttribRecordTest, OnlyCustomAttributesAreTaken) {
    Object* item = Item({L"Rig"});
    CustAttrib* rig = item->GetCustAttribContainer()->GetCustAttrib(0);
    RefAnimCA* r = Record(L"Rig", {0, 1}, 0, rig);
    r->SetAnim(item);
    EXPECT_EQ(r->GetAnim(), rig) << "an object leaves reference 0 as it was";
    r->SetAnim(nullptr);
    EXPECT_EQ(r->GetAnim(), rig);
}

TEST_F(CustAttribRecordTest, HoldingAndDescendingFollowTheState) {
    struct Case {
        BYTE state;
        bool depends;
        bool descends;
    };
    // Per state, REPLACED, MODIFIED and ADDED depend on the anim and do not descend; LOCDEP both
    // depends and descends; 0, REMOVED and TOGGLED neither depend nor descend.
    for (const Case& c : {Case{0, false, true}, Case{REFANIM_REPLACED, true, false},
                          Case{REFANIM_MODIFIED, true, false}, Case{REFANIM_LOCDEP, true, true},
                          Case{REFANIM_ADDED, true, false}, Case{REFANIM_REMOVED, false, true},
                          Case{REFANIM_TOGGLED, false, true}}) {
        SCOPED_TRACE(int(c.state));
        RefAnimCA* r = Record(L"Rig", {0, 1}, c.state, nullptr);
        EXPECT_EQ(r->DependsOnAnim(nullptr) != FALSE, c.depends);
        EXPECT_EQ(r->CanOverride(0) != FALSE, c.descends);
    }
}

// After an overwrite the file holds the attributes as the scene had them: the structural marks
// go, a changed value stays; the next reload replays nothing, so each attribute is there once.
TEST_F(CustAttribRecordTest, AnOverwriteDropsTheStructuralMarksOnly) {
    struct Case {
        BYTE state;
        BYTE after;
    };
    for (const Case& c : {Case{REFANIM_ADDED, 0}, Case{REFANIM_REMOVED, 0},
                          Case{REFANIM_MODIFIED, REFANIM_MODIFIED},
                          Case{REFANIM_ADDED | REFANIM_LOCDEP, REFANIM_LOCDEP}, Case{0, 0}}) {
        SCOPED_TRACE(int(c.state));
        RefAnimCA* r = Record(L"Rig", {0, 1}, c.state, nullptr);
        // ADDED and REMOVED are cleared and MODIFIED and LOCDEP are kept, so ADDED|LOCDEP becomes
        // LOCDEP, and 0 stays 0.
        r->AdoptWrittenState();
        EXPECT_EQ(r->GetOverriddenState(), c.after);
    }
    // The overwritten file holds the added attribute: the record no longer appends it.
    Object* written = Item({L"Keep", L"Local"});
    // Local is already in the written item at index 1. After the adoption, the override under
    // OpLoad must not append it a second time.
    RefAnimCA* added = Record(L"Local", {0, 2}, REFANIM_ADDED, host::NewParamAttrib(L"Local"));
    added->AdoptWrittenState();
    SetOperationState(OpLoad);
    added->Override(written);
    SetOperationState(OpIdle);
    EXPECT_EQ(AttribNames(written), (std::vector<std::wstring>{L"Keep", L"Local"}));
}

// One reload per row: the item as the file brings it back, the record's state and stored
// numbers, and what the item holds afterwards.
TEST_F(CustAttribRecordTest, OverrideReappliesAddedRemovedAndModifiedAttributes) {
    // Reloaded is what the file brings back. itemHasContainer gives the item an empty container
    // even when nothing is reloaded. Numbers and numbersAfter are the record's stored path numbers
    // before and after the override.
    struct Case {
        const char* label;
        std::vector<const wchar_t*> reloaded;
        bool itemHasContainer;
        const wchar_t* tracked;
        std::vector<int> numbers;
        BYTE state;
        std::vector<std::wstring> after;
        std::vector<int> numbersAfter;
    };
    // The second number follows the attribute's reloaded index plus one. In "no change", M is
    // found at index 0, so {0, 2} becomes {0, 1}; in the first row, R sits at index 1, so {0, 1}
    // becomes {0, 2}. When the first number is 3 instead of 0, nothing is added.
    const Case cases[] = {
        {"removed where the file now puts it",
         {L"New", L"R"},
         true,
         L"R",
         {0, 1},
         REFANIM_REMOVED,
         {L"New"},
         {0, 2}},
        {"removed, gone from the file",
         {L"New"},
         true,
         L"R",
         {0, 1},
         REFANIM_REMOVED,
         {L"New"},
         {0, 1}},
        {"added to the container", {L"X"}, true, L"L", {0, 2}, REFANIM_ADDED, {L"X", L"L"}, {0, 2}},
        {"added, the container made", {}, false, L"L", {0, 1}, REFANIM_ADDED, {L"L"}, {0, 1}},
        {"added, container stored elsewhere", {}, false, L"L", {3, 1}, REFANIM_ADDED, {}, {3, 1}},
        {"modified: the local one in the reloaded one's place",
         {L"A", L"M"},
         true,
         L"M",
         {0, 2},
         REFANIM_MODIFIED,
         {L"A", L"M"},
         {0, 2}},
        {"no change: adopts the reloaded one", {L"M"}, true, L"M", {0, 2}, 0, {L"M"}, {0, 1}},
    };
    // Every row's override runs under a load, so the state is set once for the whole loop.
    SetOperationState(OpLoad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        INode* node = Dummy(L"Item");
        Object* item = node->GetObjectRef();
        if (c.itemHasContainer) item->AllocCustAttribContainer();
        for (const wchar_t* name : c.reloaded)
            item->GetCustAttribContainer()->AppendCustAttrib(host::NewParamAttrib(name));
        // Only added or modified records hold a local attribute of their own; the others start
        // with none.
        CustAttrib* local = c.state & (REFANIM_ADDED | REFANIM_MODIFIED)
                                ? host::NewParamAttrib(c.tracked)
                                : nullptr;
        CustAttrib* reloadedTracked = nullptr;
        // Finds the reloaded attribute with the tracked name, for the "no change" row. The loop
        // condition guards items that have no container.
        for (int i = 0; item->GetCustAttribContainer() &&
                        i < item->GetCustAttribContainer()->GetNumCustAttribs();
             ++i)
            if (WStr(item->GetCustAttribContainer()->GetCustAttrib(i)->GetName()) == c.tracked)
                reloadedTracked = item->GetCustAttribContainer()->GetCustAttrib(i);
        // The helper takes an initializer list, so the record starts with empty numbers and the
        // row's vector is set just after.
        RefAnimCA* r = Record(c.tracked, {}, c.state, local);
        Tab<int> numbers;
        for (int n : c.numbers)
            numbers.Append(1, &n);
        r->SetPathByNumber(numbers, FALSE);

        r->Override(item);

        EXPECT_EQ(AttribNames(item), c.after);
        EXPECT_EQ(Vec(r->GetPathByNumber()), c.numbersAfter);
        // A modified record's local attribute replaces the reloaded one in place, at index 1 after
        // A, and stays the record's anim.
        if (c.state == REFANIM_MODIFIED) {
            EXPECT_EQ(item->GetCustAttribContainer()->GetCustAttrib(1), local);
            EXPECT_EQ(r->GetAnim(), local);
        } else if (c.state == 0) {
            EXPECT_EQ(r->GetAnim(), reloadedTracked);
        } else if (c.state == REFANIM_ADDED && !c.after.empty()) {
            EXPECT_EQ(item->GetCustAttribContainer()->GetCustAttrib(int(c.after.size()) - 1),
                      local);
        }
        // The node is deleted so the next row's new "Item" starts from nothing.
        ip->DeleteNode(node);
    }
}

TEST_F(CustAttribRecordTest, ResolveCAPathGivesEachLevel) {
    Object* item = Item({L"A", L"B"});
    RefAnimCA* r = Record(L"B", {0, 1}, 0, nullptr);
    // B is found by name at index 1. The container and its owner are resolved too, and the path
    // numbers come back as {0, 2}, while attributeNumber keeps the stored 1.
    RefAnimCA::CAPlace place = r->ResolveCAPath(item);
    EXPECT_EQ(place.attribute, item->GetCustAttribContainer()->GetCustAttrib(1)) << "by name";
    EXPECT_EQ(place.container, item->GetCustAttribContainer());
    EXPECT_EQ(place.owner, item);
    EXPECT_EQ(place.attributeNumber, 1) << "the stored number";
    EXPECT_EQ(place.containerNumber, 0);
    EXPECT_EQ(Vec(place.numbers), (std::vector<int>{0, 2}));

    RefAnimCA* missing = Record(L"Z", {0, 1}, 0, nullptr);
    // An unknown name still resolves the container; only the attribute level is empty, and its
    // number is -1.
    place = missing->ResolveCAPath(item);
    EXPECT_EQ(place.attribute, nullptr);
    EXPECT_EQ(place.container, item->GetCustAttribContainer());
    EXPECT_EQ(place.attributeNumber, -1) << "a level not found gives nothing";
}

// The container record's operations, in the order they reach the container helpers.
class ContainerRecordTest : public RecordsFixture {
protected:
    // Clears the recorded helper calls so each test compares only the calls its own steps make.
    void SetUp() override {
        RecordsFixture::SetUp();
        host::test::ClearContainerHelperCalls();
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        if (record) record->MaybeAutoDelete();
        host::ClearUndoBuffer();
        host::test::ClearContainerHelperCalls();
        RecordsFixture::TearDown();
    }
    // The setting value is echoed in each recorded call string: a container made with 1 shows up
    // as "opA 1".
    INode* ContainerNode(int setting) {
        auto* c = static_cast<HelperObject*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, CONTAINER_HELPER_CLASS_ID)));
        c->GetParamBlock(0)->SetValue(CONTAINER_PARAM_SETTING, 0, setting);
        return ip->CreateObjectNode(c, L"C");
    }
    RefAnimContainer* record = nullptr;
};

TEST_F(ContainerRecordTest, CollectCallsTheFirstOperationOnlyAtAnUnload) {
    INode* node = ContainerNode(1);
    record = new RefAnimContainer();
    record->SetAnim(node->GetObjectRef());
    // Of pre-save collect, duplicate and unload, only the unload calls the first operation, hence
    // the single "opA 1".
    for (int state : {OpPreSaveCollect, OpDuplicate, OpUnload}) {
        SetOperationState(state);
        record->Collect(node);
    }
    EXPECT_EQ(host::test::ContainerHelperCalls(), (std::vector<std::wstring>{L"opA 1"}));
}

TEST_F(ContainerRecordTest, OverrideRunsTheOperationsAroundTheBaseOverride) {
    struct Case {
        bool answer;
        std::vector<std::wstring> calls;
    };
    // The query answer decides whether opB runs after queryC. Every call carries the reloaded
    // container's setting, 2, not the old one's 1.
    for (const Case& c :
         {Case{true, {L"opA 2", L"queryC 2", L"opB 2"}}, Case{false, {L"opA 2", L"queryC 2"}}}) {
        INode* old = ContainerNode(1);
        record = new RefAnimContainer();
        record->SetAnim(old->GetObjectRef());
        INode* reloaded = ContainerNode(2);
        reloaded->GetObjectRef()->GetParamBlock(0)->SetValue(CONTAINER_PARAM_QUERY_ANSWER, 0,
                                                             c.answer ? 1 : 0);
        ASSERT_TRUE(typestest::PointAt(record, reloaded, reloaded->GetObjectRef()));
        SetOperationState(OpLoad);
        // Calls made while the containers were built are cleared, so only the override's calls are
        // compared.
        host::test::ClearContainerHelperCalls();
        record->Override(reloaded);
        EXPECT_EQ(record->GetAnim(), reloaded->GetObjectRef()) << "the base override adopted it";
        EXPECT_EQ(host::test::ContainerHelperCalls(), c.calls);
        SetOperationState(OpIdle);
        // The record is released inside the loop and nulled, so TearDown does not release it a
        // second time.
        record->MaybeAutoDelete();
        record = nullptr;
    }
}

TEST_F(ContainerRecordTest, AnEditOfTheContainerMarksIt) {
    INode* node = ContainerNode(1);
    record = new RefAnimContainer();
    record->SetAnim(node->GetObjectRef());
    // Editing the setting of the taken container marks the record. The second record is marked
    // REFANIM_REPLACED first, and then the same kind of edit leaves it unmarked.
    node->GetObjectRef()->GetParamBlock(0)->SetValue(CONTAINER_PARAM_SETTING, 0, 3);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));

    auto* other = new RefAnimContainer();
    other->SetOverriddenState(REFANIM_REPLACED);
    other->SetAnim(node->GetObjectRef());
    node->GetObjectRef()->GetParamBlock(0)->SetValue(CONTAINER_PARAM_SETTING, 0, 4);
    EXPECT_FALSE(other->TestOverriddenFlag(REFANIM_MODIFIED)) << "a replaced one stays as it is";
    other->MaybeAutoDelete();
}

} // namespace
