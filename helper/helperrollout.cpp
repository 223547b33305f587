// The helper in the command panel: its rollout (the parameter map of its block with the browse,
// Reload, Reset and Merge buttons) and its creation with one click in a viewport.

#include "core/browse.h"
#include "helper/TorvanesHelper.h"
#include "resources/resource.h"
#include "sdk/classdesc.h"
#include "sdk/interface.h"
#include "sdk/iparamm2.h"
#include "sdk/mousecreate.h"
#include "sdk/refmessages.h"
#include "sdk/ui.h"

namespace {

// The rollout's buttons; the bound controls work through the parameter map and the accessor.
class TorvanesHelperDlgProc : public ParamMap2UserDlgProc {
public:
    explicit TorvanesHelperDlgProc(TorvanesHelper* helper) : helper_(helper) {}
    ~TorvanesHelperDlgProc() override = default;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override {
        if (msg != WM_COMMAND || !helper_) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_BROWSE_FILE:
            Browse(t, kHelperFileName, L"Select File for Reference ");
            break;
        case IDC_BROWSE_PROXY_FILE:
            Browse(t, kHelperProxyFileName, L"Select Proxy File for Reference ");
            break;
        case IDC_RELOAD:
            helper_->Reload();
            break;
        case IDC_RESET:
            helper_->Reset();
            break;
        case IDC_MERGE:
            // The helper and its node go: nothing of it may be touched afterwards.
            helper_->Merge();
            break;
        default:
            break;
        }
        return FALSE;
    }

    void DeleteThis() override { delete this; }

private:
    // The chosen file goes into the parameter, whose accessor reloads the reference.
    void Browse(TimeValue t, ParamID id, const wchar_t* title) {
        IParamBlock2* block = helper_->GetBlock();
        if (!block) return;
        const wchar_t* current = block->GetStr(id, t);
        WStr fileName(current ? current : L"");
        if (BrowseForMaxFiles(fileName, WStr(title) + helper_->GetNodeName()) == 1)
            block->SetValue(id, t, fileName.data());
    }

    TorvanesHelper* helper_;
};

// A helper is placed with one click: its node takes the interface's colour for helpers and the
// clicked point of the construction plane.
class TorvanesHelperCreateCallBack : public CreateMouseCallBack {
public:
    void SetHelper(TorvanesHelper* helper) { helper_ = helper; }

    int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override {
        if (msg == MOUSE_ABORT) return CREATE_ABORT;
        if (msg != MOUSE_POINT && msg != MOUSE_MOVE) return CREATE_CONTINUE;
        if (point == 0) {
            ColourNode();
            mat.SetTrans(vpt->SnapPoint(m, m, nullptr, SNAP_IN_PLANE));
        } else if (point == 1) {
            mat.SetTrans(vpt->SnapPoint(m, m, nullptr, SNAP_IN_PLANE));
            if (msg == MOUSE_POINT) return CREATE_STOP;
        }
        return CREATE_CONTINUE;
    }

private:
    void ColourNode() {
        if (!helper_) return;
        ULONG handle = 0;
        helper_->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&handle),
                                  REFMSG_GET_NODE_HANDLE);
        // Handle 0 is the scene root: no node answered.
        INode* node = handle ? GetCOREInterface()->GetINodeByHandle(handle) : nullptr;
        if (!node) return;
        const Point3 c = GetUIColor(kHelperColour);
        const auto channel = [](float v) { return static_cast<DWORD>(v * 255.0f) & 0xFF; };
        node->SetWireColor(channel(c.x) | channel(c.y) << 8 | channel(c.z) << 16);
    }

    // The interface colour of helper objects.
    static constexpr int kHelperColour = 20;
    TorvanesHelper* helper_ = nullptr;
};

TorvanesHelperCreateCallBack& CreateCallBack() {
    static TorvanesHelperCreateCallBack callback;
    return callback;
}

} // namespace

void TorvanesHelper::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    GetTorvanesHelperDesc()->BeginEditParams(ip, this, flags, prev);
    GetTorvanesHelperParamsDesc()->SetUserDlgProc(new TorvanesHelperDlgProc(this));
}

void TorvanesHelper::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    GetTorvanesHelperDesc()->EndEditParams(ip, this, flags, next);
}

CreateMouseCallBack* TorvanesHelper::GetCreateMouseCallBack() {
    CreateCallBack().SetHelper(this);
    return &CreateCallBack();
}
