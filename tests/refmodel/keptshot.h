// The shot kept as test data that the previous version wrote (tests/data/shots/README.md), in
// the model's terms: "links_previous.max" references "t7A.max" (boxes A1, A2) and "t7P.max"
// (boxes P1, P2) as its helpers "t7A" and "t7P"; P1 and the shot's own box Kid are linked below
// A2, P2 below P1, and A1 is moved and coloured. Every box's wire colour has the red 128 but
// A1's (200).
#pragma once

#include "refmodel.h"

namespace refmodel {

// "t7A.max" as the shot found it, as another session changed it ("t7A_changed.max": A2 moved, a
// box A3 added), or away (deleted).
enum class KeptA { Written, Changed, Away };

FileState KeptFile(const std::string& name); // "t7A.max", "t7A_changed.max" or "t7P.max"

// The shot opened in place of the scene: its files put in place (t7P.max as written, t7A.max
// as a says), the undo list empty, the saved shot the one opened.
void OpenPreviousShot(Model& m, KeptA a);

} // namespace refmodel
