// The Particle Flow test record: its references and chunks, how it follows the user's rewiring
// of the test (marks, adoption of a new list, the helper's nodes to delete), the rewiring of a
// reloaded test, and its copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "placed_record.h"
#include "records/RefNode.h"
#include "records/records_fixture.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"
#include "types/RefAnimPFTest.h"

namespace {

using recordstest::Bytes;
using recordstest::ChunkList;
using recordstest::Int32;
using recordstest::Join;
using recordstest::LoadBytes;
using recordstest::RecordsFixture;
using recordstest::SaveBytes;
using typestest::StateScope;

// A record whose owner node and helper the test names, as a node record would give them.
class OwnedPFTest : public RefAnimPFTest {
public:
    // Both overrides return plain fields. Tracking assigns them before SetAnim, so anything the
    // record asks of its owner or helper while it binds already sees the test's nodes.
    INode* GetOwnerNodeData() override { return ownerNode; }
    TorvanesHelper* GetHelper() override { return helper; }
    INode* ownerNode = nullptr;
    TorvanesHelper* helper = nullptr;
};

// Little-endian UTF-16 text with its terminator, as a scene file keeps a wide string.
std::vector<std::uint8_t> Utf16(const std::wstring& text) {
    std::vector<std::uint8_t> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xff));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Every record made through Record() is kept in records, so TearDown can release it. All records
// made by Tracking share one helper.
class PFTestRecordTest : public RecordsFixture {
protected:
    // Injected load faults and the operation state are reset first, so a failed assertion cannot
    // leave them set for the next test. The undo buffer is emptied before the records are
    // released.
    void TearDown() override {
        host::test::ClearLoadFaults();
        SetOperationState(OpIdle);
        host::ClearUndoBuffer();
        for (RefAnim* r : records)
            r->MaybeAutoDelete();
        RecordsFixture::TearDown();
    }
    INode* NewNode(SClass_ID sc, Class_ID id, const wchar_t* name) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
        return ip->CreateObjectNode(obj, name);
    }
    INode* Event(const wchar_t* name) { return NewNode(SCLASS_HELPER, PF_ENGINE_CLASS_ID, name); }
    INode* Test(const wchar_t* name) {
        return NewNode(SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID, name);
    }
    // Goes through the node's object reference to its base object, then casts the interface. A
    // node whose base object has no test interface therefore yields null.
    static IPFTest* TestOf(INode* node) {
        return dynamic_cast<IPFTest*>(
            node->GetObjectRef()->FindBaseObject()->GetInterface(PFTEST_INTERFACE));
    }
    OwnedPFTest* Record() {
        auto* r = new OwnedPFTest();
        records.push_back(r);
        return r;
    }
    // A record that tracks the test of node (wired as it is), with the helper of "Ref".
    OwnedPFTest* Tracking(INode* node) {
        OwnedPFTest* r = Record();
        r->ownerNode = node;
        // The "Ref" helper is created on the first Tracking call and reused by every later record
        // until something sets helper back to null.
        r->helper = helper ? helper : (helper = NewHelper(L"Ref"));
        r->SetAnim(node->GetObjectRef()->FindBaseObject());
        return r;
    }
    // The user's rewiring, as one undoable step.
    void Rewire(INode* test, INode* list) {
        // Begin and Accept around the change make it one hold entry, so a single host::Undo takes
        // the whole rewiring back.
        theHold.Begin();
        if (list)
            TestOf(test)->SetNextActionList(list, test);
        else
            TestOf(test)->ClearNextActionList(test);
        theHold.Accept(L"rewire");
    }
    // Null entries in the helper's table are skipped. The scan stops at the first equal name.
    bool ToDelete(const wchar_t* name) {
        const WStrTab& names = helper->GetNodesToDelete();
        for (int i = 0; i < names.Count(); ++i)
            if (names[i] && *names[i] == WStr(name)) return true;
        return false;
    }
    TorvanesHelper* helper = nullptr;
    std::vector<RefAnim*> records;
};

TEST_F(PFTestRecordTest, TracksTheTestNodeAndItsWiringWithoutMarking) {
    INode* test = Test(L"Test");
    INode* event = Event(L"Event 2");
    TestOf(test)->SetNextActionList(event, test);
    OwnedPFTest* r = Tracking(test);
    EXPECT_EQ(r->GetTypeCode(), 0x230037);
    // There are three reference slots here: slot 1 holds the test node, slot 2 holds the list it
    // is wired to, and slot 3 is empty.
    EXPECT_EQ(r->NumRefs(), 3);
    EXPECT_EQ(r->GetReference(1), test);
    EXPECT_EQ(r->GetReference(2), event);
    EXPECT_EQ(r->GetReference(3), nullptr);
    EXPECT_EQ(r->GetNextActionName(), WStr(L"Event 2"));
    EXPECT_EQ(r->GetOverriddenState(), 0);
    EXPECT_FALSE(r->HoldsModifiedAnim());
    EXPECT_FALSE(r->DependsOnAnim(event)) << "not before the user rewires";
    EXPECT_FALSE(r->DependsOnAnim(test));
    EXPECT_FALSE(r->DependsOnAnim(static_cast<ReferenceTarget*>(r->GetAnim())));
    // Only a record marked as modified depends on its wired list. The test node never becomes a
    // dependency, before or after the mark.
    r->SetOverriddenState(REFANIM_MODIFIED);
    EXPECT_TRUE(r->DependsOnAnim(event));
    EXPECT_FALSE(r->DependsOnAnim(test));

    // An object that is no test gives neither node.
    OwnedPFTest* plain = Record();
    // The dummy's object has no test interface, so neither the test node nor a next list can be
    // found through it.
    INode* dummy = Dummy(L"dummy");
    plain->ownerNode = dummy;
    plain->SetAnim(dummy->GetObjectRef());
    EXPECT_EQ(plain->GetTestNode(), nullptr);
    EXPECT_EQ(plain->GetNextActionList(), nullptr);
}

TEST_F(PFTestRecordTest, FollowsTheUsersRewiring) {
    struct Case {
        const char* label;
        bool wiredBefore;     // to "Event 2", which the reference knows
        const wchar_t* to;    // "Event 3" (known), "Local" (new), or null to unwire
        const wchar_t* named; // the name kept afterwards
        bool adopted;         // "Local" has a node record afterwards
    };
    // "Local" is the only list without a node record, so only rewiring to it adopts it and takes
    // its name off the nodes to delete. The name "Event 2" leaves that table only when the test is
    // unwired from it.
    const Case cases[] = {
        {"from one known list to another", true, L"Event 3", L"Event 3", false},
        {"to a new local list", true, L"Local", L"Local", true},
        {"an unwired test to a new list", false, L"Local", L"Local", true},
        {"unwired", true, nullptr, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty undo buffer and scene and forgets the helper. The nodes
        // of the same names are new, and Tracking builds a fresh "Ref" helper for each case.
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
        helper = nullptr;
        INode* test = Test(L"Test");
        INode* known = Event(L"Event 2");
        INode* other = Event(L"Event 3");
        INode* local = Event(L"Local");
        if (c.wiredBefore) TestOf(test)->SetNextActionList(known, test);
        OwnedPFTest* r = Tracking(test);
        // The two known lists get node records up front, so they never count as new when the test
        // is rewired to them.
        helper->AddRefNodeForNode(known, nullptr);
        helper->AddRefNodeForNode(other, nullptr);
        for (const wchar_t* name : {L"Local", L"Event 2"}) {
            auto* entry = new WStr(name);
            helper->EditNodesToDelete().Append(1, &entry);
        }
        ASSERT_TRUE(ToDelete(L"Local"));

        // A null target unwires the test, "Local" picks the new list, and any other name picks
        // "Event 3".
        INode* to = !c.to ? nullptr : std::wstring(c.to) == L"Local" ? local : other;
        Rewire(test, to);
        EXPECT_EQ(r->GetOverriddenState(), REFANIM_MODIFIED);
        EXPECT_EQ(r->GetNextActionList(), to);
        EXPECT_EQ(r->GetNextActionName(), WStr(c.named));
        EXPECT_EQ(GetRefNodeOf(local) != nullptr, c.adopted);
        EXPECT_EQ(ToDelete(L"Local"), !c.adopted);
        EXPECT_EQ(ToDelete(L"Event 2"), !(c.wiredBefore && !c.to))
            << "unwiring takes the old list's name off the nodes to delete";

        // Undo: the wiring back, the mark gone, the name as the test answers.
        ASSERT_TRUE(host::Undo());
        // Undo restores the wiring and clears the mark. The name is then read back from the test,
        // so an unwired test gives an empty name.
        EXPECT_EQ(r->GetOverriddenState(), 0);
        EXPECT_EQ(r->GetNextActionList(), c.wiredBefore ? known : nullptr);
        EXPECT_EQ(r->GetNextActionName(), WStr(c.wiredBefore ? L"Event 2" : L""));
    }
}

TEST_F(PFTestRecordTest, IgnoresWhatIsNoRewiringByTheUser) {
    INode* test = Test(L"Test");
    INode* event = Event(L"Event 2");
    INode* other = Event(L"Event 3");
    TestOf(test)->SetNextActionList(event, test);
    OwnedPFTest* r = Tracking(test);

    // The same wiring announced again.
    test->NotifyDependents(FOREVER, PART_ALL, REFMSG_PF_TEST_REWIRED);
    EXPECT_EQ(r->GetOverriddenState(), 0);
    // A rewiring while the system loads.
    {
        // The scope has ended before the checks. Neither the mark nor the record's list follows a
        // change made during the load.
        StateScope loading(OpLoad);
        TestOf(test)->SetNextActionList(other, test);
    }
    EXPECT_EQ(r->GetOverriddenState(), 0);
    EXPECT_EQ(r->GetNextActionList(), event);
    // Another message of the test node.
    TestOf(test)->SetNextActionList(event, test);
    test->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(r->GetOverriddenState(), 0);
}

TEST_F(PFTestRecordTest, WiresTheReloadedTestAsTheUserLeftIt) {
    struct Case {
        const char* label;
        BYTE state;
        const wchar_t* kept; // the record's list: "Local", "Dummy" (no list) or null
        const wchar_t* wiredInFile;
        const wchar_t* after; // the reloaded test's list, "" for none
    };
    // A modified record wires the reloaded test to whatever its slot 2 holds, unless that node is
    // not a list. An unmodified record leaves the file's wiring, or the absence of one, in place.
    const Case cases[] = {
        {"rewired to a local list", REFANIM_MODIFIED, L"Local", L"Event 2", L"Local"},
        {"unwired stays unwired", REFANIM_MODIFIED, nullptr, L"Event 2", L""},
        {"a kept node that is no list is dropped", REFANIM_MODIFIED, L"Dummy", L"Event 2", L""},
        {"without changes the file's wiring", 0, L"Local", L"Event 2", L"Event 2"},
        {"without changes the file's no wiring", 0, nullptr, nullptr, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        INode* old = Test(L"Old");
        INode* local = Event(L"Local");
        INode* fileList = Event(L"Event 2");
        INode* dummy = Dummy(L"Dummy");
        OwnedPFTest* r = Tracking(old);
        INode* kept = !c.kept ? nullptr : std::wstring(c.kept) == L"Local" ? local : dummy;
        // Writes slot 2 directly, standing for the list the user left the test wired to before the
        // reload.
        r->ReplaceReference(2, kept);
        r->SetOverriddenState(c.state);

        INode* reloaded = Test(L"Reloaded");
        if (c.wiredInFile) TestOf(reloaded)->SetNextActionList(fileList, reloaded);
        {
            StateScope loading(OpLoad);
            // Called inside the load state: the record rebinds to the reloaded node's base object
            // and takes that node as its test node.
            r->Override(reloaded);
        }
        INode* wired = TestOf(reloaded)->GetNextActionList(reloaded);
        EXPECT_EQ(wired ? std::wstring(wired->GetName()) : std::wstring(), std::wstring(c.after));
        EXPECT_EQ(r->GetTestNode(), reloaded);
        EXPECT_EQ(r->GetAnim(), reloaded->GetObjectRef()->FindBaseObject());
        // The name is checked only for a modified record, since only that case's expectation is
        // set by the record's own list.
        if (c.state) {
            EXPECT_EQ(r->GetNextActionName(), WStr(c.after));
        }
    }
}

TEST_F(PFTestRecordTest, OverrideChangesNothingWithoutATest) {
    INode* test = Test(L"Test");
    INode* event = Event(L"Event 2");
    OwnedPFTest* r = Tracking(test);
    r->ReplaceReference(2, event);
    r->SetOverriddenState(REFANIM_MODIFIED);
    Animatable* tracked = r->GetAnim();
    INode* dummy = Dummy(L"dummy");
    INode* operatorNode = NewNode(SCLASS_HELPER, PF_OPERATOR_CLASS_ID, L"op");
    // A plain dummy node, an operator node, the dummy's object and null all lack a test. After
    // each one the record keeps its anim, its test node and its list.
    for (Animatable* root :
         {static_cast<Animatable*>(dummy), static_cast<Animatable*>(operatorNode),
          static_cast<Animatable*>(dummy->GetObjectRef()), static_cast<Animatable*>(nullptr)}) {
        StateScope loading(OpLoad);
        r->Override(root);
        EXPECT_EQ(r->GetAnim(), tracked);
        EXPECT_EQ(r->GetTestNode(), test);
        EXPECT_EQ(r->GetNextActionList(), event);
    }
}

TEST_F(PFTestRecordTest, ACopyKeepsOnlyTheWiredList) {
    INode* test = Test(L"Test");
    INode* event = Event(L"Event 2");
    TestOf(test)->SetNextActionList(event, test);
    OwnedPFTest* r = Tracking(test);
    r->SetOverriddenState(REFANIM_MODIFIED);
    // The copy keeps the wired list in slot 2 and the modified state. It has no anim and no test
    // node, and its name is empty.
    auto* copy = static_cast<RefAnimPFTest*>(CloneRefHierarchy(r));
    ASSERT_NE(copy, nullptr);
    records.push_back(copy);
    EXPECT_EQ(copy->ClassID(), RefAnimPFTest::kClassID);
    EXPECT_EQ(copy->GetAnim(), nullptr);
    EXPECT_EQ(copy->GetTestNode(), nullptr);
    EXPECT_EQ(copy->GetNextActionList(), event);
    EXPECT_EQ(copy->GetNextActionName(), WStr());
    EXPECT_EQ(copy->GetOverriddenState(), REFANIM_MODIFIED);
}

TEST_F(PFTestRecordTest, WritesTheBaseAndTheNameAndReadsThemBack) {
    INode* test = Test(L"Test");
    INode* event = Event(L"Event 2");
    TestOf(test)->SetNextActionList(event, test);
    OwnedPFTest* r = Tracking(test);
    r->SetOverriddenState(REFANIM_MODIFIED);
    // Saving gives exactly two chunks. The second chunk's size equals the UTF-16 text of "Event 2"
    // with its terminator, 16 bytes.
    const std::vector<std::uint8_t> bytes = SaveBytes(r);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].first, 0x29);
    EXPECT_EQ(chunks[1].first, 0x2a);
    EXPECT_EQ(chunks[1].second, Utf16(L"Event 2").size());

    // A record created through its class descriptor, as a scene load would create it. Saving it
    // again must reproduce the same bytes.
    auto* loaded = static_cast<RefAnimPFTest*>(GetRefAnimPFTestDesc()->Create(TRUE));
    records.push_back(loaded);
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetNextActionName(), WStr(L"Event 2"));
    EXPECT_EQ(loaded->GetOverriddenState(), REFANIM_MODIFIED);
    EXPECT_EQ(SaveBytes(loaded), bytes) << "saved again alike";
}

TEST_F(PFTestRecordTest, DamagedOrCutShortData) {
    // A single name chunk holding "Event 2"; several cases reuse it with injected faults.
    const std::vector<std::uint8_t> name = Bytes({{0x2a, Utf16(L"Event 2")}});
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        int faultAt; // the load call that fails, 0 for none
        IOResult fault;
        IOResult result;
        const wchar_t* name;
    };
    // faultAt counts load calls: 1 fails the chunk open and 2 fails the name read. Three bytes
    // cannot be whole UTF-16 units, so that load errors. An end marker during the name read still
    // returns IO_OK, but the name is empty.
    const Case cases[] = {
        {"an unknown chunk is skipped", Join({Bytes({{0x77, Int32(5)}}), name}), 0, IO_OK, IO_OK,
         L"Event 2"},
        {"an empty name", Bytes({{0x2a, {}}}), 0, IO_OK, IO_OK, L""},
        {"a name of an odd length", Bytes({{0x2a, {'E', 0, 'v'}}}), 0, IO_OK, IO_ERROR, L""},
        {"the end marker inside the name chunk", name, 2, IO_END, IO_OK, L""},
        {"a failing read of the name", name, 2, IO_ERROR, IO_ERROR, L""},
        {"a failing chunk open", name, 1, IO_ERROR, IO_ERROR, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RefAnimPFTest* r = Record();
        if (c.faultAt) host::test::InjectLoadFault(c.faultAt, c.fault);
        EXPECT_EQ(LoadBytes(r, c.bytes), c.result);
        host::test::ClearLoadFaults();
        EXPECT_EQ(r->GetNextActionName(), WStr(c.name));
        // Whatever the load returns, the record keeps its three reference slots.
        EXPECT_EQ(r->NumRefs(), 3);
    }
}

} // namespace
