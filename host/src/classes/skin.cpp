// The Skin modifier: its bones are its references (scene nodes, in bone-list order) and its
// weights are its local data per skinned node (SkinWeightData, sdk/localselection.h), which
// ISkin::GetContextInterface gives out. Bone edits send REFMSG_CHANGE; weight edits (skinOps,
// in script) send it too and are undoable, as in the host.

#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/inode.h"
#include "sdk/iskin.h"
#include "sdk/localselection.h"
#include "src/classes/builtin_class.h"
#include "src/classes/skinmodifier.h"
#include "src/scene/chunks.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr USHORT kBoneCountChunk = 0x0100;
// A bone count beyond this in a file is damaged data.
constexpr int kMaxLoadedBones = 1 << 16;

} // namespace

Class_ID SkinModifier::ClassID() {
    return SKIN_CLASS_ID;
}

void* SkinModifier::GetInterface(ULONG id) {
    return id == I_SKIN ? static_cast<ISkin*>(this) : OSModifier::GetInterface(id);
}

INode* SkinModifier::GetBone(int index) {
    return index >= 0 && index < GetNumBones() ? bones_[static_cast<std::size_t>(index)] : nullptr;
}

ISkinContextData* SkinModifier::GetContextInterface(INode* node) {
    ModContext* mc = FindModContext(node, this);
    if (!mc) return nullptr;
    auto* data = dynamic_cast<SkinWeightData*>(mc->localData);
    if (!data) {
        delete mc->localData;
        data = new SkinWeightData();
        mc->localData = data;
    }
    return data;
}

void SkinModifier::AddBone(INode* node) {
    bones_.push_back(nullptr);
    ReplaceReference(static_cast<int>(bones_.size()) - 1, node);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

bool SkinModifier::RemoveBone(int index) {
    if (index < 0 || index >= GetNumBones()) return false;
    std::vector<INode*> kept = bones_;
    kept.erase(kept.begin() + index);
    for (int i = GetNumBones() - 1; i >= index; --i)
        DeleteReference(i);
    bones_.resize(kept.size());
    for (int i = index; i < static_cast<int>(kept.size()); ++i)
        ReplaceReference(i, kept[static_cast<std::size_t>(i)]);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

bool SkinModifier::SetVertexAssignments(INode* node, int vertex,
                                        std::vector<SkinAssignment> assignments) {
    auto* data = node ? static_cast<SkinWeightData*>(GetContextInterface(node)) : nullptr;
    if (!data || vertex < 0 || vertex >= data->GetNumPoints()) return false;
    // The node is looked up again at undo and redo: its weights go with its modifier context.
    const std::uint64_t serial = node->HostSerial();
    auto apply = [this, node, serial, vertex](const std::vector<SkinAssignment>& value) {
        if (!IsLive(node, serial)) return;
        auto* weights = static_cast<SkinWeightData*>(GetContextInterface(node));
        if (!weights || vertex >= weights->GetNumPoints()) return;
        weights->vertices[static_cast<std::size_t>(vertex)] = value;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    };
    SetUndoable(this, data->vertices[static_cast<std::size_t>(vertex)], std::move(assignments),
                apply, L"Skin weights");
    return true;
}

RefTargetHandle SkinModifier::Clone(RemapDir& remap) {
    auto* copy = new SkinModifier;
    if (HasOwnName()) copy->SetName(GetName());
    for (INode* bone : bones_)
        copy->AddBone(bone);
    BaseClone(this, copy, remap);
    return copy;
}

IOResult SkinModifier::Save(ISave* isave) {
    if (IOResult res = SaveModifierBase(isave); res != IO_OK) return res;
    chunks::WriteValue(isave, kBoneCountChunk, GetNumBones());
    return IO_OK;
}

IOResult SkinModifier::Load(ILoad* iload) {
    return chunks::ForEachChunk(iload, [&](USHORT id) -> IOResult {
        if (id != kBoneCountChunk) return LoadModifierBaseChunk(iload);
        int n = 0;
        if (chunks::ReadValue(iload, n) != IO_OK || n < 0 || n > kMaxLoadedBones) return IO_ERROR;
        bones_.assign(static_cast<std::size_t>(n), nullptr);
        return IO_OK;
    });
}

void SkinModifier::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < GetNumBones())
        bones_[static_cast<std::size_t>(i)] = dynamic_cast<INode*>(target);
}

namespace {

BuiltinClassDesc theSkinClass(L"Skin", SCLASS_OSMODIFIER, SKIN_CLASS_ID,
                              MakeFactory<SkinModifier>(), L"Modifiers");

} // namespace
} // namespace host
