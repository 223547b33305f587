#pragma once
// The link controller (a transform controller): the node follows, from each target's frame on,
// the target node added for that frame, as a child follows its parent. Reference 0 is the
// controller's list of links, reference 1 its parameter block 0 ("key_mode", "start_time").
// Editing the block tells the dependents 80 (the block's own message); exchanging it, 258.
// Scripts reach the links as the mixin "link" (getNumTargets, addTarget, deleteTarget).

#include "sdk/fp.h"

class INode;

inline constexpr Class_ID LINK_CONTROL_CLASS_ID{0x873fe764, 0xaabe8601};
inline constexpr Interface_ID LINK_CONTROL_INTERFACE{0x4c494e4b, 0x54475453};

class ILinkTargets : public FPMixinInterface {
public:
    enum FunctionIDs : FunctionID { kGetNumTargets = 0, kAddTarget, kDeleteTarget, kGetNode };
    virtual int GetNumTargets() = 0;
    // From frame on, the node follows target; undoable, 258. False for a null node.
    virtual BOOL AddTarget(INode* target, int frame) = 0;
    // 0-based; false out of range; undoable, 258.
    virtual BOOL DeleteTarget(int index) = 0;
    virtual INode* GetNode(int index) = 0;
};
