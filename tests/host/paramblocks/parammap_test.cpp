// The auto-UI parameter map: the rollout a class descriptor opens for an edited object's
// block, its bound controls, the user dialog procedure, and the driver that acts as the user.

#include <gtest/gtest.h>

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/hostversion.h"
#include "sdk/iparamm2.h"
#include "sdk/plugin.h"
#include "sdk/sceneevents.h"
#include "sdk/uirecorder.h"

namespace {

enum : ParamID { kActive = 0, kFile = 1, kMode = 12, kCount = 13, kHidden = 14 };

HINSTANCE theModule = nullptr;

const host::DialogControl kControls[] = {
    {1007, L"CHECKBOX", L"Active", 5, 5, 60, 10, 0},
    {1301, L"EDIT", L"", 5, 20, 100, 12, 0},
    {1303, L"BUTTON", L"...", 110, 20, 14, 12, 0},
    {1030, L"RADIO", L"Reload Always", 5, 40, 80, 10, 0},
    {1031, L"RADIO", L"Reload Only If Changed", 5, 52, 80, 10, 0},
    {1032, L"RADIO", L"Reload Manually", 5, 64, 80, 10, 0},
    {1400, L"EDIT", L"", 5, 80, 40, 12, 0},
    {1494, L"BUTTON", L"Reload", 5, 96, 40, 14, 0}};
const host::DialogTemplate kDialogs[] = {{101, L"", 108, 120, 0, kControls, 8}};
const host::StringResource kStrings[] = {{4, L"Parameters"}};
const host::ResourceTable kResources = host::MakeResourceTable(kStrings, kDialogs);

BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) theModule = module;
    return TRUE;
}
const wchar_t* LibDescription() {
    return L"Rollout test";
}
int LibNumberClasses() {
    return 0;
}
ClassDesc* LibClassDesc(int) {
    return nullptr;
}
ULONG LibVersion() {
    return host::kLibraryVersion;
}
const host::ResourceTable* HostResourceTable() {
    return &kResources;
}

std::vector<std::wstring>& Log() {
    static std::vector<std::wstring> log;
    return log;
}

class Accessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue) override {
        Log().push_back(
            L"set " + std::to_wstring(id) +
            (id == kFile ? L" " + std::wstring(v.s ? v.s : L"") : L" " + std::to_wstring(v.i)));
    }
};
Accessor theAccessor;

// The user dialog procedure: logs what it hears.
class Proc : public ParamMap2UserDlgProc {
public:
    explicit Proc(std::wstring name) : name_(std::move(name)) {}
    INT_PTR DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM w, LPARAM) override {
        if (hWnd != map->GetHWnd()) Log().push_back(L"wrong window");
        if (msg == WM_INITDIALOG) Log().push_back(name_ + L" init");
        if (msg == WM_COMMAND) Log().push_back(name_ + L" command " + std::to_wstring(LOWORD(w)));
        if (msg == WM_DESTROY) Log().push_back(name_ + L" destroy");
        return FALSE;
    }
    void DeleteThis() override {
        Log().push_back(name_ + L" deleted");
        delete this;
    }

private:
    std::wstring name_;
};

class RigDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override;
    const wchar_t* ClassName() override { return L"RolloutRig"; }
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
    Class_ID ClassID() override { return Class_ID(0x7e57a11, 0x101); }
    const wchar_t* Category() override { return L"Tests"; }
    HINSTANCE HInstance() override { return theModule; }
};
RigDesc theRigDesc;

ParamBlockDesc2 theBlockDesc(
    0, L"RigParams", 0, &theRigDesc, P_AUTO_CONSTRUCT | P_AUTO_UI, 0, 101, 4,
    {ParamDef(kActive, L"Active", TYPE_BOOL).Default(1).Controls({1007}).Accessor(&theAccessor),
     ParamDef(kFile, L"FileName", TYPE_FILENAME)
         .Default(L"")
         .Controls({1301, 1303})
         .Accessor(&theAccessor),
     ParamDef(kMode, L"Mode", TYPE_INT)
         .Default(1)
         .Controls({1030, 1031, 1032})
         .Accessor(&theAccessor),
     ParamDef(kCount, L"Count", TYPE_INT).Default(3).Controls({1400}),
     ParamDef(kHidden, L"Hidden", TYPE_BOOL).Default(0)});

// A helper whose rollout installs a new procedure on every BeginEditParams, as plug-ins do.
class Rig : public HelperObject {
public:
    Class_ID ClassID() override { return theRigDesc.ClassID(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return block; }
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override {
        theRigDesc.BeginEditParams(ip, this, flags, prev);
        theBlockDesc.SetUserDlgProc(new Proc(L"proc" + std::to_wstring(++procs)));
    }
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override {
        theRigDesc.EndEditParams(ip, this, flags, next);
    }
    IParamBlock2* block = nullptr;
    static inline int procs = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { block = dynamic_cast<IParamBlock2*>(t); }
};

void* RigDesc::Create(BOOL loading) {
    auto* rig = new Rig();
    if (!loading) MakeAutoParamBlocks(rig);
    return static_cast<Animatable*>(rig);
}

class ParamMapTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        host::PluginExports e;
        e.name = "RolloutTest.dlo";
        e.DllMain = &DllMain;
        e.LibDescription = &LibDescription;
        e.LibNumberClasses = &LibNumberClasses;
        e.LibClassDesc = &LibClassDesc;
        e.LibVersion = &LibVersion;
        e.HostResourceTable = &HostResourceTable;
        ASSERT_TRUE(host::LoadPlugin(e).loaded);
        Log().clear();
        Rig::procs = 0;
    }
    void TearDown() override {
        SceneTest::TearDown();
        host::Shutdown();
    }
    INode* MakeRig(const wchar_t* name) {
        auto* rig = static_cast<Rig*>(static_cast<Animatable*>(theRigDesc.Create(FALSE)));
        return ip->CreateObjectNode(rig, name);
    }
    static Rig* RigOf(INode* n) { return static_cast<Rig*>(n->GetObjectRef()); }
};

TEST_F(ParamMapTest, EditingTheObjectOpensItsRolloutShowingTheBlock) {
    INode* node = MakeRig(L"rig");
    EXPECT_FALSE(host::ui::Rollout::Find(101));
    ip->SetCurEditObject(RigOf(node));
    auto rollout = host::ui::Rollout::Find(101);
    ASSERT_TRUE(rollout);
    EXPECT_EQ(host::ui::Rollout::Count(), 1);
    EXPECT_EQ(rollout.Title(), L"Parameters");
    EXPECT_EQ(rollout.Map()->GetParamBlock(), RigOf(node)->block);
    EXPECT_EQ(theRigDesc.GetParamMap(&theBlockDesc), rollout.Map());
    EXPECT_TRUE(rollout.IsChecked(1007));
    EXPECT_FALSE(rollout.IsChecked(1030));
    EXPECT_TRUE(rollout.IsChecked(1031));
    EXPECT_EQ(rollout.Text(1400), L"3");
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"proc1 init"}));

    // What changes in the block shows in the rollout.
    RigOf(node)->block->SetValue(kMode, 0, 2);
    EXPECT_TRUE(rollout.IsChecked(1032));
    EXPECT_FALSE(rollout.IsChecked(1031));
}

TEST_F(ParamMapTest, TheUserSetsBoundParametersThroughTheBlockThenTheProcedureHearsIt) {
    INode* node = MakeRig(L"rig");
    ip->SetCurEditObject(RigOf(node));
    auto rollout = host::ui::Rollout::Find(101);
    IParamBlock2* pb = RigOf(node)->block;
    Log().clear();

    rollout.Check(1007, false);
    rollout.Check(1030);
    rollout.SetText(1301, L"shots/a.max");
    rollout.SetText(1400, L"7");
    rollout.Command(1303);
    rollout.Command(1494);
    EXPECT_EQ(pb->GetInt(kActive), 0);
    EXPECT_EQ(pb->GetInt(kMode), 0);
    EXPECT_STREQ(pb->GetStr(kFile), L"shots/a.max");
    EXPECT_EQ(pb->GetInt(kCount), 7);
    EXPECT_EQ(rollout.Text(1301), L"shots/a.max");
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"set 0 0", L"proc1 command 1007", L"set 12 0",
                                                L"proc1 command 1030", L"set 1 shots/a.max",
                                                L"proc1 command 1301", L"proc1 command 1400",
                                                L"proc1 command 1303", L"proc1 command 1494"}));
}

TEST_F(ParamMapTest, WhatTheRolloutDoesNotOfferRaisesAnError) {
    INode* node = MakeRig(L"rig");
    ip->SetCurEditObject(RigOf(node));
    auto rollout = host::ui::Rollout::Find(101);
    EXPECT_THROW(rollout.Command(4242), host::ui::RecorderError);
    EXPECT_THROW(rollout.Check(1031, false), host::ui::RecorderError);
    rollout.Map()->Enable(kFile, FALSE);
    EXPECT_FALSE(rollout.IsEnabled(1303));
    EXPECT_THROW(rollout.Command(1303), host::ui::RecorderError);
    rollout.Map()->Enable(kFile, TRUE);
    rollout.Command(1303);
}

TEST_F(ParamMapTest, EndingTheEditClosesTheRolloutAndDeletesTheProcedure) {
    INode* a = MakeRig(L"a");
    INode* b = MakeRig(L"b");
    ip->SetCurEditObject(RigOf(a));
    auto first = host::ui::Rollout::Find(101);
    ip->SetCurEditObject(RigOf(b));
    EXPECT_FALSE(first);
    EXPECT_THROW(first.Command(1494), host::ui::RecorderError);
    auto second = host::ui::Rollout::Find(101);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.Map()->GetParamBlock(), RigOf(b)->block);
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    EXPECT_EQ(host::ui::Rollout::Count(), 0);
    EXPECT_EQ(Log(),
              (std::vector<std::wstring>{L"proc1 init", L"proc1 destroy", L"proc1 deleted",
                                         L"proc2 init", L"proc2 destroy", L"proc2 deleted"}));
}

TEST_F(ParamMapTest, AProcedureSetWithoutAnOpenRolloutWaitsForTheNext) {
    theBlockDesc.SetUserDlgProc(new Proc(L"early"));
    theBlockDesc.SetUserDlgProc(new Proc(L"waiting"));
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"early deleted"}));
    // A rollout opened without a procedure of its own takes the waiting one.
    INode* node = MakeRig(L"rig");
    theRigDesc.BeginEditParams(GetIObjParam(), RigOf(node), 0, nullptr);
    auto rollout = host::ui::Rollout::Find(101);
    EXPECT_EQ(Log().back(), L"waiting init");
    // A new procedure on the open rollout replaces (and deletes) the old one.
    theBlockDesc.SetUserDlgProc(new Proc(L"later"));
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"early deleted", L"waiting init",
                                                L"waiting deleted", L"later init"}));
    theRigDesc.EndEditParams(GetIObjParam(), RigOf(node), END_EDIT_REMOVEUI, nullptr);
    EXPECT_FALSE(rollout);
}

TEST_F(ParamMapTest, ARolloutWhoseObjectIsGoneClosesAtTheIdlePoint) {
    INode* node = MakeRig(L"rig");
    Rig* rig = RigOf(node);
    theRigDesc.BeginEditParams(GetIObjParam(), rig, 0, nullptr);
    theBlockDesc.SetUserDlgProc(new Proc(L"proc"));
    ip->DeleteNode(node);
    EXPECT_FALSE(host::ui::Rollout::Find(101));
    host::ProcessEvents();
    // The procedure is deleted without hearing from what is gone.
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"proc init", L"proc deleted"}));
}

} // namespace
