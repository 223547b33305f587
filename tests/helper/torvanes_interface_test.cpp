// The static script interface "Torvanes": its descriptor, the helper list and its indices, the
// routines that add, reload, reset, merge and remove references, the file dialog and the
// switches.

#include <gtest/gtest.h>

#include "core/codes.h"
#include "core/opstate.h"
#include "core/pathutil.h"
#include "core/settings.h"
#include "helper/TorvanesHelper.h"
#include "helper/TorvanesInterface.h"
#include "helper/loadreference.h"
#include "reference_fixture.h"
#include "resources/resource.h"
#include "sdk/fp.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/pfobject.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;

class TorvanesInterfaceTest : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        torvanes = host::FindCoreInterface(L"Torvanes");
        ASSERT_NE(torvanes, nullptr);
    }
    WStr BoxFile() {
        return WriteFile(L"box.max", [&] { Dummy(L"Box"); });
    }
    static TorvanesHelper* HelperOf(INode* node) {
        return static_cast<TorvanesHelper*>(node->GetObjectRef());
    }
    FPValue Call(FunctionID id, FPParams params = {}) {
        FPValue result;
        EXPECT_EQ(torvanes->Invoke(id, result, &params), FPS_OK) << id;
        return result;
    }
    static FPValue Indices(std::initializer_list<int> zeroBased) {
        Tab<int> list;
        for (int i : zeroBased)
            list.Append(1, &i);
        return FPValue::IntTab(list, TYPE_INDEX_TAB);
    }
    INode* Add(const WStr& file, BOOL load = TRUE) {
        return AddTorvane(file, WStr(), load, TRUE, FALSE, FALSE);
    }

    FPInterfaceDesc* torvanes = nullptr;
};

struct Param {
    const wchar_t* name;
    int type;
    bool keyword;
};

struct Function {
    FunctionID id;
    const wchar_t* name;
    int result;
    std::vector<Param> params;
};

TEST_F(TorvanesInterfaceTest, TheDescriptorPublishesEveryMemberInOrder) {
    EXPECT_EQ(torvanes->GetID(), Interface_ID(0x9663DFA5, 0x4F273881));
    EXPECT_TRUE(torvanes->IsCore());
    EXPECT_EQ(torvanes->DescriptionID(), 0);
    EXPECT_EQ(torvanes->GetClassDesc(), nullptr);

    ASSERT_EQ(torvanes->NumProperties(), 2);
    EXPECT_EQ(torvanes->GetProperty(0).name, L"ShowDuplicatedNamesWarning");
    EXPECT_EQ(torvanes->GetProperty(0).getterID, 23);
    EXPECT_EQ(torvanes->GetProperty(0).setterID, 24);
    EXPECT_EQ(torvanes->GetProperty(0).type, TYPE_BOOL);
    EXPECT_EQ(torvanes->GetProperty(1).name, L"SaveTorvanesAsMerged");
    EXPECT_EQ(torvanes->GetProperty(1).getterID, 25);
    EXPECT_EQ(torvanes->GetProperty(1).setterID, 26);
    EXPECT_EQ(torvanes->GetProperty(1).type, TYPE_BOOL);

    const wchar_t* indices = L"array of indices";
    const std::vector<Function> functions = {
        {0,
         L"AddTorvane",
         TYPE_INODE,
         {{L"fileName", TYPE_STRING, false},
          {L"proxyFileName", TYPE_STRING, true},
          {L"load", TYPE_BOOL, true},
          {L"active", TYPE_BOOL, true},
          {L"proxyViewport", TYPE_BOOL, true},
          {L"proxyRender", TYPE_BOOL, true}}},
        {1, L"AddTorvaneDialog", TYPE_VOID, {}},
        {2, L"NumTorvanes", TYPE_INT, {}},
        {3, L"GetTorvane", TYPE_INODE, {{L"index", TYPE_INDEX, false}}},
        {4, L"GetAllTorvanes", TYPE_INODE_TAB, {}},
        {5, L"RemoveAllTorvanes", TYPE_VOID, {}},
        {6, L"ReloadTorvanes", TYPE_VOID, {{indices, TYPE_INDEX_TAB, false}}},
        {7, L"RemoveTorvanes", TYPE_VOID, {{indices, TYPE_INDEX_TAB, false}}},
        {8, L"ResetTorvanes", TYPE_VOID, {{indices, TYPE_INDEX_TAB, false}}},
        {9, L"DuplicateTorvanes", TYPE_VOID, {{indices, TYPE_INDEX_TAB, false}}},
        {10, L"MergeTorvanes", TYPE_VOID, {{indices, TYPE_INDEX_TAB, false}}},
        {11, L"OpenManager", TYPE_VOID, {}},
        {12, L"CloseManager", TYPE_VOID, {}},
        {13, L"IsManagerOpen", TYPE_BOOL, {}},
        {14, L"About", TYPE_VOID, {}},
        {17, L"PrintTimes", TYPE_VOID, {{L"state", TYPE_BOOL, false}}},
        {18,
         L"Action",
         TYPE_VOID,
         {{L"index", TYPE_INT, false},
          {L"ref", TYPE_REFTARG, true},
          {L"interface", TYPE_INTERFACE, true},
          {L"index2", TYPE_INT, true},
          {L"index3", TYPE_INT, true},
          {L"value", TYPE_FLOAT, true}}},
        {19, L"MergeForNetworkRender", TYPE_BOOL, {}},
        {20, L"SetMergeForNetworkRender", TYPE_VOID, {{L"state", TYPE_BOOL, false}}},
        {21, L"SaveRefsAsMerged", TYPE_BOOL, {}},
        {22, L"SetSaveRefsAsMerged", TYPE_VOID, {{L"state", TYPE_BOOL, false}}},
        {27,
         L"AdvancedReset",
         TYPE_VOID,
         {{L"selection", TYPE_INT, true},
          {L"category", TYPE_BITARRAY, true},
          {L"parameters", TYPE_BITARRAY, true},
          {L"references", TYPE_INDEX_TAB, true},
          {L"nodes", TYPE_INODE_TAB, true}}},
    };
    ASSERT_EQ(torvanes->NumFunctions(), static_cast<int>(functions.size()));
    for (int i = 0; i < torvanes->NumFunctions(); ++i) {
        const FPFunctionDef& def = torvanes->GetFunction(i);
        const Function& expected = functions[static_cast<std::size_t>(i)];
        SCOPED_TRACE(testing::Message() << "function " << i);
        EXPECT_EQ(def.id, expected.id);
        EXPECT_EQ(def.name, expected.name);
        EXPECT_EQ(def.resultType, expected.result);
        ASSERT_EQ(def.params.size(), expected.params.size());
        for (std::size_t p = 0; p < def.params.size(); ++p) {
            EXPECT_EQ(def.params[p].name, expected.params[p].name);
            EXPECT_EQ(def.params[p].type, expected.params[p].type);
            EXPECT_EQ(def.params[p].keyword, expected.params[p].keyword);
        }
    }
    // Keyword defaults.
    const FPFunctionDef& add = *torvanes->FindFunction(FunctionID{0});
    EXPECT_EQ(WStr(add.params[1].defaultValue.s), WStr(L""));
    EXPECT_TRUE(add.params[2].defaultValue.i);
    EXPECT_TRUE(add.params[3].defaultValue.i);
    EXPECT_FALSE(add.params[4].defaultValue.i);
    EXPECT_FALSE(add.params[5].defaultValue.i);
    const FPFunctionDef& action = *torvanes->FindFunction(18);
    EXPECT_TRUE(action.params[1].defaultValue.IsNullPointer());
    EXPECT_TRUE(action.params[2].defaultValue.IsNullPointer());
    EXPECT_EQ(action.params[3].defaultValue.i, 0);
    EXPECT_EQ(action.params[4].defaultValue.i, 0);
    EXPECT_EQ(action.params[5].defaultValue.f, 0.0f);
    const FPFunctionDef& reset = *torvanes->FindFunction(27);
    EXPECT_EQ(reset.params[0].defaultValue.i, 1);
    for (std::size_t p = 1; p < reset.params.size(); ++p)
        EXPECT_TRUE(reset.params[p].defaultValue.IsNullPointer()) << p;

    FPValue result;
    EXPECT_EQ(torvanes->Invoke(15, result, nullptr), FPS_NO_SUCH_FUNCTION);
}

TEST_F(TorvanesInterfaceTest, AddTorvaneMakesAFrozenUniquelyNamedHelperOnTheCurrentLayer) {
    const WStr file = BoxFile();
    ILayer* work = ip->GetLayerManager()->CreateLayer(L"Work");
    ip->GetLayerManager()->SetCurrentLayer(L"Work");
    const WStr proxy = PathOf(L"proxy.max");
    INode* first = AddTorvane(file, proxy, TRUE, TRUE, FALSE, TRUE);
    INode* second = Add(file);
    ASSERT_NE(first, nullptr);
    const WStr base = GetFileBaseName(file);
    EXPECT_EQ(WStr(first->GetName()), base) << "named after the file";
    EXPECT_EQ(WStr(second->GetName()), base + L"001");
    for (INode* node : {first, second}) {
        EXPECT_TRUE(node->IsFrozen());
        EXPECT_EQ(node->GetLayer(), work);
        ASSERT_EQ(node->GetObjectRef()->ClassID(), TORVANESHELPER_CLASS_ID);
        EXPECT_EQ(HelperOf(node)->IsLoaded(), 1);
        EXPECT_EQ(HelperOf(node)->GetAccessorEnabled(), 1);
    }
    IParamBlock2* block = HelperOf(first)->GetBlock();
    EXPECT_EQ(WStr(block->GetStr(kHelperFileName)), file);
    EXPECT_EQ(WStr(block->GetStr(kHelperProxyFileName)), proxy);
    EXPECT_EQ(block->GetInt(kHelperUseProxyInViewport), 0);
    EXPECT_EQ(block->GetInt(kHelperUseProxyInRender), 1);
    EXPECT_EQ(CountNodes(L"Box"), 2);
}

TEST_F(TorvanesInterfaceTest, AddTorvaneWithoutLoadingOrInactive) {
    const WStr file = BoxFile();
    INode* later = Add(file, FALSE);
    EXPECT_EQ(HelperOf(later)->IsLoaded(), 0);
    EXPECT_EQ(HelperOf(later)->GetIntParam(kHelperActive), 1);
    ClearNotifications();
    INode* inactive = AddTorvane(file, WStr(), TRUE, FALSE, FALSE, FALSE);
    EXPECT_EQ(HelperOf(inactive)->IsLoaded(), 0);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(LoadEndNotification), 1);
    EXPECT_EQ(CountNodes(L"Box"), 0);
}

TEST_F(TorvanesInterfaceTest, TheHelperListIsDepthFirstFromTheRoot) {
    const WStr file = BoxFile();
    INode* a = Add(file, FALSE);
    INode* c = Add(file, FALSE);
    INode* b = Add(file, FALSE);
    a->AttachChild(b, FALSE);
    Dummy(L"NotAHelper", a);
    EXPECT_EQ(Call(2).i, 3);
    const FPValue all = Call(4);
    ASSERT_EQ(all.n_tab->Count(), 3);
    EXPECT_EQ((*all.n_tab)[0], a);
    EXPECT_EQ((*all.n_tab)[1], b);
    EXPECT_EQ((*all.n_tab)[2], c);
    EXPECT_EQ(Call(3, {FPValue::Index(1)}).n, b);
    EXPECT_EQ(Call(3, {FPValue::Index(3)}).n, nullptr);
    EXPECT_EQ(Call(3, {FPValue::Index(-1)}).n, nullptr);
}

TEST_F(TorvanesInterfaceTest, ReloadAndResetByIndexSkipInvalidIndices) {
    const WStr file = BoxFile();
    INode* first = Add(file);
    Add(file);
    ClearNotifications();
    Call(6, {Indices({0, 0, 7, -1})});
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 2) << "the first reference, twice";
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 2);
    EXPECT_EQ(HelperOf(first)->IsLoaded(), 1);

    ClearNotifications();
    Call(8, {Indices({1})});
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    ClearNotifications();
    Call(6, {Indices({})});
    Call(8, {FPValue::Null(TYPE_INDEX_TAB)});
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 0);
    EXPECT_EQ(CountNodes(L"Box"), 2);
}

TEST_F(TorvanesInterfaceTest, MergeByIndexSkipsARepeatedIndex) {
    const WStr file = BoxFile();
    Add(file);
    INode* kept = Add(file);
    Call(10, {Indices({0, 0, 4})});
    EXPECT_EQ(Call(2).i, 1);
    EXPECT_EQ(Call(3, {FPValue::Index(0)}).n, kept);
    EXPECT_EQ(CountNodes(L"Box"), 2) << "the merged content stays";
}

TEST_F(TorvanesInterfaceTest, RemoveByIndexAndRemoveAll) {
    const WStr file = BoxFile();
    INode* first = Add(file, FALSE);
    Add(file, FALSE);
    INode* third = Add(file, FALSE);
    Call(7, {Indices({1, 1, 9})});
    EXPECT_EQ(Call(2).i, 2);
    EXPECT_EQ(Call(3, {FPValue::Index(0)}).n, first);
    EXPECT_EQ(Call(3, {FPValue::Index(1)}).n, third);
    EXPECT_EQ(IsBulkRemoving(), 0);

    SetBulkRemoving(1);
    Call(7, {Indices({})});
    EXPECT_EQ(IsBulkRemoving(), 0) << "a later deletion refreshes the manager again";
    EXPECT_EQ(Call(2).i, 2);

    Call(5);
    EXPECT_EQ(Call(2).i, 0);
    EXPECT_EQ(IsBulkRemoving(), 0);
}

TEST_F(TorvanesInterfaceTest, TheFileDialogAddsTheChosenFilesAndRemembersTheFolder) {
    const WStr file = BoxFile();
    const WStr folder = WStr(ip->GetDir(APP_TEMP_DIR));
    const WStr key(L"LastFileDir");
    INode* earlier = Add(file, FALSE);

    // Cancelled: nothing changes.
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Cancel());
    Call(1);
    EXPECT_EQ(Call(2).i, 1);
    WStr stored;
    EXPECT_FALSE(GetIniString(key, stored));

    // One file: its folder is remembered.
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(file.str()));
    Call(1);
    EXPECT_EQ(Call(2).i, 2);
    ASSERT_TRUE(GetIniString(key, stored));
    EXPECT_EQ(stored, folder);

    // Three files: added in one bracket, only they are selected in the manager, and the next
    // dialog opens in their folder.
    const std::wstring name = std::wstring(file.str()).substr(folder.Length() + 1);
    host::test::QueueOpenFileAnswer(
        host::ui::OpenFileAnswer::Files(folder.str(), {name, name, name}));
    Call(1);
    EXPECT_EQ(Call(2).i, 5);
    const auto dialogs = host::test::UiRequests(host::ui::RequestKind::OpenFile);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[2].folder, folder.str());
    EXPECT_EQ(dialogs[2].caption, L"Select One or More Reference Files");
    EXPECT_EQ(HelperOf(earlier)->GetIntParam(kHelperSelectedInManager), 0);
    const FPValue all = Call(4);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(HelperOf((*all.n_tab)[i])->GetIntParam(kHelperSelectedInManager), 1) << i;
    EXPECT_EQ(CountNodes(L"Box"), 4);
}

TEST_F(TorvanesInterfaceTest, AFolderNameThatLooksLikeScriptIsStoredAsItIs) {
    const WStr folder(L"C:\\Scenes\\\"quoted\" \\ folder\"; resetMaxFile #noPrompt; \"");
    host::test::QueueOpenFileAnswer(
        host::ui::OpenFileAnswer::Files(folder.str(), {L"a.max", L"b.max"}));
    Dummy(L"Survivor");
    Call(1);
    WStr stored;
    ASSERT_TRUE(GetIniString(L"LastFileDir", stored));
    EXPECT_EQ(stored, folder);
    EXPECT_EQ(CountNodes(L"Survivor"), 1) << "nothing of the name ran as script";
}

TEST_F(TorvanesInterfaceTest, TheManagerAndTheSwitches) {
    EXPECT_FALSE(Call(13).i) << "no manager window";
    Call(12);
    Call(11);

    Call(17, {FPValue::Bool(TRUE)});
    EXPECT_EQ(GetPrintTimes(), 1);
    Call(17, {FPValue::Bool(FALSE)});
    EXPECT_EQ(GetPrintTimes(), 0);

    Call(20, {FPValue::Bool(TRUE)});
    EXPECT_TRUE(Call(19).i);
    Call(20, {FPValue::Bool(FALSE)});
    EXPECT_FALSE(Call(19).i);

    Call(22, {FPValue::Bool(TRUE)});
    EXPECT_TRUE(Call(21).i);
    EXPECT_TRUE(Call(25).i) << "the property reads the same switch";
    Call(26, {FPValue::Bool(FALSE)});
    EXPECT_FALSE(Call(21).i);

    Call(24, {FPValue::Bool(FALSE)});
    EXPECT_FALSE(Call(23).i);
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), 0);
    Call(24, {FPValue::Bool(TRUE)});
    EXPECT_TRUE(Call(23).i);
}

} // namespace
