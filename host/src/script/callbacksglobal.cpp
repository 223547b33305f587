// The `callbacks` global: scripts that run when the host broadcasts a notification.
//
//     callbacks.addScript #filePostOpen "onOpened()" id:#myTool
//     callbacks.addScript #filePreSave onSaving id:#myTool      -- a function of no arguments
//     callbacks.removeScripts id:#myTool
//
// A script is text, a function or a file (fileName:). The scripts of one notification run in
// the order they were added, on the list as it stood when the notification began; one that
// fails is reported to the listener and the others still run. removeScripts removes by type, by
// id, by both, or (without either) every script. callbacks.notificationParam() answers the
// parameter of the notification being handled (the file name of #filePreSave and #filePostSave,
// the node of #nodeCreated ...). Persistent scripts (persistent:true) belong to the open scene:
// a reset or a new scene removes them (and the `persistent global` variables), and so does an
// open that succeeds (the scene file keeps no scripts: what it would run is not taken from it).

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "sdk/inode.h"
#include "sdk/modifier.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/files/scenedata.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"
#include "src/script/userscriptglobals.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

struct CallbackType {
    const wchar_t* name;
    int code;
};

// The notification names scripts use, with the codes the host broadcasts.
constexpr CallbackType kTypes[] = {
    {L"systemPreReset", NOTIFY_SYSTEM_PRE_RESET},
    {L"systemPostReset", NOTIFY_SYSTEM_POST_RESET},
    {L"systemPreNew", NOTIFY_SYSTEM_PRE_NEW},
    {L"systemPostNew", NOTIFY_SYSTEM_POST_NEW},
    {L"filePreOpen", NOTIFY_FILE_PRE_OPEN},
    {L"filePostOpen", NOTIFY_FILE_POST_OPEN},
    {L"filePreSave", NOTIFY_FILE_PRE_SAVE},
    {L"filePostSave", NOTIFY_FILE_POST_SAVE},
    {L"filePostMerge", NOTIFY_FILE_POST_MERGE},
    {L"preRender", NOTIFY_PRE_RENDER},
    {L"postRender", NOTIFY_POST_RENDER},
    {L"preSystemShutdown", NOTIFY_SYSTEM_SHUTDOWN},
    {L"postSystemStartup", NOTIFY_SYSTEM_STARTUP},
    {L"nodeCreated", NOTIFY_NODE_CREATED},
    {L"nodePreDelete", NOTIFY_SCENE_PRE_DELETED_NODE},
    {L"nodePostDelete", NOTIFY_SCENE_POST_DELETED_NODE},
    {L"nodeLinked", NOTIFY_NODE_LINKED},
    {L"nodeUnfreeze", NOTIFY_NODE_UNFREEZE},
    {L"nodeRenamed", NOTIFY_NODE_RENAMED},
    {L"nodeLayerChanged", NOTIFY_NODE_LAYER_CHANGED},
    {L"postNodesCloned", NOTIFY_POST_NODES_CLONED},
    {L"preModifierAdded", NOTIFY_PRE_MODIFIER_ADDED},
    {L"postModifierAdded", NOTIFY_POST_MODIFIER_ADDED},
    {L"preModifierDeleted", NOTIFY_PRE_MODIFIER_DELETED},
    {L"postModifierDeleted", NOTIFY_POST_MODIFIER_DELETED},
    {L"namedSelSetCreated", NOTIFY_NAMED_SEL_SET_CREATED},
    {L"namedSelSetDeleted", NOTIFY_NAMED_SEL_SET_DELETED},
    {L"namedSelSetRenamed", NOTIFY_NAMED_SEL_SET_CHANGED},
};

struct CallbackScript {
    int code;
    std::wstring type;
    Value script;      // text or a function; undefined for a file
    std::wstring file; // fileName:
    std::wstring id;   // empty: none
    bool persistent;
};

std::vector<CallbackScript>& Scripts() {
    static auto* scripts = new std::vector<CallbackScript>();
    return *scripts;
}

std::set<int>& RegisteredCodes() {
    static auto* codes = new std::set<int>();
    return *codes;
}

// The notifications being handled, innermost last (a callback may cause another one).
std::vector<NotifyInfo*>& Running() {
    static auto* running = new std::vector<NotifyInfo*>();
    return *running;
}

// The file of the save under way: the post-save notification carries no parameter.
std::wstring& SavingFile() {
    static auto* file = new std::wstring();
    return *file;
}

const CallbackType* FindType(const Value& v) {
    if (!v.IsName()) maxscript::ThrowConversionError(v, L"Name");
    for (const CallbackType& type : kTypes)
        if (SameName(type.name, v.AsName())) return &type;
    maxscript::ThrowRuntimeError(L"callbacks: unknown callback type: " + v.Print());
}

std::wstring IdOf(const Value& v) {
    if (!v.IsName()) maxscript::ThrowConversionError(v, L"Name");
    return v.AsName();
}

Value ParamValue(const NotifyInfo& info) {
    void* p = info.callParam;
    switch (info.intcode) {
    case NOTIFY_FILE_PRE_SAVE:
        return Value::String(p ? static_cast<const wchar_t*>(p) : L"");
    case NOTIFY_FILE_POST_SAVE:
        return Value::String(SavingFile());
    case NOTIFY_FILE_PRE_OPEN: // 2 for a render preset file, undefined for a scene
        return p && *static_cast<int*>(p) != 0 ? Value::Integer(*static_cast<int*>(p)) : Value();
    case NOTIFY_NODE_CREATED:
    case NOTIFY_SCENE_PRE_DELETED_NODE:
    case NOTIFY_NODE_LINKED:
    case NOTIFY_NODE_UNFREEZE:
        return Wrap(static_cast<INode*>(p));
    case NOTIFY_NODE_RENAMED: {
        auto* rename = static_cast<NotifyNodeRename*>(p);
        if (!rename) return Value();
        return Value::Array({Value::String(rename->oldName ? rename->oldName : L""),
                             Value::String(rename->newName ? rename->newName : L"")});
    }
    case NOTIFY_PRE_MODIFIER_ADDED:
    case NOTIFY_POST_MODIFIER_ADDED:
    case NOTIFY_PRE_MODIFIER_DELETED:
    case NOTIFY_POST_MODIFIER_DELETED: {
        auto* change = static_cast<NotifyModifierChange*>(p);
        if (!change) return Value();
        return Value::Array({Wrap(change->node), Wrap(change->modifier)});
    }
    default:
        return Value();
    }
}

void RunScript(const CallbackScript& entry) {
    try {
        if (!entry.file.empty()) {
            maxscript::RunFile(entry.file); // reports its own errors
        } else if (entry.script.IsFunction()) {
            maxscript::Args none;
            none.name = entry.script.AsFunction()->Name();
            entry.script.AsFunction()->Call(none);
        } else {
            maxscript::Execute(entry.script.AsString());
        }
    } catch (const maxscript::ScriptError& e) {
        maxscript::ReportError(e);
    }
}

void OnNotification(void*, NotifyInfo* info) {
    if (info->intcode == NOTIFY_FILE_PRE_SAVE && info->callParam)
        SavingFile() = static_cast<const wchar_t*>(info->callParam);
    std::vector<CallbackScript> due;
    for (const CallbackScript& s : Scripts())
        if (s.code == info->intcode) due.push_back(s);
    Running().push_back(info);
    struct Pop {
        ~Pop() { Running().pop_back(); }
    } pop;
    for (const CallbackScript& s : due)
        RunScript(s);
}

// Registers with the host for the codes that have scripts, and only for those.
void SyncRegistrations() {
    std::set<int> wanted;
    for (const CallbackScript& s : Scripts())
        wanted.insert(s.code);
    for (int code : wanted)
        if (RegisteredCodes().insert(code).second)
            RegisterNotification(OnNotification, nullptr, code);
    for (auto it = RegisteredCodes().begin(); it != RegisteredCodes().end();) {
        if (wanted.count(*it)) {
            ++it;
            continue;
        }
        UnRegisterNotification(OnNotification, nullptr, *it);
        it = RegisteredCodes().erase(it);
    }
}

void RemoveWhere(const std::function<bool(const CallbackScript&)>& match) {
    auto& scripts = Scripts();
    std::erase_if(scripts, match);
    SyncRegistrations();
}

void DropPersistentScripts() {
    RemoveWhere([](const CallbackScript& s) { return s.persistent; });
}

// A new scene drops what belonged to the old one: persistent scripts and globals.
void DropSceneScripts(void*, NotifyInfo*) {
    DropPersistentScripts();
    maxscript::ForgetPersistentGlobals();
}

Value AddScript(const std::vector<Value>& args, const maxscript::Keywords& keywords) {
    if (args.empty() || args.size() > 2)
        maxscript::ThrowArgCountError(L"addScript", 2, static_cast<int>(args.size()));
    const CallbackType* type = FindType(args[0]);
    CallbackScript entry{type->code, type->name, Value(), L"", L"", false};
    if (const Value* file = keywords.Find(L"fileName")) {
        if (args.size() == 2)
            maxscript::ThrowRuntimeError(L"callbacks.addScript takes a script or fileName:, "
                                         L"not both");
        entry.file = file->ToString();
    } else if (args.size() == 2 && (args[1].IsString() || args[1].IsFunction())) {
        entry.script = args[1];
    } else {
        if (args.size() < 2) maxscript::ThrowArgCountError(L"addScript", 2, 1);
        maxscript::ThrowConversionError(args[1], L"String");
    }
    if (const Value* id = keywords.Find(L"id"); id && !id->IsUndefined()) entry.id = IdOf(*id);
    entry.persistent = keywords.Get(L"persistent", Value::Bool(false)).ToBool();
    if (entry.persistent && entry.script.IsFunction())
        maxscript::ThrowRuntimeError(L"callbacks.addScript: a function cannot be persistent");
    Scripts().push_back(std::move(entry));
    SyncRegistrations();
    return Value::Ok();
}

Value RemoveScripts(const std::vector<Value>& args, const maxscript::Keywords& keywords) {
    if (args.size() > 1)
        maxscript::ThrowArgCountError(L"removeScripts", 1, static_cast<int>(args.size()));
    const int code = args.empty() ? -1 : FindType(args[0])->code;
    const Value* idValue = keywords.Find(L"id");
    const std::wstring id = idValue ? IdOf(*idValue) : L"";
    RemoveWhere([&](const CallbackScript& s) {
        return (code < 0 || s.code == code) && (!idValue || SameName(s.id, id));
    });
    return Value::Ok();
}

// `callbacks.show [id:#name]`: one line per script, as the listener lists them.
Value Show(const std::vector<Value>& args, const maxscript::Keywords& keywords) {
    maxscript::ExpectArgCount(L"show", args.size(), 0);
    const Value* idValue = keywords.Find(L"id");
    for (const CallbackScript& s : Scripts()) {
        if (idValue && !SameName(s.id, IdOf(*idValue))) continue;
        std::wstring line = L"#" + s.type + L":\n    ";
        if (!s.id.empty()) line += L"#" + s.id + L", ";
        line += s.file.empty() ? s.script.Print() : L"fileName:" + Value::String(s.file).Print();
        if (s.persistent) line += L", persistent:true";
        maxscript::Listener().puts(line + L"\n");
    }
    return Value::Ok();
}

class CallbacksObject : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"StructDef"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"#Struct:callbacks"; }

    Value CallMethod(const std::wstring& name, const std::vector<Value>& args,
                     const maxscript::Keywords& keywords) override {
        if (SameName(name, L"addScript")) return AddScript(args, keywords);
        if (SameName(name, L"removeScripts")) return RemoveScripts(args, keywords);
        if (SameName(name, L"show")) return Show(args, keywords);
        if (SameName(name, L"notificationParam")) {
            maxscript::ExpectArgCount(name, args.size(), 0);
            return Running().empty() ? Value() : ParamValue(*Running().back());
        }
        return HostObject::CallMethod(name, args, keywords);
    }
};

} // namespace

void InstallCallbacksGlobal() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int code : {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW})
        RegisterNotification(DropSceneScripts, nullptr, code);
    files::RegisterSceneDataSection({L"persistentCallbacks", [] { return std::wstring(); },
                                     [](const std::wstring&) { DropPersistentScripts(); }});
    SetSceneGlobal(L"callbacks", Value::Object(std::make_shared<CallbacksObject>()));
}

} // namespace host::script
