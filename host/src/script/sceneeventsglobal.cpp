// Scripts and the idle point: `windows.processPostedMessages()` passes the host's idle point and
// `NodeEventCallback` registers script functions with the scene event manager.

#include <memory>
#include <vector>

#include "sdk/sceneevents.h"
#include "src/script/extraglobals.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// Calls the script functions given for each event with the event's name and the node handles.
class ScriptNodeEvents final : public INodeEventCallback {
public:
    explicit ScriptNodeEvents(const maxscript::Keywords& keywords) {
        for (const auto& [name, value] : keywords)
            if (value.IsFunction()) functions_.emplace_back(name, value);
    }

    void Added(NodeKeyTab& nodes) override { Call(L"added", nodes); }
    void Deleted(NodeKeyTab& nodes) override { Call(L"deleted", nodes); }
    void SelectionChanged(NodeKeyTab& nodes) override { Call(L"selectionChanged", nodes); }
    void GroupChanged(NodeKeyTab& nodes) override { Call(L"groupChanged", nodes); }

private:
    void Call(const wchar_t* event, NodeKeyTab& nodes) {
        std::vector<Value> handles;
        for (int i = 0; i < nodes.Count(); ++i)
            handles.push_back(Value::Integer(static_cast<int>(nodes[i])));
        // Copies: a function may disable this callback while it runs.
        const auto functions = functions_;
        for (const auto& [name, fn] : functions)
            if (SameName(name, event) || SameName(name, L"all")) {
                Args args;
                args.name = fn.AsFunction()->Name();
                args.positional = {Value::Name(event), Value::Array(handles)};
                fn.AsFunction()->Call(args);
            }
    }

    std::vector<std::pair<std::wstring, Value>> functions_;
};

class NodeEventCallbackObject;
// Callbacks stay registered while enabled, whether or not a script still holds them.
std::vector<std::shared_ptr<NodeEventCallbackObject>>& Live() {
    static auto* live = new std::vector<std::shared_ptr<NodeEventCallbackObject>>();
    return *live;
}

class NodeEventCallbackObject final : public maxscript::HostObject {
public:
    explicit NodeEventCallbackObject(const maxscript::Keywords& keywords)
        : events_(keywords), polling_(keywords.Get(L"polling", Value::Bool(false)).ToBool()),
          delay_(keywords.Get(L"delay", Value::Integer(0)).ToInteger()) {}
    ~NodeEventCallbackObject() override { Enable(false); }

    void Enable(bool on) {
        if (on == (key_ != 0)) return;
        if (on) {
            key_ = GetISceneEventManager()->RegisterCallback(
                &events_, polling_ ? TRUE : FALSE, static_cast<DWORD>(delay_ < 0 ? 0 : delay_));
            Live().push_back(std::static_pointer_cast<NodeEventCallbackObject>(shared_from_this()));
        } else {
            GetISceneEventManager()->UnRegisterCallback(key_);
            key_ = 0;
            std::erase_if(Live(), [this](const auto& p) { return p.get() == this; });
        }
    }

    std::wstring ClassName() const override { return L"NodeEventCallback"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"<NodeEventCallback>"; }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"enabled")) return Value::Bool(key_ != 0);
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        if (!SameName(name, L"enabled")) return HostObject::SetProperty(name, value);
        // Keep this object alive while it takes itself out of the live list.
        auto self = shared_from_this();
        Enable(value.ToBool());
    }
    Value CallMethod(const std::wstring& name, const std::vector<Value>& positional,
                     const maxscript::Keywords& keywords) override {
        if (SameName(name, L"triggerMessages")) {
            maxscript::ExpectArgCount(name, positional.size(), 0);
            if (key_) GetISceneEventManager()->TriggerMessages(key_);
            return Value::Ok();
        }
        return HostObject::CallMethod(name, positional, keywords);
    }

private:
    ScriptNodeEvents events_;
    bool polling_;
    int delay_;
    CallbackKey key_ = 0;
};

} // namespace

void InstallSceneEventGlobals() {
    SetSceneGlobal(L"windows", Value::Object(MakeInterfaceObject(L"windows")
                                                 ->Method(L"processPostedMessages", 0,
                                                          [](const auto&, const auto&) {
                                                              host::ProcessEvents();
                                                              return Value::Ok();
                                                          })
                                                 .shared_from_this()));
    SetSceneFunction(L"NodeEventCallback", [](const Args& args) {
        args.ExpectCount(0);
        auto callback = std::make_shared<NodeEventCallbackObject>(args.keywords);
        callback->Enable(true);
        return Value::Object(callback);
    });
}

} // namespace host::script
