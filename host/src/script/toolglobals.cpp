// The host's tools as scripts see them: `actionMan`, `particleFlow`, `TrackViewNodes`,
// `deleteTrackViewController` and `systemTools.getEnvVariable`. Calls of the first four are
// recorded; the track sets are a list of tracks that tests fill.

#include <cstdlib>
#include <map>

#include "sdk/control.h"
#include "sdk/hosttools.h"
#include "sdk/textconv.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"
#include "src/script/extraglobals.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"

namespace host {
namespace {

struct Track {
    Control* controller;
    std::uint64_t serial;
    Control* Live() const {
        return controller && IsLive(controller, serial) ? controller : nullptr;
    }
};

struct Tools {
    std::vector<std::wstring> log;
    std::map<std::wstring, std::vector<Track>> trackSets;
};

Tools& TheTools() {
    static auto* tools = new Tools();
    return *tools;
}

} // namespace

namespace test {
const std::vector<std::wstring>& ToolCallLog() {
    return TheTools().log;
}
void ClearToolCallLog() {
    TheTools().log.clear();
}
void SetTrackViewTrackSet(const std::wstring& name, const std::vector<Control*>& controllers) {
    auto& sets = TheTools().trackSets;
    if (controllers.empty()) {
        sets.erase(name);
        return;
    }
    std::vector<Track> tracks;
    for (Control* c : controllers)
        tracks.push_back({c, c ? c->HostSerial() : 0});
    sets[name] = std::move(tracks);
}
std::vector<Control*> TrackViewTrackSet(const std::wstring& name) {
    std::vector<Control*> out;
    auto it = TheTools().trackSets.find(name);
    if (it != TheTools().trackSets.end())
        for (const Track& t : it->second)
            out.push_back(t.Live());
    return out;
}
void ClearTrackViewTrackSets() {
    TheTools().trackSets.clear();
}
} // namespace test

namespace script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// One track of a set: its controller (`wb[i].controller`).
class TrackObject final : public maxscript::HostObject {
public:
    TrackObject(std::wstring set, std::size_t index) : set_(std::move(set)), index_(index) {}
    std::wstring ClassName() const override { return L"SubAnim"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override {
        return L"SubAnim:" + set_ + L"[" + std::to_wstring(index_ + 1) + L"]";
    }
    Value GetProperty(const std::wstring& name) override {
        if (!SameName(name, L"controller")) return HostObject::GetProperty(name);
        const std::vector<Control*> tracks = test::TrackViewTrackSet(set_);
        return index_ < tracks.size() ? Wrap(tracks[index_]) : Value();
    }

private:
    std::wstring set_;
    std::size_t index_;
};

// A track set: `numsubs` and its tracks by 1-based index.
class TrackSetObject final : public maxscript::HostObject {
public:
    explicit TrackSetObject(std::wstring name) : name_(std::move(name)) {}
    const std::wstring& Name() const { return name_; }
    std::wstring ClassName() const override { return L"SubAnim"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"SubAnim:" + name_; }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"numsubs"))
            return Value::Integer(static_cast<int>(test::TrackViewTrackSet(name_).size()));
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        const int i = index.ToInteger();
        const int n = static_cast<int>(test::TrackViewTrackSet(name_).size());
        if (i < 1 || i > n) return Value();
        return Value::Object(std::make_shared<TrackObject>(name_, static_cast<std::size_t>(i - 1)));
    }

private:
    std::wstring name_;
};

class SelectionSetManager final : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"SubAnim"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"SubAnim:selection_set_manager"; }
    Value GetProperty(const std::wstring& name) override {
        for (const auto& [setName, tracks] : TheTools().trackSets)
            if (SameName(setName, name))
                return Value::Object(std::make_shared<TrackSetObject>(setName));
        return HostObject::GetProperty(name);
    }
};

class TrackViewNodes final : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"MAXTVNode"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"MAXTVNode:TrackViewNodes"; }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"selection_set_manager"))
            return Value::Object(std::make_shared<SelectionSetManager>());
        return HostObject::GetProperty(name);
    }
};

// `deleteTrackViewController <track set> <controller>`: removes the first track of the set
// whose controller it is.
Value DeleteTrackViewController(const Args& args) {
    args.ExpectCount(2);
    auto* set =
        args[0].IsObject() ? dynamic_cast<TrackSetObject*>(args[0].AsObject().get()) : nullptr;
    if (!set) maxscript::ThrowConversionError(args[0], L"MAXTrackViewNode");
    ReferenceTarget* ctrl = Unwrap(args[1], L"Controller");
    auto& tracks = TheTools().trackSets[set->Name()];
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!ctrl || tracks[i].Live() != ctrl) continue;
        tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(i));
        TheTools().log.push_back(L"deleteTrackViewController " + set->Name() + L" " +
                                 std::to_wstring(i + 1));
        return Value::Ok();
    }
    maxscript::ThrowRuntimeError(L"deleteTrackViewController: no such track in " + set->Name());
}

void Log(const std::wstring& call) {
    TheTools().log.push_back(call);
}

} // namespace

void InstallToolGlobals() {
    auto actionMan = MakeInterfaceObject(L"actionMan");
    actionMan->Method(L"executeAction", 2, [](const std::vector<Value>& a, const auto&) {
        Log(L"actionMan.executeAction " + std::to_wstring(a[0].ToInteger()) + L" " +
            a[1].ToString());
        return Value::Bool(true);
    });
    SetSceneGlobal(L"actionMan", Value::Object(actionMan));

    auto particleFlow = MakeInterfaceObject(L"particleFlow");
    particleFlow
        ->Method(L"resetParticleView", 0,
                 [](const auto&, const auto&) {
                     Log(L"particleFlow.resetParticleView");
                     return Value::Ok();
                 })
        .Method(L"openParticleView", 0,
                [](const auto&, const auto&) {
                    Log(L"particleFlow.openParticleView");
                    if (host::test::CountWindows(L"Particle View") == 0)
                        host::test::AddWindow(L"Particle View");
                    return Value::Ok();
                })
        .Method(L"closeParticleView", 0, [](const auto&, const auto&) {
            Log(L"particleFlow.closeParticleView");
            while (HWND w = FindWindowW(nullptr, L"Particle View"))
                if (!DestroyWindow(w)) break;
            return Value::Ok();
        });
    SetSceneGlobal(L"particleFlow", Value::Object(particleFlow));

    SetSceneGlobal(L"TrackViewNodes", Value::Object(std::make_shared<TrackViewNodes>()));
    SetSceneFunction(L"deleteTrackViewController", DeleteTrackViewController);

    auto systemTools = MakeInterfaceObject(L"systemTools");
    systemTools->Method(L"getEnvVariable", 1, [](const std::vector<Value>& a, const auto&) {
        if (!a[0].IsString()) maxscript::ThrowConversionError(a[0], L"String");
        const char* value = std::getenv(ToUtf8(a[0].AsString()).c_str());
        return value ? Value::String(FromUtf8(value)) : Value::Undefined();
    });
    SetSceneGlobal(L"systemTools", Value::Object(systemTools));
}

} // namespace script
} // namespace host
