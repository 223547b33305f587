#pragma once
// The target name that camera and light records keep for their target node.

#include <optional>

#include "refanim/RefAnim.h"

// Keeps targetName in step with the tracked object's target node: a target seen for the first
// time is named after its node record, or gets one (its transform set again, so the record
// sees it); a target that is gone leaves the helper's nodes to delete.
void FollowTargetNode(RefAnim& record, INode* target, std::optional<WStr>& targetName);
