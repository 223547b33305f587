#pragma once
// Local data that the stand-in's modifiers keep per context, as the host's editing modifiers
// keep their sub-object selections and edits: a selection of element indices and the indices
// of moved vertices. A derived object saves it with the context and LocalModData::Clone copies
// it. Any modifier in a node's stack may be given it through the edit calls below, which are
// undoable as the host's sub-object edits are.

#include <vector>

#include "sdk/iskin.h"
#include "sdk/modifier.h"

class INode;

class SelectionModData : public LocalModData {
public:
    LocalModData* Clone() override { return new SelectionModData(*this); }

    std::vector<int> selection;
    std::vector<int> moved;
};

namespace host {

// The part of the change message a selection edit sends (inside the selection parts 0x70).
constexpr PartID kLocalSelectionPart = 0x10;
// The part of a geometry edit.
constexpr PartID kLocalGeometryPart = 0x1;

// The context of mod in node's pipeline, or null.
ModContext* FindModContext(INode* node, Modifier* mod);
// The local data of mod for node, or null when it has none (yet).
SelectionModData* LocalSelectionOf(INode* node, Modifier* mod);
// Sets the selection (or the moved vertices) of mod for node, giving the context local data
// when it has none, and sends REFMSG_CHANGE from mod with the selection (geometry) part. While
// holding, the undo system gets the context's data from before and after (undone, the same part
// is sent again). False when mod is not in node's pipeline.
bool SetLocalSelection(INode* node, Modifier* mod, std::vector<int> selection);
bool SetLocalMoved(INode* node, Modifier* mod, std::vector<int> moved);

} // namespace host

// The weights a Skin modifier keeps for one skinned node (its local data there): per vertex the
// bone assignments in order, a bone index into the skin's bone list and a weight each.
struct SkinAssignment {
    int bone;
    float weight;
};

class SkinWeightData : public LocalModData, public ISkinContextData {
public:
    // The stand-in's skinned objects have this many vertices.
    static constexpr int kVertexCount = 8;

    SkinWeightData() : vertices(kVertexCount) {}
    LocalModData* Clone() override { return new SkinWeightData(*this); }

    int GetNumPoints() override { return static_cast<int>(vertices.size()); }
    // 0 (or -1, 0.0f) outside the vertices and assignments.
    int GetNumAssignedBones(int v) override {
        return Has(v, 0) || InRange(v) ? static_cast<int>(At(v).size()) : 0;
    }
    int GetAssignedBone(int v, int j) override {
        return Has(v, j) ? At(v)[static_cast<std::size_t>(j)].bone : -1;
    }
    float GetBoneWeight(int v, int j) override {
        return Has(v, j) ? At(v)[static_cast<std::size_t>(j)].weight : 0.0f;
    }

    std::vector<std::vector<SkinAssignment>> vertices;

private:
    bool InRange(int v) const { return v >= 0 && v < static_cast<int>(vertices.size()); }
    const std::vector<SkinAssignment>& At(int v) const {
        return vertices[static_cast<std::size_t>(v)];
    }
    bool Has(int v, int j) const {
        return InRange(v) && j >= 0 && j < static_cast<int>(At(v).size());
    }
};
