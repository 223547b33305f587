#pragma once
// The scene's further script globals: the idle point and node events, the host's tool
// interfaces, the material editor, prompts, render, the save-required flag and the test hooks.
// Each file installs its part once; InstallExtraGlobals calls them all.

namespace host::script {

void InstallExtraGlobals();

void InstallSceneEventGlobals();
void InstallMaxOpsGlobal();
void InstallPanelGlobals();
void InstallMtlEditorGlobals();
void InstallToolGlobals();
void InstallSceneFlagGlobals();
void InstallHostTestGlobals();
void InstallBipedGlobal();
void InstallLocalDataGlobals();
void InstallSkinOps();
void InstallMtlBaseProperties();
void InstallTextShapeProperties();
void InstallPrivateMapScripting();
void InstallXRefScripting();
void InstallStandInObjectGlobals();

} // namespace host::script
