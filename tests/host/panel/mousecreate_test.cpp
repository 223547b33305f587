// The creation driver: an object's creation callback driven by scripted clicks and drags, the
// node it places, and what an abort leaves behind.

#include "host/scene/scenetest.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/macrorec.h"
#include "sdk/mousecreate.h"
#include "sdk/refmessages.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"

namespace scenetest {
namespace {

std::vector<std::wstring>& Log() {
    static std::vector<std::wstring> log;
    return log;
}

// Placed with one click, like the reference helper: at point 0 it finds its node through the
// node-handle query and colours it with the user-interface colour 20.
class OneClick : public CreateMouseCallBack {
public:
    int proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) override {
        Log().push_back(std::to_wstring(msg) + L"/" + std::to_wstring(point));
        if (msg == MOUSE_ABORT) return CREATE_ABORT;
        if (point == 0) {
            ULONG handle = 0;
            obj->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&handle),
                                  REFMSG_GET_NODE_HANDLE);
            if (INode* node = GetCOREInterface()->GetINodeByHandle(handle)) {
                const Point3 c = GetUIColor(20);
                node->SetWireColor(static_cast<DWORD>(c.x * 255) |
                                   static_cast<DWORD>(c.y * 255) << 8 |
                                   static_cast<DWORD>(c.z * 255) << 16);
            }
        }
        IPoint2 snapped;
        mat.SetTrans(vpt->SnapPoint(m, snapped, nullptr, SNAP_IN_PLANE));
        return point == 1 && msg == MOUSE_POINT ? CREATE_STOP : CREATE_CONTINUE;
    }
    ReferenceTarget* obj = nullptr;
};

class Placed : public HelperObject {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57c2ea, 1); }
    CreateMouseCallBack* GetCreateMouseCallBack() override {
        callback.obj = this;
        return &callback;
    }
    void BeginEditParams(IObjParam*, ULONG flags, Animatable*) override {
        Log().push_back(L"begin " + std::to_wstring(flags));
    }
    void EndEditParams(IObjParam*, ULONG flags, Animatable*) override {
        Log().push_back(L"end " + std::to_wstring(flags));
    }
    OneClick callback;
};

class PlacedDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return static_cast<Animatable*>(new Placed()); }
    const wchar_t* ClassName() override { return L"Placed"; }
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
    Class_ID ClassID() override { return Class_ID(0x7e57c2ea, 1); }
    const wchar_t* Category() override { return L"Tests"; }
};
PlacedDesc thePlacedDesc;

class NoCallbackDesc : public PlacedDesc {
public:
    void* Create(BOOL) override { return static_cast<Animatable*>(new Dummy()); }

private:
    class Dummy : public HelperObject {};
};
NoCallbackDesc theNoCallbackDesc;

class MouseCreateTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Log().clear();
        host::test::ClearUi();
        host::test::ResetMacroRecorder();
        host::ClearUndoBuffer();
    }
    void TearDown() override {
        host::test::ClearUi();
        host::test::ResetMacroRecorder();
        SceneTest::TearDown();
    }
    using Step = host::test::MouseStep;
};

TEST_F(MouseCreateTest, OneClickPlacesTheNodeAtTheSnappedPoint) {
    host::test::SetUIColor(20, 1.0f, 0.5f, 0.0f);
    ip->GetMacroRecorder()->Enable();
    INode* node = host::test::CreateByMouse(
        &thePlacedDesc, {{MOUSE_POINT, 30, 40}, {MOUSE_MOVE, 31, 41}, {MOUSE_POINT, 32, 42}});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(32, -42, 0));
    EXPECT_EQ(node->GetWireColor(), 0x00007FFFu);
    EXPECT_TRUE(node->Selected());
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"begin 1", L"1/0", L"2/1", L"1/1", L"end 1"}));
    EXPECT_EQ(host::test::MacroRecorderLog(),
              (std::vector<std::wstring>{L"Placed pos:[32,-42,0] isSelected:on"}));
    // One undo entry takes the creation away.
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Create"));
    const ULONG handle = node->GetHandle();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ip->GetINodeByHandle(handle), nullptr);
}

TEST_F(MouseCreateTest, StepsThatRunOutAbortTheCreation) {
    const std::size_t entries = host::test::UndoEntryCount();
    EXPECT_EQ(host::test::CreateByMouse(&thePlacedDesc, {{MOUSE_POINT, 1, 1}}), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"begin 1", L"1/0", L"0/1", L"end 1"}));
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
    EXPECT_EQ(static_cast<std::size_t>(host::test::UndoEntryCount()), entries);
}

TEST_F(MouseCreateTest, InsideAnOpenHoldAnAbortedNodeIsDeleted) {
    theHold.Begin();
    EXPECT_EQ(host::test::CreateByMouse(&thePlacedDesc, {{MOUSE_POINT, 1, 1}}), nullptr);
    theHold.Accept(L"outer");
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
}

TEST_F(MouseCreateTest, AClassWithoutACreationCallbackCreatesNothing) {
    EXPECT_EQ(host::test::CreateByMouse(&theNoCallbackDesc, {{MOUSE_POINT, 1, 1}}), nullptr);
    EXPECT_EQ(host::test::CreateByMouse(nullptr, {{MOUSE_POINT, 1, 1}}), nullptr);
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
}

} // namespace
} // namespace scenetest
