#pragma once
// The records of a CAT rig node's animation in the rig's layers. Every rig node's controller
// holds one controller per layer of the rig (its rig layers); the records of those controllers
// stand for a layer by its number among the rig's layers. The rig record knows the layers
// themselves, so after a reload, which may bring the file's layers in another order and puts
// the user's added and removed layers back, it moves the records from the layer they stood for
// to that layer's place now.

#include <vector>

#include "refanim/NamePath.h"
#include "sdk/tab.h"

class Animatable;
class RefBase;

// Where a record owner's rig layers stand: the names and numbers from the owner's root down to
// the layer transform; the records of layer k (0-based) go on with number k + 1.
struct CATLayerLevel {
    NamePath names;
    Tab<int> numbers;
};

// The levels of rig layers below control, whose own place has names and numbers: its rig
// layers when it is a rig node's controller, those of each hub below it when it is the rig
// controller (the root hub is the rig's sub-animatable as well as its node's controller).
void CollectCATLayerLevels(Animatable* control, Animatable* parent, const NamePath& names,
                           const Tab<int>& numbers, std::vector<CATLayerLevel>& out);

// Whether a record of owner below the level keeps the user's animation (Modified or Replaced).
bool HoldsCATLayerChanges(RefBase* owner, const CATLayerLevel& level);

// Moves the records of owner below the level: those of the layer that stood at k go on with the
// layer's place now, places[k] (0-based); the records of a layer without a place (-1: the file
// no longer has it) go, with a listener line for the user's animation they held.
void MoveCATLayerRecords(RefBase* owner, const CATLayerLevel& level,
                         const std::vector<int>& places);
