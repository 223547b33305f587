#pragma once
// Tools of the host whose effects the stand-in does not model, as scripts reach them: the
// action manager (`actionMan.executeAction`), Particle Flow's editor (`particleFlow`) and the
// track view's track sets (`TrackViewNodes`, `deleteTrackViewController`). Their calls are
// recorded for tests.

#include <string>
#include <vector>

class Control;

namespace host::test {

// The calls in order, e.g. "actionMan.executeAction 0 40015",
// "particleFlow.resetParticleView", "deleteTrackViewController MZWB_Track_Set 2" (the
// 1-based position the controller had in the set).
const std::vector<std::wstring>& ToolCallLog();
void ClearToolCallLog();

// A track set of the track view's selection-set manager
// (`TrackViewNodes.selection_set_manager.<name>`): one track per controller, in order. An empty
// list removes the set. Controllers are held weakly: a deleted one leaves a track without a
// controller.
void SetTrackViewTrackSet(const std::wstring& name, const std::vector<Control*>& controllers);
// The controllers of the set's tracks now (null for a deleted one); empty for no such set.
std::vector<Control*> TrackViewTrackSet(const std::wstring& name);
void ClearTrackViewTrackSets();

} // namespace host::test
