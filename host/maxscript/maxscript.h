#pragma once
// The stand-in host's MAXScript interpreter: executing script text, the listener, script
// errors, global variables and the hooks through which the rest of the host (scene, function
// publishing, undo) makes itself reachable from scripts.

#include "maxscript/value.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace maxscript {

// ---- Errors ---------------------------------------------------------------------------------

enum class ErrorKind {
    Runtime,         // "-- Runtime error: <message>"
    Syntax,          // "-- Syntax error: at <token>, expected <what>"
    Type,            // "-- Type error: <message>"
    UnknownProperty, // "-- Unknown property: "<name>" in <object>"
    ArgumentCount,   // "-- Argument count error: <name> wanted <n>, got <m>"
    Conversion,      // "-- Unable to convert: <value> to type: <Type>"
    NoFunction,      // "-- No ""<op>"" function for <value>"
    Thrown,          // `throw "text"` from a script: "-- Runtime error: <text>"
};

class ScriptError : public std::exception {
public:
    // `message` is the text after the kind's label, e.g. for UnknownProperty
    // `"x" in $Box:b1`, for ArgumentCount `foo wanted 1, got 2`.
    ScriptError(ErrorKind kind, std::wstring message, int line = 0, int column = 0);

    ErrorKind Kind() const { return kind_; }
    const std::wstring& Message() const { return message_; }
    int Line() const { return line_; }     // 1-based; 0 when unknown
    int Column() const { return column_; } // 1-based; 0 when unknown
    // Sets the position unless one is already known (the innermost statement wins).
    void SetPositionIfUnknown(int line, int column);

    // The host-style error line, e.g. `-- Runtime error: array index out of range: 4`.
    std::wstring Text() const;
    const char* what() const noexcept override; // Text() in UTF-8

private:
    ErrorKind kind_;
    std::wstring message_;
    int line_;
    int column_;
    std::string utf8_;
};

// The host's ArgCountError: "<name> wanted <expected>, got <given>".
[[noreturn]] void ThrowArgCountError(const std::wstring& name, int expected, int given);
[[noreturn]] void ThrowRuntimeError(const std::wstring& message);
[[noreturn]] void ThrowTypeError(const std::wstring& message);
// `Unknown property: "<property>" in <object's printed form>`.
[[noreturn]] void ThrowUnknownProperty(const std::wstring& property, const Value& object);
// `Unable to convert: <value's printed form> to type: <typeName>`.
[[noreturn]] void ThrowConversionError(const Value& value, const std::wstring& typeName);

// `quitMax`: unwinds every script (no `try` catches it) up to the host, which ends the session
// with the exit code.
struct QuitRequest {
    int exitCode = 0;
};

// ---- Listener -------------------------------------------------------------------------------

// The listener's output stream. printf follows Windows wide-format rules: in the wide format
// `%s` takes a wide string (`const wchar_t*`), `%S` and `%hs` a narrow one.
class ListenerStream {
public:
    void printf(const wchar_t* format, ...);
    void puts(const wchar_t* text);
    void puts(const std::wstring& text) { puts(text.c_str()); }
    void flush();
};

ListenerStream& Listener();
using ListenerSink = std::function<void(const std::wstring&)>;
// Replaces where listener output goes; an empty function restores standard output (UTF-8).
// Answers the sink it replaces (so that a test can put it back).
ListenerSink SetListenerSink(ListenerSink sink);
// Prints the error's host-style text (and its position when known) to the listener.
void ReportError(const ScriptError& error);

// ---- Execution ------------------------------------------------------------------------------

// Runs a whole program and answers the value of its last expression; throws ScriptError
// (syntax errors before anything runs, runtime errors where they happen).
Value Execute(const std::wstring& source);
// Runs a MAXScript file (UTF-8); a script error or an unreadable file is reported to the
// listener and answers false.
bool RunFile(const std::filesystem::path& path);

// ---- Globals and host hooks -----------------------------------------------------------------

// Host-provided globals survive ClearGlobals; script globals do not. Names are
// case-insensitive. A script global of the same name hides a host-provided one.
void RegisterGlobalFunction(const std::wstring& name, NativeFn fn);
void RegisterGlobalValue(const std::wstring& name, Value value);

// A system global: reads call `get`, assignments (also inside blocks and functions, unless a
// local of that name exists) call `set`; a null `set` makes it read-only.
using GlobalGetter = std::function<Value()>;
using GlobalSetter = std::function<void(const Value&)>;
void RegisterGlobalProperty(const std::wstring& name, GlobalGetter get, GlobalSetter set);

// A script global, else a registered one, else what the global resolver answers.
std::optional<Value> GetGlobal(const std::wstring& name);
void SetGlobal(const std::wstring& name, Value value); // a script global
void ClearGlobals();                                   // forgets script globals

// The hooks through which the host answers scripts. Each setter answers the hook it replaces,
// so that a caller installing its own for a while can put the previous one back.
using GlobalResolver = std::function<std::optional<Value>(const std::wstring& name)>;
using PathResolver = std::function<Value(const std::wstring& path)>;
using MaxCommandHandler = std::function<void(const std::vector<std::wstring>& words)>;
using UndoContextHandler = std::function<Value(bool on, const std::function<Value()>& body)>;

// Runs the body of a context expression other than undo: kind is the context's folded name
// ("animate", "time", "level", "coordsys", "in", "about", "redraw", "quiet", ...), value what the
// script gave it (`coordsys world` gives the name #world). Without a handler the body runs.
using ContextHandler = std::function<Value(const std::wstring& kind, const Value& value,
                                           const std::function<Value()>& body)>;
ContextHandler SetContextHandler(ContextHandler handler);

// Answers names that are no variable (core interfaces by published name, class constructors);
// nullopt when the name is unknown (the script then sees `undefined`).
GlobalResolver SetGlobalResolver(GlobalResolver resolver);
// Answers `$name`, `$'name with spaces'` and `$` (empty path: the selection), with the path
// text as written (wildcards and '/' untouched); undefined when nothing matches.
PathResolver SetPathResolver(PathResolver resolver);
// Runs `max <command words>` (e.g. {L"undo"}).
MaxCommandHandler SetMaxCommandHandler(MaxCommandHandler handler);
// Wraps `undo on|off <expr>`: the handler runs `body` inside (or outside) an undo record and
// answers its value. Without a handler the body simply runs.
UndoContextHandler SetUndoContextHandler(UndoContextHandler handler);

// ---- By-reference arguments and persistent globals -------------------------------------------

// `&x` in a call is a reference to the variable, property or item x. A native function that
// answers through an argument (`maxOps.cloneNodes $a newNodes:&nn`) stores with
// AssignThrough, which throws a type error for any other value.
bool IsReference(const Value& v);
void AssignThrough(const Value& reference, const Value& value);
// What a reference points at now; any other value as it is.
Value Dereference(const Value& v);

// The script globals declared `persistent global`, in declaration order; ForgetPersistentGlobals
// removes them (with their values), as a new scene does; SetPersistentGlobal declares one with
// its value, as opening a scene that keeps it does.
std::vector<std::wstring> PersistentGlobalNames();
void ForgetPersistentGlobals();
void SetPersistentGlobal(const std::wstring& name, Value value);

// ---- INI settings ---------------------------------------------------------------------------

// The file getMAXIniFile() answers; answers the previous one. Without one (an empty path),
// getMAXIniFile() answers 3dsmax.ini in the current folder.
std::filesystem::path SetMaxIniFile(const std::filesystem::path& path);
std::filesystem::path GetMaxIniFile();

} // namespace maxscript
