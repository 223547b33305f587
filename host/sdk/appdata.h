#pragma once
// Application data: blocks of bytes that a plug-in attaches to an animatable, each known by the
// plug-in's class (its Class_ID and superclass) and a number of the plug-in's choosing. The host
// never reads them. A node's blocks go into scene files with the node (a save, a save of chosen
// nodes) and come back with it (an open, a merge); other animatables keep theirs in memory only.
// Adding and removing are not undoable, and a clone does not take the blocks.

#include "sdk/animatable.h"
#include "sdk/maxtypes.h"

#include <vector>

struct AppDataChunk {
    Class_ID classID;
    SClass_ID superClassID = 0;
    DWORD subID = 0;
    std::vector<unsigned char> data;
};

// Attaches a copy of length bytes at data, in place of a block with the same keys.
void AddAppDataChunk(Animatable* anim, Class_ID cid, SClass_ID sid, DWORD sub, DWORD length,
                     const void* data);
// The block with these keys, or null.
const AppDataChunk* GetAppDataChunk(Animatable* anim, Class_ID cid, SClass_ID sid, DWORD sub);
// Takes the block with these keys away; false when there was none.
BOOL RemoveAppDataChunk(Animatable* anim, Class_ID cid, SClass_ID sid, DWORD sub);

namespace host {
// Every block of anim, in the order they were attached (for the scene writer).
std::vector<const AppDataChunk*> AppDataChunksOf(Animatable* anim);
} // namespace host
