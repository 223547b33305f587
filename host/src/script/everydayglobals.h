#pragma once
// Globals of everyday user scripts (isValidNode, theHold, colour constants, copy ...).

namespace host::script {

void InstallEverydayGlobals();
// Second names of registered classes (Standard); after the classes are registered.
void InstallClassAliases();

} // namespace host::script
