#pragma once
// The CAT branch file: the branch paths of a CATMotion layer whose leaves are not welded, in the
// text the CAT plug-in reads (UTF-16LE, no byte-order mark, no line breaks, no terminating zero).
// Each path is written as nested blocks, one per name:
//     Branch "A" { Branch "B" { Value "WeldedLeaves" 0 } }
// (without the line breaks shown here). The text has no escape for a double quote, so a path
// with one in a name is left out and named on the listener.

#include <cstdint>
#include <vector>

#include "refanim/RefAnim.h"

// The bytes of the file for the paths (paths that cannot be written left out).
std::vector<std::uint8_t> CATBranchFileBytes(const std::vector<NamePath>& paths);

// Whether the path can be written (no name holds a double quote).
bool IsWritableBranchPath(const NamePath& path);
