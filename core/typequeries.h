#pragma once
// Questions about host animatables that the classifier and the path view ask on behalf of the
// type-specific records.

#include "sdk/animatable.h"

// Whether the animatable answers the CAT control interface through the host's interface query.
BOOL IsCATControl(Animatable* anim);

// The sub-animatable of a CAT rig node's controller (a CAT control) that holds the node's
// animation in the rig's layers: a layer transform controller with one controller per rig
// layer, named "RigLayers" on an IK target (whose "Layers" are its own) and "Layers" on every
// other rig node; -1 when the controller has none.
int CATRigLayersSub(Animatable* control);
// Whether anim is the rig layers of parent, a CAT rig node's controller.
BOOL IsCATRigLayers(Animatable* anim, Animatable* parent);

// 1 when parameter 7 of the animatable's parameter block 0 has at least 2 items and the last
// one (its string at time 0) is null; else 0 (also without a block).
BOOL HasEmptyLastTabItem(Animatable* anim);
