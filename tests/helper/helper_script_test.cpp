// The helper's script mixin "TorvanesHelper" (its descriptor and dispatch) and its diagnostics:
// the dump, the summary and the error report of the helper's operations, texts exact.

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/bracket.h"
#include "helper/diagnostics.h"
#include "helper_fixture.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "resources/resource.h"
#include "sdk/classdesc.h"
#include "sdk/layer.h"
#include "sdk/notify.h"
#include "sdk/uirecorder.h"

namespace {

using helpertest::HelperFixture;
using I = TorvanesHelperInterface;
using Type = host::ui::DialogAction::Type;

struct FunctionRow {
    FunctionID id;
    const wchar_t* name;
    int result;
    std::vector<std::pair<std::wstring, int>> params;
};

const FunctionRow kFunctions[] = {
    {I::kReload, L"Reload", TYPE_INT, {}},
    {I::kUnload, L"Unload", TYPE_INT, {}},
    {I::kMerge, L"Merge", TYPE_INT, {}},
    {I::kDismiss, L"Dismiss", TYPE_INT, {}},
    {I::kReset, L"Reset", TYPE_INT, {}},
    {I::kOverwrite, L"Overwrite", TYPE_INT, {}},
    {I::kSaveAs, L"SaveAs", TYPE_INT, {{L"fileName", TYPE_STRING}}},
    {I::kPrintData, L"PrintData", TYPE_VOID, {{L"mode", TYPE_INDEX}}},
    {I::kAction, L"Action", TYPE_INT, {{L"index", TYPE_INT}, {L"ref", TYPE_REFTARG}}},
    {I::kNumRefNodes, L"NumRefNodes", TYPE_INT, {}},
    {I::kGetRefNode, L"GetRefNode", TYPE_REFTARG, {{L"index", TYPE_INDEX}}},
    {I::kNumRefMaterials, L"NumRefMaterials", TYPE_INT, {}},
    {I::kGetRefMaterial, L"GetRefMaterial", TYPE_REFTARG, {{L"index", TYPE_INDEX}}},
    {I::kGetNodes, L"GetNodes", 0x811, {}},
    {I::kShowDupNames, L"ShowDupNames", TYPE_VOID, {}},
};

class HelperScriptTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        helper = NewHelper(L"Ref");
        mixin = static_cast<TorvanesHelperInterface*>(
            static_cast<FPMixinInterface*>(helper->GetInterface(I::kID)));
    }
    // Two lists of names, a deleted node's empty slot, a material record's empty slot, a layer
    // that is there and one that is gone.
    void Fill() {
        for (const wchar_t* name : {L"a", L"b"}) {
            auto* entry = new WStr(name);
            helper->EditNodesToDelete().Append(1, &entry);
        }
        auto* walls = new RenamedLayer{WStr(L"Walls"), WStr(L"Mine"), 0};
        auto* roof = new RenamedLayer{WStr(L"Roof"), WStr(L"Top"), 1};
        helper->EditRenamedLayers().Append(1, &walls);
        helper->EditRenamedLayers().Append(1, &roof);
        helper->MarkRefNodeDeleted(helper->AddRefNode(Dummy(L"x")));
        helper->AddRefMaterial(NewMaterial(L"wood"));
        helper->GetRefMaterial(0)->DeleteMe();
        auto* present = new RefLayer{nullptr, WStr(L"Walls")};
        auto* lost = new RefLayer{nullptr, WStr(L"Lost")};
        helper->EditRefLayers().Append(1, &present);
        helper->EditRefLayers().Append(1, &lost);
        helper->ReplaceReference(helper->LayerRefIndex(0),
                                 ip->GetLayerManager()->CreateLayer(WStr(L"Ref_Walls")));
    }
    FPValue Call(FunctionID id, FPParams params = {}, FPStatus expected = FPS_OK) {
        FPValue result;
        EXPECT_EQ(mixin->Invoke(id, result, &params), expected);
        return result;
    }

    TorvanesHelper* helper = nullptr;
    TorvanesHelperInterface* mixin = nullptr;
};

TEST_F(HelperScriptTest, TheDescriptorDeclaresTheFifteenFunctionsInItsOrder) {
    ASSERT_NE(mixin, nullptr);
    FPInterfaceDesc* desc = mixin->GetDesc();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetID(), I::kID);
    EXPECT_EQ(std::wstring(desc->InternalName()), L"TorvanesHelper");
    EXPECT_EQ(desc->DescriptionID(), 0);
    EXPECT_EQ(desc->GetClassDesc(), GetTorvanesHelperDesc());
    EXPECT_EQ(desc->Flags(), 0u);
    EXPECT_EQ(GetTorvanesHelperDesc()->GetInterface(I::kID), desc);
    ASSERT_EQ(desc->NumFunctions(), 15);
    for (int i = 0; i < 15; ++i) {
        const FunctionRow& row = kFunctions[i];
        const FPFunctionDef& f = desc->GetFunction(i);
        SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
        EXPECT_EQ(f.id, row.id);
        EXPECT_EQ(f.name, row.name);
        EXPECT_EQ(f.resultType, row.result);
        ASSERT_EQ(f.params.size(), row.params.size());
        for (std::size_t k = 0; k < f.params.size(); ++k) {
            EXPECT_EQ(f.params[k].name, row.params[k].first);
            EXPECT_EQ(f.params[k].type, row.params[k].second);
        }
    }
    const FPFunctionDef* print = desc->FindFunction(I::kPrintData);
    ASSERT_TRUE(print->params[0].keyword);
    EXPECT_EQ(print->params[0].defaultValue.i, 0);
    const FPFunctionDef* action = desc->FindFunction(I::kAction);
    EXPECT_FALSE(action->params[0].keyword);
    ASSERT_TRUE(action->params[1].keyword);
    EXPECT_TRUE(action->params[1].defaultValue.IsNullPointer());
}

TEST_F(HelperScriptTest, TheRecordListsThroughTheMixin) {
    RefNode* first = helper->AddRefNode(Dummy(L"first"));
    RefNode* gone = helper->AddRefNode(Dummy(L"gone"));
    RefNode* last = helper->AddRefNode(Dummy(L"last"));
    helper->MarkRefNodeDeleted(gone);
    helper->AddRefMaterial(NewMaterial(L"wood"));

    EXPECT_EQ(Call(I::kNumRefNodes).i, 3) << "an empty slot counts";
    EXPECT_EQ(Call(I::kGetRefNode, {FPValue::Index(0)}).r, first);
    EXPECT_EQ(Call(I::kGetRefNode, {FPValue::Index(2)}).r, last);
    EXPECT_TRUE(Call(I::kGetRefNode, {FPValue::Index(1)}).IsNullPointer());
    EXPECT_TRUE(Call(I::kGetRefNode, {FPValue::Index(3)}).IsNullPointer());
    EXPECT_TRUE(Call(I::kGetRefNode, {FPValue::Index(-1)}).IsNullPointer());
    EXPECT_EQ(Call(I::kNumRefMaterials).i, 1);
    EXPECT_EQ(Call(I::kGetRefMaterial, {FPValue::Index(0)}).r, helper->GetRefMaterial(0));
    EXPECT_TRUE(Call(I::kGetRefMaterial, {FPValue::Index(1)}).IsNullPointer());

    EXPECT_EQ(Call(I::kGetNodes).type, TYPE_INODE_TAB);

    // An index without an action answers 0 and does nothing.
    EXPECT_EQ(Call(I::kAction, {FPValue::Int(1), FPValue::Null(TYPE_REFTARG)}).i, 0);
    host::test::QueueMessageBoxAnswer(IDOK);
    Call(I::kShowDupNames);
    const auto boxes = host::test::UiRequests(host::ui::RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"There are no duplicated names in this reference.");
    Call(99, {}, FPS_NO_SUCH_FUNCTION);
}

TEST_F(HelperScriptTest, ANewHelpersDump) {
    Call(I::kPrintData, {FPValue::Index(0)});
    EXPECT_EQ(TakeListener(), L"\nNum RefNodes: 0\nNum RefMaterials:0\nNum RefLayers:0\n"
                              L"Num NodesToDelete:0\n\n"
                              L"\nNodesToDelete:\nNone\n"
                              L"\nRenamedLayers:\nNone\n"
                              L"\n");
}

TEST_F(HelperScriptTest, TheDumpNamesEveryListAndEmptySlot) {
    Fill();
    helper->PrintData(0);
    EXPECT_EQ(TakeListener(), L"\nNum RefNodes: 1\nNum RefMaterials:1\nNum RefLayers:2\n"
                              L"Num NodesToDelete:3\n\n"
                              L"\nNodesToDelete:\na,\nb,\nx,\n"
                              L"\nRenamedLayers:\nWalls -> Mine\nRoof -> Top (Full)\n"
                              L"\n"
                              L"\nRefNode: NULL\n\n"
                              L"\nRefMaterial: NULL\n\n"
                              L"\nRefLayer: Ref_Walls\n\n"
                              L"\nRefLayer: NULL\n\n");
}

TEST_F(HelperScriptTest, RecordsDumpInTheFormTheModeAsksFor) {
    RefNode* node = helper->AddRefNode(Dummy(L"box"));
    helper->AddRefMaterial(NewMaterial(L"wood"));
    RefMaterial* material = helper->GetRefMaterial(0);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        TakeListener();
        node->PrintData(mode);
        material->PrintData(mode);
        const std::wstring records = TakeListener();
        helper->PrintData(mode);
        const std::wstring dump = TakeListener();
        ASSERT_GE(dump.size(), records.size());
        EXPECT_EQ(dump.substr(dump.size() - records.size()), records);
    }
}

TEST_F(HelperScriptTest, TheSummaryCountsTheLists) {
    Fill();
    EXPECT_EQ(helper->GetSummary(), WStr(L"Name: Ref\nRefNodes: 1, RefMaterials: 1, RefLayers: 2\n"
                                         L"NodesToDelete: 3, RenamedLayers: 2"));
}

TEST_F(HelperScriptTest, TheErrorReportComposesItsText) {
    struct Case {
        const char* name;
        int step;
        const wchar_t* inner;
        const wchar_t* shown;
    } cases[] = {
        {"message and summary only", -1, nullptr,
         L"Error Loading Reference\r\nName: Ref\r\nRefNodes: 0, RefMaterials: 0, RefLayers: 0"
         L"\r\nNodesToDelete: 0, RenamedLayers: 0"},
        {"with the step", IDS_STEP_LOAD_MERGED, nullptr,
         L"Error Loading Reference\r\nName: Ref\r\nRefNodes: 0, RefMaterials: 0, RefLayers: 0"
         L"\r\nNodesToDelete: 0, RenamedLayers: 0\r\nLastOperation: Merged"},
        {"with the inner error", -1, L"disk full",
         L"Error Loading Reference\r\nName: Ref\r\nRefNodes: 0, RefMaterials: 0, RefLayers: 0"
         L"\r\nNodesToDelete: 0, RenamedLayers: 0\r\n\r\ndisk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::test::ClearUi();
        host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, IDC_OK}});
        SetOperationState(OpLoad);
        const MAXException inner(c.inner ? c.inner : L"");
        ReportHelperError(helper, L"Error Loading Reference", FALSE, FALSE, c.step,
                          c.inner ? &inner : nullptr);
        EXPECT_EQ(ErrorDialogs(), std::vector<std::wstring>{c.shown});
        EXPECT_EQ(GetOperationState(), OpIdle);
    }
}

TEST_F(HelperScriptTest, TheErrorReportEndsTheBracketWhenAskedAndIsSilentInQuietMode) {
    ip->SetQuietMode(TRUE);
    BeginOperation();
    SetOperationState(OpLoad);
    host::test::ClearNotificationLog();
    ReportHelperError(helper, L"Error Loading Reference", FALSE, FALSE, -1, nullptr);
    EXPECT_EQ(GetOperationOpenFlag(), 1);
    EXPECT_EQ(GetOperationState(), OpIdle);
    ReportHelperError(helper, L"Error Loading Reference", FALSE, TRUE, -1, nullptr);
    EXPECT_EQ(GetOperationOpenFlag(), 0);
    EXPECT_EQ(host::test::NotificationLog(), std::vector<int>{OperationEndNotification});
    EXPECT_TRUE(ErrorDialogs().empty());
    ip->SetQuietMode(FALSE);
}

TEST_F(HelperScriptTest, TheNodesOfTheRecordsSkipEmptySlots) {
    RefNode* first = helper->AddRefNode(Dummy(L"first"));
    helper->MarkRefNodeDeleted(helper->AddRefNode(Dummy(L"gone")));
    INode* lastNode = Dummy(L"last");
    helper->AddRefNode(lastNode);
    const FPValue nodes = Call(I::kGetNodes);
    ASSERT_NE(nodes.n_tab, nullptr);
    ASSERT_EQ(nodes.n_tab->Count(), 2);
    EXPECT_EQ((*nodes.n_tab)[0], first->GetNode());
    EXPECT_EQ((*nodes.n_tab)[1], lastNode);
}

TEST_F(HelperScriptTest, TheErrorReportUnloadsWhenAsked) {
    ip->SetQuietMode(TRUE);
    helper->SetLoaded(1);
    host::test::ClearNotificationLog();
    ReportHelperError(helper, L"Error Loading Reference", TRUE, FALSE, -1, nullptr);
    EXPECT_EQ(helper->IsLoaded(), 0);
    const auto& log = host::test::NotificationLog();
    EXPECT_NE(std::find(log.begin(), log.end(), UnloadBeginNotification), log.end());
    ip->SetQuietMode(FALSE);
}

} // namespace
