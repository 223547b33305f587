#pragma once
// The scene's four viewports beyond Interface7::getViewExp: the active one, and what tests and
// the scene file reach.

#include "sdk/mousecreate.h"

namespace host {

constexpr int kViewportCount = 4;
// 0-based; the host starts with viewport 3 (the perspective view) active. The active viewport
// is the user interface's: resets and files leave it as it is.
int GetActiveViewport();
// False for an index outside 0..3.
bool SetActiveViewport(int i);
// Every viewport looks through nothing again (a scene reset).
void ClearViewportViews();

} // namespace host
