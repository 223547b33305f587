#pragma once
// The controllers that hold layers of sub-controllers (Transform_Layers and the two float ones,
// listed_controllers.cpp), reached by the host's other parts.

#include "sdk/control.h"

namespace host {

// A new Transform_Layers controller without layers.
Control* NewTransformLayers();
// Inserts layer at index (0 to the count) or erases the layer at index, each recorded for undo
// and told as a structure change; false for another controller or a place outside the list.
bool InsertControllerLayer(Control* layers, int index, Control* layer);
bool EraseControllerLayer(Control* layers, int index);

} // namespace host
