#pragma once
// The node property words of a node record: which host node property each bit of
// DisplayFlags, RenderFlags, BoneFlags, TMLockFlags and GroupFlags holds, and which property
// each byte and value beside them holds. Collect reads the properties through this one table
// and the appliers write them through it, so both sides always agree. The bit positions and
// indices are saved in scene files: never move a row to another bit.
//
// Within a field the rows stand in the order in which the appliers write them.

#include <span>

#include "sdk/maxtypes.h"

class INode;

// The record field a property lives in. For the flag words a row names its bit; for the other
// fields it names the index of the value (DisplayBytes 0 is DisplayByte1, BoneBytes 0 is
// BoneByte1).
enum class NodeField {
    DisplayFlags,
    DisplayBytes,
    RenderFlags,
    RenderValues,
    RenderFloats,
    BoneFlags,
    BoneBytes,
    TMLockFlags,
    GroupFlags,
};

struct NodeProperty {
    NodeField field;
    DWORD bit; // the bit in a flag word, or the index of a value
    // What the host calls the property (its script name where it has one).
    const wchar_t* name;
    // Read and write the property; false, and nothing done, when the node lacks the interface
    // that holds it. Booleans travel as 0 and 1, numbers as they are.
    bool (*get)(INode* node, double& value);
    bool (*set)(INode* node, double value);
};

// DisplayFlags bits with steps or handling of their own.
constexpr DWORD kDisplayHiddenBit = 0x1;
constexpr DWORD kDisplayFrozenBit = 0x2;
constexpr DWORD kDisplayByLayerBit = 0x2000;
// RenderFlags bits of the node's by-layer switches.
constexpr DWORD kRenderLayerBits = 0xE0000000;

// Every row, field by field.
std::span<const NodeProperty> NodeProperties();
// The row of field and bit (or index); null when there is none.
const NodeProperty* FindNodeProperty(NodeField field, DWORD bit);

// The flag word of field read from node: the bits of the rows in mask whose property is on.
// Rows whose interface the node lacks read as off.
DWORD ReadNodeFlags(INode* node, NodeField field, DWORD mask = 0xFFFFFFFF);
// Writes the rows of field in mask from flags, in table order; rows whose interface the node
// lacks are skipped.
void WriteNodeFlags(INode* node, NodeField field, DWORD flags, DWORD mask = 0xFFFFFFFF);
