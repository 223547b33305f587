// The `maxOps` global of scripts: node lookup by handle and node cloning.

#include "sdk/interface.h"
#include "src/script/extraglobals.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

Value GetNodeByHandle(const std::vector<Value>& args, const maxscript::Keywords&) {
    const int handle = args[0].ToInteger();
    if (handle <= 0) return Value();
    return Wrap(GetCOREInterface()->GetINodeByHandle(static_cast<ULONG>(handle)));
}

CloneType ToCloneType(const Value& v) {
    if (!v.IsName()) maxscript::ThrowConversionError(v, L"Name");
    const std::wstring& name = v.AsName();
    if (SameName(name, L"copy")) return NODE_COPY;
    if (SameName(name, L"instance")) return NODE_INSTANCE;
    if (SameName(name, L"reference")) return NODE_REFERENCE;
    maxscript::ThrowRuntimeError(L"cloneType must be #copy, #instance or #reference, got: #" +
                                 name);
}

// `maxOps.cloneNodes <nodes> offset:[x,y,z] expandHierarchy:<bool> cloneType:#copy
// newNodes:&nn actualNodeList:&al`: true when the nodes were cloned. The new nodes go to
// newNodes: and the nodes that were cloned (the given ones with their hierarchies, when
// expanded) to actualNodeList:, each a by-reference argument.
Value CloneNodes(const std::vector<Value>& args, const maxscript::Keywords& keywords) {
    INodeTab nodes;
    for (INode* n : ToNodes(args[0]))
        nodes.AppendNode(n);
    Point3 offset = ToPoint3(keywords.Get(L"offset", Value::Point3(0, 0, 0)));
    const bool expand = keywords.Get(L"expandHierarchy", Value::Bool(false)).ToBool();
    const CloneType type = ToCloneType(keywords.Get(L"cloneType", Value::Name(L"copy")));
    const Value* newNodes = keywords.Find(L"newNodes");
    const Value* actual = keywords.Find(L"actualNodeList");
    for (const Value* out : {newNodes, actual})
        if (out && !maxscript::IsReference(*out))
            maxscript::ThrowTypeError(L"cloneNodes: newNodes: and actualNodeList: take a "
                                      L"by-reference argument (&var), got: " +
                                      out->Print());
    INodeTab clones, originals;
    if (!GetCOREInterface()->CloneNodes(nodes, offset, expand, type, &originals, &clones))
        return Value::Bool(false);
    auto list = [](const INodeTab& tab) {
        std::vector<INode*> out;
        for (int i = 0; i < tab.Count(); ++i)
            out.push_back(tab[i]);
        return NodesToArray(out);
    };
    if (newNodes) maxscript::AssignThrough(*newNodes, list(clones));
    if (actual) maxscript::AssignThrough(*actual, list(originals));
    return Value::Bool(true);
}

} // namespace

void InstallMaxOpsGlobal() {
    auto maxOps = MakeInterfaceObject(L"maxOps");
    maxOps->Method(L"getNodeByHandle", 1, GetNodeByHandle).Method(L"cloneNodes", 1, CloneNodes);
    SetSceneGlobal(L"maxOps", Value::Object(maxOps));
}

} // namespace host::script
