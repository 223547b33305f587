// The XRef record: capture whenever reference 0 is set (not once Modified), the comparison at
// Collect (proxy switches flipped back are no change; an item without the third interface is
// never marked for use-local; an edit the host holds, undone after a collect, leaves no mark),
// the refresh after a reload and after SetAnim, the debug text, the unwrapped base chunks, and
// the XRef controller as a node's transform.

#include "core/opstate.h"
#include "placed_record.h"
#include "records/records_fixture.h"
#include "refanim/classifier.h"
#include "refanim/factory.h"
#include "sdk/control.h"
#include "sdk/fp.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/xref.h"
#include "type_test_paths.h"
#include "types/RefAnimXRef.h"

namespace {

using namespace recordstest;
using typestest::Placed;

class XRefRecordTest : public RecordsFixture {
protected:
    ReferenceTarget* NewItem(const wchar_t* file = L"source.max") {
        auto* m = static_cast<ReferenceTarget*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, XREF_MATERIAL_CLASS_ID)));
        Call(m, XREF_ITEM_INTERFACE, 3, {FPValue::String(file), FPValue::String(L"Chrome")});
        // A new source asks for a refresh; the test starts from a refreshed item.
        GetCOREInterface(XREF_CORE_INTERFACE)->Invoke(1);
        return m;
    }
    static FPValue Call(ReferenceTarget* t, Interface_ID id, FunctionID fid,
                        std::initializer_list<FPValue> args = {}) {
        auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(id));
        FPParams params(args);
        FPValue result;
        fpi->Invoke(fid, result, &params);
        return result;
    }
    static int Refreshes() { return host::XRefRefreshCount(); }
};

TEST_F(XRefRecordTest, CapturesTheItemsSettings) {
    ReferenceTarget* item = NewItem();
    Call(item, XREF_PROXY_INTERFACE, 3, {FPValue::String(L"proxy.max"), FPValue::String(L"Low")});
    Call(item, XREF_PROXY_INTERFACE, 6, {FPValue::Bool(TRUE)});
    Call(item, XREF_THIRD_INTERFACE, 257, {FPValue::Int(0x10001)});
    auto* record = new RefAnimXRef;
    record->SetAnim(item);
    EXPECT_EQ(record->GetFileName(), WStr(L"source.max"));
    EXPECT_EQ(record->GetItemName(), WStr(L"Chrome"));
    EXPECT_EQ(record->GetProxyFileName(), WStr(L"proxy.max"));
    EXPECT_EQ(record->GetProxyItemName(), WStr(L"Low"));
    EXPECT_EQ(record->GetDisplayProxy(), 0);
    EXPECT_EQ(record->GetRenderProxy(), 1);
    EXPECT_EQ(record->GetUseLocal(), 1) << "the low 16 bits";
    const std::wstring text = record->GetDataText().str();
    EXPECT_NE(text.find(L"FileName: source.max\nItemName: Chrome\nProxyFileName: proxy.max\n"
                        L"ProxyItemName: Low\nDisplayProxy: 0\nRenderProxy: 1\nUseLocal: 1"),
              std::wstring::npos)
        << text;
    // Only the base chunks, unwrapped.
    for (const auto& [id, size] : ChunkList(SaveBytes(record)))
        EXPECT_TRUE(id >= 35 && id <= 40) << id;
    record->DeleteMe();
}

// One row per setting that Collect compares: how the user changes it, and whether it marks.
struct XRefCase {
    const char* what;
    std::function<void(ReferenceTarget*)> change;
    bool marks;
};

const XRefCase kXRefCases[] = {
    {"source_file",
     [](ReferenceTarget* t) {
         auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(XREF_ITEM_INTERFACE));
         FPParams p{FPValue::String(L"other.max"), FPValue::String(L"Chrome")};
         fpi->Invoke(3, &p);
     },
     true},
    {"display_proxy",
     [](ReferenceTarget* t) {
         auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(XREF_PROXY_INTERFACE));
         FPParams p{FPValue::Bool(TRUE)};
         fpi->Invoke(4, &p);
     },
     true},
    {"display_proxy_flipped_back",
     [](ReferenceTarget* t) {
         auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(XREF_PROXY_INTERFACE));
         FPParams on{FPValue::Bool(TRUE)};
         FPParams off{FPValue::Bool(FALSE)};
         fpi->Invoke(4, &on);
         fpi->Invoke(4, &off);
     },
     false},
    {"use_local",
     [](ReferenceTarget* t) {
         auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(XREF_THIRD_INTERFACE));
         FPParams p{FPValue::Int(1)};
         fpi->Invoke(257, &p);
     },
     true},
    {"use_local_high_bits_only",
     [](ReferenceTarget* t) {
         auto* fpi = dynamic_cast<FPInterface*>(t->GetInterface(XREF_THIRD_INTERFACE));
         FPParams p{FPValue::Int(0x10000)};
         fpi->Invoke(257, &p);
     },
     false},
};

class XRefRow : public XRefRecordTest, public ::testing::WithParamInterface<XRefCase> {};

TEST_P(XRefRow, CollectMarksTheWholeItem) {
    ReferenceTarget* item = NewItem();
    auto* record = new RefAnimXRef;
    record->SetAnim(item);
    GetParam().change(item);
    record->Collect(nullptr);
    EXPECT_EQ(record->TestOverriddenFlag(REFANIM_MODIFIED) != 0, GetParam().marks);
    // A Modified record keeps what it captured when its reference is set again.
    if (GetParam().marks) {
        record->ReplaceReference(0, NewItem(L"third.max"));
        EXPECT_EQ(record->GetFileName(), WStr(L"source.max"));
    }
    record->DeleteMe();
}

INSTANTIATE_TEST_SUITE_P(Settings, XRefRow, ::testing::ValuesIn(kXRefCases),
                         [](const auto& info) { return std::string(info.param.what); });

// An edit the host holds takes the mark of a later collect back with its undo; redone, the
// mark comes back. An edit not held leaves the collect's mark alone.
TEST_P(XRefRow, AnUndoneEditLeavesNoMarkAfterACollect) {
    if (!GetParam().marks) return;
    ReferenceTarget* item = NewItem();
    auto* record = new Placed<RefAnimXRef>;
    record->SetAnim(item);
    host::ClearUndoBuffer();
    theHold.Begin();
    GetParam().change(item);
    theHold.Accept(L"edit");
    record->Collect(nullptr);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    record->Collect(nullptr);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED)) << "the settings are the file's";
    ASSERT_TRUE(host::Redo());
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    host::ClearUndoBuffer();
    record->DeleteMe();
}

TEST_F(XRefRecordTest, RefreshesOnlyAnItemThatNeedsIt) {
    ReferenceTarget* item = NewItem();
    auto* record = new Placed<RefAnimXRef>;
    int before = Refreshes();
    record->SetAnim(item);
    EXPECT_EQ(Refreshes(), before) << "a refreshed item needs none";
    Call(item, XREF_ITEM_INTERFACE, 3, {FPValue::String(L"moved.max"), FPValue::String(L"Chrome")});
    EXPECT_TRUE(Call(item, XREF_ITEM_INTERFACE, 4).b);
    record->AfterOverride();
    EXPECT_EQ(Refreshes(), before + 1);
    EXPECT_FALSE(Call(item, XREF_ITEM_INTERFACE, 4).b);
    record->AfterOverride();
    EXPECT_EQ(Refreshes(), before + 1);
    // A copy without its reference has empty fields.
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefAnimXRef*>(remap->CloneRef(record));
    remap->DeleteThis();
    EXPECT_EQ(copy->GetFileName(), WStr(L""));
    copy->DeleteMe();
    record->DeleteMe();
}

TEST_F(XRefRecordTest, AnItemWithoutTheInterfacesIsNeverMarked) {
    Mtl* plain = NewMaterial(L"Plain");
    auto* record = new RefAnimXRef;
    record->SetAnim(plain);
    plain->SetName(L"Renamed");
    record->Collect(nullptr);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(record->GetFileName(), WStr(L""));
    record->DeleteMe();
}

// The XRef controller is a node's transform: classified as an XRef item, captured and marked as
// the material is, and, once Modified, put back in place of the reloaded node's controller.
TEST_F(XRefRecordTest, AModifiedXRefControllerTakesTheReloadedNodesPlace) {
    auto newController = [&](const wchar_t* proxy) {
        auto* c = static_cast<Control*>(static_cast<Animatable*>(
            ip->CreateInstance(SCLASS_CTRL_MATRIX3, XREF_CONTROLLER_CLASS_ID)));
        Call(c, XREF_ITEM_INTERFACE, 3, {FPValue::String(L"rig.max"), FPValue::String(L"Root")});
        Call(c, XREF_PROXY_INTERFACE, 3, {FPValue::String(proxy), FPValue::String(L"Low")});
        GetCOREInterface(XREF_CORE_INTERFACE)->Invoke(1);
        return c;
    };
    INode* oldNode = Dummy(L"Crate");
    Control* local = newController(L"rig_low.max");
    oldNode->SetTMController(local);
    ASSERT_EQ(ClassifyAnim(local, oldNode), static_cast<int>(RefAnimXRef::kClassID.PartA()));
    RefAnim* made = CreateRefAnim(ClassifyAnim(local, oldNode));
    ASSERT_NE(dynamic_cast<RefAnimXRef*>(made), nullptr);
    made->DeleteMe();

    auto* record = new RefAnimXRef;
    record->SetAnim(local);
    ASSERT_TRUE(typestest::PointAt(record, oldNode, local));
    EXPECT_EQ(record->GetItemName(), WStr(L"Root"));
    EXPECT_EQ(record->GetProxyFileName(), WStr(L"rig_low.max"));
    Call(local, XREF_PROXY_INTERFACE, 6, {FPValue::Bool(TRUE)});
    record->Collect(nullptr);
    ASSERT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));

    INode* newNode = Dummy(L"Crate");
    Control* reloaded = newController(L"rig_low.max");
    newNode->SetTMController(reloaded);
    {
        typestest::StateScope load(OpLoad);
        record->Override(newNode);
    }
    EXPECT_EQ(newNode->GetTMController(), local) << "the local item in the reloaded place";
    EXPECT_TRUE(Call(local, XREF_PROXY_INTERFACE, 7).b);
    record->DeleteMe();
}

} // namespace
