// Duplication of loaded references: each copy merges its own content and applies the overrides
// copied from the original, which keeps its records and is not reloaded; both keep their
// overrides through a save and a reopen of the shot.

#include <gtest/gtest.h>

#include "core/codes.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper/referencetools.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "reference_fixture.h"
#include "sdk/iparamb2.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;

Tab<int> Indices(std::initializer_list<int> list) {
    Tab<int> tab;
    for (int i : list)
        tab.Append(1, &i);
    return tab;
}

const Point3 kOffset(1.0f, 2.0f, 3.0f);

// A record that, as some type-specific records do, defers work to the end of a duplicate; it
// counts how often it is told to drop what it stored, and its collect can fail.
class DeferringRecord : public RefAnim {
public:
    void Collect(Animatable*) override {
        if (GetOperationState() == OpDuplicate) {
            RefAnim* self = this;
            GetDeferredRecordList().Append(1, &self);
        }
        if (fail) throw MAXException(L"Injected collect failure");
    }
    void ResetStoredData() override {
        ++resets;
        if (failReset) throw MAXException(L"Injected reset failure");
    }

    bool fail = false;
    bool failReset = false;
    int resets = 0;
};

class DuplicateTest : public ReferenceTest {
protected:
    // The street: a box and a lamp. The user renamed the box and moved its pivot, and deleted
    // the lamp.
    void LoadEdited() {
        const WStr file = WriteFile(L"street.max", [&] {
            Dummy(L"Box");
            Dummy(L"Lamp");
        });
        original = AddHelper(file, L"Street");
        ASSERT_EQ(LoadReference(original), 1);
        INode* box = Find(L"Box");
        box->SetName(L"MyBox");
        box->SetObjOffsetPos(kOffset);
        ip->DeleteNode(Find(L"Lamp"));
    }
    // Every helper of the scene, in list order.
    std::vector<TorvanesHelper*> Helpers() {
        std::vector<TorvanesHelper*> helpers;
        const INodeTab nodes = GetTorvaneNodes();
        for (int i = 0; i < nodes.Count(); ++i)
            helpers.push_back(GetTorvanesHelperOf(nodes[i]));
        return helpers;
    }
    // The node of the helper's record of the box, with its overrides applied.
    void ExpectEditedBox(TorvanesHelper* helper) {
        ASSERT_NE(helper, nullptr);
        INode* box = nullptr;
        for (int i = 0; i < helper->NumRefNodes() && !box; ++i)
            if (RefNode* record = helper->GetRefNode(i); record && record->GetNode())
                box = record->GetNode();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(WStr(box->GetName()), WStr(L"MyBox"));
        EXPECT_EQ(box->GetObjOffsetPos(), kOffset);
        EXPECT_EQ(GetRefNodeOf(box)->GetHelper(), helper);
    }
    int Selected(TorvanesHelper* helper) {
        return helper->GetBlock()->GetInt(kHelperSelectedInManager, 0);
    }

    TorvanesHelper* original = nullptr;
};

TEST_F(DuplicateTest, TheCopyMergesItsOwnContentWithTheCopiedOverrides) {
    LoadEdited();
    INode* box = Find(L"MyBox");
    ClearNotifications();
    DuplicateTorvanes(Indices({0}));

    const std::vector<TorvanesHelper*> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 2u);
    EXPECT_EQ(helpers[0], original);
    TorvanesHelper* copy = helpers[1];
    EXPECT_NE(copy, original);
    EXPECT_EQ(Broadcasts(LoadEndNotification), 1) << "only the copy loads";
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1) << "the copy's reload; the original stays";
    EXPECT_EQ(GetRefNodeOf(box)->GetHelper(), original) << "the original keeps its node";
    EXPECT_EQ(CountNodes(L"MyBox"), 2);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(CountNodes(L"Lamp"), 0) << "the copy deletes the lamp too";
    ExpectEditedBox(original);
    ExpectEditedBox(copy);
    EXPECT_EQ(Selected(original), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(GetDeferredRecordList().Count(), 0);
    EXPECT_EQ(GetOperationOpenFlag(), 0);
}

TEST_F(DuplicateTest, BothKeepTheirOverridesThroughSaveAndReopen) {
    LoadEdited();
    DuplicateTorvanes(Indices({0}));
    ASSERT_EQ(Helpers().size(), 2u);
    const WStr shot = PathOf(L"shot.max");
    ASSERT_TRUE(ip->SaveToFile(shot.data()));
    EXPECT_EQ(CountNodes(L"MyBox"), 2) << "the content is back after the save";

    AllHelpers().ZeroCount();
    ip->ResetScene(TRUE);
    ASSERT_EQ(CountNodes(L"MyBox"), 0);
    ASSERT_TRUE(ip->LoadFromFile(shot.data()));
    const std::vector<TorvanesHelper*> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 2u);
    EXPECT_EQ(CountNodes(L"MyBox"), 2);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(CountNodes(L"Lamp"), 0);
    ExpectEditedBox(helpers[0]);
    ExpectEditedBox(helpers[1]);

    // And through a further reload of each.
    for (TorvanesHelper* helper : helpers) {
        ASSERT_EQ(helper->Reload(), 1);
        ExpectEditedBox(helper);
    }
    EXPECT_EQ(CountNodes(L"MyBox"), 2);
}

TEST_F(DuplicateTest, InvalidIndicesAreSkippedAndARepeatedOneIsTreatedOnce) {
    LoadEdited();
    struct Case {
        const char* name;
        Tab<int> indices;
        std::size_t helpers;
    };
    const Case cases[] = {
        {"empty", Indices({}), 1},
        {"invalid only", Indices({-1, 1, 9}), 1},
        {"repeated", Indices({0, 0, 5}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the original is in the scene each time.
        const std::vector<TorvanesHelper*> before = Helpers();
        for (std::size_t i = 1; i < before.size(); ++i) {
            INodeTab nodes = GetTorvaneNodes();
            ip->DeleteNode(nodes[nodes.Count() - 1]);
        }
        ASSERT_EQ(Helpers().size(), 1u);
        ClearNotifications();
        DuplicateTorvanes(c.indices);
        EXPECT_EQ(Helpers().size(), c.helpers);
        EXPECT_EQ(Broadcasts(LoadEndNotification), static_cast<int>(c.helpers - 1));
        EXPECT_EQ(CountNodes(L"MyBox"), static_cast<int>(c.helpers));
        EXPECT_EQ(GetOperationState(), OpIdle);
        ExpectEditedBox(original);
    }
}

TEST_F(DuplicateTest, TheDeferredRecordsDropWhatTheyStoredAtTheEnd) {
    LoadEdited();
    auto* record = new DeferringRecord();
    GetRefNodeOf(Find(L"MyBox"))->AppendRefAnim(record);
    DuplicateTorvanes(Indices({0}));
    EXPECT_EQ(record->resets, 1);
    EXPECT_EQ(GetDeferredRecordList().Count(), 0);
    EXPECT_EQ(Helpers().size(), 2u);
}

TEST_F(DuplicateTest, AFailingCollectPutsEverythingBack) {
    LoadEdited();
    auto* record = new DeferringRecord();
    record->fail = true;
    INode* box = Find(L"MyBox");
    GetRefNodeOf(box)->AppendRefAnim(record);
    Control* controller = box->GetTMController();
    Object* object = box->GetObjectRef();
    EXPECT_THROW(DuplicateTorvanes(Indices({0})), MAXException) << "the failure reaches the caller";
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(GetDeferredRecordList().Count(), 0);
    EXPECT_EQ(record->resets, 1);
    EXPECT_EQ(Helpers().size(), 1u) << "nothing was cloned";
    EXPECT_EQ(box->GetTMController(), controller) << "the node's content is its own again";
    EXPECT_EQ(box->GetObjectRef(), object);

    // The reference works on.
    record->fail = false;
    host::test::ClearUi();
    ASSERT_EQ(original->Reload(), 1);
    ExpectEditedBox(original);
    DuplicateTorvanes(Indices({0}));
    EXPECT_EQ(Helpers().size(), 2u);
}

TEST_F(DuplicateTest, AFailingResetOfStoredDataPutsTheStateBack) {
    LoadEdited();
    INode* box = Find(L"MyBox");
    auto* failing = new DeferringRecord();
    failing->failReset = true;
    auto* later = new DeferringRecord();
    GetRefNodeOf(box)->AppendRefAnim(failing);
    GetRefNodeOf(box)->AppendRefAnim(later);
    EXPECT_THROW(DuplicateTorvanes(Indices({0})), MAXException) << "the failure reaches the caller";
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(GetDeferredRecordList().Count(), 0);
    EXPECT_EQ(failing->resets, 1);
    EXPECT_EQ(later->resets, 1) << "the records after the failing one drop their data too";

    // Local edits are still recorded: a reload keeps a move made after the failure.
    failing->failReset = false;
    host::test::ClearUi();
    box->SetObjOffsetPos(Point3(7.0f, 8.0f, 9.0f));
    ASSERT_EQ(original->Reload(), 1);
    INode* back = Find(L"MyBox");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetObjOffsetPos(), Point3(7.0f, 8.0f, 9.0f));
}

} // namespace
