#pragma once
// Writes the open scene, or some of its nodes, as a scene file.

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/tab.h"

namespace host::files {

// The whole scene: every node under the root with its hierarchy, the layers, the material
// library, the named selection sets, the external-reference entries (not their trees) and
// the render effects, with everything they really depend on.
bool WriteScene(std::vector<std::uint8_t>& bytes, std::wstring& error);
// The given nodes (the hierarchy among them kept, the others top-level) with everything they
// really depend on, and their layers.
bool WriteNodes(const INodeTab& nodes, std::vector<std::uint8_t>& bytes, std::wstring& error);

} // namespace host::files
