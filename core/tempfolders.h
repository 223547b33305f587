#pragma once
// The system's and the host's temporary folders.

#include "sdk/wstr.h"

// The system's temporary folder, with a separator at its end.
WStr GetTempFolder();
// The host's temporary folder (its directory 29, private to the user), with a separator at its
// end.
WStr GetHostDirWithSlash();

// Whether the path lies in GetTempFolder or GetHostDirWithSlash (case-sensitive): a scene
// saved there was saved for network rendering.
bool IsInTempFolder(const WStr& path);
