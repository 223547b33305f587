#pragma once
// The operation bracket: every operation of the system that changes referenced content runs
// between BeginOperation and EndOperation. The bracket prepares the host for a batch of scene
// changes (macro recorder off, command panel out of the way, referenced materials parked out
// of the material editors, named-selection-set membership recorded), broadcasts the begin and
// end of the batch, and puts everything back at the end. Callers open it only while none is
// open (GetOperationOpenFlag), so nested operations share the outermost bracket.

class INode;

void BeginOperation();
void EndOperation();
// 1 from the start of BeginOperation until the end of EndOperation.
int GetOperationOpenFlag();
void SetOperationOpenFlag(int open);
// Every referenced node notes the named selection sets that hold it; the per-set lists that a
// load fills are emptied.
void RecordSelectionSetMembership();
// The node that parks referenced sample-slot items during an operation, or null.
INode* GetCMEHolderNode();
