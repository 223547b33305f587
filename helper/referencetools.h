#pragma once
// Bulk operations on whole references, shared by the static script interface, the manager window
// and the advanced-reset window: dropping chosen kinds of overrides (then reloading what was
// reset), and duplicating references together with their records.

#include "sdk/maxtypes.h"
#include "sdk/tab.h"

class BitArray;
class INode;

// The reset mask that the records' reset operations read.
namespace resetmask {
constexpr DWORD References = 0x1; // whole references are reset
constexpr DWORD Nodes = 0x2;      // only the records of chosen nodes; categories not tested
// Eight object categories from 0x8 (geometry, shapes, lights, cameras, helpers, space warps,
// particle systems, bone objects).
constexpr DWORD FirstCategory = 0x8;
constexpr int CategoryCount = 8;
constexpr DWORD AllCategories = 0x7F8;
// Nine parameter groups from 0x800 (base object, modifiers, transform, material, object
// properties, parenting, name, layer, deleted nodes).
constexpr DWORD FirstParameter = 0x800;
constexpr int ParameterCount = 9;
constexpr DWORD AllParameters = 0xFF800;
constexpr DWORD Material = 0x4000;
constexpr DWORD Layer = 0x40000;
constexpr DWORD DeletedNodes = 0x80000;
} // namespace resetmask

// The mask of the chosen categories and parameter groups: bit i of category selects the i-th
// category, bit i of parameters the i-th group; a null array chooses all, bits beyond the known
// ones are ignored and missing ones are off.
DWORD BuildResetMask(const BitArray* category, const BitArray* parameters);

// Resets the chosen overrides and reloads the references concerned, in one bracket.
// References mode when references is given (0-based helper-list indices; invalid ones skipped,
// repeated ones repeated) or when selection is 1 without nodes (the references marked selected
// in the manager); nodes mode when nodes is given or selection is 2 (the host's selection when
// no nodes are given). Any other selection does nothing.
void AdvancedReset(int selection, const BitArray* category, const BitArray* parameters,
                   const Tab<int>* references, const Tab<INode*>* nodes);

// Clones the references at the given 0-based helper-list indices with their records (invalid
// indices skipped, a repeated one treated once); each copy then reloads, merging its own content
// and applying the copied overrides. The duplicated references keep their records and are not
// reloaded.
void DuplicateTorvanes(const Tab<int>& indices);
