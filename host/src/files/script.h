#pragma once
// The scene-file side of MAXScript.

#include <string>

namespace host::files {

// Sets maxFilePath (the folder, with its trailing "/") and maxFileName from the current scene
// file path ("" for none).
void UpdateScriptFileGlobals(const std::wstring& path);

} // namespace host::files
