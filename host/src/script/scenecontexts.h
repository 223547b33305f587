#pragma once
// The coordinate system and pivot that `in coordsys` and `about` set for script expressions.

#include "maxscript/value.h"

namespace host::script {

// #world (the default), #parent, #local, ... or a node value.
maxscript::Value CurrentCoordSys();
// #selection (the default), #pivot, #world, ... a point or a node value.
maxscript::Value CurrentAboutCenter();

void InstallSceneContexts();

} // namespace host::script
