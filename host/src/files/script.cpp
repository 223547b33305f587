// MAXScript built-ins for scene files: saveMaxFile, loadMaxFile, mergeMaxFile, resetMaxFile,
// saveNodes,
// and the globals maxFilePath and maxFileName.

#include "script.h"

#include "maxscript/maxscript.h"
#include "sdk/interface.h"
#include "sdk/paths.h"
#include "sdk/scenefile.h"
#include "src/script/scriptvalues.h"

namespace host::files {

namespace {

using maxscript::Args;
using maxscript::Value;

// A bare file name means a file in the scenes folder, as in the host.
std::wstring ScriptPath(const Value& v) {
    std::wstring path = v.ToString();
    if (path.find_first_of(L"/\\") == std::wstring::npos) {
        std::wstring scenes = GetCOREInterface()->GetDir(APP_SCENE_DIR);
        if (!scenes.empty()) return PathJoin(scenes, path);
    }
    return path;
}

Value SaveMaxFile(const Args& args) {
    args.ExpectCount(1);
    return Value::Bool(SaveSceneFile(ScriptPath(args[0]).c_str()) != FALSE);
}

Value LoadMaxFile(const Args& args) {
    args.ExpectCount(1);
    return Value::Bool(LoadSceneFile(ScriptPath(args[0]).c_str()) != FALSE);
}

Value MergeMaxFile(const Args& args) {
    args.ExpectCount(1, 8);
    BOOL select = FALSE;
    for (std::size_t i = 1; i < args.Count(); ++i) {
        const Value& flag = args[i];
        if (!flag.IsName()) maxscript::ThrowConversionError(flag, L"Name");
        const std::wstring& name = flag.AsName();
        if (maxscript::SameName(name, L"select"))
            select = TRUE;
        else if (!maxscript::SameName(name, L"mergeDups") &&
                 !maxscript::SameName(name, L"useMergedMtlDups") &&
                 !maxscript::SameName(name, L"noRedraw"))
            maxscript::ThrowRuntimeError(L"mergeMaxFile: #" + name + L" is not supported");
    }
    return Value::Bool(MergeSceneFile(ScriptPath(args[0]).c_str(), TRUE, select, FALSE,
                                      kMergeDupKeepBoth, nullptr, kMergeDupMtlKeepMerged) != FALSE);
}

// saveNodes <node or nodes> <file> [quiet:]: the nodes and what they depend on, without
// changing the scene's file.
Value SaveNodes(const Args& args) {
    args.ExpectCount(2);
    INodeTab nodes;
    for (INode* n : script::ToNodes(args[0]))
        nodes.AppendNode(n);
    return Value::Bool(SaveNodesToFile(&nodes, ScriptPath(args[1]).c_str()) != FALSE);
}

Value ResetMaxFile(const Args& args) {
    args.ExpectCount(0, 1);
    if (args.Count() == 1 &&
        !(args[0].IsName() && maxscript::SameName(args[0].AsName(), L"noPrompt")))
        maxscript::ThrowRuntimeError(L"resetMaxFile: expected #noPrompt");
    ResetScene(TRUE);
    return Value::Ok();
}

struct Registration {
    Registration() {
        maxscript::RegisterGlobalFunction(L"saveMaxFile", SaveMaxFile);
        maxscript::RegisterGlobalFunction(L"loadMaxFile", LoadMaxFile);
        maxscript::RegisterGlobalFunction(L"mergeMaxFile", MergeMaxFile);
        maxscript::RegisterGlobalFunction(L"resetMaxFile", ResetMaxFile);
        maxscript::RegisterGlobalFunction(L"saveNodes", SaveNodes);
        UpdateScriptFileGlobals(L"");
    }
} registration;

} // namespace

void UpdateScriptFileGlobals(const std::wstring& path) {
    std::size_t slash = path.rfind(L'/');
    std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    maxscript::RegisterGlobalValue(L"maxFilePath", Value::String(folder));
    maxscript::RegisterGlobalValue(L"maxFileName", Value::String(name));
}

} // namespace host::files
