#pragma once
// The script side of the standard classes: constructors (Box, Bend, Standardmaterial,
// Bitmaptexture), colour values (`color r g b [a]`) and parameter-block parameters as
// properties of every target, by internal name.

namespace host::script {

// Registers once; called by InstallSceneScripting.
void InstallClassScripting();

} // namespace host::script
