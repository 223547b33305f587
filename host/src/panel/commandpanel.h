#pragma once
// The command panel's part in emptying the scene.

namespace host::detail {

// Ends the editing of the current edit object and returns to the create mode (reset, new,
// open, the test reset).
void ResetCommandPanel();

} // namespace host::detail
