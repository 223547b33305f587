#include "maxscript/evaluator.h"
#include "maxscript/parser.h"
#include "sdk/fpscript.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/superclasses.h"
#include "src/fp/script_objects.h"

using maxscript::Value;

namespace host::test {
namespace {
std::vector<std::wstring>& ErrorEvents() {
    static auto* list = new std::vector<std::wstring>();
    return *list;
}
} // namespace
const std::vector<std::wstring>& ScriptErrorEvents() {
    return ErrorEvents();
}
void ClearScriptErrorEvents() {
    ErrorEvents().clear();
}

namespace {
ExecutedScriptLog*& ActiveLog() {
    static ExecutedScriptLog* active = nullptr;
    return active;
}
} // namespace

ExecutedScriptLog::ExecutedScriptLog() : previous_(ActiveLog()) {
    ActiveLog() = this;
}

ExecutedScriptLog::~ExecutedScriptLog() {
    ActiveLog() = previous_;
}

ExecutedScriptLog* ExecutedScriptLog::Active() {
    return ActiveLog();
}

std::vector<std::wstring> ExecutedScriptLog::Texts() const {
    std::vector<std::wstring> texts;
    for (const ExecutedScript& s : scripts_)
        texts.push_back(s.text);
    return texts;
}
} // namespace host::test

namespace {

// The value a script answered, as the host hands it to C++.
FPValue ResultOf(const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::String:
        return FPValue::String(v.AsString().c_str());
    case Value::Kind::Name:
        return FPValue::NameText(v.AsName().c_str());
    case Value::Kind::Integer:
        return FPValue::Int(v.AsInteger());
    case Value::Kind::Float:
        return FPValue::Float(v.AsFloat());
    case Value::Kind::Bool:
        return FPValue::Bool(v.AsBool() ? TRUE : FALSE);
    case Value::Kind::Object:
        if (auto* o = dynamic_cast<host::detail::InterfaceObject*>(v.AsObject().get()))
            return FPValue::Interface(o->Interface());
        if (ReferenceTarget* t = host::detail::TargetOf(v)) {
            if (t->SuperClassID() == SCLASS_NODE) return FPValue::Node(static_cast<INode*>(t));
            return FPValue::RefTarg(t);
        }
        return FPValue();
    default:
        return FPValue();
    }
}

void ReportFailure(const maxscript::ScriptError& error, BOOL quietErrors, BOOL logQuietErrors) {
    if (!quietErrors) host::test::ErrorEvents().push_back(error.Text());
    if (!quietErrors || logQuietErrors) maxscript::ReportError(error);
}

void Note(const host::test::ExecutedScript& script) {
    if (auto* log = host::test::ExecutedScriptLog::Active()) log->Note(script);
}

// Parses the script's text and notes the call in the active log, also when it does not parse.
std::shared_ptr<const maxscript::detail::Program> ParseAndNote(host::test::ExecutedScript script) {
    std::shared_ptr<const maxscript::detail::Program> program;
    try {
        program = maxscript::detail::Parse(script.text);
    } catch (...) {
        Note(script);
        throw;
    }
    script.statements = static_cast<int>(program->root->children.size());
    Note(script);
    return program;
}

} // namespace

bool ExecuteMAXScriptScript(const wchar_t* text, int scriptSource, BOOL quietErrors,
                            FPValue* result, BOOL logQuietErrors) {
    host::InstallScriptBridge();
    if (result) result->Clear();
    try {
        const auto program = ParseAndNote(
            {text ? text : L"", 0, scriptSource, quietErrors, logQuietErrors, result != nullptr});
        Value v = maxscript::detail::RunProgram(program);
        if (result) *result = ResultOf(v);
        return true;
    } catch (const maxscript::ScriptError& e) {
        ReportFailure(e, quietErrors, logQuietErrors);
    } catch (const MAXException& e) {
        ReportFailure(maxscript::ScriptError(maxscript::ErrorKind::Runtime, e.message.str()),
                      quietErrors, logQuietErrors);
    } catch (const std::exception& e) {
        ReportFailure(
            maxscript::ScriptError(maxscript::ErrorKind::Runtime, host::detail::Widen(e.what())),
            quietErrors, logQuietErrors);
    }
    return false;
}
