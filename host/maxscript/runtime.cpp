#include "maxscript/runtime.h"
#include "sdk/textconv.h"

#include "maxscript/class_value.h"
#include "maxscript/evaluator.h"
#include "maxscript/parser.h"
#include "maxscript/text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace maxscript {

namespace detail {

namespace {

// The classes scripts can name (classOf answers them; `as` takes them).
void AddScriptClasses(Runtime& rt) {
    static const wchar_t* const kClasses[][2] = {
        {L"Value", L"Value"},          {L"Number", L"Value"},
        {L"Integer", L"Number"},       {L"Float", L"Number"},
        {L"String", L"Value"},         {L"Name", L"Value"},
        {L"Array", L"Value"},          {L"Point2", L"Value"},
        {L"Point3", L"Value"},         {L"BooleanClass", L"Value"},
        {L"UndefinedClass", L"Value"}, {L"OkClass", L"Value"},
        {L"Function", L"Value"},       {L"MAXScriptFunction", L"Function"},
        {L"Primitive", L"Function"},
    };
    for (const auto& c : kClasses)
        rt.AddHostValue(c[0], MakeClassValue(c[0], c[1]));
}

// The script files running now, innermost last: fileIn finds a relative name beside the file
// that asks for it.
std::vector<std::filesystem::path>& RunningFiles() {
    static auto* files = new std::vector<std::filesystem::path>;
    return *files;
}

// Reads a script file as UTF-8; false when it cannot be read (a folder cannot).
bool ReadScriptFile(const std::filesystem::path& path, std::wstring& source) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    source = host::FromUtf8(bytes.str());
    return true;
}

// Runs a file's program while the file counts as running.
Value RunSource(const std::filesystem::path& path, const std::wstring& source) {
    RunningFiles().push_back(path);
    struct Pop {
        ~Pop() { RunningFiles().pop_back(); }
    } pop;
    return Execute(source);
}

// `fileIn <name>`: runs another script file in the global scope, as if its text stood here; a
// relative name is looked for beside the running script first, then in the current folder.
Value FileIn(const Args& args) {
    args.ExpectCount(1);
    const std::wstring name = args[0].ToString();
    std::filesystem::path path(host::ToUtf8(name));
    std::vector<std::filesystem::path> candidates;
    if (path.is_relative() && !RunningFiles().empty())
        candidates.push_back(RunningFiles().back().parent_path() / path);
    candidates.push_back(path);
    for (const auto& candidate : candidates) {
        std::wstring source;
        if (ReadScriptFile(candidate, source)) {
            RunSource(candidate, source);
            return Value();
        }
    }
    ThrowRuntimeError(L"fileIn cannot open the script file: " + name);
}

} // namespace

void Runtime::AddHostFunction(const std::wstring& name, NativeFn fn) {
    hostGlobals[Fold(name)] = Value::Function(MakeNativeFunction(name, std::move(fn)));
}

void Runtime::AddHostValue(const std::wstring& name, Value value) {
    hostGlobals[Fold(name)] = std::move(value);
}

std::optional<Value> Runtime::LookupGlobal(const std::wstring& name) const {
    std::wstring folded = Fold(name);
    if (auto it = hostProperties.find(folded); it != hostProperties.end())
        return it->second.first();
    if (auto it = scriptGlobals.find(folded); it != scriptGlobals.end()) return it->second;
    if (auto it = hostGlobals.find(folded); it != hostGlobals.end()) return it->second;
    if (globalResolver) return globalResolver(name);
    return std::nullopt;
}

bool Runtime::IsGlobalDefined(const std::wstring& folded) const {
    return scriptGlobals.count(folded) || hostGlobals.count(folded) || hostProperties.count(folded);
}

Runtime& TheRuntime() {
    static Runtime* runtime = [] {
        auto* rt = new Runtime;
        AddScriptClasses(*rt);
        AddCoreBuiltins(*rt);
        AddStringBuiltins(*rt);
        AddIniBuiltins(*rt);
        AddMathBuiltins(*rt);
        AddStreamBuiltins(*rt);
        AddFileBuiltins(*rt);
        rt->AddHostFunction(L"fileIn", FileIn);
        return rt;
    }();
    return *runtime;
}

} // namespace detail

using detail::TheRuntime;

void RegisterGlobalFunction(const std::wstring& name, NativeFn fn) {
    TheRuntime().AddHostFunction(name, std::move(fn));
}

void RegisterGlobalValue(const std::wstring& name, Value value) {
    TheRuntime().AddHostValue(name, std::move(value));
}

std::optional<Value> GetGlobal(const std::wstring& name) {
    return TheRuntime().LookupGlobal(name);
}

void SetGlobal(const std::wstring& name, Value value) {
    TheRuntime().scriptGlobals[detail::Fold(name)] = std::move(value);
}

void ClearGlobals() {
    TheRuntime().scriptGlobals.clear();
    TheRuntime().persistentGlobals.clear();
}

bool IsReference(const Value& v) {
    return detail::IsReferenceValue(v);
}

void AssignThrough(const Value& reference, const Value& value) {
    detail::AssignThroughReference(reference, value);
}

Value Dereference(const Value& v) {
    return detail::DereferenceValue(v);
}

std::vector<std::wstring> PersistentGlobalNames() {
    return TheRuntime().persistentGlobals;
}

void SetPersistentGlobal(const std::wstring& name, Value value) {
    auto& rt = TheRuntime();
    const std::wstring folded = detail::Fold(name);
    rt.scriptGlobals[folded] = std::move(value);
    if (std::find(rt.persistentGlobals.begin(), rt.persistentGlobals.end(), folded) ==
        rt.persistentGlobals.end())
        rt.persistentGlobals.push_back(folded);
}

void ForgetPersistentGlobals() {
    auto& rt = TheRuntime();
    for (const std::wstring& name : rt.persistentGlobals)
        rt.scriptGlobals.erase(name);
    rt.persistentGlobals.clear();
}

GlobalResolver SetGlobalResolver(GlobalResolver resolver) {
    return std::exchange(TheRuntime().globalResolver, std::move(resolver));
}

PathResolver SetPathResolver(PathResolver resolver) {
    return std::exchange(TheRuntime().pathResolver, std::move(resolver));
}

MaxCommandHandler SetMaxCommandHandler(MaxCommandHandler handler) {
    return std::exchange(TheRuntime().maxCommandHandler, std::move(handler));
}

UndoContextHandler SetUndoContextHandler(UndoContextHandler handler) {
    return std::exchange(TheRuntime().undoHandler, std::move(handler));
}

void RegisterGlobalProperty(const std::wstring& name, GlobalGetter get, GlobalSetter set) {
    TheRuntime().hostProperties[detail::Fold(name)] = {std::move(get), std::move(set)};
}

ContextHandler SetContextHandler(ContextHandler handler) {
    return std::exchange(TheRuntime().contextHandler, std::move(handler));
}

std::filesystem::path SetMaxIniFile(const std::filesystem::path& path) {
    return std::exchange(TheRuntime().iniFile, path);
}

std::filesystem::path GetMaxIniFile() {
    const std::filesystem::path& set = TheRuntime().iniFile;
    if (!set.empty()) return set;
    std::error_code error;
    return std::filesystem::current_path(error) / "3dsmax.ini";
}

Value Execute(const std::wstring& source) {
    return detail::RunProgram(detail::Parse(source));
}

bool RunFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        ReportError(ScriptError(ErrorKind::Runtime, L"cannot run a folder as a script file: " +
                                                        host::FromUtf8(path.string())));
        return false;
    }
    std::wstring source;
    if (!detail::ReadScriptFile(path, source)) {
        ReportError(ScriptError(ErrorKind::Runtime,
                                L"cannot open script file: " + host::FromUtf8(path.string())));
        return false;
    }
    try {
        detail::RunSource(path, source);
        return true;
    } catch (const ScriptError& e) {
        ReportError(e);
        return false;
    }
}

} // namespace maxscript
