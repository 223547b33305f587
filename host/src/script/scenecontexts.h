#pragma once
// The coordinate system and pivot that `in coordsys` and `about` set for script expressions.

#include "maxscript/value.h"
#include "sdk/inode.h"

namespace host::script {

// #world (the default), #parent, #local, ... or a node value.
maxscript::Value CurrentCoordSys();
// #selection (the default), #pivot, #world, ... a point or a node value.
maxscript::Value CurrentAboutCenter();

// The matrix of the current coordinate system for a node at time t: the identity for #world,
// the parent's transform for #parent, the node's own for #local, another node's for a node.
Matrix3 CoordSysTM(INode* node, TimeValue t);

void InstallSceneContexts();

} // namespace host::script
