// The TextPlus record: its chunk 0x2a, the reference's element nodes it takes out of an
// overridden text while a save or a duplicate runs (and puts back afterwards) while the shot's
// stay, node records only for the reference's and its own element nodes, the user's element
// changes, refused helpers, the reloaded text's elements with the shot's nodes and new element
// nodes where the file has fewer, and the elements after an Overwrite.

#include <string>

#include "core/opstate.h"
#include "heldrefs_fixture.h"
#include "maxscript/maxscript.h"
#include "modrecord_fixture.h"
#include "records/RefNode.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/listcontrol.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/textplus.h"
#include "types/RefAnimTextPlus.h"
#include "types/postsave.h"

namespace {

using namespace recordstest;
using namespace typestest;

// Tests RefAnimTextPlus, which records a TextPlus object whose elements are nodes in a container
// and whose element-state parameter is TEXTPLUS_ELEMENT_STATE. During a pre-save collect, an
// unload or a duplicate, an overridden, non-persisted record takes the element nodes that have
// node records of the helper out of their slots and sets the parameter to 0. The shot's nodes
// stay. The post-save notification, or ResetStoredData, puts them back. At a load, Override
// rebuilds the local text's elements from the reloaded one, filling gaps with new nodes. The
// fixture's helpers make texts, track them through a helper and read element names back.
class TextPlusRecordTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        // Duplicate collects leave records on the deferred list, which is emptied here so the next
        // test starts with none.
        GetDeferredRecordList().ZeroCount();
        RecordsFixture::TearDown();
    }
    // The node is named after the text, and each element is a dummy named after it, so "T" with
    // two elements gives T_E0 and T_E1. The node comes back only if asked for.
    Object* NewText(const wchar_t* name, int elements, INode** node = nullptr) {
        auto* text = static_cast<Object*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_GEOMOBJECT, TEXTPLUS_CLASS_ID)));
        INode* n = ip->CreateObjectNode(text, name);
        if (node) *node = n;
        for (int i = 0; i < elements; ++i) {
            const WStr element = WStr(name) + WStr(L"_E") + WStr(std::to_wstring(i).c_str());
            host::AddTextPlusElement(text, Dummy(element.data()));
        }
        return text;
    }
    // A record of text owned by a node record of its node, in a new helper.
    RefAnimTextPlus* Track(Object* text, INode* node, BYTE state, bool persist = false) {
        helper = NewHelper(L"h");
        // Setting kHelperPersistRef to 1 is the "kept in the scene file" case, in which a save is
        // expected to leave the elements in place.
        if (persist) helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
        // Making the node record is expected to create the text's record among its records, which
        // the loop below finds by its anim; if several match, the last one is used.
        RefNode* owner = helper->AddRefNodeForNode(node, nullptr);
        EXPECT_NE(owner, nullptr);
        RefAnimTextPlus* record = nullptr;
        const Tab<RefAnim*> records = owner ? owner->GetRefAnims() : Tab<RefAnim*>();
        for (int i = 0; i < records.Count(); ++i)
            if (auto* mine = dynamic_cast<RefAnimTextPlus*>(records[i]);
                mine && mine->GetAnim() == text)
                record = mine;
        EXPECT_NE(record, nullptr) << "the node record tracks the text";
        if (!record) return nullptr;
        // The state is set directly so a test can start overridden without a user edit.
        record->SetOverriddenState(state);
        return record;
    }
    // Gives every element node of text a node record of the helper: the reference's nodes.
    void RecordElements(Object* text) {
        // Element nodes with a node record of the helper count as the reference's and are the ones
        // a collect takes out. A null container or an item that is not a node is skipped.
        IRefTargContainer* elements = host::TextPlusElements(text);
        for (int i = 0; elements && i < elements->GetNumItems(); ++i)
            if (auto* node = dynamic_cast<INode*>(elements->GetItem(i)))
                helper->AddRefNodeForNode(node, nullptr);
    }
    // Collects record in the operation state given, then goes idle.
    static void CollectDuring(int state, RefAnimTextPlus* record, INode* node) {
        // The record compares and takes nodes out only while the given operation runs, so the
        // state goes back to idle afterwards.
        SetOperationState(state);
        record->Collect(node);
        SetOperationState(OpIdle);
    }
    static std::vector<std::wstring> ElementNames(Object* text) {
        // An empty slot shows as "-", so slot positions stay visible in the comparisons.
        std::vector<std::wstring> names;
        IRefTargContainer* elements = host::TextPlusElements(text);
        for (int i = 0; elements && i < elements->GetNumItems(); ++i) {
            auto* node = dynamic_cast<INode*>(elements->GetItem(i));
            names.push_back(node ? node->GetName() : L"-");
        }
        return names;
    }
    static int Param16(Object* text) {
        return text->GetParamBlock(0)->GetInt(TEXTPLUS_ELEMENT_STATE);
    }
    // Set by each Track call; RecordElements and the tests that add node records use the latest
    // one.
    TorvanesHelper* helper = nullptr;
};

TEST_F(TextPlusRecordTest, ChunkTwoAHoldsTheCountAndParameterSixteenAndReadsBack) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 3, &node);
    text->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 7);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    // The pre-save collect fills the stored count and parameter before SaveBytes and also takes
    // the elements out, which is why they are put back at the end.
    CollectDuring(OpPreSaveCollect, record, node);
    const std::vector<std::uint8_t> bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].first, REFANIM_BASE_CHUNK);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 8}));
    // The chunk is two 32-bit values: here, the count 3 followed by the parameter 7.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 8, bytes.end()), Join({Int32(3), Int32(7)}));

    auto* loaded = new RefAnimTextPlus();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetElementCount(), 3);
    EXPECT_EQ(loaded->GetStoredParam16(), 7);
    EXPECT_EQ(loaded->GetOverriddenState(), REFANIM_MODIFIED);
    EXPECT_EQ(loaded->GetElementNodes().Count(), 0) << "the nodes taken out are not saved";
    // Saving the loaded record again gives the same bytes, so nothing is lost or added in the
    // round trip.
    EXPECT_EQ(SaveBytes(loaded), bytes);
    loaded->DeleteMe();
    // This returns the nodes taken out by the pre-save collect and ends the record's wait for the
    // notification.
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
}

TEST_F(TextPlusRecordTest, ACopyHasTheCountersButNotTheNodesTakenOut) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 2, &node);
    text->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 9);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    RecordElements(text);
    // RecordElements made both nodes the reference's, so the duplicate takes both out and the
    // record holds them.
    CollectDuring(OpDuplicate, record, node);
    ASSERT_EQ(record->GetElementNodes().Count(), 2);
    RemapDir remap;
    auto* copy = dynamic_cast<RefAnimTextPlus*>(remap.CloneRef(record));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetElementCount(), 2);
    EXPECT_EQ(copy->GetStoredParam16(), 9);
    EXPECT_EQ(copy->GetElementNodes().Count(), 0);
    copy->DeleteMe();
    // Resetting the original puts its two nodes back in order and restores the parameter 9 it had
    // zeroed.
    record->ResetStoredData();
    EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"T_E0", L"T_E1"}));
    EXPECT_EQ(Param16(text), 9);
}

TEST_F(TextPlusRecordTest, BadChunksAreLoadErrorsAndUnknownOnesAreSkipped) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        int count;
        int param16;
    } cases[] = {
        {"both values", Bytes({{0x2a, Join({Int32(5), Int32(2)})}}), IO_OK, 5, 2},
        {"an unknown chunk first", Bytes({{0x77, Int32(9)}, {0x2a, Join({Int32(4), Int32(0)})}}),
         IO_OK, 4, 0},
        {"the most elements",
         Bytes({{0x2a, Join({Int32(RefAnimTextPlus::kMaxElements), Int32(1)})}}), IO_OK,
         RefAnimTextPlus::kMaxElements, 1},
        {"a count only", Bytes({{0x2a, Int32(5)}}), IO_ERROR, 0, 0},
        {"an empty chunk", Bytes({{0x2a, {}}}), IO_ERROR, 0, 0},
        // A damaged count is skipped: the rest of the record loads.
        {"a negative count", Bytes({{0x2a, Join({Int32(-1), Int32(4)})}}), IO_OK, 0, 4},
        {"one more than a text holds",
         Bytes({{0x2a, Join({Int32(RefAnimTextPlus::kMaxElements + 1), Int32(4)})}}), IO_OK, 0, 4},
        {"fifty thousand", Bytes({{0x2a, Join({Int32(50000), Int32(4)})}}), IO_OK, 0, 4},
        {"the largest count", Bytes({{0x2a, Join({Int32(0x7fffffff), Int32(4)})}}), IO_OK, 0, 4},
    };
    // The listener output is captured for each load, because a skipped count is expected to print
    // a message containing "element count". The previous sink is restored before the checks.
    for (const Case& c : cases) {
        std::wstring printed;
        auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { printed += t; });
        auto* record = new RefAnimTextPlus();
        EXPECT_EQ(LoadBytes(record, c.bytes), c.result) << c.what;
        maxscript::SetListenerSink(previous);
        EXPECT_EQ(record->GetElementCount(), c.count) << c.what;
        EXPECT_EQ(record->GetStoredParam16(), c.param16) << c.what;
        // A count is skipped exactly when the load succeeds but leaves the count at 0. For
        // example, -1 then 4 loads as count 0, parameter 4, with the message printed.
        const bool skipped = c.result == IO_OK && c.count == 0;
        EXPECT_EQ(printed.find(L"element count") != std::wstring::npos, skipped)
            << c.what << ": " << std::string(printed.begin(), printed.end());
        record->DeleteMe();
    }
}

// A damaged count makes no nodes: the reloaded text keeps the file's elements.
TEST_F(TextPlusRecordTest, ASkippedCountMakesNoNodesAtTheReload) {
    Object* local = NewText(L"T", 0);
    INode* node = nullptr;
    Object* reloaded = NewText(L"R", 2, &node);
    RefAnimTextPlus* record = Track(reloaded, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    record->SetAnim(local);
    auto previous = maxscript::SetListenerSink([](const std::wstring&) {});
    // The count 50000 is skipped, but the parameter 2 is kept.
    ASSERT_EQ(LoadBytes(record, Bytes({{0x2a, Join({Int32(50000), Int32(2)})}})), IO_OK);
    maxscript::SetListenerSink(previous);
    record->SetOverriddenState(REFANIM_MODIFIED);
    SetOperationState(OpLoad);
    // With no stored count, no new nodes are made, so the local text takes the two reloaded
    // elements, the count becomes 2 and the parameter is the loaded 2.
    record->Override(node);
    SetOperationState(OpIdle);
    EXPECT_EQ(ElementNames(local), (std::vector<std::wstring>{L"R_E0", L"R_E1"}));
    EXPECT_EQ(ip->GetINodeByName(L"ElementNode_0002"), nullptr) << "no node made";
    EXPECT_EQ(record->GetElementCount(), 2);
    EXPECT_EQ(Param16(local), 2);
}

TEST_F(TextPlusRecordTest, DuringASaveAnOverriddenTextHasNoElementsAndParameterSixteenZero) {
    struct Case {
        const char* what;
        BYTE state;
        bool persist;
        bool takenOut;
    } cases[] = {
        {"modified", REFANIM_MODIFIED, false, true},
        {"replaced", REFANIM_REPLACED, false, true},
        {"toggled", REFANIM_TOGGLED, false, true},
        {"no override", 0, false, false},
        {"kept in the scene file", REFANIM_MODIFIED, true, false},
    };
    for (const Case& c : cases) {
        INode* node = nullptr;
        Object* text = NewText(L"T", 3, &node);
        text->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 5);
        RefAnimTextPlus* record = Track(text, node, c.state, c.persist);
        ASSERT_NE(record, nullptr);
        RecordElements(text);
        const std::vector<std::wstring> before = ElementNames(text);
        // Registrations are counted before the collect, so the check below can see whether the
        // record added exactly one.
        const int registered = host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE);
        SetOperationState(OpPreSaveCollect);
        record->Collect(node);
        // The second collect in the same save is not expected to take out or register again.
        record->Collect(node);
        SetOperationState(OpIdle);
        // The scene file is written here.
        if (c.takenOut) {
            // The reference's three nodes are out, but the container keeps three empty slots.
            EXPECT_EQ(ElementNames(text), std::vector<std::wstring>(3, L"-"))
                << c.what << ": the slots stay, empty";
            EXPECT_EQ(Param16(text), 0) << c.what;
            EXPECT_EQ(record->GetElementNodes().Count(), 3) << c.what;
            EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE) - registered,
                      1)
                << c.what << ": once per record";
        } else {
            EXPECT_EQ(ElementNames(text), before) << c.what;
            EXPECT_EQ(Param16(text), 5) << c.what;
        }
        // The notification puts each node back in its slot, restores the parameter 5 and removes
        // the registration. The override state is left as it was.
        BroadcastNotification(NOTIFY_FILE_POST_SAVE);
        EXPECT_EQ(ElementNames(text), before) << c.what << ": back, in order";
        EXPECT_EQ(Param16(text), 5) << c.what;
        EXPECT_EQ(record->GetElementNodes().Count(), 0) << c.what;
        EXPECT_EQ(record->GetOverriddenState(), c.state) << c.what << ": no user change";
        EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), registered)
            << c.what;
    }
}

TEST_F(TextPlusRecordTest, TheShotsElementNodesStayInTheirSlotsWhileTheReferencesAreOut) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 3, &node);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    IRefTargContainer* elements = host::TextPlusElements(text);
    auto* first = static_cast<INode*>(elements->GetItem(0));
    auto* shots = static_cast<INode*>(elements->GetItem(1));
    auto* third = static_cast<INode*>(elements->GetItem(2));
    // Only the first and third nodes get node records, so they count as the reference's; the
    // middle one is the shot's.
    helper->AddRefNodeForNode(first, nullptr);
    helper->AddRefNodeForNode(third, nullptr);
    const int records = helper->NumRefNodes();
    // The duplicate takes out only slots 0 and 2 and makes no new node records.
    CollectDuring(OpDuplicate, record, node);
    EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"-", L"T_E1", L"-"}));
    EXPECT_EQ(GetRefNodeOf(shots), nullptr) << "a node of the shot stays the shot's";
    EXPECT_EQ(helper->NumRefNodes(), records);
    // Each taken-out node's record is expected to carry OvrWireColor.
    for (INode* element : {first, third})
        EXPECT_NE(GetRefNodeOf(element)->TestOverrideFlags(OvrWireColor), 0u) << element->GetName();
    // A duplicate defers the putting back: the record waits on the list until ResetStoredData is
    // called.
    ASSERT_EQ(GetDeferredRecordList().Count(), 1) << "a duplicate puts them back at its end";
    EXPECT_EQ(GetDeferredRecordList()[0], record);
    GetDeferredRecordList()[0]->ResetStoredData();
    EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"T_E0", L"T_E1", L"T_E2"}));
}

TEST_F(TextPlusRecordTest, TheUsersNewElementCountMarksTheTextAndGivesTheShotsNodeNoRecord) {
    struct Case {
        const char* what;
        bool undoing;
        int state;
        bool marked;
    } cases[] = {
        {"an edit", false, OpIdle, true},
        {"while undoing", true, OpIdle, false},
        {"during an operation", false, OpLoad, false},
    };
    // Each row adds an element to a fresh text. The count follows the text whenever the state is
    // idle, even while undoing, but only an ordinary edit marks the record.
    for (const Case& c : cases) {
        INode* node = nullptr;
        Object* text = NewText(L"T", 1, &node);
        RefAnimTextPlus* record = Track(text, node, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetElementCount(), 1);
        INode* added = Dummy(L"Added");
        SetOperationState(c.state);
        if (c.undoing)
            CallWhileUndoing([&] { host::AddTextPlusElement(text, added); });
        else
            host::AddTextPlusElement(text, added);
        SetOperationState(OpIdle);
        EXPECT_EQ(record->GetElementCount(), c.state == OpIdle ? 2 : 1) << c.what;
        // The added node belongs to the shot, so it gets no node record in any row.
        EXPECT_EQ(GetRefNodeOf(added), nullptr) << c.what << ": the shot's node stays the shot's";
        EXPECT_EQ(record->GetOverriddenState(), c.marked ? REFANIM_MODIFIED : 0) << c.what;
    }
}

TEST_F(TextPlusRecordTest, AnUndoneElementEditLeavesNoMark) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 1, &node);
    RefAnimTextPlus* record = Track(text, node, 0);
    ASSERT_NE(record, nullptr);
    // The buffer is cleared first so the Undo below reverts only this addition, and it is cleared
    // again at the end.
    host::ClearUndoBuffer();
    theHold.Begin();
    host::AddTextPlusElement(text, Dummy(L"Added"));
    theHold.Accept(L"add");
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"T_E0"}));
    // Undo takes the mark back together with the element, leaving the state 0 and the count 1.
    EXPECT_EQ(record->GetOverriddenState(), 0);
    EXPECT_EQ(record->GetElementCount(), 1);
    host::ClearUndoBuffer();
}

TEST_F(TextPlusRecordTest, AReferenceHelperIsRefusedAsAnElement) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 1, &node);
    RefAnimTextPlus* record = Track(text, node, 0);
    ASSERT_NE(record, nullptr);
    TorvanesHelper* other = NewHelper(L"other");
    // Both the tracking helper's own node and another helper's node are offered as elements. Each
    // one is expected to be refused, with a message naming it.
    for (INode* given : {ip->GetINodeByName(L"h"), ip->GetINodeByName(L"other")}) {
        ASSERT_NE(given, nullptr);
        std::wstring printed;
        auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { printed += t; });
        host::AddTextPlusElement(text, given);
        maxscript::SetListenerSink(previous);
        EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"T_E0"})) << given->GetName();
        EXPECT_NE(printed.find(std::wstring(L"helper ") + given->GetName()), std::wstring::npos)
            << std::string(printed.begin(), printed.end());
        EXPECT_EQ(GetRefNodeOf(given), nullptr);
        EXPECT_EQ(record->GetOverriddenState(), 0) << "the text has the elements it had";
        EXPECT_EQ(record->GetElementCount(), 1);
    }
    (void)other;
}

TEST_F(TextPlusRecordTest, RecordsMadeWhileTheHelperCollectsWaitForTheNextPass) {
    // Element nodes the record made outside a load have no node records yet: the next collect
    // gives them theirs.
    Object* local = NewText(L"T", 0);
    INode* node = nullptr;
    Object* reloaded = NewText(L"R", 0, &node);
    // Passing nullptr leaves empty slots, so the reloaded text has two elements and no nodes in
    // them.
    host::AddTextPlusElement(reloaded, nullptr);
    host::AddTextPlusElement(reloaded, nullptr);
    RefAnimTextPlus* record = Track(reloaded, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    record->SetAnim(local);
    SetOperationState(OpLoad);
    // The two empty slots get nodes of the record's own, named ElementNode_0000 and
    // ElementNode_0001, without node records, because this happens outside a helper collect.
    record->Override(node);
    SetOperationState(OpIdle);
    ASSERT_EQ(ElementNames(local),
              (std::vector<std::wstring>{L"ElementNode_0000", L"ElementNode_0001"}));
    const int nodesBefore = helper->NumRefNodes();
    SetOperationState(OpPreSaveCollect);
    // This pass gives the two new nodes their records, which makes them the reference's, so the
    // same pass takes them out.
    helper->CollectRecords();
    SetOperationState(OpIdle);
    EXPECT_EQ(helper->NumRefNodes(), nodesBefore + 2) << "one node record per element node";
    EXPECT_EQ(ElementNames(local), (std::vector<std::wstring>{L"-", L"-"}));
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
    EXPECT_EQ(ElementNames(local),
              (std::vector<std::wstring>{L"ElementNode_0000", L"ElementNode_0001"}));
    // The next pass collects every record, the new ones too, and makes no more.
    SetOperationState(OpPreSaveCollect);
    // Both nodes already have records, so this pass only takes them out again.
    helper->CollectRecords();
    SetOperationState(OpIdle);
    EXPECT_EQ(helper->NumRefNodes(), nodesBefore + 2);
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
    EXPECT_EQ(record->GetElementNodes().Count(), 0);
}

TEST_F(TextPlusRecordTest, TheReloadedTextsElementsComeWithNewNodesForTheMissingOnes) {
    // The local text (kept by its record) and the reloaded one on the node the record's owner
    // now has; the file has three elements, the second slot empty.
    INode* localNode = nullptr;
    Object* local = NewText(L"T", 5, &localNode);
    local->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 6);
    INode* node = nullptr;
    Object* reloaded = NewText(L"R", 3, &node);
    // Slot 1 of the reloaded text is emptied, so the file has elements in slots 0 and 2 only.
    host::TextPlusElements(reloaded)->SetItem(1, nullptr);
    RefAnimTextPlus* record = Track(reloaded, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    record->SetAnim(local);
    RecordElements(local);
    EXPECT_EQ(record->GetElementCount(), 5);
    // The unload takes the reference's elements out, as a save does.
    CollectDuring(OpUnload, record, node);
    EXPECT_EQ(ElementNames(local), std::vector<std::wstring>(5, L"-"));

    SetOperationState(OpLoad);
    // The result keeps the five local slots: the file fills slots 0 and 2, and its empty slot 1
    // and the local slots 3 and 4 beyond the file's three get new nodes. The parameter keeps the
    // local 6.
    record->Override(node);
    SetOperationState(OpIdle);
    EXPECT_EQ(ElementNames(local),
              (std::vector<std::wstring>{L"R_E0", L"ElementNode_0001", L"R_E2", L"ElementNode_0003",
                                         L"ElementNode_0004"}));
    EXPECT_EQ(record->GetElementCount(), 5);
    EXPECT_EQ(record->GetElementNodes().Count(), 0);
    EXPECT_EQ(Param16(local), 6);
    IRefTargContainer* elements = host::TextPlusElements(local);
    // Each new node is parented to the text's node, carries a triangle mesh and has list
    // controllers with two entries, of which the "Text Control" entry is first and index 1 is
    // active.
    for (int i : {1, 3, 4}) {
        auto* element = static_cast<INode*>(elements->GetItem(i));
        EXPECT_EQ(element->GetParentNode(), node) << i;
        EXPECT_EQ(element->GetObjectRef()->ClassID(), TRIOBJ_CLASS_ID) << i;
        Control* tm = element->GetTMController();
        for (Control* c :
             {tm->GetPositionController(), tm->GetRotationController(), tm->GetScaleController()}) {
            auto* list = dynamic_cast<IListControl*>(c->GetInterface(LIST_CONTROL_INTERFACE));
            ASSERT_NE(list, nullptr) << i;
            ASSERT_EQ(list->GetListCount(), 2) << i;
            EXPECT_EQ(list->GetName(0), WStr(L"Text Control")) << i;
            EXPECT_EQ(list->GetActive(), 1) << i;
        }
    }
}

TEST_F(TextPlusRecordTest, AReloadedTextWithMoreElementsSetsTheCount) {
    Object* local = NewText(L"T", 1);
    INode* node = nullptr;
    Object* reloaded = NewText(L"R", 3, &node);
    RefAnimTextPlus* record = Track(reloaded, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    record->SetAnim(local);
    // The local text's element is the reference's: the unload takes it out.
    RecordElements(local);
    CollectDuring(OpUnload, record, node);
    SetOperationState(OpLoad);
    record->Override(node);
    SetOperationState(OpIdle);
    // The file's three elements replace the single local slot, so the count grows from 1 to 3.
    EXPECT_EQ(ElementNames(local), (std::vector<std::wstring>{L"R_E0", L"R_E1", L"R_E2"}));
    EXPECT_EQ(record->GetElementCount(), 3);
}

TEST_F(TextPlusRecordTest, TheShotsNodesKeepTheirSlotsThroughAReload) {
    // The local text: the reference's A, B, C and the shot's Mine1 and Mine3; the file now has
    // four elements, its slot 1 empty.
    INode* localNode = nullptr;
    Object* local = NewText(L"T", 0, &localNode);
    const wchar_t* names[] = {L"A", L"Mine1", L"B", L"Mine3", L"C"};
    for (const wchar_t* name : names)
        host::AddTextPlusElement(local, Dummy(name));
    INode* node = nullptr;
    Object* reloaded = NewText(L"R", 4, &node);
    host::TextPlusElements(reloaded)->SetItem(1, nullptr);
    RefAnimTextPlus* record = Track(reloaded, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    record->SetAnim(local);
    for (const wchar_t* name : {L"A", L"B", L"C"})
        helper->AddRefNodeForNode(ip->GetINodeByName(name), nullptr);
    // A, B and C have records and are taken out, while Mine1 and Mine3 keep their slots.
    CollectDuring(OpUnload, record, node);
    EXPECT_EQ(ElementNames(local),
              (std::vector<std::wstring>{L"-", L"Mine1", L"-", L"Mine3", L"-"}));

    SetOperationState(OpLoad);
    record->Override(node);
    SetOperationState(OpIdle);
    // Mine1 fills the file's empty slot; slot 4 gets a node of the record's own; Mine3's slot
    // is the file's now, so it follows the file's elements.
    EXPECT_EQ(ElementNames(local), (std::vector<std::wstring>{L"R_E0", L"Mine1", L"R_E2", L"R_E3",
                                                              L"ElementNode_0004", L"Mine3"}));
    // The six slots are the file's four, the record's new node in slot 4 and Mine3 appended after
    // them.
    EXPECT_EQ(record->GetElementCount(), 6);
    for (const wchar_t* name : {L"Mine1", L"Mine3"})
        EXPECT_EQ(GetRefNodeOf(ip->GetINodeByName(name)), nullptr) << name;
}

TEST_F(TextPlusRecordTest, AfterAnOverwriteTheShotsElementNodesAreTheReferences) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 2, &node);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    IRefTargContainer* elements = host::TextPlusElements(text);
    auto* referenced = static_cast<INode*>(elements->GetItem(0));
    // Only the first element has a record before AdoptWrittenState, so it is the reference's and
    // the second is the shot's.
    RefNode* before = helper->AddRefNodeForNode(referenced, nullptr);
    auto* shots = static_cast<INode*>(elements->GetItem(1));
    // Adopting the written state gives the shot's node a record of the same helper. The
    // reference's node keeps its existing record, and the override state is left as it was.
    record->AdoptWrittenState();
    EXPECT_EQ(GetRefNodeOf(referenced), before) << "the reference's keeps its record";
    RefNode* adopted = GetRefNodeOf(shots);
    ASSERT_NE(adopted, nullptr) << "the shot's node was written into the file";
    EXPECT_EQ(adopted->GetHelper(), helper);
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED) << "its values stay the shot's";
}

} // namespace
