#pragma once
// The layers a reference merged: names and prefixes after a merge, deleted layers, renames of
// the helper's node and switches of the name prefix, and the layers' removal on dismiss.

#include "sdk/wstr.h"

class ILayer;
class TorvanesHelper;
struct NotifyInfo;

// Notification 149 during a merge (parameter: the load's MergedLayer list).
void DropMergedLayer(void* param, NotifyInfo* info);
// Notification 149 per helper (parameter: the helper).
void DropDeletedLayer(void* param, NotifyInfo* info);
// Notification 153: a renamed referenced node records it; a renamed helper node re-prefixes.
void OnNodeRenamed(void* param, NotifyInfo* info);
void ApplyHelperRename(TorvanesHelper* helper, const WStr& newName, const WStr& oldName);
// UseNamePrefix switched (the parameter accessor).
void ApplyPrefixSwitch(TorvanesHelper* helper);
ILayer* RenameLayerForHelper(TorvanesHelper* helper, ILayer* layer, const WStr& name, int* flag);
int HasNodesInLayerTree(ILayer* layer);
int TryDeleteLayerTree(TorvanesHelper* helper, ILayer* layer);
void DeleteRefLayers(TorvanesHelper* helper);
