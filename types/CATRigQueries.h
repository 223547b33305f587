#pragma once
// Questions the CAT rig record asks of a rig: its nodes, how many of them are bones, and
// whether two lists of not-welded branch paths are the same.

#include <vector>

#include "refanim/RefAnim.h"
#include "sdk/fp.h"

// The rig's nodes (rig-interface function 21); empty when the answer is not a node table.
void GetRigNodes(FPInterface* rig, Tab<INode*>& nodes);

// The nodes whose base object is a CAT bone or bone segment and whose transform controller
// exists and is not of the class family 0x38095B21 (only the first part is looked at).
int CountCATBones(const Tab<INode*>& nodes);

// Whether the base object of a node is a CAT bone or bone segment.
bool IsCATBoneObject(INode* node);

// Same number of paths, each pair of the same length with equal names (case-sensitive), in
// order.
bool NotWeldedBranchesEqual(const std::vector<NamePath>& a, const std::vector<NamePath>& b);
