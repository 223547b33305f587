#pragma once
// The layers a reference merged: names and prefixes after a merge, deleted layers, renames of
// the helper's node and switches of the name prefix, and the layers' removal on dismiss.

#include "sdk/wstr.h"

class ILayer;
class MAXException;
class TorvanesHelper;
struct MergedLayer;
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
// Gives the helper's nodes on layer a layer named name: an existing layer of that name (flag
// 0), a new one when the layer is shared with others (flag 1), both answered; otherwise the
// layer itself is renamed and null answered (flag 1).
ILayer* RenameLayerForHelper(TorvanesHelper* helper, ILayer* layer, const WStr& name, int* flag);
// Whether the layer or a layer below it holds a node; 0 for a layer without the
// layer-properties interface.
int HasNodesInLayerTree(ILayer* layer);
// Deletes the layer's child layers (last first), then the layer; 0 when any of them stays.
int TryDeleteLayerTree(TorvanesHelper* helper, ILayer* layer);
void DeleteRefLayers(TorvanesHelper* helper);
// Raises message with the layer record's state ("\nLayer Crashed: …", or "Layer Data
// Corrupted" when it cannot be read) and, for a step of 0 or more, "\nLastOperation: " and the
// step's text; inner's text follows (ThrowWithCause).
[[noreturn]] void ReportLayerError(MergedLayer* record, const WStr& message, int step,
                                   const MAXException* inner);
