// The TextPlus record: its chunk 0x2a, the element nodes it takes out of an overridden text
// while a save or a duplicate runs (and puts back afterwards), node records for element nodes,
// and the reloaded text's elements with new element nodes where the file has fewer.

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "heldrefs_fixture.h"
#include "modrecord_fixture.h"
#include "records/RefNode.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/listcontrol.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/textplus.h"
#include "types/RefAnimTextPlus.h"
#include "types/postsave.h"

namespace {

using namespace recordstest;
using namespace typestest;

class TextPlusRecordTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        GetDeferredRecordList().ZeroCount();
        RecordsFixture::TearDown();
    }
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
        if (persist) helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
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
        record->SetOverriddenState(state);
        return record;
    }
    // Collects record in the operation state given, then goes idle.
    static void CollectDuring(int state, RefAnimTextPlus* record, INode* node) {
        SetOperationState(state);
        record->Collect(node);
        SetOperationState(OpIdle);
    }
    static std::vector<std::wstring> ElementNames(Object* text) {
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
    TorvanesHelper* helper = nullptr;
};

TEST_F(TextPlusRecordTest, ChunkTwoAHoldsTheCountAndParameterSixteenAndReadsBack) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 3, &node);
    text->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 7);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    CollectDuring(OpPreSaveCollect, record, node);
    const std::vector<std::uint8_t> bytes = SaveBytes(record);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].first, REFANIM_BASE_CHUNK);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 8}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 8, bytes.end()), Join({Int32(3), Int32(7)}));

    auto* loaded = new RefAnimTextPlus();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_EQ(loaded->GetElementCount(), 3);
    EXPECT_EQ(loaded->GetStoredParam16(), 7);
    EXPECT_EQ(loaded->GetOverriddenState(), REFANIM_MODIFIED);
    EXPECT_EQ(loaded->GetElementNodes().Count(), 0) << "the nodes taken out are not saved";
    EXPECT_EQ(SaveBytes(loaded), bytes);
    loaded->DeleteMe();
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
}

TEST_F(TextPlusRecordTest, ACopyHasTheCountersButNotTheNodesTakenOut) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 2, &node);
    text->GetParamBlock(0)->SetValue(TEXTPLUS_ELEMENT_STATE, 0, 9);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    CollectDuring(OpDuplicate, record, node);
    ASSERT_EQ(record->GetElementNodes().Count(), 2);
    RemapDir remap;
    auto* copy = dynamic_cast<RefAnimTextPlus*>(remap.CloneRef(record));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetElementCount(), 2);
    EXPECT_EQ(copy->GetStoredParam16(), 9);
    EXPECT_EQ(copy->GetElementNodes().Count(), 0);
    copy->DeleteMe();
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
        {"a count only", Bytes({{0x2a, Int32(5)}}), IO_ERROR, 0, 0},
        {"an empty chunk", Bytes({{0x2a, {}}}), IO_ERROR, 0, 0},
        {"a negative count", Bytes({{0x2a, Join({Int32(-1), Int32(0)})}}), IO_ERROR, 0, 0},
        {"a count beyond the reference limit",
         Bytes({{0x2a, Join({Int32(RefHolderInterface::kMaxRefs + 1), Int32(0)})}}), IO_ERROR, 0,
         0},
        {"the largest count", Bytes({{0x2a, Join({Int32(0x7fffffff), Int32(0)})}}), IO_ERROR, 0, 0},
    };
    for (const Case& c : cases) {
        auto* record = new RefAnimTextPlus();
        EXPECT_EQ(LoadBytes(record, c.bytes), c.result) << c.what;
        EXPECT_EQ(record->GetElementCount(), c.count) << c.what;
        EXPECT_EQ(record->GetStoredParam16(), c.param16) << c.what;
        record->DeleteMe();
    }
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
        const std::vector<std::wstring> before = ElementNames(text);
        const int registered = host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE);
        SetOperationState(OpPreSaveCollect);
        record->Collect(node);
        record->Collect(node);
        SetOperationState(OpIdle);
        // The scene file is written here.
        if (c.takenOut) {
            EXPECT_TRUE(ElementNames(text).empty()) << c.what;
            EXPECT_EQ(Param16(text), 0) << c.what;
            EXPECT_EQ(record->GetElementNodes().Count(), 3) << c.what;
            EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE) - registered,
                      1)
                << c.what << ": once per record";
        } else {
            EXPECT_EQ(ElementNames(text), before) << c.what;
            EXPECT_EQ(Param16(text), 5) << c.what;
        }
        BroadcastNotification(NOTIFY_FILE_POST_SAVE);
        EXPECT_EQ(ElementNames(text), before) << c.what << ": back, in order";
        EXPECT_EQ(Param16(text), 5) << c.what;
        EXPECT_EQ(record->GetElementNodes().Count(), 0) << c.what;
        EXPECT_EQ(record->GetOverriddenState(), c.state) << c.what << ": no user change";
        EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_SAVE), registered)
            << c.what;
    }
}

TEST_F(TextPlusRecordTest, TakenOutElementNodesGetNodeRecordsWithTheirWireColour) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 2, &node);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    IRefTargContainer* elements = host::TextPlusElements(text);
    auto* first = static_cast<INode*>(elements->GetItem(0));
    auto* second = static_cast<INode*>(elements->GetItem(1));
    ASSERT_EQ(GetRefNodeOf(first), nullptr);
    helper->AddRefNodeForNode(second, nullptr);
    CollectDuring(OpDuplicate, record, node);
    for (INode* element : {first, second}) {
        RefNode* rn = GetRefNodeOf(element);
        ASSERT_NE(rn, nullptr) << element->GetName();
        EXPECT_NE(rn->TestOverrideFlags(OvrWireColor), 0u) << element->GetName();
    }
    ASSERT_EQ(GetDeferredRecordList().Count(), 1) << "a duplicate puts them back at its end";
    EXPECT_EQ(GetDeferredRecordList()[0], record);
    GetDeferredRecordList()[0]->ResetStoredData();
    EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"T_E0", L"T_E1"}));
}

TEST_F(TextPlusRecordTest, ANewElementCountGivesElementNodesRecordsOutsideUndo) {
    struct Case {
        const char* what;
        bool undoing;
        int state;
        bool recorded;
    } cases[] = {
        {"an edit", false, OpIdle, true},
        {"while undoing", true, OpIdle, false},
        {"during an operation", false, OpLoad, false},
    };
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
        EXPECT_EQ(GetRefNodeOf(added) != nullptr, c.recorded) << c.what;
        EXPECT_EQ(record->GetOverriddenState(), 0) << c.what;
    }
}

TEST_F(TextPlusRecordTest, RecordsMadeWhileTheHelperCollectsWaitForTheNextPass) {
    INode* node = nullptr;
    Object* text = NewText(L"T", 2, &node);
    RefAnimTextPlus* record = Track(text, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    const int nodesBefore = helper->NumRefNodes();
    SetOperationState(OpPreSaveCollect);
    helper->CollectRecords();
    SetOperationState(OpIdle);
    EXPECT_EQ(helper->NumRefNodes(), nodesBefore + 2) << "one node record per element node";
    EXPECT_TRUE(ElementNames(text).empty());
    BroadcastNotification(NOTIFY_FILE_POST_SAVE);
    EXPECT_EQ(ElementNames(text), (std::vector<std::wstring>{L"T_E0", L"T_E1"}));
    // The next pass collects every record, the new ones too, and makes no more.
    SetOperationState(OpPreSaveCollect);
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
    host::TextPlusElements(reloaded)->SetItem(1, nullptr);
    RefAnimTextPlus* record = Track(reloaded, node, REFANIM_MODIFIED);
    ASSERT_NE(record, nullptr);
    record->SetAnim(local);
    EXPECT_EQ(record->GetElementCount(), 5);
    // The unload takes the elements out, as a save does.
    CollectDuring(OpUnload, record, node);
    EXPECT_TRUE(ElementNames(local).empty());

    SetOperationState(OpLoad);
    record->Override(node);
    SetOperationState(OpIdle);
    EXPECT_EQ(ElementNames(local),
              (std::vector<std::wstring>{L"R_E0", L"ElementNode_0001", L"R_E2", L"ElementNode_0003",
                                         L"ElementNode_0004"}));
    EXPECT_EQ(record->GetElementCount(), 5);
    EXPECT_EQ(record->GetElementNodes().Count(), 0);
    EXPECT_EQ(Param16(local), 6);
    IRefTargContainer* elements = host::TextPlusElements(local);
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
    SetOperationState(OpLoad);
    record->Override(node);
    SetOperationState(OpIdle);
    EXPECT_EQ(ElementNames(local), (std::vector<std::wstring>{L"R_E0", L"R_E1", L"R_E2"}));
    EXPECT_EQ(record->GetElementCount(), 3);
}

} // namespace
