// RefNode: creation and destruction, the reference layout, the stored material compared by its
// handle, the script mixin "RefNode" (also through MAXScript), the collect guard, and the
// description, dump and error report with their exact texts.

#include <stdexcept>

#include "core/opstate.h"
#include "helper/notifications.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/scriptwrap.h"

namespace {

using namespace recordstest;
using maxscript::Value;

class RefNodeTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        box = Dummy(L"Box");
    }
    void TearDown() override {
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        maxscript::ClearGlobals();
        RecordsFixture::TearDown();
    }
    RefNode* Record(INode* node, TorvanesHelper* helper = nullptr) {
        auto* r = new RefNode(node, helper);
        kept_.push_back(r);
        return r;
    }
    std::wstring Dump(RefBase* record, int level) {
        std::wstring listener;
        auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { listener += t; });
        record->PrintData(level);
        maxscript::SetListenerSink(previous);
        return listener;
    }

    INode* box = nullptr;
    std::vector<ReferenceTarget*> kept_;
};

// ---- Creation ----

TEST_F(RefNodeTest, ARecordTakesItsNodeAndFollowsTheSceneNotificationsForItsLife) {
    const int codes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW,
                         NOTIFY_SYSTEM_SHUTDOWN};
    // The helper registers notifications of its own; the records' are counted after it.
    TorvanesHelper* helper = NewHelper(L"Ref");
    std::vector<int> before;
    for (int code : codes)
        before.push_back(host::test::RegisteredNotificationCount(code));

    auto* record = new RefNode(box, helper);
    EXPECT_EQ(record->GetNodeName(), WStr(L"Box"));
    EXPECT_EQ(record->IsNodeLoaded(), 1);
    EXPECT_EQ(record->GetHelper(), helper);
    EXPECT_EQ(record->GetNode(), box);
    EXPECT_EQ(GetRefNodeOf(box), record);
    ASSERT_TRUE(record->GetSubAnimTree());
    EXPECT_EQ(record->GetSubAnimTree().Anim(), box);
    auto* empty = new RefNode(TRUE);
    // One registration of each code serves every record, for as long as any record lives.
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(host::test::RegisteredNotificationCount(codes[i]), before[i] + 1) << codes[i];
    empty->DeleteMe();
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(host::test::RegisteredNotificationCount(codes[i]), before[i] + 1) << codes[i];
    // Through it the host reaches every record made, and none freed: a file of another kind
    // keeps the node, a scene lets it go.
    INode* other = Dummy(L"Other");
    auto* second = new RefNode(other, helper);
    auto* freed = new RefNode(Dummy(L"Freed"), helper);
    freed->DeleteMe();
    const int sceneWide = AreSceneWideCallbacksRegistered();
    int kind = 1;
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &kind);
    EXPECT_EQ(record->GetNode(), box);
    EXPECT_EQ(second->GetNode(), other);
    kind = 0;
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &kind);
    EXPECT_EQ(record->GetNode(), nullptr);
    EXPECT_EQ(second->GetNode(), nullptr);
    OnFilePostOpen(nullptr, nullptr);
    if (sceneWide) RegisterSceneWideCallbacks();
    record->DeleteMe();
    second->DeleteMe();
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(host::test::RegisteredNotificationCount(codes[i]), before[i]) << codes[i];
    EXPECT_EQ(GetRefNodeOf(box), nullptr);

    RefNode* orphan = Record(nullptr);
    EXPECT_EQ(orphan->IsNodeLoaded(), 0);
    EXPECT_EQ(orphan->GetNodeName(), WStr());
}

TEST_F(RefNodeTest, GetRefNodeOfChecksTheClass) {
    auto* material = new RefBase(FALSE);
    INode* other = Dummy(L"other");
    material->ReplaceReference(0, other);
    EXPECT_EQ(GetRefBaseOf(other), material);
    EXPECT_EQ(GetRefNodeOf(other), nullptr);
    material->DeleteMe();
}

// ---- References ----

TEST_F(RefNodeTest, TheOwnReferencesFollowTheRefBaseOnesInTheirOrder) {
    RefNode* record = Record(box);
    record->AppendRefAnim(nullptr);
    const int base = record->FirstOwnRef();
    EXPECT_EQ(base, 1 + record->NumRefAnims());
    EXPECT_EQ(record->NumRefs(), base + 4);

    INode* child1 = Dummy(L"c1");
    INode* child2 = Dummy(L"c2");
    record->Children.SetCount(2);
    record->Children[0] = record->Children[1] = nullptr;
    RefModifier* ws[] = {new RefModifier, nullptr};
    RefModifier* os[] = {new RefModifier};
    record->WSRefMods.Append(2, ws);
    record->OSRefMods.Append(1, os);
    LightObject* noLight = nullptr;
    record->ExclLights.Append(1, &noLight);
    ReferenceTarget* noEffect = nullptr;
    record->ExclEffects.Append(1, &noEffect);
    EXPECT_EQ(record->NumRefs(), base + 4 + 2 + 2 + 1 + 1 + 1);

    INode* parent = Dummy(L"parent");
    INode* lamp = ip->CreateObjectNode(host::NewOmniLight(), L"lamp");
    auto* light = static_cast<LightObject*>(lamp->GetObjectRef());
    Mtl* wsMod = NewMaterial(L"stand-in for a modifier");
    Mtl* osMod = NewMaterial(L"another");
    Mtl* effect = NewMaterial(L"effect");
    Mtl* layer = NewMaterial(L"layer");
    Mtl* locDep = NewMaterial(L"object");
    struct Slot {
        int k;
        ReferenceTarget* target;
        std::function<ReferenceTarget*()> field;
    } slots[] = {
        {1, parent, [&] { return record->Parent; }},
        {2, child1, [&] { return record->Children[0]; }},
        {3, child2, [&] { return record->Children[1]; }},
        {4, layer, [&] { return record->Layer; }},
        {5, wsMod, [&] { return record->WSRefMods[0]->Mod; }},
        {7, osMod, [&] { return record->OSRefMods[0]->Mod; }},
        {8, light, [&] { return record->ExclLights[0]; }},
        {9, locDep, [&] { return record->LocDepObject; }},
        {10, effect, [&] { return record->ExclEffects[0]; }},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.k);
        ASSERT_EQ(record->ReplaceReference(base + s.k, s.target), REF_SUCCEED);
        EXPECT_EQ(record->GetReference(base + s.k), s.target);
        EXPECT_EQ(s.field(), s.target);
    }
    // A null modifier entry takes nothing; a child slot takes only a node.
    record->ReplaceReference(base + 6, wsMod);
    EXPECT_EQ(record->GetReference(base + 6), nullptr);
    record->ReplaceReference(base + 2, layer);
    EXPECT_EQ(record->GetReference(base + 2), nullptr);
    EXPECT_EQ(record->GetReference(base + 11), nullptr);
    EXPECT_EQ(record->ReplaceReference(base + 11, layer), REF_FAIL);
}

TEST_F(RefNodeTest, OwnReferencesMoveOnlyDuringALoad) {
    RefNode* record = Record(box);
    const int base = record->FirstOwnRef();
    for (int state : {OpIdle, OpLoad, OpUnload}) {
        SetOperationState(state);
        EXPECT_FALSE(record->MayTransferReference(0));
        EXPECT_EQ(record->MayTransferReference(base + 1), state == OpLoad);
    }
    SetOperationState(OpIdle);
}

TEST_F(RefNodeTest, TheMaterialIsAReferenceOnlyWhileItsBitIsSet) {
    Mtl* wood = NewMaterial(L"Wood");
    box->SetMtl(wood);
    RefNode* record = Record(box);
    const int k0 = record->FirstOwnRef();
    // The baseline: a plain value.
    EXPECT_EQ(record->GetOverriddenMaterial(), wood);
    EXPECT_EQ(record->GetReference(k0), nullptr);
    EXPECT_TRUE(record->IsOverriddenMaterial(wood));
    Mtl* oak = NewMaterial(L"Oak");
    EXPECT_EQ(record->ReplaceReference(k0, oak), REF_SUCCEED);
    EXPECT_EQ(record->GetOverriddenMaterial(), wood) << "a set is ignored while the bit is clear";

    record->SetOverrideFlags(OvrMaterial, TRUE, FALSE);
    record->ReplaceReference(k0, oak);
    EXPECT_EQ(record->GetReference(k0), oak);
    EXPECT_TRUE(record->IsOverriddenMaterial(oak));
    record->SetOverrideFlags(OvrMaterial, FALSE, FALSE);
    EXPECT_EQ(record->GetReference(k0), nullptr) << "held, but no reference while the bit is clear";
}

TEST_F(RefNodeTest, AStoredMaterialThatIsGoneIsNeverTouched) {
    Mtl* wood = NewMaterial(L"Wood");
    box->SetMtl(wood);
    RefNode* record = Record(box);
    ASSERT_EQ(record->GetOverriddenMaterial(), wood);
    // The node held the material's last reference: the material is freed. (An unload takes it,
    // so the record does not note a local change.)
    const std::uint64_t woodSerial = wood->HostSerial();
    SetOperationState(OpUnload);
    box->SetMtl(nullptr);
    SetOperationState(OpIdle);
    ASSERT_FALSE(host::IsLive(wood, woodSerial));
    // The record still holds the old address; it compares by handle and prints no material.
    Mtl* other = NewMaterial(L"Other");
    EXPECT_FALSE(record->IsOverriddenMaterial(other));
    EXPECT_FALSE(record->IsOverriddenMaterial(nullptr));
    EXPECT_NE(record->GetDataString().str().find(L"\nOverridden Material: None"),
              std::wstring::npos);
    EXPECT_EQ(record->GetReference(record->FirstOwnRef()), nullptr);
}

// ---- The script mixin ----

TEST_F(RefNodeTest, TheMixinRenamesTheNodeWithThePrefixUnlessItsNameIsLocal) {
    struct Case {
        const char* what;
        bool helper;
        bool prefix;
        DWORD flags;
        const wchar_t* nodeName;
    } cases[] = {
        {"prefix", true, true, 0, L"Ref_Crate"},
        {"no prefix", true, false, 0, L"Crate"},
        {"local name", true, true, OvrName, L"Box"},
        {"no helper", false, false, 0, L"Box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetName(L"Box");
        TorvanesHelper* helper = c.helper ? NewHelper(L"Ref", c.prefix) : nullptr;
        RefNode* record = Record(box, helper);
        record->OverriddenFlags = c.flags;
        record->SetName(L"Crate");
        EXPECT_EQ(record->GetName(), WStr(L"Crate"));
        EXPECT_EQ(WStr(box->GetName()), WStr(c.nodeName));
        EXPECT_EQ(GetOperationState(), OpIdle);
        kept_.pop_back();
        record->DeleteMe();
    }
}

TEST_F(RefNodeTest, BothMixinPartsAreTheRefNodeInterface) {
    RefNode* record = Record(box);
    auto* asBase = dynamic_cast<FPInterface*>(record->GetInterface(RefBaseInterface::kID));
    auto* asNode = dynamic_cast<FPInterface*>(record->GetInterface(RefNodeInterface::kID));
    ASSERT_NE(asBase, nullptr);
    ASSERT_NE(asNode, nullptr);
    EXPECT_EQ(WStr(asBase->GetDesc()->InternalName()), WStr(L"RefNode"));
    EXPECT_EQ(WStr(asNode->GetDesc()->InternalName()), WStr(L"RefNode"));
    EXPECT_EQ(asNode->GetDesc()->NumFunctions(), 4);

    FPValue result;
    EXPECT_EQ(asNode->_dispatch_fn(9, 0, result, nullptr), FPS_NO_SUCH_FUNCTION);
    for (FunctionID id : {RefNodeInterface::kGetRefAnim, RefNodeInterface::kSetName})
        EXPECT_THROW(asNode->_dispatch_fn(id, 0, result, nullptr), host::OutOfRangeException);
}

TEST_F(RefNodeTest, TheMixinsFromMAXScript) {
    RefNode* record = Record(box, NewHelper(L"Ref", true));
    // The records the node's animatables got come first.
    const std::wstring firstIndex = std::to_wstring(record->NumRefAnims() + 1);
    const std::wstring nullIndex = std::to_wstring(record->NumRefAnims() + 2);
    const std::wstring pastEnd = std::to_wstring(record->NumRefAnims() + 3);
    auto* first = new RefAnim;
    record->AppendRefAnim(first);
    record->AppendRefAnim(nullptr);
    auto* base = new RefBase(FALSE);
    kept_.push_back(base);
    auto* baseFirst = new RefAnim;
    base->AppendRefAnim(baseFirst);
    host::InstallScriptBridge();
    maxscript::SetGlobal(L"rec", host::script::Wrap(record));
    maxscript::SetGlobal(L"b", host::script::Wrap(base));
    auto run = [](const std::wstring& text) { return maxscript::Execute(text); };
    auto error = [](const std::wstring& text) -> std::wstring {
        try {
            maxscript::Execute(text);
        } catch (const maxscript::ScriptError& e) {
            return e.Text();
        }
        return L"(no error)";
    };

    EXPECT_EQ(run(L"rec.NumRefAnims()"), Value::Integer(record->NumRefAnims()));
    // "RefNode" takes a 1-based index, "RefBase" a 0-based integer.
    EXPECT_EQ(host::script::Unwrap(run((L"rec.GetRefAnim " + firstIndex).c_str())), first);
    EXPECT_TRUE(run((L"rec.GetRefAnim " + nullIndex).c_str()).IsUndefined());
    EXPECT_TRUE(run((L"rec.GetRefAnim " + pastEnd).c_str()).IsUndefined());
    EXPECT_TRUE(run(L"rec.GetRefAnim 0").IsUndefined());
    EXPECT_EQ(host::script::Unwrap(run(L"b.GetRefAnim 0")), baseFirst);
    EXPECT_TRUE(run(L"b.GetRefAnim 1").IsUndefined());
    EXPECT_TRUE(run(L"b.GetRefAnim (-1)").IsUndefined());
    EXPECT_EQ(run(L"b.NumRefAnims()"), Value::Integer(1));
    EXPECT_EQ(run(L"rec.GetName()"), Value::String(L"Box"));
    EXPECT_TRUE(run(L"rec.SetName \"Crate\"").IsOk());
    EXPECT_EQ(WStr(box->GetName()), WStr(L"Ref_Crate"));
    EXPECT_EQ(run(L"rec.RefNode.GetName()"), Value::String(L"Crate"));

    EXPECT_NE(error(L"rec.GetRefAnim()").find(L"GetRefAnim wanted 1, got 0"), std::wstring::npos);
    EXPECT_NE(error(L"rec.SetName()").find(L"SetName wanted 1, got 0"), std::wstring::npos);
    EXPECT_NE(error(L"b.GetRefAnim \"x\"").find(L"Unable to convert"), std::wstring::npos);
}

// ---- Record operations ----

TEST_F(RefNodeTest, CollectKeepsTheLoadedStateForItsOwnSaveOnly) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    RefNode* record = Record(box, helper);
    struct Case {
        int state;
        int persist;
        int loaded;
    } cases[] = {
        {OpPreSaveCollect, 1, 1},
        {OpPreSaveCollect, 0, 0},
        {OpUnload, 1, 0},
    };
    for (const Case& c : cases) {
        helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, c.persist);
        record->NodeLoaded = 1;
        SetOperationState(c.state);
        record->Collect();
        SetOperationState(OpIdle);
        EXPECT_EQ(record->SavedNodeLoaded, 1);
        EXPECT_EQ(record->NodeLoaded, c.loaded) << c.state << " " << c.persist;
    }
    // A record whose node is not in the scene changes nothing.
    record->NodeLoaded = 0;
    record->SavedNodeLoaded = 1;
    record->Recollect();
    EXPECT_EQ(record->SavedNodeLoaded, 0);
    EXPECT_EQ(record->NodeLoaded, 0);
}

TEST_F(RefNodeTest, ResetMasksMapTheRecordsPathHead) {
    RefNode* record = Record(box);
    auto head = [](int n) {
        auto* r = new RefAnim;
        Tab<int> numbers;
        numbers.Append(1, &n);
        r->SetPathByNumber(numbers, FALSE);
        return r;
    };
    struct Case {
        int head;
        DWORD bit;
    } cases[] = {{0, 0x800},  {4, 0x800},  {1, 0x8000}, {6, 0x8000}, {7, 0x8000},
                 {2, 0x1000}, {3, 0x2000}, {5, 0},      {8, 0}};
    for (const Case& c : cases) {
        RefAnim* r = head(c.head);
        EXPECT_EQ(record->AnimMatchesMask(r, 0xffffffff) != 0, c.bit != 0) << c.head;
        if (c.bit) {
            EXPECT_FALSE(record->AnimMatchesMask(r, ~c.bit)) << c.head;
        }
        r->DeleteThis();
    }
    auto* noPath = new RefAnim;
    EXPECT_FALSE(record->AnimMatchesMask(noPath, 0xffffffff));
    noPath->DeleteThis();
}

TEST_F(RefNodeTest, SetNameAppliesThePrefixUnlessTheNameIsTakenAsItIs) {
    RefNode* record = Record(box);
    record->SetName(WStr(L"A"));
    EXPECT_EQ(WStr(box->GetName()), WStr(L"A_Box"));
    record->SetName(WStr());
    EXPECT_EQ(WStr(box->GetName()), WStr(L"Box"));
    record->OverriddenFlags = OvrName;
    record->LocalName = L"Mine";
    record->SetName(WStr(L"A"));
    EXPECT_EQ(WStr(box->GetName()), WStr(L"A_Mine"));
    record->OverriddenFlags = OvrName | OvrNameNoPrefix;
    box->SetName(L"Free");
    record->SetName(WStr(L"A"));
    EXPECT_EQ(WStr(box->GetName()), WStr(L"Free"));
    EXPECT_TRUE(record->HasOverrides());
}

TEST_F(RefNodeTest, TheFlagsAreUndoable) {
    RefNode* record = Record(box);
    theHold.Begin();
    record->SetOverrideFlags(OvrWireColor | OvrHidden, TRUE, TRUE);
    theHold.Accept(L"Flags");
    EXPECT_EQ(record->TestOverrideFlags(0xffffffff), OvrWireColor | OvrHidden);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->TestOverrideFlags(0xffffffff), 0u);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->TestOverrideFlags(OvrHidden), OvrHidden);
}

// ---- Texts ----

TEST_F(RefNodeTest, TheDescriptionOfARecordWithoutItsNode) {
    RefNode* record = Record(nullptr);
    record->NodeName = L"Box";
    EXPECT_EQ(record->GetDataString(),
              WStr(L"Node: Box - 0\nNode Loaded: FALSE\nOverridden Flags: 0\nOverridden Material: "
                   L"None\nWSRefMods: \nOSRefMods: \nDeletedMods: \nRenamedMods: "
                   L"\nToggledMods: \nRefAnims: 0"));
}

TEST_F(RefNodeTest, TheDescriptionListsEveryModifierRecord) {
    RefNode* record = Record(box);
    Mtl* wood = NewMaterial(L"Wood");
    record->SetOverrideFlags(OvrMaterial | OvrName, TRUE, FALSE);
    record->ReplaceReference(record->FirstOwnRef(), wood);
    auto* ws = new RefModifier;
    ws->Name = L"Displace";
    ws->Index = 3;
    ws->State = 1;
    ws->Toggles = 7;
    RefModifier* wsList[] = {ws, nullptr};
    record->WSRefMods.Append(2, wsList);
    auto* os = new RefModifier;
    os->Name = L"%s";
    os->Index = -2;
    record->OSRefMods.Append(1, &os);
    auto* deleted = new ModDeleted{L"Taper", 1};
    ModDeleted* noDeleted = nullptr;
    record->DeletedMods.Append(1, &deleted);
    record->DeletedMods.Append(1, &noDeleted);
    auto* renamed = new ModChangedName{L"Bend", 0, L"%d%n"};
    ModChangedName* noRenamed = nullptr;
    record->RenamedMods.Append(1, &renamed);
    record->RenamedMods.Append(1, &noRenamed);
    auto* toggled = new ModChangedToggles{L"Twist", 2, 5};
    ModChangedToggles* noToggled = nullptr;
    record->ToggledMods.Append(1, &toggled);
    record->ToggledMods.Append(1, &noToggled);

    const std::wstring text = record->GetDataString().str();
    const std::wstring start =
        L"Node: Box" + FormatNumber(L" - %d", AddressNumber(box)).str() + L"\nBase Object: ";
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_NE(text.find(L"\nController: "), std::wstring::npos);
    const std::wstring state =
        L"\nNode Loaded: TRUE" +
        FormatNumber(L"\nOverridden Flags: %d\nOverridden Material: ", OvrMaterial | OvrName)
            .str() +
        FormatNumber(L"%d", AddressNumber(wood)).str() +
        L"\nWSRefMods: \nName: Displace, Index: 3, State: 1, Toggles: 7, Modifier: 0"
        L"\nNull RefMod: \nOSRefMods: \nName: %s, Index: -2, State: 0, Toggles: 0 - 0"
        L"\nDeletedMods: \nName: Taper, Index: 1\nNull DeletedMod: "
        L"\nRenamedMods: \nName: Bend, Index: 0, NewName: %d%n\nNull RenamedMod: "
        L"\nToggledMods: \nName: Twist, Index: 2, Toggles: 5\nNull toggledMod: "
        L"\n" +
        record->RefBase::GetDataString().str();
    ASSERT_GE(text.size(), state.size());
    EXPECT_EQ(text.substr(text.size() - state.size()), state);

    // The full dump repeats the state lines, without the node information.
    const std::wstring full = Dump(record, 1);
    const std::wstring head = L"\n\n***************************\nRefNode: Box" +
                              FormatNumber(L" - %d\n\n", AddressNumber(box)).str();
    EXPECT_EQ(full.rfind(head, 0), 0u) << full;
    EXPECT_NE(full.find(state.substr(0, state.size() - record->RefBase::GetDataString().Length()) +
                        L"RefAnims: "),
              std::wstring::npos)
        << full;
    EXPECT_EQ(full.find(L"Base Object"), std::wstring::npos);
}

TEST_F(RefNodeTest, ANodeNamedLikeAFormatIsPrintedAsItIs) {
    box->SetName(L"%s%n%d");
    RefNode* record = Record(box);
    const std::wstring text = record->GetDataString().str();
    EXPECT_EQ(text.rfind(L"Node: %s%n%d - ", 0), 0u);
    EXPECT_EQ(Dump(record, 0).rfind(L"\nRefNode: %s%n%d - ", 0), 0u);
    try {
        record->ReportError(box, L"Error Updating RefNode", 128, nullptr);
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message.str().rfind(L"Error Updating RefNode\nNode: %s%n%d - ", 0), 0u);
    }
}

TEST_F(RefNodeTest, TheShortDump) {
    RefNode* record = Record(box);
    record->AppendRefAnim(nullptr);
    EXPECT_EQ(Dump(record, 0), L"\nRefNode: Box" +
                                   FormatNumber(L" - %d\n", AddressNumber(box)).str() +
                                   FormatNumber(L"RefAnims: %d\n", record->NumRefAnims()).str());
}

TEST_F(RefNodeTest, TheErrorReportNamesTheStepAndPutsTheRecordOutOfPlay) {
    RefNode* record = Record(box);
    const WStr description = record->GetDataString();
    try {
        const MAXException inner(
            L"Error Overriding RefNode\nsomething\nLastOperation: Override Parent");
        record->ReportError(box, L"Error Updating RefNode", 128, &inner);
        FAIL() << "no error";
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message, WStr(L"Error Updating RefNode\n") + description +
                                 L"\nLastOperation: Cleaned\n\nError Overriding RefNode\nsomething"
                                 L"\nLastOperation: Override Parent");
    }
    EXPECT_EQ(record->GetNode(), nullptr);
    EXPECT_EQ(record->IsNodeLoaded(), 0);
    EXPECT_EQ(record->SavedNodeLoaded, 0);
    EXPECT_EQ(record->IsBusy(), 0);
    EXPECT_EQ(GetRefNodeOf(box), nullptr);

    // Without a step there is no step line.
    try {
        record->ReportError(nullptr, L"Error Creating RefNode", -1, nullptr);
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message.str().find(L"LastOperation"), std::wstring::npos);
        EXPECT_EQ(e.message.str().rfind(L"Error Creating RefNode\nNode: Box - 0\n", 0), 0u);
    }
}

// A record whose description cannot be built.
class DescriptionlessRefNode : public RefNode {
public:
    explicit DescriptionlessRefNode(INode* node) : RefNode(node, nullptr) {}
    WStr GetDataString() override { throw std::runtime_error("no description"); }
};

TEST_F(RefNodeTest, WithoutADescriptionTheReportNamesTheNodeOrNothing) {
    auto* record = new DescriptionlessRefNode(box);
    kept_.push_back(record);
    for (INode* node : {box, static_cast<INode*>(nullptr)}) {
        try {
            record->ReportError(node, L"Error Overriding RefNode", 142, nullptr);
        } catch (const MAXException& e) {
            EXPECT_EQ(e.message, WStr(L"Error Overriding RefNode\n") +
                                     (node ? L"Box" : L"Unknown Name") +
                                     L"\nLastOperation: Override Parent");
        }
    }
}

// A tracked animatable whose collect fails.
class FailingRefAnim : public RefAnim {
public:
    bool host = true;
    void Collect(Animatable*) override {
        if (host) throw MAXException(L"cannot read");
        throw std::runtime_error("bad");
    }
    WStr GetDataText() override { return WStr(L"Failing record"); }
};

TEST_F(RefNodeTest, ACollectFailureReportsTheNodeRecordAroundTheInnerError) {
    RefNode* record = Record(box);
    auto* failing = new FailingRefAnim;
    record->AppendRefAnim(failing);
    try {
        record->Collect();
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        EXPECT_EQ(text.rfind(L"Error Collecting RefNode\nNode: Box - ", 0), 0u) << text;
        EXPECT_NE(text.find(L"\nNode Loaded: FALSE"), std::wstring::npos);
        const std::wstring tail = L"\n\nError Collecting RefAnim\nFailing record\n\ncannot read";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
    EXPECT_EQ(record->GetNode(), nullptr);

    RefNode* other = Record(Dummy(L"Other"));
    auto* unknown = new FailingRefAnim;
    unknown->host = false;
    other->AppendRefAnim(unknown);
    try {
        other->Collect();
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        EXPECT_EQ(text.rfind(L"Error Collecting RefNode\n", 0), 0u) << text;
        EXPECT_NE(text.find(L"\n\nUnknown Error Collecting RefAnim\nFailing record"),
                  std::wstring::npos);
    }
}

} // namespace
