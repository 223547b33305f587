#include "sdk/classdesc.h"
#include "sdk/hostversion.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/plugin.h"
#include "sdk/textconv.h"
#include "src/notify/notifyinternal.h"
#include "src/plugins/modules.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace host {
namespace {

struct Plugin {
    PluginExports exports;
    HINSTANCE module = nullptr;
    void* library = nullptr; // dlopen handle; null for a statically linked plug-in
    std::vector<ClassDesc*> classes;
    bool initializing = false; // LibInitialize has been called
};

std::vector<Plugin>& Plugins() {
    static auto* list = new std::vector<Plugin>();
    return *list;
}

bool& StartupBroadcast() {
    static bool done = false;
    return done;
}

std::string Hex(unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

std::string DescribeClass(ClassDesc* cd) {
    const wchar_t* name = cd->InternalName() ? cd->InternalName() : cd->ClassName();
    const Class_ID id = cd->ClassID();
    return ToUtf8(name ? name : L"") + " (" + Hex(cd->SuperClassID()) + ", " + Hex(id.PartA()) +
           ", " + Hex(id.PartB()) + ")";
}

std::string MissingExports(const PluginExports& e) {
    std::string missing;
    auto need = [&](bool present, const char* name) {
        if (present) return;
        missing += missing.empty() ? "" : ", ";
        missing += name;
    };
    need(e.LibDescription != nullptr, "LibDescription");
    need(e.LibNumberClasses != nullptr, "LibNumberClasses");
    need(e.LibClassDesc != nullptr, "LibClassDesc");
    need(e.LibVersion != nullptr, "LibVersion");
    return missing;
}

// Undoes what a failed load did so far; the plug-in leaves nothing registered.
void Unwind(Plugin& p, bool attached) {
    for (ClassDesc* cd : p.classes)
        UnregisterHostClass(cd);
    p.classes.clear();
    if (attached && p.exports.DllMain) p.exports.DllMain(p.module, DLL_PROCESS_DETACH, nullptr);
    detail::DestroyModule(p.module);
}

// Runs the plug-in's side of loading; answers the reason of a failure, or "".
std::string RunLoadSequence(Plugin& p, bool& attached) {
    const PluginExports& e = p.exports;
    if (e.DllMain) {
        if (!e.DllMain(p.module, DLL_PROCESS_ATTACH, nullptr))
            return "the library entry answered FALSE";
        attached = true;
    }
    const ULONG version = e.LibVersion();
    if (version != kLibraryVersion)
        return "LibVersion " + Hex(version) + " does not match the host's " + Hex(kLibraryVersion);
    // The stand-in never defers a plug-in: it loads now whatever CanAutoDefer answers.
    if (e.CanAutoDefer) e.CanAutoDefer();
    const int count = e.LibNumberClasses();
    if (count < 0) return "LibNumberClasses answered " + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        ClassDesc* cd = e.LibClassDesc(i);
        if (!cd) return "LibClassDesc(" + std::to_string(i) + ") answered null";
        if (!RegisterHostClass(cd)) return "class " + DescribeClass(cd) + " is already registered";
        p.classes.push_back(cd);
    }
    if (e.LibInitialize) {
        // A refusing LibInitialize may have registered callbacks into a library that is about
        // to be given up: they go with it.
        const std::uint64_t mark = detail::NotificationMark();
        p.initializing = true;
        int answer = 0;
        try {
            answer = e.LibInitialize();
        } catch (...) {
            detail::UnregisterNotificationsSince(mark);
            throw;
        }
        if (!answer) {
            detail::UnregisterNotificationsSince(mark);
            return "LibInitialize answered 0";
        }
    }
    return "";
}

bool AlreadyLoaded(const PluginExports& e, void* library) {
    return std::any_of(Plugins().begin(), Plugins().end(), [&](const Plugin& p) {
        return library ? p.library == library : p.exports.name == e.name;
    });
}

// initialized: whether the plug-in's LibInitialize ran (successfully or not).
PluginLoadResult Load(const PluginExports& exports, void* library, bool& initialized) {
    PluginLoadResult result;
    result.name = exports.name;
    if (const std::string missing = MissingExports(exports); !missing.empty()) {
        result.reason = "missing exports: " + missing;
        return result;
    }
    if (AlreadyLoaded(exports, library)) {
        result.reason = "already loaded";
        return result;
    }
    Plugin p;
    p.exports = exports;
    p.library = library;
    bool attached = false;
    try {
        const ResourceTable* resources =
            exports.HostResourceTable ? exports.HostResourceTable() : nullptr;
        p.module = detail::CreateModule(exports.name, exports.path, resources);
        result.reason = RunLoadSequence(p, attached);
    } catch (const std::exception& ex) {
        result.reason = std::string("an export threw: ") + ex.what();
    } catch (...) {
        result.reason = "an export threw an exception";
    }
    initialized = p.initializing;
    if (!result.reason.empty()) {
        Unwind(p, attached);
        return result;
    }
    result.loaded = true;
    result.module = p.module;
    Plugins().push_back(std::move(p));
    return result;
}

template <class F> void Resolve(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(library, name));
}

} // namespace

PluginLoadResult LoadPlugin(const PluginExports& exports) {
    bool initialized = false;
    return Load(exports, nullptr, initialized);
}

PluginLoadResult LoadPluginFile(const std::string& path) {
    PluginExports e;
    e.name = std::filesystem::path(path).filename().string();
    e.path = path;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        PluginLoadResult result;
        result.name = e.name;
        const char* error = dlerror();
        result.reason = error ? error : "the library could not be opened";
        return result;
    }
    Resolve(library, "DllMain", e.DllMain);
    Resolve(library, "LibDescription", e.LibDescription);
    Resolve(library, "LibNumberClasses", e.LibNumberClasses);
    Resolve(library, "LibClassDesc", e.LibClassDesc);
    Resolve(library, "LibVersion", e.LibVersion);
    Resolve(library, "LibInitialize", e.LibInitialize);
    Resolve(library, "LibShutdown", e.LibShutdown);
    Resolve(library, "CanAutoDefer", e.CanAutoDefer);
    Resolve(library, "HostResourceTable", e.HostResourceTable);
    bool initialized = false;
    PluginLoadResult result = Load(e, library, initialized);
    // A library that did not load is closed again; its static destructors unregister what its
    // static constructors registered (core interfaces, mixin descriptors, primitives). One whose
    // LibInitialize ran stays mapped: what else that call handed to the host cannot be known.
    if (!result.loaded && result.reason != "already loaded" && !initialized) dlclose(library);
    return result;
}

std::vector<PluginLoadResult> LoadPluginFolder(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() == ".dlo" && it->is_regular_file(error))
            files.push_back(it->path());
    }
    std::vector<PluginLoadResult> results;
    if (error) {
        PluginLoadResult r;
        r.name = dir;
        r.reason = "the plug-in folder cannot be read: " + error.message();
        results.push_back(r);
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        results.push_back(LoadPluginFile(file.string()));
    BroadcastSystemStartup();
    return results;
}

void BroadcastSystemStartup() {
    if (StartupBroadcast()) return;
    StartupBroadcast() = true;
    BroadcastNotification(NOTIFY_SYSTEM_STARTUP);
}

void Shutdown() {
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    for (Plugin& p : Plugins()) {
        if (p.exports.LibShutdown) p.exports.LibShutdown();
    }
    for (Plugin& p : Plugins())
        Unwind(p, true);
    Plugins().clear();
    StartupBroadcast() = false;
}

std::vector<LoadedPlugin> LoadedPlugins() {
    std::vector<LoadedPlugin> list;
    for (const Plugin& p : Plugins()) {
        LoadedPlugin info;
        info.name = p.exports.name;
        const wchar_t* description = p.exports.LibDescription();
        info.description = description ? description : L"";
        info.numClasses = static_cast<int>(p.classes.size());
        info.module = p.module;
        list.push_back(info);
    }
    return list;
}

} // namespace host
