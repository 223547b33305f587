#pragma once
// The stand-in's Skin modifier (see skin.cpp), for its script functions.

#include <vector>

#include "sdk/iskin.h"
#include "sdk/localselection.h"
#include "sdk/modifier.h"

namespace host {

inline constexpr Class_ID SKIN_CLASS_ID{0x95c723, 0x15666};

class SkinModifier : public OSModifier, public ISkin {
public:
    Class_ID ClassID() override;
    void GetClassName(WStr& s, bool) const override { s = L"Skin"; }
    using OSModifier::GetInterface;
    void* GetInterface(ULONG id) override;

    int NumRefs() override { return GetNumBones(); }
    RefTargetHandle GetReference(int i) override { return GetBone(i); }

    int GetNumBones() override { return static_cast<int>(bones_.size()); }
    INode* GetBone(int index) override;
    // The weights kept for node (made, empty, on first use); null when the skin is not in
    // node's pipeline.
    ISkinContextData* GetContextInterface(INode* node) override;

    // Appends node to the bone list.
    void AddBone(INode* node);
    // Drops bone index (0-based); the later bones move up. False outside the list.
    bool RemoveBone(int index);
    // Gives vertex (0-based) of node's weights these assignments, as one undoable change: the
    // change, its undo and its redo each send REFMSG_CHANGE. False when the skin deforms no
    // such node or vertex.
    bool SetVertexAssignments(INode* node, int vertex, std::vector<SkinAssignment> assignments);

    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::vector<INode*> bones_;
};

} // namespace host
