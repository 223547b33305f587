#pragma once
// Finding a maker's references to one target without reading all of them.

#include <vector>

class ReferenceMaker;
class ReferenceTarget;

namespace host {
// The indices of maker's references that point at target now, ascending; none when maker is
// not a dependent of target. Answered from the graph's record of the link where that accounts
// for every such reference (a maker that moved its references on its own is read whole), so a
// maker of thousands of references is not walked to find the few that hold one target.
std::vector<int> ReferenceSlotsOf(ReferenceMaker* maker, ReferenceTarget* target);
} // namespace host
