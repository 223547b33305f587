#pragma once
// Globals that users' own scripts reach for beyond the scene's basics: notification callback
// scripts, the inspector functions (showInterface, getPropNames ...), the system and file
// properties (sysInfo, fileProperties) and the listener and viewport calls.
// InstallUserScriptGlobals calls the parts; each installs once.

namespace host::script {

void InstallUserScriptGlobals();

void InstallCallbacksGlobal();
void InstallInspectorFunctions();
void InstallSystemGlobals();
void InstallRotationTracks();
void InstallPersistentGlobals();

} // namespace host::script
