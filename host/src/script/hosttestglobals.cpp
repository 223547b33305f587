// The stand-in's own functions for test scripts (named host...): they do what a user or the
// machine around the host would (open a window, answer a message box, fail a file operation)
// and show what the host recorded.

#include "sdk/control.h"
#include "sdk/filefaults.h"
#include "sdk/hosttools.h"
#include "sdk/notify.h"
#include "sdk/uirecorder.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

const std::wstring& NameArg(const Value& v) {
    if (!v.IsName()) maxscript::ThrowConversionError(v, L"Name");
    return v.AsName();
}

test::FileOperation OperationOf(const Value& v) {
    const std::wstring& name = NameArg(v);
    if (SameName(name, L"save")) return test::FileOperation::Save;
    if (SameName(name, L"saveNodes")) return test::FileOperation::SaveNodes;
    if (SameName(name, L"open")) return test::FileOperation::Open;
    if (SameName(name, L"merge")) return test::FileOperation::Merge;
    maxscript::ThrowRuntimeError(L"hostInjectFileFault: unknown operation #" + name);
}

// `hostInjectFileFault #save|#saveNodes|#open|#merge [kind:#host|#other]
// [at:#start|#afterContent]`.
Value InjectFileFault(const Args& args) {
    args.ExpectCount(1);
    const test::FileOperation op = OperationOf(args[0]);
    const Value kind = args.keywords.Get(L"kind", Value::Name(L"host"));
    const Value at = args.keywords.Get(L"at", Value::Name(L"start"));
    if (!SameName(NameArg(kind), L"host") && !SameName(NameArg(kind), L"other"))
        maxscript::ThrowRuntimeError(L"hostInjectFileFault: kind must be #host or #other");
    if (!SameName(NameArg(at), L"start") && !SameName(NameArg(at), L"afterContent"))
        maxscript::ThrowRuntimeError(L"hostInjectFileFault: at must be #start or #afterContent");
    test::InjectFileFault(op,
                          SameName(kind.AsName(), L"host") ? test::FaultKind::HostException
                                                           : test::FaultKind::OtherException,
                          SameName(at.AsName(), L"start") ? test::FaultPoint::Start
                                                          : test::FaultPoint::AfterContent);
    return Value::Ok();
}

int ButtonOf(const Value& v) {
    static const std::pair<const wchar_t*, int> kButtons[] = {
        {L"ok", IDOK},       {L"cancel", IDCANCEL}, {L"yes", IDYES},      {L"no", IDNO},
        {L"abort", IDABORT}, {L"retry", IDRETRY},   {L"ignore", IDIGNORE}};
    if (v.IsInteger()) return v.AsInteger();
    for (const auto& [name, button] : kButtons)
        if (SameName(NameArg(v), name)) return button;
    maxscript::ThrowRuntimeError(L"hostQueueMessageBoxAnswer: unknown button #" + v.AsName());
}

} // namespace

void InstallHostTestGlobals() {
    SetSceneFunction(L"hostInjectFileFault", InjectFileFault);
    SetSceneFunction(L"hostQueueMessageBoxAnswer", [](const Args& args) {
        args.ExpectCount(1);
        test::QueueMessageBoxAnswer(ButtonOf(args[0]));
        return Value::Ok();
    });
    SetSceneFunction(L"hostAddWindow", [](const Args& args) {
        args.ExpectCount(1);
        test::AddWindow(args[0].ToString());
        return Value::Ok();
    });
    // Makes a window of this title the active one ("" gives the main window back).
    SetSceneFunction(L"hostActivateWindow", [](const Args& args) {
        args.ExpectCount(1);
        test::SetActiveWindowTitle(args[0].ToString());
        return Value::Ok();
    });
    SetSceneFunction(L"hostSetTrackViewTrackSet", [](const Args& args) {
        args.ExpectCount(2);
        if (!args[1].IsArray()) maxscript::ThrowConversionError(args[1], L"Array");
        std::vector<Control*> controllers;
        for (const Value& v : args[1].AsArray()) {
            ReferenceTarget* t = Unwrap(v, L"Controller");
            auto* c = dynamic_cast<Control*>(t);
            if (!c) maxscript::ThrowConversionError(v, L"Controller");
            controllers.push_back(c);
        }
        test::SetTrackViewTrackSet(args[0].ToString(), controllers);
        return Value::Ok();
    });
    // The names of the nodes the last render drew.
    SetSceneFunction(L"hostRenderedNodes", [](const Args& args) {
        args.ExpectCount(0);
        std::vector<Value> names;
        for (const auto& name : test::RenderedNodes())
            names.push_back(Value::String(name));
        return Value::Array(std::move(names));
    });
    // `hostAnswer "<line>"`: queues the answer that a line of an answers file gives
    // ("dialog 131 check 1008 command 1", "messagebox no", ...).
    SetSceneFunction(L"hostAnswer", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsString()) maxscript::ThrowConversionError(args[0], L"String");
        try {
            ui::LoadAnswersText(args[0].AsString(), "hostAnswer");
        } catch (const ui::RecorderError& e) {
            const std::string what = e.what();
            maxscript::ThrowRuntimeError(L"hostAnswer: " + std::wstring(what.begin(), what.end()));
        }
        return Value::Ok();
    });
    // Every user-interface request recorded so far, oldest first, as its description.
    SetSceneFunction(L"hostUiRequests", [](const Args& args) {
        args.ExpectCount(0);
        std::vector<Value> requests;
        for (const ui::Request& request : test::UiLog())
            requests.push_back(Value::String(ui::Describe(request)));
        return Value::Array(std::move(requests));
    });
    SetSceneFunction(L"hostToolCallLog", [](const Args& args) {
        args.ExpectCount(0);
        std::vector<Value> calls;
        for (const auto& call : test::ToolCallLog())
            calls.push_back(Value::String(call));
        return Value::Array(std::move(calls));
    });
}

} // namespace host::script
