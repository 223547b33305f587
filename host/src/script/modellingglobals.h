#pragma once
// The script side of modelling around referenced nodes (node pivot and base object,
// collapsing and converting, ResetXForm, CenterPivot, BoneSys).

namespace host::script {

// Before the node's own providers: their baseObject is read-only.
void InstallModellingProviders();
// After the maxOps global, which gets the collapse methods.
void InstallModellingGlobals();

} // namespace host::script
