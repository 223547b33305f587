#pragma once
// The interpreter's process-wide state: global variables, host-provided globals and hooks,
// the INI file, and the call depth that guards against runaway recursion.

#include "maxscript/maxscript.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace maxscript::detail {

struct Runtime {
    // Keys are folded names (see Fold).
    std::unordered_map<std::wstring, Value> scriptGlobals;
    std::unordered_map<std::wstring, Value> hostGlobals;
    // System globals read and written through the host (sliderTime ...).
    std::unordered_map<std::wstring, std::pair<GlobalGetter, GlobalSetter>> hostProperties;
    // Script globals declared `persistent global`, in declaration order (folded names).
    std::vector<std::wstring> persistentGlobals;

    GlobalResolver globalResolver;
    PathResolver pathResolver;
    MaxCommandHandler maxCommandHandler;
    UndoContextHandler undoHandler;
    ContextHandler contextHandler;

    std::filesystem::path iniFile;
    int callDepth = 0;
    std::optional<ScriptError> handledError; // the error the innermost catch handles

    void AddHostFunction(const std::wstring& name, NativeFn fn);
    void AddHostValue(const std::wstring& name, Value value);
    // Script globals, then host-provided ones, then the resolver.
    std::optional<Value> LookupGlobal(const std::wstring& name) const;
    bool IsGlobalDefined(const std::wstring& folded) const;
};

// Created on first use with the built-in functions registered; never destroyed, so that host
// objects held by globals are not torn down after the host's own statics.
Runtime& TheRuntime();

// Built-in function sets (each registers its functions on the runtime).
void AddCoreBuiltins(Runtime& runtime);
void AddStringBuiltins(Runtime& runtime);
void AddIniBuiltins(Runtime& runtime);
void AddMathBuiltins(Runtime& runtime);
void AddStreamBuiltins(Runtime& runtime);
void AddFileBuiltins(Runtime& runtime);

// Output of print and format: the listener, or the stream given as `to:`.
void WriteOutput(const Args& args, const std::wstring& text);

// Calls above this depth fail with a runtime error instead of overflowing the stack.
constexpr int kMaxCallDepth = 200;

} // namespace maxscript::detail
