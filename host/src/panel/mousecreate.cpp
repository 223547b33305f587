// The creation driver: an object made the way the create panel makes it, through its creation
// callback and the creation viewport.

#include "sdk/mousecreate.h"

#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/macrorec.h"
#include "sdk/object.h"

namespace host {
namespace {

class CreationViewport final : public ViewExp {
public:
    Point3 SnapPoint(const IPoint2& in, IPoint2& out, Matrix3*, DWORD) override {
        out = in;
        return Point3(static_cast<float>(in.x), static_cast<float>(-in.y), 0.0f);
    }
};

// Runs the callback through the steps; answers CREATE_STOP or CREATE_ABORT.
int Drive(CreateMouseCallBack* cb, INode* node, const std::vector<test::MouseStep>& steps) {
    CreationViewport viewport;
    Interface* ip = GetCOREInterface();
    Matrix3 mat;
    int point = 0;
    for (const auto& step : steps) {
        const int msg = step.msg == MOUSE_MOVE ? MOUSE_MOVE : MOUSE_POINT;
        const int answer = cb->proc(&viewport, msg, point, 0, IPoint2{step.x, step.y}, mat);
        node->SetNodeTM(ip->GetTime(), mat);
        if (answer != CREATE_CONTINUE) return answer == CREATE_STOP ? CREATE_STOP : CREATE_ABORT;
        if (msg == MOUSE_POINT) ++point;
    }
    // The user gave up before the object was complete.
    const int answer = cb->proc(&viewport, MOUSE_ABORT, point, 0, IPoint2{}, mat);
    return answer == CREATE_STOP ? CREATE_STOP : CREATE_ABORT;
}

} // namespace

namespace test {

INode* CreateByMouse(ClassDesc* cd, const std::vector<MouseStep>& steps) {
    if (!cd || steps.empty()) return nullptr;
    auto* obj = dynamic_cast<Object*>(static_cast<Animatable*>(cd->Create(FALSE)));
    CreateMouseCallBack* cb = obj ? obj->GetCreateMouseCallBack() : nullptr;
    if (!cb) {
        if (obj) obj->DeleteThis();
        return nullptr;
    }
    Interface* ip = GetCOREInterface();
    const bool ownHold = !theHold.Holding();
    if (ownHold) theHold.Begin();
    obj->BeginEditParams(GetIObjParam(), BEGIN_EDIT_CREATE, nullptr);
    INode* node = ip->CreateObjectNode(obj);
    const std::uint64_t serial = node->HostSerial();
    const int result = Drive(cb, node, steps);
    // The callback may have deleted what it made.
    const bool alive = IsLive(node, serial);
    if (alive && IsLive(obj)) obj->EndEditParams(GetIObjParam(), END_EDIT_REMOVEUI, nullptr);
    if (result != CREATE_STOP || !alive) {
        if (ownHold)
            theHold.Cancel();
        else if (alive)
            ip->DeleteNode(node);
        return nullptr;
    }
    ip->SelectNode(node);
    if (ownHold) theHold.Accept(L"Create");
    const Point3 pos = node->GetNodeTM(ip->GetTime()).GetTrans();
    WStr line;
    line.printf(L"%s pos:[%g,%g,%g] isSelected:on", cd->ClassName(), static_cast<double>(pos.x),
                static_cast<double>(pos.y), static_cast<double>(pos.z));
    ip->GetMacroRecorder()->EmitScript(line.data());
    return node;
}

} // namespace test
} // namespace host
