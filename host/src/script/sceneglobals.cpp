// Scene functions and globals of scripts: selection, objects, deletion, lookups by name and
// `$` paths, `max undo`/`max redo` and `undo on|off`.

#include <algorithm>

#include "maxscript/text.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/modifier.h"
#include "src/objects/nodemodelling.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// A live set of nodes (the selection, all objects, a path's matches): indexable from 1,
// walkable with `for`, with a count.
class NodeCollection : public maxscript::HostObject {
public:
    NodeCollection(std::wstring printForm, std::function<std::vector<INode*>()> nodes)
        : printForm_(std::move(printForm)), nodes_(std::move(nodes)) {}

    std::wstring ClassName() const override { return L"ObjectSet"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return printForm_; }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(static_cast<int>(nodes_().size()));
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        int i = index.ToInteger();
        std::vector<INode*> nodes = nodes_();
        if (i < 1 || i > static_cast<int>(nodes.size())) return Value();
        return Wrap(nodes[static_cast<std::size_t>(i - 1)]);
    }
    std::optional<std::vector<Value>> Items() override { return NodesToArray(nodes_()).AsArray(); }

private:
    std::wstring printForm_;
    std::function<std::vector<INode*>()> nodes_;
};

std::vector<INode*> SelectedNodes() {
    Interface* ip = GetCOREInterface();
    std::vector<INode*> nodes;
    for (int i = 0; i < ip->GetSelNodeCount(); ++i)
        nodes.push_back(ip->GetSelNode(i));
    return nodes;
}

// The nodes (already without duplicates) as a node table.
INodeTab Tab(const std::vector<INode*>& nodes) {
    INodeTab tab;
    tab.Append(static_cast<int>(nodes.size()), nodes.data());
    return tab;
}

Value Select(const Args& args) {
    args.ExpectCount(1);
    INodeTab nodes = Tab(ToNodes(args[0]));
    Interface* ip = GetCOREInterface();
    ip->ClearNodeSelection(FALSE);
    ip->SelectNodeTab(nodes, TRUE, FALSE);
    return Value::Ok();
}

Value SelectMore(const Args& args) {
    args.ExpectCount(1);
    INodeTab nodes = Tab(ToNodes(args[0]));
    GetCOREInterface()->SelectNodeTab(nodes, TRUE, FALSE);
    return Value::Ok();
}

Value Deselect(const Args& args) {
    args.ExpectCount(1);
    INodeTab nodes = Tab(ToNodes(args[0]));
    GetCOREInterface()->SelectNodeTab(nodes, FALSE, FALSE);
    return Value::Ok();
}

Value ClearSelection(const Args& args) {
    args.ExpectCount(0);
    GetCOREInterface()->ClearNodeSelection(FALSE);
    return Value::Ok();
}

Value Delete(const Args& args) {
    args.ExpectCount(1);
    INodeTab nodes = Tab(ToNodes(args[0]));
    GetCOREInterface9()->DeleteNodes(nodes);
    return Value::Integer(nodes.Count());
}

// MAXScript name patterns: '*' any run, '?' one character; case-insensitive.
bool Matches(const std::wstring& pattern, const std::wstring& text) {
    return maxscript::detail::WildcardMatch(maxscript::detail::Fold(text),
                                            maxscript::detail::Fold(pattern));
}

// getNodeByName <name> [exact:<bool>] [ignoreCase:<bool>] [all:<bool>]: names compare without
// regard to case unless ignoreCase:false (or exact:true) is given; all:true answers every node
// of that name as an array.
Value GetNodeByName(const Args& args) {
    args.ExpectCount(1);
    std::wstring name = args[0].ToString();
    bool exact = args.keywords.Get(L"exact", Value::Bool(false)).ToBool() ||
                 !args.keywords.Get(L"ignoreCase", Value::Bool(true)).ToBool();
    const bool all = args.keywords.Get(L"all", Value::Bool(false)).ToBool();
    std::vector<INode*> found;
    for (INode* n : SceneNodes()) {
        if (!(exact ? name == n->GetName() : SameName(name, n->GetName()))) continue;
        if (!all) return Wrap(n);
        found.push_back(n);
    }
    return all ? NodesToArray(found) : Value();
}

// `$path`: segments separated by '/', the first matched against every scene node, each next
// one against the children of the previous matches.
std::vector<INode*> Resolve(const std::wstring& path) {
    std::vector<std::wstring> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find(L'/', start);
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::wstring::npos) break;
        start = slash + 1;
    }
    std::vector<INode*> matches;
    for (INode* n : SceneNodes())
        if (Matches(segments[0], n->GetName())) matches.push_back(n);
    for (std::size_t s = 1; s < segments.size(); ++s) {
        std::vector<INode*> next;
        for (INode* parent : matches)
            for (int i = 0; i < parent->NumberOfChildren(); ++i)
                if (Matches(segments[s], parent->GetChildNode(i)->GetName()))
                    next.push_back(parent->GetChildNode(i));
        matches = std::move(next);
    }
    return matches;
}

Value ResolvePath(const std::wstring& path) {
    if (path.empty()) {
        std::vector<INode*> sel = SelectedNodes();
        if (sel.empty()) return Value();
        if (sel.size() == 1) return Wrap(sel[0]);
        return Value::Object(std::make_shared<NodeCollection>(L"$selection", SelectedNodes));
    }
    bool pattern = path.find_first_of(L"*?") != std::wstring::npos;
    std::vector<INode*> matches = Resolve(path);
    if (!pattern) return matches.empty() ? Value() : Wrap(matches[0]);
    return Value::Object(
        std::make_shared<NodeCollection>(L"$" + path, [path] { return Resolve(path); }));
}

void RunMaxCommand(const std::vector<std::wstring>& words) {
    if (words.empty()) maxscript::ThrowRuntimeError(L"max: command expected");
    if (const auto* handler = MaxCommand(words[0])) return (*handler)(words);
    std::wstring text;
    for (const auto& w : words)
        text += (text.empty() ? L"" : L" ") + w;
    maxscript::ThrowRuntimeError(L"Unknown max command: " + text);
}

Value UndoContext(bool on, const std::function<Value()>& body) {
    if (!on) {
        theHold.Suspend();
        try {
            Value v = body();
            theHold.Resume();
            return v;
        } catch (...) {
            theHold.Resume();
            throw;
        }
    }
    // What ran before an error stays done, and undoable.
    theHold.Begin();
    try {
        Value v = body();
        theHold.Accept(L"MAXScript");
        return v;
    } catch (...) {
        theHold.Accept(L"MAXScript");
        throw;
    }
}

// addModifier <node | nodes> <modifier> [before:<index>]: mapped over a collection, each node
// gets the same modifier (an instance). An object-space modifier goes below the node's
// world-space ones.
Value AddModifierFn(const Args& args) {
    args.ExpectCount(2);
    if (args[0].IsUndefined()) maxscript::ThrowConversionError(args[0], L"node");
    const std::vector<INode*> nodes = ToNodes(args[0]);
    ReferenceTarget* mod = Unwrap(args[1], L"modifier");
    if (!mod ||
        (mod->SuperClassID() != SCLASS_OSMODIFIER && mod->SuperClassID() != SCLASS_WSMODIFIER))
        maxscript::ThrowConversionError(args[1], L"modifier");
    const int before = args.keywords.Get(L"before", Value::Integer(0)).ToInteger();
    for (INode* node : nodes) {
        int at = before;
        if (mod->SuperClassID() == SCLASS_OSMODIFIER)
            at = std::max(at, host::ui::NumWorldSpaceModifiers(node));
        if (!host::ui::AddModifier(node, static_cast<Modifier*>(mod), at))
            maxscript::ThrowRuntimeError(L"Cannot add the modifier at that position");
    }
    return Value::Ok();
}

// deleteModifier <node> <index | modifier>: the index is 1-based from the top of the stack.
Value DeleteModifierFn(const Args& args) {
    args.ExpectCount(2);
    INode* node = RequireNode(args[0]);
    if (args[1].IsObject()) {
        ReferenceTarget* mod = Unwrap(args[1], L"modifier");
        const int at = mod && (mod->SuperClassID() == SCLASS_OSMODIFIER ||
                               mod->SuperClassID() == SCLASS_WSMODIFIER)
                           ? host::ui::FindStackModifier(node, static_cast<Modifier*>(mod))
                           : -1;
        if (at < 0 || !host::ui::DeleteModifier(node, at))
            maxscript::ThrowRuntimeError(L"The modifier is not in the stack of " +
                                         std::wstring(node->GetName()));
        return Value::Ok();
    }
    int index = args[1].ToInteger();
    if (index < 1 || !host::ui::DeleteModifier(node, index - 1))
        maxscript::ThrowRuntimeError(L"No modifier at index " + std::to_wstring(index));
    return Value::Ok();
}

// `getDir #scene` and the other folders the core interface knows.
Value GetDirFn(const Args& args) {
    args.ExpectCount(1);
    if (!args[0].IsName()) maxscript::ThrowConversionError(args[0], L"Name");
    const std::wstring& which = args[0].AsName();
    int dir = SameName(which, L"scene")     ? APP_SCENE_DIR
              : SameName(which, L"maxroot") ? APP_MAXROOT_DIR
              : SameName(which, L"temp")    ? APP_TEMP_DIR
                                            : -1;
    if (dir < 0) maxscript::ThrowRuntimeError(L"getDir: unknown folder #" + which);
    return Value::String(GetCOREInterface()->GetDir(dir));
}

} // namespace

void InstallSceneGlobals() {
    SetSceneFunction(L"select", Select);
    SetSceneFunction(L"selectMore", SelectMore);
    SetSceneFunction(L"deselect", Deselect);
    SetSceneFunction(L"clearSelection", ClearSelection);
    SetSceneFunction(L"delete", Delete);
    SetSceneFunction(L"getNodeByName", GetNodeByName);
    SetSceneFunction(L"addModifier", AddModifierFn);
    SetSceneFunction(L"getDir", GetDirFn);
    SetSceneFunction(L"deleteModifier", DeleteModifierFn);
    SetSceneGlobal(L"selection",
                   Value::Object(std::make_shared<NodeCollection>(L"$selection", SelectedNodes)));
    SetSceneGlobal(L"objects",
                   Value::Object(std::make_shared<NodeCollection>(L"$objects", SceneNodes)));
    RegisterMaxCommand(L"undo", [](const std::vector<std::wstring>&) { host::Undo(); });
    RegisterMaxCommand(L"redo", [](const std::vector<std::wstring>&) { host::Redo(); });
}

void InstallSceneHooks() {
    maxscript::SetPathResolver(ResolvePath);
    maxscript::SetMaxCommandHandler(RunMaxCommand);
    maxscript::SetUndoContextHandler(UndoContext);
}

} // namespace host::script
