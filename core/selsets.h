#pragma once
// Per named selection set, the nodes that must be put back into the set when an operation ends.

#include "sdk/inode.h"

// Appends node to the record of set n (no duplicate check). 0 when n is not below the number
// of records, 1 otherwise.
int AddNodeToSelectionSetRecord(INode* node, int n);
// Deletes every record; then makes one empty record per named selection set of the scene.
void ResetSelectionSetRecords();
// Puts the recorded nodes into their sets (each set keeps its members and gains the recorded
// nodes it lacks). Recorded nodes that have left the scene meanwhile are passed over. The
// records stay.
void ApplySelectionSetRecords();
// 0 while ApplySelectionSetRecords runs, 1 otherwise.
int SelectionSetsApplied();
// The number of records and the handles of the nodes recorded for set n (null for an empty
// record).
int NumSelectionSetRecords();
const NodeKeyTab* GetSelectionSetRecord(int n);
