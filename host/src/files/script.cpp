// MAXScript built-ins for scene files: saveMaxFile, loadMaxFile, mergeMaxFile, resetMaxFile,
// saveNodes,
// and the globals maxFilePath and maxFileName.

#include "script.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "maxscript/maxscript.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/paths.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/scriptwrap.h"
#include "sdk/tempdir.h"
#include "sdk/ui.h"
#include "sdk/winui.h"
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

// `quiet:true` runs the call in the host's quiet mode: whatever it or a handler of its
// notifications would ask or show goes to the listener only, and the mode is restored after.
class QuietForCall {
public:
    explicit QuietForCall(const Args& args)
        : was_(GetCOREInterface()->GetQuietMode(FALSE)),
          quiet_(args.keywords.Get(L"quiet", Value::Bool(false)).ToBool()) {
        if (quiet_) GetCOREInterface()->SetQuietMode(TRUE);
    }
    ~QuietForCall() {
        if (quiet_) GetCOREInterface()->SetQuietMode(was_);
    }
    QuietForCall(const QuietForCall&) = delete;
    QuietForCall& operator=(const QuietForCall&) = delete;

private:
    BOOL was_;
    bool quiet_;
};

// saveMaxFile <file> [quiet:]
Value SaveMaxFile(const Args& args) {
    args.ExpectCount(1);
    const QuietForCall quiet(args);
    return Value::Bool(SaveSceneFile(ScriptPath(args[0]).c_str()) != FALSE);
}

// loadMaxFile <file> [quiet:]
Value LoadMaxFile(const Args& args) {
    args.ExpectCount(1);
    const QuietForCall quiet(args);
    return Value::Bool(LoadSceneFile(ScriptPath(args[0]).c_str()) != FALSE);
}

// The nodes created while it lives (67 for each node a merge adds, also those of merges that
// handlers run meanwhile), listed as the scene lists them at the end: parents before children,
// children in their order. The cost follows those nodes, not the scene.
class CreatedNodeLog {
public:
    CreatedNodeLog() { RegisterNotification(&Note, this, NOTIFY_NODE_CREATED); }
    ~CreatedNodeLog() { UnRegisterNotification(&Note, this, NOTIFY_NODE_CREATED); }
    CreatedNodeLog(const CreatedNodeLog&) = delete;
    CreatedNodeLog& operator=(const CreatedNodeLog&) = delete;

    std::vector<INode*> InSceneOrder() const {
        INode* root = GetCOREInterface()->GetRootNode();
        std::unordered_set<INode*> wanted;
        for (auto [node, serial] : created_)
            if (IsLive(node, serial)) wanted.insert(node);
        // Each created node of the scene below no other created node starts a subtree; its
        // place is the path of child indices from the root, each index found from the end of
        // the parent's children, where added nodes go.
        std::vector<std::pair<std::vector<int>, INode*>> tops;
        for (INode* node : wanted) {
            std::vector<int> path;
            bool top = true;
            INode* child = node;
            INode* up = node->GetParentNode();
            for (; up; child = up, up = up->GetParentNode()) {
                if (wanted.contains(up)) top = false;
                int i = up->NumberOfChildren() - 1;
                while (i >= 0 && up->GetChildNode(i) != child)
                    --i;
                path.push_back(i);
                if (up->IsRootNode()) break;
            }
            if (top && up == root) {
                std::reverse(path.begin(), path.end());
                tops.emplace_back(std::move(path), node);
            }
        }
        std::sort(tops.begin(), tops.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<INode*> nodes;
        for (const auto& [path, top] : tops) {
            std::vector<INode*> pending{top};
            while (!pending.empty()) {
                INode* n = pending.back();
                pending.pop_back();
                if (wanted.contains(n)) nodes.push_back(n);
                for (int i = n->NumberOfChildren() - 1; i >= 0; --i)
                    pending.push_back(n->GetChildNode(i));
            }
        }
        return nodes;
    }

private:
    static void Note(void* param, NotifyInfo* info) {
        auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
        if (node)
            static_cast<CreatedNodeLog*>(param)->created_.emplace_back(node, node->HostSerial());
    }
    std::vector<std::pair<INode*, std::uint64_t>> created_;
};

// mergeMaxFile <file> [<names>] [#select] [duplicate action] [material action] [reparent
// action] [#noRedraw] [mergedNodes:<array>] [quiet:]
Value MergeMaxFile(const Args& args) {
    args.ExpectCount(1, 10);
    BOOL select = FALSE;
    int dupAction = kMergeDupKeepBoth;
    int mtlAction = kMergeDupMtlKeepMerged;
    Tab<WStr> names;
    bool byName = false;
    static const std::pair<const wchar_t*, int> dupActions[] = {
        {L"mergeDups", kMergeDupKeepBoth},
        {L"skipDups", kMergeDupSkip},
        {L"deleteOldDups", kMergeDupDeleteOld},
        {L"autoRenameDups", kMergeDupRename}};
    static const std::pair<const wchar_t*, int> mtlActions[] = {
        {L"useMergedMtlDups", kMergeDupMtlKeepMerged}, {L"useSceneMtlDups", kMergeDupMtlUseScene}};
    for (std::size_t i = 1; i < args.Count(); ++i) {
        const Value& flag = args[i];
        if (i == 1 && flag.IsArray()) {
            byName = true;
            for (const Value& name : flag.AsArray()) {
                const WStr text(name.ToString().c_str());
                names.Append(1, &text);
            }
            continue;
        }
        if (!flag.IsName()) maxscript::ThrowConversionError(flag, L"Name");
        const std::wstring& name = flag.AsName();
        bool known = false;
        for (const auto& [text, action] : dupActions)
            if (maxscript::SameName(name, text)) known = true, dupAction = action;
        for (const auto& [text, action] : mtlActions)
            if (maxscript::SameName(name, text)) known = true, mtlAction = action;
        if (maxscript::SameName(name, L"select"))
            select = TRUE;
        else if (!known && !maxscript::SameName(name, L"noRedraw") &&
                 !maxscript::SameName(name, L"neverReparent") &&
                 !maxscript::SameName(name, L"alwaysReparent"))
            maxscript::ThrowRuntimeError(L"mergeMaxFile: #" + name + L" is not supported");
    }
    const Value* mergedNodes = args.keywords.Find(L"mergedNodes");
    if (mergedNodes && !mergedNodes->IsArray())
        maxscript::ThrowConversionError(*mergedNodes, L"Array");
    std::optional<CreatedNodeLog> created;
    if (mergedNodes) created.emplace();
    const BOOL merged = MergeSceneFile(ScriptPath(args[0]).c_str(), TRUE, select, FALSE, dupAction,
                                       byName ? &names : nullptr, mtlAction);
    if (merged && mergedNodes)
        for (INode* n : created->InSceneOrder())
            mergedNodes->AsArray().push_back(script::Wrap(n));
    return Value::Bool(merged != FALSE);
}

// getMAXFileObjectNames <file> [quiet:]: the names of the file's nodes.
Value GetMaxFileObjectNames(const Args& args) {
    args.ExpectCount(1);
    std::vector<std::wstring> names;
    if (!ReadSceneFileNodeNames(ScriptPath(args[0]).c_str(), names))
        maxscript::ThrowRuntimeError(LastSceneFileError().data());
    std::vector<Value> items;
    for (const std::wstring& name : names)
        items.push_back(Value::String(name));
    return Value::Array(std::move(items));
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

// The hold file: one per process, in the private temporary folder.
std::wstring HoldFile() {
    return PathJoin(PrivateTempDir(), L"maxhold.mx");
}

// holdMaxFile(): the scene into the hold file; the scene's file name and save flag stay.
Value HoldMaxFile(const Args& args) {
    args.ExpectCount(0);
    Interface* ip = GetCOREInterface();
    const std::wstring current = ip->GetCurFilePath().data();
    const BOOL required = ip->IsSceneSaveRequired();
    const BOOL saved = SaveSceneFile(HoldFile().c_str());
    SetCurFilePath(std::filesystem::path(current));
    UpdateScriptFileGlobals(current);
    ip->SetSaveRequiredFlag(required);
    return Value::Bool(saved != FALSE);
}

// fetchMaxFile [quiet:]: the held scene in place of the open one, under the file name the
// scene had; asks first unless quiet. False when nothing is held or the user declines.
Value FetchMaxFile(const Args& args) {
    args.ExpectCount(0);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ToNativePath(HoldFile()), ec)) return Value::Bool(false);
    if (!args.keywords.Get(L"quiet", Value::Bool(false)).ToBool() &&
        MessageBoxW(GetCOREInterface()->GetMAXHWnd(), L"About to Fetch. OK?", L"Fetch",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return Value::Bool(false);
    Interface* ip = GetCOREInterface();
    const std::wstring current = ip->GetCurFilePath().data();
    if (!LoadSceneFile(HoldFile().c_str())) return Value::Bool(false);
    SetCurFilePath(std::filesystem::path(current));
    UpdateScriptFileGlobals(current);
    ip->SetSaveRequiredFlag(TRUE);
    return Value::Bool(true);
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
        maxscript::RegisterGlobalFunction(L"getMAXFileObjectNames", GetMaxFileObjectNames);
        maxscript::RegisterGlobalFunction(L"resetMaxFile", ResetMaxFile);
        maxscript::RegisterGlobalFunction(L"holdMaxFile", HoldMaxFile);
        maxscript::RegisterGlobalFunction(L"fetchMaxFile", FetchMaxFile);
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
