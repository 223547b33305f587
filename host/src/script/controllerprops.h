#pragma once
// Controllers, their keys and a node's transform tracks from scripts.

namespace host::script {

void InstallControllerProperties();

} // namespace host::script
