#include "src/script/scriptvalues.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "sdk/interface.h"
#include "sdk/scriptwrap.h"
#include "src/classes/script_color.h"

namespace host::script {

using maxscript::Value;

namespace {
DWORD Channel(const Value& v) {
    float f = v.ToFloat();
    if (!std::isfinite(f)) maxscript::ThrowConversionError(v, L"Color");
    return static_cast<DWORD>(std::clamp(std::lround(f), 0L, 255L));
}
} // namespace

DWORD ToColorRef(const Value& v) {
    if (v.IsPoint3()) {
        auto p = v.AsPoint3();
        return Channel(Value::Float(p.x)) | Channel(Value::Float(p.y)) << 8 |
               Channel(Value::Float(p.z)) << 16;
    }
    if (v.IsObject()) {
        auto& o = v.AsObject();
        return Channel(o->GetProperty(L"r")) | Channel(o->GetProperty(L"g")) << 8 |
               Channel(o->GetProperty(L"b")) << 16;
    }
    maxscript::ThrowConversionError(v, L"Color");
}

Value FromColorRef(DWORD color) {
    return MakeColorValue(static_cast<float>(color & 0xff), static_cast<float>((color >> 8) & 0xff),
                          static_cast<float>((color >> 16) & 0xff));
}

std::vector<INode*> ToNodes(const Value& v) {
    std::vector<INode*> nodes;
    if (v.IsUndefined()) return nodes;
    std::vector<Value> items;
    if (v.IsArray()) {
        items = v.AsArray();
    } else if (v.IsObject() && !dynamic_cast<TargetObject*>(v.AsObject().get())) {
        auto collection = v.AsObject()->Items();
        if (!collection) maxscript::ThrowConversionError(v, L"node");
        items = *collection;
    } else {
        items.push_back(v);
    }
    std::unordered_set<INode*> seen;
    for (const Value& item : items)
        if (INode* n = UnwrapNode(item))
            if (seen.insert(n).second) nodes.push_back(n);
    return nodes;
}

Value NodesToArray(const std::vector<INode*>& nodes) {
    std::vector<Value> items;
    for (INode* n : nodes)
        items.push_back(Wrap(n));
    return Value::Array(std::move(items));
}

std::vector<INode*> SceneNodes() {
    std::vector<INode*> nodes;
    std::function<void(INode*)> walk = [&](INode* n) {
        for (int i = 0; i < n->NumberOfChildren(); ++i) {
            nodes.push_back(n->GetChildNode(i));
            walk(n->GetChildNode(i));
        }
    };
    walk(GetCOREInterface()->GetRootNode());
    return nodes;
}

} // namespace host::script
