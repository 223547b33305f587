// Parameter maps: the headless rollouts of auto-UI parameter blocks, their user dialog
// procedures, and the driver through which tests act as the user.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sdk/classdesc.h"
#include "sdk/interface.h"
#include "sdk/iparamm2.h"
#include "sdk/resources.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"
#include "src/events/nodeevents.h"
#include "src/ui/windows.h"

namespace host {
namespace {

using ui::RecorderError;

using ui::detail::FindWindowEntry;

constexpr WORD kEditChanged = 0x0300; // EN_CHANGE

TimeValue Now() {
    return GetCOREInterface()->GetTime();
}

std::wstring ValueText(IParamBlock2* pb, ParamID id, int type) {
    switch (ParamBaseType(type)) {
    case TYPE_STRING:
    case TYPE_FILENAME: {
        const wchar_t* s = pb->GetStr(id, Now());
        return s ? s : L"";
    }
    case TYPE_INT:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_BOOL:
        return std::to_wstring(pb->GetInt(id, Now()));
    default: {
        WStr text;
        text.printf(L"%g", static_cast<double>(pb->GetFloat(id, Now())));
        return text.str();
    }
    }
}

bool IsRadio(const ParamDef& def) {
    const int base = ParamBaseType(def.type);
    return (base == TYPE_INT || base == TYPE_RADIOBTN_INDEX) && def.ctrl_ids.size() > 1;
}

class ParamMap final : public IParamMap2 {
public:
    ParamMap(ClassDesc2* cd, Animatable* owner, IParamBlock2* pb, MapID id)
        : cd_(cd), owner_(owner), ownerSerial_(owner->HostSerial()), pb_(pb),
          pbSerial_(pb->HostSerial()), desc_(pb->GetDesc()), id_(id) {
        static std::uint64_t nextSerial = 1;
        serial_ = nextSerial++;
        HINSTANCE module = cd->HInstance();
        hwnd_ = ui::detail::AddWindowEntry(
            {.topLevel = false, .parent = GetMAXHWnd(), .isDialog = true});
        if (const DialogTemplate* t =
                FindDialogTemplate(module, static_cast<UINT>(desc_->dlg_template)))
            ui::detail::BuildFromTemplate(hwnd_, *t);
        SetWindowTextW(hwnd_, GetResourceStringAsMSTR(module, desc_->title).data());
        FindWindowEntry(hwnd_)->receive = [this](UINT m, WPARAM w, LPARAM l) -> LRESULT {
            return Send(m, w, l);
        };
    }

    // Closes the rollout: the procedure hears WM_DESTROY (unless what it shows is gone) and is
    // deleted, the window goes.
    void Close(bool ownerAlive) {
        if (proc_) {
            if (ownerAlive) Send(WM_DESTROY, 0, 0);
            ParamMap2UserDlgProc* proc = proc_;
            proc_ = nullptr;
            proc->DeleteThis();
        }
        ui::detail::RemoveWindowEntry(hwnd_);
    }

    IParamBlock2* GetParamBlock() override { return IsLive(pb_, pbSerial_) ? pb_ : nullptr; }
    ParamBlockDesc2* GetDesc() override { return desc_; }
    MapID GetMapID() override { return id_; }
    HWND GetHWnd() override { return hwnd_; }

    void SetUserDlgProc(ParamMap2UserDlgProc* proc) override {
        if (proc == proc_) return;
        if (proc_) proc_->DeleteThis();
        proc_ = proc;
        Invalidate();
        Send(WM_INITDIALOG, 0, 0);
    }
    ParamMap2UserDlgProc* GetUserDlgProc() override { return proc_; }

    void Invalidate() override {
        IParamBlock2* pb = GetParamBlock();
        if (!pb || !FindWindowEntry(hwnd_)) return;
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& def = desc_->GetParamDefByIndex(i);
            if (def.ctrl_ids.empty()) continue;
            if (IsRadio(def)) {
                const int value = pb->GetInt(def.ID, Now());
                for (std::size_t k = 0; k < def.ctrl_ids.size(); ++k)
                    CheckDlgButton(hwnd_, def.ctrl_ids[k],
                                   value == static_cast<int>(k) ? BST_CHECKED : BST_UNCHECKED);
            } else if (ParamBaseType(def.type) == TYPE_BOOL) {
                CheckDlgButton(hwnd_, def.ctrl_ids[0],
                               pb->GetInt(def.ID, Now()) ? BST_CHECKED : BST_UNCHECKED);
            } else if (!IsReferenceParamType(def.type)) {
                SetDlgItemTextW(hwnd_, def.ctrl_ids[0], ValueText(pb, def.ID, def.type).c_str());
            }
        }
    }

    void Enable(ParamID id, BOOL onOff) override {
        const ParamDef& def = desc_->GetParamDef(id);
        for (int ctrl : def.ctrl_ids)
            if (onOff)
                disabled_.erase(ctrl);
            else
                disabled_.insert(ctrl);
    }

    LRESULT Send(UINT message, WPARAM w, LPARAM l) {
        if (!proc_) return 0;
        return static_cast<LRESULT>(proc_->DlgProc(Now(), this, hwnd_, message, w, l));
    }

    // The parameter bound to a control and the control's place among its controls.
    const ParamDef* Bound(int ctrl, std::size_t* index = nullptr) const {
        for (int i = 0; i < desc_->Count(); ++i) {
            const ParamDef& def = desc_->GetParamDefByIndex(i);
            auto it = std::find(def.ctrl_ids.begin(), def.ctrl_ids.end(), ctrl);
            if (it == def.ctrl_ids.end()) continue;
            if (index) *index = static_cast<std::size_t>(it - def.ctrl_ids.begin());
            return &def;
        }
        return nullptr;
    }

    bool Enabled(int ctrl) const { return disabled_.count(ctrl) == 0; }
    Animatable* Owner() const { return IsLive(owner_, ownerSerial_) ? owner_ : nullptr; }
    bool WindowOpen() const { return FindWindowEntry(hwnd_) != nullptr; }

    ClassDesc2* cd_;
    Animatable* owner_;
    std::uint64_t ownerSerial_;
    IParamBlock2* pb_;
    std::uint64_t pbSerial_;
    ParamBlockDesc2* desc_;
    MapID id_;
    std::uint64_t serial_ = 0;
    HWND hwnd_ = nullptr;
    ParamMap2UserDlgProc* proc_ = nullptr;
    std::set<int> disabled_;
};

struct Registry {
    std::vector<std::unique_ptr<ParamMap>> maps; // oldest first
    std::map<std::pair<ParamBlockDesc2*, MapID>, ParamMap2UserDlgProc*> pending;
};

Registry& TheRegistry() {
    static auto* registry = new Registry();
    return *registry;
}

void CloseWhere(const std::function<bool(ParamMap&)>& which, bool ownerAlive) {
    auto& maps = TheRegistry().maps;
    // One at a time: a procedure's WM_DESTROY may open or close rollouts itself.
    for (std::size_t i = maps.size(); i-- > 0;) {
        if (i >= maps.size() || !which(*maps[i])) continue;
        std::unique_ptr<ParamMap> map = std::move(maps[i]);
        maps.erase(maps.begin() + static_cast<std::ptrdiff_t>(i));
        map->Close(ownerAlive && map->Owner() && map->GetParamBlock());
    }
}

// Rollouts whose object or block is gone, or whose window a test took away, close at the idle
// point.
void CloseOrphans() {
    CloseWhere([](ParamMap& m) { return !m.Owner() || !m.GetParamBlock() || !m.WindowOpen(); },
               false);
}

const bool idleHookAdded = (detail::AddIdleHook(CloseOrphans), true);

ParamMap* Newest(ParamBlockDesc2* desc, MapID id) {
    auto& maps = TheRegistry().maps;
    for (auto it = maps.rbegin(); it != maps.rend(); ++it)
        if ((*it)->desc_ == desc && (*it)->id_ == id) return it->get();
    return nullptr;
}

ParamMap* BySerial(std::uint64_t serial) {
    for (auto& m : TheRegistry().maps)
        if (m->serial_ == serial && m->Owner() && m->GetParamBlock() && m->WindowOpen())
            return m.get();
    return nullptr;
}

} // namespace
} // namespace host

// ---- Class descriptors and block descriptors -----------------------------------------------

void ClassDesc2::BeginEditParams(IObjParam*, Animatable* obj, ULONG, Animatable*) {
    using namespace host;
    if (!obj) return;
    for (int i = 0; i < obj->NumParamBlocks(); ++i) {
        IParamBlock2* pb = obj->GetParamBlock(i);
        ParamBlockDesc2* desc = pb ? pb->GetDesc() : nullptr;
        if (!desc || desc->cd != this || !(desc->flags & P_AUTO_UI)) continue;
        auto& maps = TheRegistry().maps;
        const bool open = std::any_of(maps.begin(), maps.end(), [&](const auto& m) {
            return m->owner_ == obj && m->desc_ == desc;
        });
        if (open) continue;
        maps.push_back(std::make_unique<ParamMap>(this, obj, pb, 0));
        ParamMap* map = maps.back().get();
        map->Invalidate();
        auto& pending = TheRegistry().pending;
        auto waiting = pending.find({desc, 0});
        if (waiting != pending.end()) {
            ParamMap2UserDlgProc* proc = waiting->second;
            pending.erase(waiting);
            map->SetUserDlgProc(proc);
        }
    }
}

void ClassDesc2::EndEditParams(IObjParam*, Animatable* obj, ULONG, Animatable*) {
    host::CloseWhere([&](host::ParamMap& m) { return m.owner_ == obj && m.cd_ == this; }, true);
}

IParamMap2* ClassDesc2::GetParamMap(ParamBlockDesc2* pbd, int mapId) {
    return host::Newest(pbd, mapId);
}

void ParamBlockDesc2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
    SetUserDlgProc(0, proc);
}

void ParamBlockDesc2::SetUserDlgProc(int mapId, ParamMap2UserDlgProc* proc) {
    if (host::ParamMap* map = host::Newest(this, mapId)) return map->SetUserDlgProc(proc);
    auto& pending = host::TheRegistry().pending;
    ParamMap2UserDlgProc*& waiting = pending[{this, mapId}];
    if (waiting && waiting != proc) waiting->DeleteThis();
    waiting = proc;
    if (!proc) pending.erase({this, mapId});
}

// ---- The test driver -------------------------------------------------------------------------

namespace host::ui {

Rollout Rollout::Find(int templateId) {
    auto& maps = TheRegistry().maps;
    for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
        ParamMap& m = **it;
        if (m.desc_->dlg_template == templateId && BySerial(m.serial_)) return Rollout(m.serial_);
    }
    return Rollout();
}

int Rollout::Count() {
    int n = 0;
    for (auto& m : TheRegistry().maps)
        if (BySerial(m->serial_)) ++n;
    return n;
}

IParamMap2* Rollout::Map() const {
    return BySerial(serial_);
}

IParamMap2* Rollout::Open() const {
    IParamMap2* map = Map();
    if (!map) throw RecorderError("the rollout is not open");
    return map;
}

namespace {

HWND Control(ParamMap* map, int id, const char* what) {
    HWND control = ui::detail::DialogControl(map->hwnd_, id);
    if (!control || !map->Enabled(id))
        throw RecorderError(std::string(what) +
                            " on a control the rollout does not offer: " + std::to_string(id));
    return control;
}

void Command(ParamMap* map, int id, WORD code, HWND control) {
    SendMessageW(map->hwnd_, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code),
                 reinterpret_cast<LPARAM>(control));
}

} // namespace

void Rollout::Command(int controlId) const {
    auto* map = static_cast<ParamMap*>(Open());
    HWND control = Control(map, controlId, "command");
    host::ui::Command(map, controlId, BN_CLICKED, control);
}

void Rollout::Check(int controlId, bool on) const {
    auto* map = static_cast<ParamMap*>(Open());
    HWND control = Control(map, controlId, "check");
    std::size_t index = 0;
    const ParamDef* def = map->Bound(controlId, &index);
    if (def && IsRadio(*def)) {
        if (!on)
            throw RecorderError("a radio button cannot be cleared: " + std::to_string(controlId));
        map->GetParamBlock()->SetValue(def->ID, Now(), static_cast<int>(index));
    } else if (def && ParamBaseType(def->type) == TYPE_BOOL && index == 0) {
        map->GetParamBlock()->SetValue(def->ID, Now(), on ? 1 : 0);
    } else {
        CheckDlgButton(map->hwnd_, controlId, on ? BST_CHECKED : BST_UNCHECKED);
    }
    // What the parameter's accessor did may have closed the rollout.
    if (!BySerial(serial_)) return;
    map->Invalidate();
    host::ui::Command(map, controlId, BN_CLICKED, control);
}

void Rollout::SetText(int controlId, const std::wstring& text) const {
    auto* map = static_cast<ParamMap*>(Open());
    HWND control = Control(map, controlId, "text");
    std::size_t index = 0;
    const ParamDef* def = map->Bound(controlId, &index);
    if (def && index == 0 && !IsReferenceParamType(def->type) &&
        ParamBaseType(def->type) != TYPE_BOOL) {
        IParamBlock2* pb = map->GetParamBlock();
        switch (ParamBaseType(def->type)) {
        case TYPE_STRING:
        case TYPE_FILENAME:
            pb->SetValue(def->ID, Now(), text.c_str());
            break;
        case TYPE_INT:
        case TYPE_TIMEVALUE:
        case TYPE_RADIOBTN_INDEX:
            pb->SetValue(def->ID, Now(), static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)));
            break;
        default:
            pb->SetValue(def->ID, Now(), std::wcstof(text.c_str(), nullptr));
            break;
        }
    } else {
        SetDlgItemTextW(map->hwnd_, controlId, text.c_str());
    }
    if (!BySerial(serial_)) return;
    map->Invalidate();
    host::ui::Command(map, controlId, kEditChanged, control);
}

bool Rollout::IsChecked(int controlId) const {
    auto* map = static_cast<ParamMap*>(Open());
    map->Invalidate();
    return IsDlgButtonChecked(map->hwnd_, controlId) == BST_CHECKED;
}

std::wstring Rollout::Text(int controlId) const {
    auto* map = static_cast<ParamMap*>(Open());
    map->Invalidate();
    wchar_t buffer[1024];
    GetDlgItemTextW(map->hwnd_, controlId, buffer, 1024);
    return buffer;
}

bool Rollout::IsEnabled(int controlId) const {
    return static_cast<ParamMap*>(Open())->Enabled(controlId);
}

std::wstring Rollout::Title() const {
    wchar_t buffer[512];
    GetWindowTextW(Open()->GetHWnd(), buffer, 512);
    return buffer;
}

} // namespace host::ui
