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

} // namespace

bool ExecuteMAXScriptScript(const wchar_t* text, int source, BOOL quietErrors, FPValue* result,
                            BOOL logQuietErrors) {
    host::InstallScriptBridge();
    if (result) result->Clear();
    try {
        Value v = maxscript::Execute(text ? text : L"");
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
