#pragma once
// The listener lines of a load that finds no place for local changes: records know a referenced
// modifier and a material by its name, so when the file renamed one (or no longer has it), the
// changes the user made to it wait unapplied, and the user is told which. A renamed map or
// sub-material is found by its place in its material and keeps its changes.

#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/tab.h"

class RefNode;
class TorvanesHelper;

// Before a node record re-applies its modifier changes to the stack as merged: one line for
// each modifier name whose changes (switches, a rename, a deletion, changed values) find no
// modifier of that name in the merged stack.
void ReportUnplacedModifierChanges(RefNode& record, INode* node);

// After a load bound the helper's material records to its materials (loaded, the merged ones or
// the records' own in their place): one line for each record with local changes that found no
// material of its name.
void ReportUnplacedMaterials(TorvanesHelper* helper, const Tab<Mtl*>& loaded);
