#pragma once
// Pose of a Biped part's node at time 0, as the Biped records keep it: the position relative to
// the parent node and the rotation relative to the rotation the rig measures the part against.
// Each reaches the rig's master interface through the node's transform controller and does
// nothing (or answers the default) without one. The setters do nothing while the rig's mixer
// mode is on, and never set keys.

#include "sdk/point.h"
#include "sdk/quat.h"

class INode;
class IBipMaster;

class Animatable;

// The rig's master interface of a Biped controller, or null.
IBipMaster* GetBipMaster(Animatable* controller);
// The rig's master interface behind the node's transform controller, or null.
IBipMaster* GetBipMasterOfNode(INode* node);

// Default (0, 0, 0).
Point3 GetBipNodePos(INode* node);
// Default the identity.
Quat GetBipNodeRot(INode* node);
void SetBipNodePos(INode* node, const Point3& pos);
void SetBipNodeRot(INode* node, Quat rot);

// The pose a record puts back after a reload: the rig's mixer mode is left while the setter
// runs and entered again, so that the pose reaches the rig's own animation under the mixer.
void RestoreBipNodePos(INode* node, const Point3& pos);
void RestoreBipNodeRot(INode* node, const Quat& rot);
