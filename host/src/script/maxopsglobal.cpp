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

// `maxOps.cloneNodes <nodes> offset:[x,y,z] expandHierarchy:<bool> cloneType:#copy`. The new
// nodes come back as the answer (the stand-in's scripts have no by-reference arguments for
// `newNodes:`); undefined when nothing was cloned.
Value CloneNodes(const std::vector<Value>& args, const maxscript::Keywords& keywords) {
    INodeTab nodes;
    for (INode* n : ToNodes(args[0]))
        nodes.AppendNode(n);
    Point3 offset = ToPoint3(keywords.Get(L"offset", Value::Point3(0, 0, 0)));
    const bool expand = keywords.Get(L"expandHierarchy", Value::Bool(false)).ToBool();
    const CloneType type = ToCloneType(keywords.Get(L"cloneType", Value::Name(L"copy")));
    INodeTab clones;
    if (!GetCOREInterface()->CloneNodes(nodes, offset, expand, type, nullptr, &clones))
        return Value();
    std::vector<INode*> out;
    for (int i = 0; i < clones.Count(); ++i)
        out.push_back(clones[i]);
    return NodesToArray(out);
}

} // namespace

void InstallMaxOpsGlobal() {
    auto maxOps = MakeInterfaceObject(L"maxOps");
    maxOps->Method(L"getNodeByHandle", 1, GetNodeByHandle).Method(L"cloneNodes", 1, CloneNodes);
    SetSceneGlobal(L"maxOps", Value::Object(maxOps));
}

} // namespace host::script
