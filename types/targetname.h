#pragma once
// The target name that camera and light records keep for their target node.

#include <optional>

#include "refanim/RefAnim.h"

// The target of the record's owner node while that node's object is object: the node's
// look-at controller's reference 0; null for any other node or controller.
INode* FindLookAtTarget(RefAnim& record, Animatable* object);

// The name a target is kept under: its node record's name, else the node's own; nothing
// without a target.
std::optional<WStr> TargetNameOf(INode* target);

// Keeps targetName in step with the tracked object's target node: a target seen for the first
// time is named after its node record, or gets one (its transform set again, so the record
// sees it); a target that is gone is forgotten (a deleted one stays deleted).
void FollowTargetNode(RefAnim& record, INode* target, std::optional<WStr>& targetName);
