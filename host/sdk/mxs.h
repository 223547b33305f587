#pragma once
// What a plug-in uses of MAXScript: running script text, registering primitives and raising the
// argument-count error.

#include "maxscript/maxscript.h"
#include "sdk/fpvalue.h"
#include "sdk/maxtypes.h"

#include <string>
#include <vector>

// Script source value of text that is not embedded in a scene file.
constexpr int kScriptSourceNonEmbedded = 2;

// Runs `text` through the interpreter. On success answers true and, when `result` is given, the
// script's value converted (string 8, int 1, float 0, bool 4, name 61, node 17, reference target
// 18, interface 59; undefined and ok and anything else void 46). On a script error answers false
// and leaves `result` void; the error text goes to the listener unless the error is quiet and
// `logQuietErrors` is FALSE.
bool ExecuteMAXScriptScript(const wchar_t* text, int source = kScriptSourceNonEmbedded,
                            BOOL quietErrors = FALSE, FPValue* result = nullptr,
                            BOOL logQuietErrors = TRUE);

// The MAXScript listener window as plug-ins write to it:
// `the_listener->edit_stream->printf(L"%s\n", name); the_listener->edit_stream->flush();`.
struct ListenerWindow {
    maxscript::ListenerStream* edit_stream;
};
extern ListenerWindow* const the_listener;

// A native MAXScript function published by name. Built as a static object, it is callable from
// every script while it exists:
//
//     static maxscript::Value OpenMyWindow(const maxscript::Args& args) {
//         if (args.Count() != 0) throw ArgCountError(L"OpenMyWindow", 0, args.Count());
//         ...
//         return maxscript::Value::Ok();
//     }
//     static Primitive openMyWindow(L"OpenMyWindow", &OpenMyWindow, 0);
class Primitive {
public:
    Primitive(const wchar_t* name, maxscript::NativeFn fn, int flags = 0);
    ~Primitive();
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;

    const std::wstring& Name() const { return name_; }
    int Flags() const { return flags_; }
    maxscript::Value Call(const maxscript::Args& args) const { return fn_(args); }

private:
    std::wstring name_;
    maxscript::NativeFn fn_;
    int flags_;
};

// The interpreter's argument-count error ("-- Argument count error: <name> wanted <expected>,
// got <given>"), thrown by primitives: `throw ArgCountError(L"Name", 0, count);`.
class ArgCountError : public maxscript::ScriptError {
public:
    ArgCountError(const wchar_t* name, int expected, int given);
    ArgCountError(const wchar_t* name, int expected, std::size_t given)
        : ArgCountError(name, expected, static_cast<int>(given)) {}
};

namespace host {
// The primitive registered under `name` (case-insensitive), or null.
const Primitive* FindPrimitive(const std::wstring& name);
} // namespace host

namespace host::test {
// Every non-quiet script error of ExecuteMAXScriptScript since the last clear (host-style text).
const std::vector<std::wstring>& ScriptErrorEvents();
void ClearScriptErrorEvents();

// One call of ExecuteMAXScriptScript: the text as given, the top-level statements it parsed to
// (0 when it did not parse) and the error switches it was called with.
struct ExecutedScript {
    std::wstring text;
    int statements = 0;
    int source = 0;
    BOOL quietErrors = FALSE;
    BOOL logQuietErrors = FALSE;
    bool hasResult = false;
};

// Notes every call of ExecuteMAXScriptScript while it exists (calls made by the scripts it notes
// included, after theirs), so that a test can see which script texts a caller ran. Logs nest:
// only the newest one notes.
class ExecutedScriptLog {
public:
    ExecutedScriptLog();
    ~ExecutedScriptLog();
    ExecutedScriptLog(const ExecutedScriptLog&) = delete;
    ExecutedScriptLog& operator=(const ExecutedScriptLog&) = delete;

    const std::vector<ExecutedScript>& Scripts() const { return scripts_; }
    std::vector<std::wstring> Texts() const;
    void Clear() { scripts_.clear(); }

    // The newest log, or null.
    static ExecutedScriptLog* Active();
    void Note(ExecutedScript script) { scripts_.push_back(std::move(script)); }

private:
    std::vector<ExecutedScript> scripts_;
    ExecutedScriptLog* previous_;
};
} // namespace host::test
