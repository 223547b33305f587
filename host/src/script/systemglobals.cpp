// System globals of users' scripts: `sysInfo` (the machine and the user), `fileProperties` (the
// open scene's summary and custom properties), and the listener and viewport calls clearListener,
// gc and completeRedraw.

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <thread>
#include <unistd.h>

#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/tempdir.h"
#include "sdk/textconv.h"
#include "src/files/scenedata.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"
#include "src/script/userscriptglobals.h"
#include "src/script/valuetext.h"

namespace host::script {

using maxscript::Args;
using maxscript::Keywords;
using maxscript::SameName;
using maxscript::Value;

namespace {

using Positional = std::vector<Value>;

// The machine's name as the host reports it: the host name's first label, in capitals.
std::wstring ComputerName() {
    // Gives scripts machine facts, a per-scene store of file properties, and a few listener and
    // viewport calls. sysInfo properties are computed on each read from POSIX and standard-library
    // calls. fileProperties keeps named sets in one process-wide map that scripts edit through its
    // methods. Notifications empty that map before a reset or new scene, and the scene-data
    // section writes it on save and rebuilds it on load. The buffer's last char stays zero, so the
    // name stays terminated if gethostname truncates it.
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return L"";
    std::wstring name = FromUtf8(buffer);
    // Example: "render1.local" becomes "RENDER1"; a name without a dot is kept whole, since find
    // answers npos.
    name = name.substr(0, name.find(L'.'));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return name;
}

std::wstring UserName() {
    // Uses the effective user; a missing entry or name gives an empty string.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return FromUtf8(entry->pw_name);
    return L"";
}

// Folders end with a separator, as the host answers them.
std::wstring Folder(std::wstring path) {
    // Example: "/tmp" becomes "/tmp/"; an empty path stays empty rather than becoming "/".
    if (!path.empty() && path.back() != L'/') path += L'/';
    return path;
}

void InstallSysInfo() {
    auto info = MakeInterfaceObject(L"sysInfo");
    info->Property(L"tempdir", [] { return Value::String(Folder(SystemTempDir())); })
        .Property(L"computername", [] { return Value::String(ComputerName()); })
        .Property(L"username", [] { return Value::String(UserName()); })
        .Property(L"currentdir",
                  [] {
                      // current_path reports failure through ec instead of throwing; the empty
                      // path it then gives stays empty through Folder.
                      std::error_code ec;
                      return Value::String(
                          Folder(host::FromUtf8(std::filesystem::current_path(ec).string())));
                  })
        .Property(L"cpucount", [] {
            return Value::Integer(
                static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        });
    SetSceneGlobal(L"sysInfo", Value::Object(info));
}

// ---- File properties ------------------------------------------------------------------------

// The open scene's properties: #summary (Title, Subject, Author ...) and #custom, each a list of
// (name, value) in the order added; #contents describes the file and is not written by scripts.
struct FileProperty {
    std::wstring name;
    Value value;
};

std::map<std::wstring, std::vector<FileProperty>>& PropertySets() {
    // Allocated and never freed, so the map outlives static destruction; operator[] below creates
    // an empty set on first use.
    static auto* sets = new std::map<std::wstring, std::vector<FileProperty>>();
    return *sets;
}

std::vector<FileProperty>& SetOf(const Value& v, bool writing) {
    if (!v.IsName()) maxscript::ThrowConversionError(v, L"Name");
    // Matching uses SameName, so #Summary selects the same set as #summary; #contents can be read,
    // but any write throws.
    for (const wchar_t* known : {L"summary", L"contents", L"custom"}) {
        if (!SameName(v.AsName(), known)) continue;
        if (writing && SameName(known, L"contents"))
            maxscript::ThrowRuntimeError(L"fileProperties: the #contents properties are read-only");
        return PropertySets()[known];
    }
    maxscript::ThrowRuntimeError(L"fileProperties: unknown property set: " + v.Print() +
                                 L" (#summary, #contents or #custom)");
}

std::size_t IndexIn(const std::vector<FileProperty>& set, const Value& index) {
    // Positions count from 1: with 2 properties, indexes 1 and 2 give 0 and 1, and index 3 throws.
    const int i = index.ToInteger();
    if (i < 1 || i > static_cast<int>(set.size()))
        maxscript::ThrowRuntimeError(L"fileProperties: property index out of range: " +
                                     index.Print());
    return static_cast<std::size_t>(i - 1);
}

int Find(const std::vector<FileProperty>& set, const std::wstring& name) {
    for (std::size_t i = 0; i < set.size(); ++i)
        if (SameName(set[i].name, name)) return static_cast<int>(i) + 1;
    return 0;
}

void InstallFileProperties() {
    auto props = MakeInterfaceObject(L"fileProperties");
    // addProperty <set> <name> <value> [#date]: a property of that name is replaced.
    props
        ->Method(L"addProperty", -1,
                 [](const Positional& a, const Keywords&) {
                     // A count of -1 lets the method take 3 or 4 arguments, which are checked
                     // here; the error reports 3 as the expected count.
                     if (a.size() < 3 || a.size() > 4)
                         maxscript::ThrowArgCountError(L"addProperty", 3, int(a.size()));
                     auto& set = SetOf(a[0], true);
                     const std::wstring name = a[1].ToString();
                     if (!a[2].IsString() && !a[2].IsNumber() && !a[2].IsBool())
                         maxscript::ThrowConversionError(a[2], L"String");
                     // An existing name keeps its place in the order and gets the new value; a new
                     // name goes last.
                     if (const int i = Find(set, name))
                         set[static_cast<std::size_t>(i - 1)].value = a[2];
                     else
                         set.push_back({name, a[2]});
                     return Value::Ok();
                 })
        .Method(L"deleteProperty", 2,
                [](const Positional& a, const Keywords&) {
                    auto& set = SetOf(a[0], true);
                    const int i = Find(set, a[1].ToString());
                    // An absent name is no error.
                    if (i) set.erase(set.begin() + (i - 1));
                    return Value::Ok();
                })
        .Method(L"getNumProperties", 1,
                [](const Positional& a, const Keywords&) {
                    return Value::Integer(static_cast<int>(SetOf(a[0], false).size()));
                })
        .Method(L"getPropertyName", 2,
                [](const Positional& a, const Keywords&) {
                    const auto& set = SetOf(a[0], false);
                    return Value::String(set[IndexIn(set, a[1])].name);
                })
        .Method(L"getPropertyValue", 2,
                [](const Positional& a, const Keywords&) {
                    const auto& set = SetOf(a[0], false);
                    return set[IndexIn(set, a[1])].value;
                })
        .Method(L"findProperty", 2, [](const Positional& a, const Keywords&) {
            return Value::Integer(Find(SetOf(a[0], false), a[1].ToString()));
        });
    SetSceneGlobal(L"fileProperties", Value::Object(props));
}

// A new scene starts without the old one's properties (an opened one with its own).
void ClearFileProperties(void*, NotifyInfo*) {
    // An opened scene's sets are cleared and refilled by LoadFileProperties instead.
    PropertySets().clear();
}

// The scene file keeps the written sets: per set its name, count and (name, value) pairs.
std::wstring SaveFileProperties() {
    std::wstring text;
    // Format per set: the encoded set name, the count in decimal, a colon, then each encoded name
    // and value. Example: two custom properties give the name, "2:" and four encoded items.
    for (const auto& [set, props] : PropertySets()) {
        if (set == L"contents" || props.empty()) continue;
        std::wstring item;
        EncodeString(set, item);
        item += std::to_wstring(props.size()) + L':';
        bool kept = true;
        for (const FileProperty& p : props) {
            EncodeString(p.name, item);
            kept = kept && EncodeValue(p.value, item);
        }
        // A set holding any value that EncodeValue cannot write is left out whole, so no saved set
        // has fewer pairs than its count.
        if (kept) text += item;
    }
    return text;
}

void LoadFileProperties(const std::wstring& text) {
    PropertySets().clear();
    std::wstring_view rest(text);
    auto damaged = [] {
        maxscript::Listener().puts(
            L"-- The file properties of the scene file are damaged; the rest is skipped\n");
    };
    while (!rest.empty()) {
        auto set = DecodeString(rest);
        // Only summary and custom are saved; any other name, or a failed decode, stops loading,
        // and the sets read before that point stay.
        if (!set || (*set != L"summary" && *set != L"custom")) return damaged();
        const std::size_t colon = rest.find(L':');
        // The count is 1 to 6 digits before the colon; for example "12:" gives 12.
        if (colon == std::wstring_view::npos || colon == 0 || colon > 6) return damaged();
        std::size_t count = 0;
        for (wchar_t c : rest.substr(0, colon)) {
            if (c < L'0' || c > L'9') return damaged();
            count = count * 10 + static_cast<std::size_t>(c - L'0');
        }
        rest.remove_prefix(colon + 1);
        std::vector<FileProperty> props;
        for (std::size_t i = 0; i < count; ++i) {
            auto name = DecodeString(rest);
            auto value = name ? DecodeValue(rest) : std::nullopt;
            if (!value) return damaged();
            props.push_back({std::move(*name), std::move(*value)});
        }
        PropertySets()[*set] = std::move(props);
    }
}

} // namespace

void InstallSystemGlobals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    InstallSysInfo();
    InstallFileProperties();
    // Both pre-reset and pre-new empty the store.
    for (int code : {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW})
        RegisterNotification(ClearFileProperties, nullptr, code);
    // Ties the store to scene files under the section name fileProperties.
    files::RegisterSceneDataSection({L"fileProperties", SaveFileProperties, LoadFileProperties});
    // The listener is the host's standard output: nothing written there can be taken back.
    SetSceneFunction(L"clearListener", [](const Args& args) {
        args.ExpectCount(0);
        return Value::Ok();
    });
    // Script values are reference-counted: nothing is left for a collection to reclaim.
    SetSceneFunction(L"gc", [](const Args& args) {
        args.ExpectCount(0);
        return Value::Ok();
    });
    SetSceneFunction(L"completeRedraw", [](const Args& args) {
        args.ExpectCount(0);
        // Redraws the views at the current scene time.
        GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
        return Value::Ok();
    });
}

// InstallSystemGlobals guards itself, so repeated calls here do not install it twice.
void InstallUserScriptGlobals() {
    InstallCallbacksGlobal();
    InstallInspectorFunctions();
    InstallSystemGlobals();
    InstallRotationTracks();
    InstallPersistentGlobals();
}

} // namespace host::script
