#pragma once
// The Skin modifier's interfaces: the modifier answers GetInterface(I_SKIN) with its ISkin,
// which gives the bone list and, per skinned node, the vertex weights (ISkinContextData).
// Bone indices of a vertex's assignments are indices into the bone list.

#include "sdk/maxtypes.h"

class INode;

constexpr ULONG I_SKIN = 0x00010000;

class ISkinContextData {
public:
    virtual ~ISkinContextData() = default;
    // The skinned node's vertex count.
    virtual int GetNumPoints() = 0;
    // The bones vertex is assigned to, and bone index and weight of its assignment j.
    virtual int GetNumAssignedBones(int vertex) = 0;
    virtual int GetAssignedBone(int vertex, int j) = 0;
    virtual float GetBoneWeight(int vertex, int j) = 0;
};

class ISkin {
public:
    virtual ~ISkin() = default;
    virtual int GetNumBones() = 0;
    // Null outside 0..GetNumBones()-1.
    virtual INode* GetBone(int index) = 0;
    // The weights for node, null when the modifier does not deform it.
    virtual ISkinContextData* GetContextInterface(INode* node) = 0;
};
