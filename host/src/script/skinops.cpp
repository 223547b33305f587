// `skinOps`, the Skin modifier's script functions as the host names them: addBone, removeBone,
// GetNumberBones, SetVertexWeights and GetVertexWeight. Vertex and bone numbers are 1-based;
// the weights are those of the node the skin deforms (the first node found above it).

#include "maxscript/scriptindex.h"
#include "sdk/inode.h"
#include "sdk/localselection.h"
#include "src/classes/skinmodifier.h"
#include "src/script/extraglobals.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Value;

namespace {

SkinModifier* SkinArg(const Value& v) {
    auto* skin = dynamic_cast<SkinModifier*>(Unwrap(v, L"Skin"));
    if (!skin) maxscript::ThrowConversionError(v, L"Skin");
    return skin;
}

INode* NodeAbove(ReferenceTarget* target, int depth) {
    if (!target || depth > 8) return nullptr;
    DependentIterator it(target);
    while (ReferenceMaker* m = it.Next()) {
        if (m->SuperClassID() == SCLASS_NODE) return static_cast<INode*>(m);
        if (m->SuperClassID() == SCLASS_DERIVED_OBJECT)
            if (INode* node = NodeAbove(static_cast<ReferenceTarget*>(m), depth + 1)) return node;
    }
    return nullptr;
}

// The weights of the node the skin deforms, or null when it deforms none.
SkinWeightData* DeformedWeights(SkinModifier* skin) {
    INode* node = NodeAbove(skin, 0);
    return node ? static_cast<SkinWeightData*>(skin->GetContextInterface(node)) : nullptr;
}

SkinWeightData* WeightsOf(SkinModifier* skin) {
    SkinWeightData* data = DeformedWeights(skin);
    if (!data) maxscript::ThrowRuntimeError(L"skinOps: the Skin deforms no node");
    return data;
}

int VertexArg(SkinWeightData* data, const Value& v) {
    const int vertex = maxscript::ToIndex(v);
    if (vertex < 0 || vertex >= data->GetNumPoints())
        maxscript::ThrowRuntimeError(L"skinOps: vertex index out of range");
    return vertex;
}

std::vector<Value> Items(const Value& v) {
    return v.IsArray() ? v.AsArray() : std::vector<Value>{v};
}

} // namespace

void InstallSkinOps() {
    auto skinOps = MakeInterfaceObject(L"skinOps");
    skinOps
        ->Method(L"addBone", -1,
                 [](const std::vector<Value>& a, const auto&) {
                     if (a.size() < 2) maxscript::ThrowRuntimeError(L"skinOps.addBone: skin node");
                     auto* node = dynamic_cast<INode*>(Unwrap(a[1], L"Node"));
                     if (!node) maxscript::ThrowConversionError(a[1], L"Node");
                     SkinArg(a[0])->AddBone(node);
                     return Value::Ok();
                 })
        .Method(L"removeBone", -1,
                [](const std::vector<Value>& a, const auto&) {
                    if (a.size() != 2) maxscript::ThrowRuntimeError(L"skinOps.removeBone: skin id");
                    SkinModifier* skin = SkinArg(a[0]);
                    const int bone = maxscript::ToIndex(a[1]);
                    if (!skin->RemoveBone(bone))
                        maxscript::ThrowRuntimeError(L"skinOps.removeBone: no such bone");
                    // The assignments of the removed bone go, the later bones move up.
                    if (SkinWeightData* data = DeformedWeights(skin))
                        for (auto& v : data->vertices) {
                            std::erase_if(
                                v, [bone](const SkinAssignment& s) { return s.bone == bone; });
                            for (SkinAssignment& s : v)
                                if (s.bone > bone) --s.bone;
                        }
                    return Value::Ok();
                })
        .Method(L"GetNumberBones", 1,
                [](const std::vector<Value>& a, const auto&) {
                    return Value::Integer(SkinArg(a[0])->GetNumBones());
                })
        // `skinOps.SetVertexWeights <skin> <vertex> <bone or #(bones)> <weight or #(weights)>`:
        // sets the weight of each bone for the vertex, assigning the bones not yet assigned.
        .Method(L"SetVertexWeights", 4,
                [](const std::vector<Value>& a, const auto&) {
                    SkinModifier* skin = SkinArg(a[0]);
                    SkinWeightData* data = WeightsOf(skin);
                    const int vertex = VertexArg(data, a[1]);
                    const std::vector<Value> bones = Items(a[2]);
                    const std::vector<Value> weights = Items(a[3]);
                    if (bones.size() != weights.size())
                        maxscript::ThrowRuntimeError(
                            L"skinOps.SetVertexWeights: as many weights as bones");
                    std::vector<SkinAssignment> assigned =
                        data->vertices[static_cast<std::size_t>(vertex)];
                    for (std::size_t i = 0; i < bones.size(); ++i) {
                        const int bone = maxscript::ToIndex(bones[i]);
                        if (bone < 0 || bone >= skin->GetNumBones())
                            maxscript::ThrowRuntimeError(
                                L"skinOps.SetVertexWeights: bone index out of range");
                        const float w = weights[i].ToFloat();
                        bool found = false;
                        for (SkinAssignment& s : assigned)
                            if (s.bone == bone) {
                                s.weight = w;
                                found = true;
                            }
                        if (!found) assigned.push_back({bone, w});
                    }
                    skin->SetVertexAssignments(NodeAbove(skin, 0), vertex, std::move(assigned));
                    return Value::Ok();
                })
        // `skinOps.GetVertexWeight <skin> <vertex> <n>`: the weight of the vertex's n-th
        // assignment.
        .Method(L"GetVertexWeight", 3, [](const std::vector<Value>& a, const auto&) {
            SkinWeightData* data = WeightsOf(SkinArg(a[0]));
            const int vertex = VertexArg(data, a[1]);
            const int n = maxscript::ToIndex(a[2]);
            if (n < 0 || n >= data->GetNumAssignedBones(vertex))
                maxscript::ThrowRuntimeError(L"skinOps.GetVertexWeight: no such assignment");
            return Value::Float(data->GetBoneWeight(vertex, n));
        });
    SetSceneGlobal(L"skinOps", Value::Object(skinOps));
}

} // namespace host::script
