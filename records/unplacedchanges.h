#pragma once
// The listener lines of a load that finds no place for local changes: records know a referenced
// modifier and a material by its name, so when the file renamed one (or no longer has it), the
// changes the user made to it wait unapplied, and the user is told which. A renamed map or
// sub-material is found by its place in its material and keeps its changes.

#include "refanim/NamePath.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/tab.h"

class RefAnim;
class RefNode;
class TorvanesHelper;

// Before a node record re-applies its modifier changes to the stack as merged: one line for
// each modifier name whose changes (switches, a rename, a deletion, changed values) find no
// modifier of that name in the merged stack.
void ReportUnplacedModifierChanges(RefNode& record, INode* node);

// Whether a record of the node record below names and numbers holds a change of the user's.
bool HoldsUserChanges(RefNode& record, const NamePath& names, const Tab<int>& numbers);
// The line for a modifier named name that the file no longer has, though another of that name
// is on the node's stack: the user's changes to it were not applied.
void ReportGoneModifier(RefNode& record, INode* node, const WStr& name);
// The line for modifiers of one name on the node's stack that nothing told apart at a load: the
// user's changes to one of them were not applied.
void ReportAlikeModifiers(RefNode& record, INode* node, const WStr& name);

// The line for items of one name in the list of a list controller's record that nothing told
// apart at a load: the user's changes to one of them were not applied.
void ReportAlikeListItems(RefAnim& record, const WStr& name);
// The line for an item of the list of a list controller's record that shared its name with
// another item and that the file renamed: the user's changes to it were not applied.
void ReportRenamedListItem(RefAnim& record, const WStr& name);

// After a load bound the helper's material records to its materials (loaded, the merged ones or
// the records' own in their place): one line for each record with local changes that found no
// material of its name.
void ReportUnplacedMaterials(TorvanesHelper* helper, const Tab<Mtl*>& loaded);

// Why a record's track could not be kept: the path no longer leads to a track, or the file's
// controller there is of another kind that the user's controller cannot replace.
enum class UnkeptTrack { NoPlace, OtherKind };

// One line for a record whose animation of a track the user changed (a controller the record
// keeps as Modified or Replaced) finds no place at a load, naming the reference, the node (or
// material) and the track. Records of anything but a controller, records without the user's
// changes, and records below a modifier whose name the file no longer has (reported with the
// modifier) say nothing.
void ReportUnkeptTrack(RefAnim& record, UnkeptTrack why);
