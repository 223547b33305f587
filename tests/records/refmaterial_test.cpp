// RefMaterial: renames by the user become the local name (with and without the reference's
// name prefix), the system's renames, the update onto the material of a new merge, the
// dependency rule, the description texts and the error report.

#include "core/codes.h"
#include "core/opstate.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "refanim/RefAnim.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/object.h"

namespace {

using namespace recordstest;

class RefMaterialTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        wood = NewMaterial(L"Wood");
        record = new RefMaterial(wood, nullptr);
    }
    void TearDown() override {
        record->DeleteMe();
        RecordsFixture::TearDown();
    }
    // The record in a helper of that name, its material named as a load names it.
    void UseHelper(bool prefix) {
        helper = NewHelper(L"Ref", prefix);
        record->SetHelper(helper);
        record->SetName(record->GetNamePrefix());
    }
    WStr Name() { return wood->GetName(); }

    Mtl* wood = nullptr;
    RefMaterial* record = nullptr;
    TorvanesHelper* helper = nullptr;
};

TEST_F(RefMaterialTest, TheRecordShowsItsMaterialAsItsOneSubAnimatable) {
    EXPECT_EQ(record->GetMaterialName(), WStr(L"Wood"));
    EXPECT_EQ(record->NumSubs(), 1);
    EXPECT_EQ(record->SubAnim(0), wood);
    EXPECT_EQ(record->SubAnim(5), wood);
    EXPECT_EQ(record->SubAnimName(0), WStr(L"Material"));
    EXPECT_EQ(record->SubNumToRefNum(0), 0);
    EXPECT_EQ(record->GetRootAnim(), record);
    EXPECT_TRUE(record->MayTransferReference(0));
    EXPECT_FALSE(record->MayTransferReference(1));
    EXPECT_EQ(GetRefMaterialOf(wood), record);
    EXPECT_FALSE(record->HasOverrides());
    EXPECT_EQ(record->GetTypeName(), WStr(L"RefMaterial"));
}

struct RenameCase {
    const char* what;
    bool prefix;
    const wchar_t* newName;
    USHORT word;
    const wchar_t* localName;
    // The material's name after the next load names it again.
    const wchar_t* reloadedName;
};

TEST_F(RefMaterialTest, AUserRenameBecomesTheLocalName) {
    const RenameCase cases[] = {
        {"prefix kept", true, L"Ref_Oak", OvrMtlName, L"Oak", L"Ref_Oak"},
        {"prefix dropped", true, L"Oak", OvrMtlName | OvrMtlNameNoPrefix, L"Oak", L"Oak"},
        {"no prefix", false, L"Oak", OvrMtlName, L"Oak", L"Oak"},
        {"no prefix, named like a prefix", false, L"Ref_Oak", OvrMtlName, L"Ref_Oak", L"Ref_Oak"},
        {"prefix, the expected name", true, L"Ref_Wood", 0, L"", L"Ref_Wood"},
        {"no prefix, the expected name", false, L"Wood", 0, L"", L"Wood"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        UseHelper(c.prefix);
        wood->SetName(c.newName);
        EXPECT_EQ(record->GetOverrideWord(), c.word);
        EXPECT_EQ(record->GetLocalName(), WStr(c.localName));
        // The material's own record marks every change of the name made outside an operation,
        // also one to the expected name (with a prefix); the override word is the record's own.
        EXPECT_EQ(record->HasOverrides(), c.word != 0 || c.prefix);
        record->SetName(record->GetNamePrefix());
        EXPECT_EQ(Name(), WStr(c.reloadedName));
    }
}

TEST_F(RefMaterialTest, AfterARenameTheNextLoadNamesTheMaterialWithTheLocalName) {
    UseHelper(true);
    EXPECT_EQ(Name(), WStr(L"Ref_Wood"));
    wood->SetName(L"Ref_Oak");
    wood->SetName(L"Ref_Temp");
    EXPECT_EQ(record->GetLocalName(), WStr(L"Temp"));
    record->SetName(L"Ref");
    EXPECT_EQ(Name(), WStr(L"Ref_Temp"));
    record->SetName(WStr());
    EXPECT_EQ(Name(), WStr(L"Temp"));

    // A name without the prefix is taken as it is from then on, whatever follows.
    wood->SetName(L"Pine");
    EXPECT_EQ(record->GetOverrideWord(), OvrMtlName | OvrMtlNameNoPrefix);
    wood->SetName(L"Ref_Birch");
    EXPECT_EQ(record->GetLocalName(), WStr(L"Ref_Birch"));
    record->SetName(L"Ref");
    EXPECT_EQ(Name(), WStr(L"Ref_Birch"));
}

// After an Overwrite the file names the material with its local name: the record takes that
// name as the merged one, so the next load binds it to the material of that name and names it
// as the file does.
TEST_F(RefMaterialTest, AnOverwriteMakesTheLocalNameTheMergedOne) {
    UseHelper(true);
    wood->SetName(L"Ref_Oak");
    ASSERT_EQ(record->GetOverrideWord(), OvrMtlName);
    record->AdoptWrittenState();
    EXPECT_EQ(record->GetMaterialName(), WStr(L"Oak"));
    EXPECT_EQ(record->GetOverrideWord(), 0);
    record->SetName(L"Ref");
    EXPECT_EQ(Name(), WStr(L"Ref_Oak"));
    // A record without a rename keeps its names.
    record->AdoptWrittenState();
    EXPECT_EQ(record->GetMaterialName(), WStr(L"Oak"));
}

TEST_F(RefMaterialTest, TheRenameBitsAreUndone) {
    UseHelper(true);
    theHold.Begin();
    wood->SetName(L"Oak");
    theHold.Accept(L"Rename");
    EXPECT_EQ(record->GetOverrideWord(), OvrMtlName | OvrMtlNameNoPrefix);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetOverrideWord(), 0);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->GetOverrideWord(), OvrMtlName | OvrMtlNameNoPrefix);
}

// Two renames, each its own step, and the second undone: the record holds the first name, which
// the next load gives the material; a redo brings the second back.
struct UndoneRenameCase {
    const char* name;
    bool prefix;
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* firstLocal;
    const wchar_t* secondLocal;
};

const UndoneRenameCase kUndoneRenames[] = {
    {"without_prefix", false, L"First", L"Second", L"First", L"Second"},
    {"with_prefix", true, L"Ref_First", L"Ref_Second", L"First", L"Second"},
    // Names that drop the prefix are taken as they are.
    {"prefix_dropped", true, L"First", L"Second", L"First", L"Second"},
};

class UndoneMaterialRename : public RefMaterialTest,
                             public ::testing::WithParamInterface<UndoneRenameCase> {};

TEST_P(UndoneMaterialRename, LeavesThePreviousLocalName) {
    const UndoneRenameCase& c = GetParam();
    UseHelper(c.prefix);
    for (const wchar_t* name : {c.first, c.second}) {
        theHold.Begin();
        wood->SetName(name);
        theHold.Accept(L"Rename");
    }
    ASSERT_EQ(record->GetLocalName(), WStr(c.secondLocal));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Name(), WStr(c.first));
    EXPECT_EQ(record->GetLocalName(), WStr(c.firstLocal));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->GetLocalName(), WStr(c.secondLocal));
    ASSERT_TRUE(host::Undo());

    // The next load names the new material with the first name.
    Mtl* merged = NewMaterial(L"Wood");
    SetOperationState(OpLoad);
    record->Update(merged);
    SetOperationState(OpIdle);
    record->SetName(record->GetNamePrefix());
    EXPECT_EQ(merged->GetName(), WStr(c.first));
}

INSTANTIATE_TEST_SUITE_P(Renames, UndoneMaterialRename, ::testing::ValuesIn(kUndoneRenames),
                         [](const ::testing::TestParamInfo<UndoneRenameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RefMaterialTest, RenamesDuringTheSystemsOperationsAreNotTheUsers) {
    UseHelper(true);
    for (int state : {OpUnload, OpLoad, OpRenameAndLayers}) {
        SetOperationState(state);
        wood->SetName(L"Oak");
        SetOperationState(OpIdle);
        EXPECT_EQ(record->GetOverrideWord(), 0) << state;
    }
    // The load tells the record when it renamed the material itself.
    SetOperationState(OpLoad);
    wood->NotifyDependents(FOREVER, 0, RefMsgMaterialRenamed);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->GetOverrideWord(), OvrMtlName);
    EXPECT_EQ(record->GetLocalName(), WStr(L"Oak"));
}

TEST_F(RefMaterialTest, UpdateBindsTheRecordToTheNewMaterial) {
    MtlBaseLib* library = host::GetSceneMtls();
    library->Add(wood);
    record->SetOverrideWordFlags(OvrMtlName, TRUE, FALSE);
    wood->SetName(L"Oak");
    ASSERT_EQ(record->GetLocalName(), WStr(L"Oak"));

    Mtl* merged = NewMaterial(L"Wood");
    SetOperationState(OpLoad);
    record->Update(merged);
    SetOperationState(OpIdle);
    EXPECT_EQ(record->GetTarget(), merged);
    EXPECT_EQ(GetRefMaterialOf(merged), record);
    EXPECT_EQ(library->FindMtl(wood), -1);
    EXPECT_GE(library->FindMtl(merged), 0);
    EXPECT_EQ(merged->GetName(), WStr(L"Oak"));
    EXPECT_EQ(record->IsBusy(), 0);
    for (int i = 0; i < record->NumRefAnims(); ++i)
        EXPECT_NE(record->GetRefAnim(i), nullptr);
}

// A referenced node given the material locally keeps sharing it with the file's node: its
// record's material override follows the update onto the new material. A node record whose
// material is only its baseline (no override) is left alone.
TEST_F(RefMaterialTest, UpdateHandsTheNewMaterialToTheNodesGivenTheOldOne) {
    INode* given = ip->CreateObjectNode(host::NewDummyObject(), L"Given");
    INode* own = ip->CreateObjectNode(host::NewDummyObject(), L"Own");
    auto* givenRecord = new RefNode(given, nullptr);
    auto* ownRecord = new RefNode(own, nullptr);
    givenRecord->SetOverrideFlags(OvrMaterial, TRUE, FALSE);
    givenRecord->ReplaceReference(givenRecord->FirstOwnRef(), wood);
    ownRecord->SetOverriddenMaterialValue(wood);

    Mtl* merged = NewMaterial(L"Wood");
    SetOperationState(OpLoad);
    record->Update(merged);
    SetOperationState(OpIdle);
    EXPECT_EQ(givenRecord->GetOverriddenMaterial(), merged);
    EXPECT_FALSE(ownRecord->TestOverrideFlags(OvrMaterial));
    EXPECT_FALSE(ownRecord->IsOverriddenMaterial(merged));
    givenRecord->DeleteMe();
    ownRecord->DeleteMe();
}

TEST_F(RefMaterialTest, UpdateWithoutAMaterialLeavesTheRecordAsItWas) {
    record->Update(nullptr);
    EXPECT_EQ(record->GetTarget(), wood);
    EXPECT_EQ(record->IsBusy(), 0);
}

TEST_F(RefMaterialTest, WhileBusyTheMaterialCountsOnlyWithLocalDependents) {
    SetOperationState(OpUnload);
    EXPECT_FALSE(record->DependsOnTarget(wood));
    record->SetOverrideWordFlags(OvrMtlLocDep, TRUE, FALSE);
    EXPECT_TRUE(record->DependsOnTarget(wood));
    SetOperationState(OpIdle);
    record->SetOverrideWordFlags(OvrMtlLocDep, FALSE, FALSE);
    EXPECT_TRUE(record->DependsOnTarget(wood));
}

TEST_F(RefMaterialTest, TheDescriptionAndTheDump) {
    record->SetOverrideWordFlags(OvrMtlName, TRUE, FALSE);
    const int address = AddressNumber(wood);
    const WStr refAnims = record->RefBase::GetDataString();
    EXPECT_EQ(record->GetDataString(),
              WStr(L"Material Name: Wood") + FormatNumber(L" - %d\n\n", address) +
                  L"\nOverriddenName:  - 2\nOverriddenLocDep:  - 0" + refAnims);

    std::wstring listener;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { listener += t; });
    record->PrintData(0);
    EXPECT_EQ(listener,
              (WStr(L"\nRefMaterial: Wood") + FormatNumber(L" - %d\n", address) + refAnims + L"\n")
                  .str());
    listener.clear();
    record->PrintData(1);
    EXPECT_EQ(listener.rfind((WStr(L"\n\n***************************\nRefMaterial: Wood") +
                              FormatNumber(L" - %d\n\n", address) +
                              L"\nOverriddenName:  - 2\nOverriddenLocDep:  - 0RefAnims: ")
                                 .str(),
                             0),
              0u)
        << listener;
    maxscript::SetListenerSink(previous);
}

TEST_F(RefMaterialTest, NamesFromTheFileArePrintedAsTheyAre) {
    Mtl* odd = NewMaterial(L"%s%n%d");
    auto* oddRecord = new RefMaterial(odd, nullptr);
    EXPECT_EQ(oddRecord->GetDataString().str().rfind(L"Material Name: %s%n%d - ", 0), 0u);
    std::wstring listener;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { listener += t; });
    oddRecord->PrintData(0);
    maxscript::SetListenerSink(previous);
    EXPECT_EQ(listener.rfind(L"\nRefMaterial: %s%n%d - ", 0), 0u);
    oddRecord->DeleteMe();
}

// A record whose collect fails.
class FailingRefAnim : public RefAnim {
public:
    void Collect(Animatable*) override { throw MAXException(L"cannot read"); }
    WStr GetDataText() override { return WStr(L"Failing record"); }
};

TEST_F(RefMaterialTest, ACollectFailureReportsTheRecordAndDropsTheMaterial) {
    record->AppendRefAnim(new FailingRefAnim);
    const WStr description = record->GetDataString();
    try {
        record->Collect();
        FAIL() << "no error";
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message, WStr(L"Error Collecting RefMaterial\n") + description +
                                 L"\n\nError Collecting RefAnim\nFailing record\n\ncannot read");
    }
    EXPECT_EQ(record->GetTarget(), nullptr);
    EXPECT_EQ(record->IsBusy(), 0);
}

// A record whose override fails; it holds an override, so an update keeps it.
class FailingOverride : public RefAnim {
public:
    FailingOverride() { SetOverriddenState(REFANIM_MODIFIED); }
    void Override(Animatable*) override { throw MAXException(L"broken %s%d"); }
    WStr GetDataText() override { return WStr(L"Failing record"); }
};

TEST_F(RefMaterialTest, AnUpdateFailureReportsTheRecordAroundTheOverrideError) {
    record->AppendRefAnim(new FailingOverride);
    Mtl* merged = NewMaterial(L"%s%n%d");
    SetOperationState(OpLoad);
    try {
        record->Update(merged);
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        EXPECT_EQ(text.rfind(L"Error Updating RefMaterial\nMaterial Name: Wood - ", 0), 0u) << text;
        const std::wstring tail = L"\n\nError Overriding RefAnim\nFailing record\n\nbroken %s%d";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    }
    SetOperationState(OpIdle);
    EXPECT_EQ(record->GetTarget(), nullptr);
    EXPECT_EQ(record->IsBusy(), 0);
}

// A material whose sub-animatables cannot be read.
class UnreadableMtl : public Mtl {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57ba0d, 1); }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int) override { throw MAXException(L"unreadable"); }
};

// Taking the material already reads its tree, before the record knows the material's name.
TEST_F(RefMaterialTest, ACreationFailureReportsTheMaterialAndLeavesNoReference) {
    auto* broken = new UnreadableMtl;
    broken->SetName(L"%s%n%d");
    Dummy(L"Painted")->SetMtl(broken);
    RefMaterial* failed = nullptr;
    try {
        failed = new RefMaterial(broken, nullptr);
        FAIL() << "no error";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.str();
        EXPECT_EQ(text.rfind(L"Error Creating RefMaterial\nMaterial Name:  - ", 0), 0u) << text;
        const std::wstring tail = L"\n\nunreadable";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    }
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(GetRefBaseOf(broken), nullptr) << "the record let go of the material";
}

TEST_F(RefMaterialTest, ACloneKeepsTheNamesAndTheWord) {
    record->SetOverrideWordFlags(OvrMtlName | OvrMtlLocDep, TRUE, FALSE);
    wood->SetName(L"Oak");
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<RefMaterial*>(remap->CloneRef(record));
    remap->DeleteThis();
    EXPECT_EQ(copy->GetMaterialName(), WStr(L"Wood"));
    EXPECT_EQ(copy->GetLocalName(), WStr(L"Oak"));
    EXPECT_EQ(copy->GetOverrideWord(), OvrMtlName | OvrMtlLocDep);
    EXPECT_EQ(copy->GetTarget(), nullptr);
    copy->DeleteMe();
}

} // namespace
