// A render: its listeners hear the start and the end, and between them the frame takes the
// nodes that are renderable and not hidden at that moment, with an object that renders.

#include "scenetest.h"

#include "sdk/notifycodes.h"
#include "sdk/standardclasses.h"

#include <string>
#include <vector>

namespace {

using scenetest::SceneTest;

class RenderTest : public SceneTest {
protected:
    INode* Geometry(const wchar_t* name, INode* parent = nullptr) {
        INode* node =
            ip->CreateObjectNode(static_cast<Object*>(static_cast<Animatable*>(
                                     ip->CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID))),
                                 name);
        if (parent) parent->AttachChild(node, FALSE);
        return node;
    }
};

TEST_F(RenderTest, TheFrameTakesTheRenderableVisibleNodesAsThePreRenderLeftThem) {
    INode* a = Geometry(L"a");
    MakeNode(L"helper"); // a dummy has nothing to render
    INode* hidden = MakeNode(L"hidden", a);
    hidden->Hide(TRUE);
    Geometry(L"child", hidden);
    INode* off = Geometry(L"off");
    off->SetRenderable(FALSE);
    Geometry(L"late");

    // A listener of the start changes the scene; the frame sees the change, the end undoes it.
    static INode* lateNode = nullptr;
    lateNode = ip->GetINodeByName(L"late");
    auto hideLate = [](void*, NotifyInfo*) { lateNode->Hide(TRUE); };
    auto showLate = [](void*, NotifyInfo*) { lateNode->Hide(FALSE); };
    RegisterNotification(hideLate, nullptr, NOTIFY_PRE_RENDER);
    RegisterNotification(showLate, nullptr, NOTIFY_POST_RENDER);
    host::test::Render();
    UnRegisterNotification(hideLate, nullptr, NOTIFY_PRE_RENDER);
    UnRegisterNotification(showLate, nullptr, NOTIFY_POST_RENDER);

    EXPECT_EQ(host::test::RenderedNodes(), (std::vector<std::wstring>{L"a", L"child"}));
    EXPECT_FALSE(lateNode->IsHidden());
    EXPECT_EQ(Logged({NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}),
              (std::vector<int>{NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}));

    host::test::Render(); // each render starts afresh
    EXPECT_EQ(host::test::RenderedNodes(), (std::vector<std::wstring>{L"a", L"child", L"late"}));
}

} // namespace
