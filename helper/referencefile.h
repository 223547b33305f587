#pragma once
// What a reference tells the user when its file cannot be found or read, and whether a file
// reads as a scene before anything leaves the scene for it.

#include "sdk/wstr.h"

namespace MaxSDK::AssetManagement {
class AssetUser;
}

// "Torvanes: the file <name> could not be merged", with the name as the reference holds it, and
// ": not found" after it when no file of that name was found: one line in the listener and the
// text on the prompt line. Never a modal box: opening one scene may meet many such files, and
// quiet and server modes must not stop for them.
void ReportUnreadFile(const WStr& name, bool missing);
// The text of that report.
WStr UnreadFileText(const WStr& name, bool missing);
// Whether the file at path reads as a scene; the host reads only its node names and the
// scene stays as it is. False for an empty path.
bool ReadsAsScene(const WStr& path);

// The full path of the file a reference's asset names, "" when none is found. A reference
// inside a file being merged (a nested one) is looked for first in the folder of the file that
// holds it, the innermost of the loading stack: its relative name from there, and a full path
// that no longer exists by its file name there. Then, and for every other reference, as the
// host resolves assets (beside the open scene, in the project folder).
WStr ResolveReferencedFile(const MaxSDK::AssetManagement::AssetUser& asset);
// The same for an asset named in the file at holderPath (none: as the host resolves it).
WStr ResolveReferencedFileFrom(const MaxSDK::AssetManagement::AssetUser& asset,
                               const WStr& holderPath);
